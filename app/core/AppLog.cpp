/*
 * Opens one of two files according to test mode and sends the toolkit's log there until Close
 * restores the earlier target. A debug log that fails to open does not fall back to the ordinary
 * log file. Close leaves the debug stream open for direct traces, and the destructor closes it.
 */
#include "AppLog.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/intl.h>

#include "AppSettings.h"

CAppLog::~CAppLog() {
  Close();
  // Kept open past Close(): the device connection traces into it while it
  // is released at the very end of shut-down.
  if (m_debugLog.IsOpened()) m_debugLog.Close();
}

wxString CAppLog::DebugLogName(const std::tm& localTime) {
  char name[64];
  // Month abbreviation of the current locale, day, hour and minute.
  std::strftime(name, sizeof name, "VripDebug-%b%d-%H%M.log", &localTime);
  // strftime writes the month in the locale's encoding, so the bytes are decoded with wxConvLibc.
  return wxString(name, wxConvLibc);
}

bool CAppLog::Open(CAppSettings& settings, std::time_t now) {
  if (settings.GetTestMode() != 0) return OpenDebugLog(settings, now);
  return OpenLogFile(settings);
}

bool CAppLog::OpenDebugLog(CAppSettings& settings, std::time_t now) {
  std::tm localTime{};
  localtime_r(&now, &localTime);
  const wxString path = JoinPath(settings.GetHomeFolder(), DebugLogName(localTime));
  {
    wxLogNull quiet;  // the failure is reported below, in our own words
    m_debugLog.Open(path, "a");
  }
  if (!m_debugLog.IsOpened()) {
    settings.ClearTestMode();
    wxLogError("Unable to open the debug log file <%s> - THE DEBUG MODE SET TO 0!", path);
    return false;
  }
  Redirect(m_debugLog.fp());
  return true;
}

bool CAppLog::OpenLogFile(const CAppSettings& settings) {
  const wxString path = settings.GetLogFilename();
  if (path.empty()) {
    wxLogError(_("Unable to open the log file!"));
    return false;
  }
  const char* mode = "a";
  // The limit is checked here, not while logging. With 10240, a file of 10240 bytes is appended to
  // and one of 10241 is emptied; a negative limit counts as 0.
  if (wxFileName::FileExists(path) &&
      wxFileName::GetSize(path) > wxULongLong(static_cast<unsigned long>(
                                      std::max(settings.GetLogFilenameLength(), 0))))
    mode = "w";
  {
    // The block ends before the error below is logged, because wxLogNull would swallow that too.
    wxLogNull quiet;
    m_logFile.Open(path, mode);
  }
  if (!m_logFile.IsOpened()) {
    wxLogError(_("Unable to open the log file: <%s>!"), path);
    return false;
  }
  Redirect(m_logFile.fp());
  wxLogMessage(_("RIP started..."));
  return true;
}

void CAppLog::Redirect(FILE* stream) {
  m_target = new wxLogStderr(stream);
  m_previousTarget = wxLog::SetActiveTarget(m_target);
}

void CAppLog::Close() {
  if (m_target) {
    // Pending messages are flushed while the target is still active, and the target goes before
    // its stream is closed, since wxLogStderr writes to a FILE it does not own.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(m_previousTarget);
    delete m_target;
    m_target = nullptr;
    m_previousTarget = nullptr;
  }
  if (m_logFile.IsOpened()) {
    m_logFile.Flush();
    m_logFile.Close();
  }
  if (m_debugLog.IsOpened()) m_debugLog.Flush();
}

FILE* CAppLog::GetDebugLogDescriptor() const {
  return m_debugLog.IsOpened() ? m_debugLog.fp() : nullptr;
}
