// Printer shares in the Samba configuration file, edited as plain text.
#pragma once
#include <cstddef>
#include <string>

#include "PrinterInfo.h"

// Where Debian keeps the Samba configuration.
extern const char* const kSmbConfPath;

// Result codes.
enum SmbResult {
  SMB_OK = 0,
  SMB_NO_FILE = -1,       // the file could not be read
  SMB_NOT_WRITTEN = -2,   // the file could not be written; it is unchanged
  SMB_REFUSED = -3,       // a name or model that cannot go into the file
};

// The whole file in memory. Syntax: lines end with CR, LF or any run of them;
// blanks are spaces and tabs; a section header is a line whose first
// non-blank is "[", named up to the next "]" on that line; a key line is
// "key = value", the value ending at the line end or at ";" (trailing blanks
// kept); a line whose first non-blank is ";" is a comment. Names and keys
// compare exactly.
class SmbFile {
public:
  explicit SmbFile(const std::string& path = kSmbConfPath);

  bool HasText() const { return m_loaded; }
  const std::string& Text() const { return m_text; }

  // The next section header from the scan position: its name, 0; -1 when
  // there is none (or no text). The scan position and the body start move to
  // the line after it; the header start is the first byte of its line.
  int NextSect(std::string& name);
  // The next key line of the current section: 0; -1 at a section header or
  // the end, without moving past it.
  int NextKey(std::string& key, std::string& value);
  // Removes every section of that name, each up to the next header. 0; -1
  // without text.
  int RemoveSect(const std::string& name);
  // Appends text at the end. 0; -1 without text.
  int Append(const std::string& text);
  // Replaces the file with the text (twReplaceFile: a failed write leaves
  // the old file whole; a symbolic link, the mode and a read-only file are
  // respected). 0; -1 without text; -2 when the file cannot be written.
  int Save();

  // Where the last header found begins and where its body begins.
  std::size_t HeaderStart() const { return m_headerStart; }
  std::size_t BodyStart() const { return m_bodyStart; }
  void Rewind();
  void SeekBody() { m_scan = m_bodyStart; }

private:
  std::size_t LineEnd(std::size_t pos) const;
  std::size_t NextLine(std::size_t pos) const;
  std::size_t SkipBlanks(std::size_t pos) const;

  std::string m_path;
  bool m_loaded = false;
  std::string m_text;
  std::size_t m_scan = 0;
  std::size_t m_bodyStart = 0;
  std::size_t m_headerStart = 0;
};

// Removes the share sections of that printer and saves the file.
int RemovePrinter(const std::string& name, const std::string& path = kSmbConfPath);

// Replaces the printer's share section by a fresh one for the model number
// (0 to 2), the spool folder and the job queue. Names that could change what
// the share's print command runs, or break the file's syntax, are refused
// (SMB_REFUSED) and the file is not touched.
int AddPrinter(const std::string& name, int model, const std::string& folder,
               const std::string& queue, const std::string& path = kSmbConfPath);

// The number of printer shares (sections with a "comment" starting with
// "Varnix"); fills up to capacity records in file order when records is not
// null. 0 when the file cannot be read.
int ListPrinters(PrinterInfo* records, std::size_t capacity,
                 const std::string& path = kSmbConfPath);

// The share section AddPrinter appends (starting with a line feed).
std::string PrinterShareSection(const std::string& name, int model,
                                const std::string& folder, const std::string& queue);
