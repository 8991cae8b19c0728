// Helpers shared by the record tests: fixture files, captured log lines and
// a temporary numeric locale.
#pragma once

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

#include "ScratchFolder.h"

std::string ReadFileBytes(const wxString& path);
void WriteFileBytes(const wxString& path, const std::string& bytes);

// Collects every log line while it lives instead of printing it.
class LogCapture : public wxLog {
 public:
  LogCapture();
  ~LogCapture() override;

  std::vector<wxString> errors;
  std::vector<wxString> all;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

 private:
  wxLog* m_previous;
};

// Switches LC_NUMERIC for the life of the object; ok() tells whether the
// locale exists on this machine.
class NumericLocale {
 public:
  explicit NumericLocale(const char* name);
  ~NumericLocale();
  bool ok() const { return m_ok; }

 private:
  std::string m_previous;
  bool m_ok;
};

// Lets test failures print texts as text.
inline void PrintTo(const wxString& text, std::ostream* out) { *out << '"' << text.utf8_string() << '"'; }

// A locale whose decimal separator is a comma.
constexpr const char* kCommaLocale = "de_DE.UTF-8";
