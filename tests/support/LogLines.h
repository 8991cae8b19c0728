// Keeps every line written to the toolkit's log while it lives, instead of
// printing it.
#pragma once
#include <algorithm>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

// Becomes the active log target on construction and puts the former one back on destruction, so
// nested objects must end in reverse order.
class LogLines : public wxLog {
 public:
  LogLines() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~LogLines() override { wxLog::SetActiveTarget(m_previous); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  bool Has(const wxString& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Counts lines, not occurrences: a line holding the part twice counts once.
  size_t Count(const wxString& part) const {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const wxString& line) { return line.Contains(part); });
  }
  bool Contains(const wxString& part) const { return Count(part) > 0; }

  std::vector<wxString> lines;

 protected:
  // Takes the record before wxLog's formatter adds a time stamp or level prefix, so Has can
  // compare whole lines with the bare message.
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(text);
  }

 private:
  wxLog* m_previous;
};
