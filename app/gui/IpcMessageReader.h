// The messages that clients of the toolkit's IPC send over a stream socket,
// read as they arrive, in pieces of any size. A message is a code byte and,
// by code, texts (a 32-bit little-endian length, then that many UTF-8
// bytes), format bytes and data (a 32-bit length, then that many bytes).
// Each length is checked as soon as its four bytes are in, before anything
// of what it announces is kept; data is counted off and never kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The message codes of the toolkit's IPC, fixed by its wire format.
namespace ipcwire {
enum Code : std::uint8_t {
  kExecute = 1,
  kRequest = 2,
  kPoke = 3,
  kAdviseStart = 4,
  kAdviseRequest = 5,
  kAdvise = 6,
  kAdviseStop = 7,
  kRequestReply = 8,
  kFail = 9,
  kConnect = 10,
  kDisconnect = 11,
};
}  // namespace ipcwire

class CIpcMessageReader {
 public:
  enum class Result {
    kNeedMore,     // every byte given was taken; the message goes on
    kMessage,      // a whole message is in: Code() and Text()
    kTooLong,      // a text or data length above the limit: DeclaredLength()
    kUnknownCode,  // a code that a client does not send: Code()
  };

  CIpcMessageReader(std::size_t maxText, std::uint32_t maxData);

  // Takes bytes up to the end of at most one message; *used tells how many.
  // After kTooLong or kUnknownCode the stream cannot be followed further.
  Result Read(const char* bytes, std::size_t size, std::size_t* used);

  std::uint8_t Code() const { return m_code; }
  // The topic of a connect message, the item of the others.
  const std::string& Text() const { return m_text; }
  std::uint32_t DeclaredLength() const { return m_length; }
  // After kTooLong: whether the length was a text's (else data's).
  bool TextTooLong() const { return m_textTooLong; }
  // Whether a message has begun and is not whole yet.
  bool InMessage() const { return m_fields != nullptr; }

 private:
  enum Field : std::uint8_t { kEnd, kText, kFormat, kData };
  static const Field* FieldsOf(std::uint8_t code);
  // Moves to the next field; true when the message is whole.
  bool NextField();

  const std::size_t m_maxText;
  const std::uint32_t m_maxData;
  const Field* m_fields = nullptr;
  std::uint8_t m_code = 0;
  std::string m_text;
  int m_lengthBytes = 0;
  std::uint32_t m_length = 0;
  std::uint32_t m_remaining = 0;
  bool m_textTooLong = false;
};
