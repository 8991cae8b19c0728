/*
 * Reads and writes whole files in binary mode, and swaps the active wxLog target and LC_NUMERIC in
 * constructors that keep the old value for the destructors to put back.
 */
#include "TestSupport.h"

#include <fstream>
#include <sstream>

std::string ReadFileBytes(const wxString& path) {
  std::ifstream in(path.fn_str(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const wxString& path, const std::string& bytes) {
  std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

LogCapture::LogCapture() { m_previous = wxLog::SetActiveTarget(this); }

LogCapture::~LogCapture() { wxLog::SetActiveTarget(m_previous); }

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) {
  all.push_back(text);
  if (level == wxLOG_Error) errors.push_back(text);
}

NumericLocale::NumericLocale(const char* name) {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  // Copied before the switch, because a later setlocale call may overwrite the string that current
  // points to.
  m_previous = current ? current : "C";
  m_ok = std::setlocale(LC_NUMERIC, name) != nullptr;
}

NumericLocale::~NumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
