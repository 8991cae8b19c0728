/*
 * Edits and reads printer shares in a Samba configuration held whole in memory. One scan position
 * serves both walks: NextSect puts it at the start of a section's body, NextKey reads on from
 * there and stops at the next header, and SeekBody goes back for a second pass. AddPrinter takes
 * out the old share, then appends the new one through a second load; ListPrinters reads back what
 * PrinterShareSection wrote, so their formats must match. Without loaded text, scans and edits
 * answer -1 and Save writes nothing.
 */
#include "SmbFile.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AtomicFile.h"
#include "SupportFolder.h"

const char* const kSmbConfPath = "/etc/samba/smb.conf";

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The index is the model number. Each name must start with "Varnix", or IsPrinterShare passes the
// share over; AddPrinter's range and ReadShare's loop count on three entries.
const char* const kModelNames[] = {"Varnix 100", "Varnix 100i", "Varnix 200"};

// Copies text into a fixed record field, cut to fit.
void CopyCut(char* field, std::size_t size, const std::string& text) {
  // Size must be at least 1, or size - 1 wraps round. A field of 8 takes at most 7 bytes and the
  // closing zero.
  const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Samba runs the print command through the shell, and expands "%"
// substitutions (some of them client-supplied) before that. Inside the
// double quotes of the command a quote, "$", backquote or backslash would
// change what runs; line ends and ";" would break the file's syntax.
bool IsSafeCommandText(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
    if (std::strchr("\"$`\\%;", c)) return false;
  }
  return true;
}

// The name stands between "[" and "]" in the header, where a "]" of its own would end it early.
bool IsSafeSectionName(const std::string& name) {
  if (name.empty() || !IsSafeCommandText(name)) return false;
  return name.find_first_of("[]") == std::string::npos;
}

// Escapes a path for the shell with backslashes, as in
// "/Library/Application\ Support/...".
std::string ShellEscape(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    // isalnum is undefined for negative values, hence the cast.
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@", c);
    if (!plain) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

SmbFile::SmbFile(const std::string& path) : m_path(path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  // An empty file sets only the fail bit of the text stream, so it still counts as loaded, with
  // empty text.
  text << in.rdbuf();
  if (in.bad()) return;
  m_text = text.str();
  m_loaded = true;
}

void SmbFile::Rewind() { m_scan = m_bodyStart = m_headerStart = 0; }

// The end of the line at pos (its first CR or LF, or the end of the text).
std::size_t SmbFile::LineEnd(std::size_t pos) const {
  while (pos < m_text.size() && !IsLineEnd(m_text[pos])) ++pos;
  return pos;
}

// The start of the line after the one at pos, past any run of line ends.
std::size_t SmbFile::NextLine(std::size_t pos) const {
  // Moves at least one byte while pos is inside the text, so the scan loops end: from 0 in "a",
  // CR, LF, CR, LF, "b" it answers 5.
  pos = LineEnd(pos);
  while (pos < m_text.size() && IsLineEnd(m_text[pos])) ++pos;
  return pos;
}

// The first non-blank at or after pos.
std::size_t SmbFile::SkipBlanks(std::size_t pos) const {
  while (pos < m_text.size() && IsBlank(m_text[pos])) ++pos;
  return pos;
}

int SmbFile::NextSect(std::string& name) {
  if (!m_loaded) return -1;
  const std::size_t end = m_text.size();
  for (std::size_t lineStart = m_scan; lineStart < end; lineStart = NextLine(lineStart)) {
    const std::size_t pos = SkipBlanks(lineStart);
    if (pos >= end || m_text[pos] != '[') continue;
    const std::size_t close = m_text.find(']', pos);
    if (close == std::string::npos || close > LineEnd(pos)) return -1;
    name = m_text.substr(pos + 1, close - pos - 1);
    // The line's start, not the bracket, so that RemoveSect takes leading blanks out with the
    // header.
    m_headerStart = lineStart;
    m_scan = m_bodyStart = NextLine(close);
    return 0;
  }
  m_scan = end;
  return -1;
}

int SmbFile::NextKey(std::string& key, std::string& value) {
  if (!m_loaded) return -1;
  const std::size_t end = m_text.size();
  for (std::size_t lineStart = m_scan; lineStart < end; lineStart = NextLine(lineStart)) {
    const std::size_t pos = SkipBlanks(lineStart);
    if (pos < end && m_text[pos] == '[') {
      // The scan stays on the header so that the next NextSect finds this section instead of
      // skipping it.
      m_scan = lineStart;
      return -1;
    }
    const std::size_t lineEnd = LineEnd(pos);
    const std::size_t keyStart = pos;
    // "path = /tmp ;old" gives the key "path" and the value "/tmp " with its blank. A ";" before
    // any "=" leaves the line without a key.
    std::size_t stop = keyStart;  // the "=" or the end of the usable part
    while (stop < lineEnd && m_text[stop] != '=' && m_text[stop] != ';') ++stop;
    if (stop < lineEnd && m_text[stop] == '=' && stop > keyStart) {
      std::size_t keyEnd = stop;
      while (keyEnd > keyStart && IsBlank(m_text[keyEnd - 1])) --keyEnd;
      const std::size_t valueStart = SkipBlanks(stop + 1);
      std::size_t valueEnd = valueStart;
      while (valueEnd < lineEnd && m_text[valueEnd] != ';') ++valueEnd;
      key = m_text.substr(keyStart, keyEnd - keyStart);
      value = m_text.substr(valueStart, valueEnd - valueStart);
      m_scan = NextLine(lineStart);
      return 0;
    }
    // Blank line, comment, or a line without a key: skipped.
  }
  m_scan = end;
  return -1;
}

int SmbFile::RemoveSect(const std::string& name) {
  if (!m_loaded) return -1;
  for (;;) {
    Rewind();
    std::string found;
    bool removed = false;
    while (NextSect(found) == 0) {
      if (found != name) continue;
      // Kept because the next NextSect overwrites m_headerStart with the start of the following
      // section, which is where the erasing ends.
      const std::size_t from = m_headerStart;
      std::string following;
      if (NextSect(following) == 0)
        m_text.erase(from, m_headerStart - from);
      else
        m_text.erase(from);
      removed = true;
      break;
    }
    // Erasing makes the scan offsets stale, so each removal starts again from the top. For
    // sections a, b, a, removing "a" takes two rounds, and a third finds nothing.
    if (!removed) break;
  }
  Rewind();
  return 0;
}

int SmbFile::Append(const std::string& text) {
  if (!m_loaded) return -1;
  m_text += text;
  return 0;
}

int SmbFile::Save() {
  if (!m_loaded) return SMB_NO_FILE;
  return twReplaceFile(m_path, m_text.data(), m_text.size()) == 0 ? SMB_OK : SMB_NOT_WRITTEN;
}

int RemovePrinter(const std::string& name, const std::string& path) {
  SmbFile file(path);
  // The result can be ignored: without text Save answers SMB_NO_FILE. A name that is not listed is
  // no error.
  file.RemoveSect(name);
  return file.Save();
}

std::string PrinterShareSection(const std::string& name, int model,
                                const std::string& folder, const std::string& queue) {
  // The model is used as an index unchecked; callers must keep it within 0 to 2, as AddPrinter
  // does.
  const std::string modelName = kModelNames[model];
  const std::string starter = ShellEscape(varnix::SupportPath("orvostartrip"));
  // The leading line feed keeps the header off an unfinished last line, such as the "guest ok =
  // yes" that ends this very section.
  return "\n[" + name + "]\n"
         "printer = " + modelName + "\n"
         "comment = " + modelName + "\n"
         "printing = SYSV \n"
         "postscript = yes\n"
         "path = /tmp\n"
         "printable = yes\n"
         "print command = " + starter + " %s \"" + folder + "\" \"" + queue + "\"\n"
         "guest ok = yes";
}

int AddPrinter(const std::string& name, int model, const std::string& folder,
               const std::string& queue, const std::string& path) {
  if (model < 0 || model > 2 || !IsSafeSectionName(name) || !IsSafeCommandText(folder) ||
      !IsSafeCommandText(queue))
    return SMB_REFUSED;
  const int removed = RemovePrinter(name, path);
  // SMB_NO_FILE is not caught here; the second load then normally fails too, and its Save reports
  // it.
  if (removed == SMB_NOT_WRITTEN) return removed;
  SmbFile file(path);
  file.Append(PrinterShareSection(name, model, folder, queue));
  return file.Save();
}

namespace {

// Reads the share's model, spool folder and job queue from its key lines.
void ReadShare(SmbFile& file, PrinterInfo& record) {
  file.SeekBody();
  std::string key, value;
  while (file.NextKey(key, value) == 0) {
    if (key == "comment") {
      for (int model = 0; model < 3; ++model)
        if (value == kModelNames[model]) record.model = model;
    } else if (key == "print command") {
      // From 'start %s "/spool/A" "Default"' the folder is "/spool/A" and the queue "Default".
      // With no closing quote after the folder, substr takes the rest of the value and the queue
      // stays as it was.
      std::size_t pos = value.find("%s ");
      if (pos == std::string::npos) continue;
      pos += 3;
      if (pos < value.size() && value[pos] == '"') ++pos;
      std::size_t quote = value.find('"', pos);
      CopyCut(record.folder, sizeof record.folder, value.substr(pos, quote - pos));
      if (quote == std::string::npos) continue;
      pos = quote + 1;
      while (pos < value.size() && IsBlank(value[pos])) ++pos;
      if (pos < value.size() && value[pos] == '"') ++pos;
      quote = value.find('"', pos);
      CopyCut(record.queue, sizeof record.queue, value.substr(pos, quote - pos));
    }
  }
}

// Stops at the matching comment, so the scan may be left in mid-section; ReadShare seeks the body
// again, and NextSect passes over remaining key lines.
bool IsPrinterShare(SmbFile& file) {
  file.SeekBody();
  std::string key, value;
  while (file.NextKey(key, value) == 0)
    if (key == "comment" && value.compare(0, 6, "Varnix") == 0) return true;
  return false;
}

}  // namespace

int ListPrinters(PrinterInfo* records, std::size_t capacity, const std::string& path) {
  SmbFile file(path);
  if (!file.HasText()) return 0;
  int count = 0;
  std::string name;
  while (file.NextSect(name) == 0) {
    if (!IsPrinterShare(file)) continue;
    // Shares beyond capacity are still counted: five shares with capacity 2 fill two records and
    // answer 5, so a call with null records tells the size needed.
    if (records && static_cast<std::size_t>(count) < capacity) {
      PrinterInfo& record = records[count];
      record = PrinterInfo{};
      CopyCut(record.name, sizeof record.name, name);
      ReadShare(file, record);
    }
    if (count < INT_MAX) ++count;
  }
  return count;
}
