// The program's log file, or in test mode the timed debug log, and the
// redirection of the toolkit's log into it.
#pragma once
#include <cstdio>
#include <ctime>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/string.h>

class CAppSettings;

class CAppLog {
public:
  CAppLog() = default;
  ~CAppLog();
  CAppLog(const CAppLog&) = delete;
  CAppLog& operator=(const CAppLog&) = delete;

  // Opens the log as start-up does. With test mode on, the debug log
  // "VripDebug-<Mon><dd>-<HH><MM>.log" in the home folder, opened for
  // appending (when that fails, test mode is cleared and an error logged).
  // Otherwise the log file of the settings, emptied first when it is longer
  // than the size limit. On success the toolkit's log goes to the file.
  // Returns whether a file was opened.
  bool Open(CAppSettings& settings, std::time_t now = std::time(nullptr));

  // Makes the toolkit's log target of before Open() the active one again,
  // deletes the target that Open() installed and closes the log file. Whoever
  // put a log chain in front of that target must remove it first. The debug
  // log stays open for traces until this object is destroyed.
  void Close();

  // The debug log's C stream, or null when test mode is off. Traces are
  // written into it directly, one C library call per line, from any thread.
  FILE* GetDebugLogDescriptor() const;

  // The debug log's file name for a local time.
  static wxString DebugLogName(const std::tm& localTime);

private:
  bool OpenDebugLog(CAppSettings& settings, std::time_t now);
  bool OpenLogFile(const CAppSettings& settings);
  void Redirect(FILE* stream);

  wxFFile m_debugLog;
  wxFFile m_logFile;
  wxLog* m_previousTarget = nullptr;
  wxLogStderr* m_target = nullptr;
};
