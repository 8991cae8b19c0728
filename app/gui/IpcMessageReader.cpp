/*
 * Cuts a byte stream into messages, whatever the sizes of the pieces it arrives in. All progress
 * is held in members, so a message may break off at any byte and go on in the next Read. A code
 * byte selects a list of fields, which NextField walks up to kEnd; a null m_fields means that the
 * next byte is a code. Read stops after one message and reports the bytes consumed in *used, so
 * the caller passes the rest in again.
 */
#include "IpcMessageReader.h"

#include <algorithm>

CIpcMessageReader::CIpcMessageReader(std::size_t maxText, std::uint32_t maxData)
    : m_maxText(maxText), m_maxData(maxData) {}

// The fields that follow each code a client sends, as the toolkit's client
// writes them; null for the codes it does not send.
const CIpcMessageReader::Field* CIpcMessageReader::FieldsOf(std::uint8_t code) {
  // Static, because m_fields points into these lists across calls.
  static const Field execute[] = {kFormat, kData, kEnd};
  static const Field request[] = {kText, kFormat, kEnd};
  static const Field poke[] = {kText, kFormat, kData, kEnd};
  static const Field item[] = {kText, kEnd};
  static const Field advise[] = {kText, kFormat, kData, kEnd};
  static const Field nothing[] = {kEnd};
  switch (code) {
    case ipcwire::kExecute: return execute;
    case ipcwire::kRequest: return request;
    case ipcwire::kPoke: return poke;
    case ipcwire::kAdviseStart:
    case ipcwire::kAdviseStop:
    case ipcwire::kConnect: return item;
    case ipcwire::kAdvise: return advise;
    case ipcwire::kDisconnect: return nothing;
    default: return nullptr;
  }
}

bool CIpcMessageReader::NextField() {
  ++m_fields;
  m_lengthBytes = 0;
  m_length = 0;
  if (*m_fields != kEnd) return false;
  m_fields = nullptr;
  return true;
}

CIpcMessageReader::Result CIpcMessageReader::Read(const char* bytes, std::size_t size,
                                                  std::size_t* used) {
  std::size_t at = 0;
  while (at < size) {
    if (!m_fields) {
      m_code = static_cast<std::uint8_t>(bytes[at++]);
      m_fields = FieldsOf(m_code);
      if (!m_fields) {
        *used = at;
        return Result::kUnknownCode;
      }
      m_text.clear();
      m_lengthBytes = 0;
      m_length = 0;
      if (*m_fields == kEnd) {
        m_fields = nullptr;
        *used = at;
        return Result::kMessage;
      }
      continue;
    }
    bool whole = false;
    if (*m_fields == kFormat) {
      ++at;
      whole = NextField();
    } else if (m_lengthBytes < 4) {
      // The lowest byte comes first: 5, 1, 0, 0 give 5 + 256 = 261. The cast to an unsigned byte
      // keeps values above 127 from turning negative.
      m_length |= std::uint32_t(static_cast<std::uint8_t>(bytes[at++])) << (8 * m_lengthBytes);
      if (++m_lengthBytes < 4) continue;
      const bool text = *m_fields == kText;
      // Checked once the length is complete and before any content is taken. The content is not
      // skipped, so the bytes after *used do not start a message.
      if ((text && m_length > m_maxText) || (!text && m_length > m_maxData)) {
        m_textTooLong = text;
        m_fields = nullptr;
        *used = at;
        return Result::kTooLong;
      }
      m_remaining = m_length;
      // No content follows a zero length, so the field ends here; otherwise a message ending in an
      // empty field would wait for a further byte.
      if (m_remaining == 0) whole = NextField();
    } else {
      const std::size_t take = std::min<std::size_t>(m_remaining, size - at);
      // Only text is kept; data is counted off and dropped.
      if (*m_fields == kText) m_text.append(bytes + at, take);
      at += take;
      m_remaining -= static_cast<std::uint32_t>(take);
      if (m_remaining == 0) whole = NextField();
    }
    if (whole) {
      *used = at;
      return Result::kMessage;
    }
  }
  *used = at;
  return Result::kNeedMore;
}
