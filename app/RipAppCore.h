// The display-free part of the application object: settings, paths, test
// mode and logs, job tickets and their scheduling, the device connection and
// identity. The windowed application object derives from it
// (class CRipApp : public wxApp, public CRipAppCore), so everything here is
// reached through wxGetApp() as well as through GetAppCore(), which code
// without a display (worker threads, tests) uses.
#pragma once
#include <cstdio>
#include <ctime>

#include <wx/confbase.h>

#include "AppLog.h"
#include "AppSettings.h"
#include "DeviceAccess.h"
#include "TicketScheduler.h"

class CRipAppCore : public CAppSettings, public CDeviceAccess, public CTicketScheduler {
public:
  // There is one at a time; it registers itself for GetAppCore().
  CRipAppCore();
  ~CRipAppCore() override;
  CRipAppCore(const CRipAppCore&) = delete;
  CRipAppCore& operator=(const CRipAppCore&) = delete;

  // Opens the log file, or with test mode the timed debug log (see CAppLog);
  // with test-mode bit 0x40 device identity changes are traced into the
  // debug log from then on.
  bool OpenLog(std::time_t now = std::time(nullptr));
  // Detaches the toolkit's log from the log file and closes it.
  void CloseLog();
  // The debug log's C stream, or null when test mode is off.
  FILE* GetDebugLogDescriptor() const { return m_log.GetDebugLogDescriptor(); }

  // Shut-down: writes the settings back into config.
  void SaveSettings(wxConfigBase& config) const;

private:
  CAppLog m_log;
};

// The one application core; aborts the program when there is none.
CRipAppCore& GetAppCore();
// Whether an application core exists.
bool HasAppCore();
