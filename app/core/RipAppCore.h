// The display-free part of the application object: settings, paths, test
// mode and logs, job tickets and their scheduling, the device connection and
// identity. The windowed application object derives from it
// (class CRipApp : public wxApp, public CRipAppCore), so everything here is
// reached through wxGetApp() as well as through GetAppCore(), which code
// without a display (worker threads, tests) uses.
#pragma once
#include <cstdio>
#include <ctime>
#include <memory>

#include <wx/confbase.h>

#include "AppLog.h"
#include "AppSettings.h"
#include "DeviceAccess.h"
#include "DeviceTypeReader.h"
#include "QueueDocument.h"
#include "QueueList.h"
#include "TicketScheduler.h"

class CRipAppCore : public CAppSettings, public CDeviceAccess, public CTicketScheduler {
public:
  // How long shut-down lets running jobs end by their cancel before it asks
  // them to stop at once (they are joined either way).
  static constexpr long kWorkerStopTimeoutMs = 30000;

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

  // Shut-down: writes the settings back into config, and "/Main/LastQueue"
  // with the current queue's name when there is a current queue.
  void SaveSettings(wxConfigBase& config) const;
  // "/Main/LastQueue": the queue made current at start-up ("Default").
  static wxString ReadLastQueueName(wxConfigBase& config);

  // The queues and the current queue (see CQueueList). Main thread only.
  CQueueList& GetQueueList() { return m_queues; }
  // The loaded queue documents, keyed by their file path, in load order;
  // owned by the queue list.
  CQueueDocumentList* GetQueuesDocumentsList() { return m_queues.Documents(); }
  // The queue chosen in the main window, an element of the list, or null.
  CQueueDocument* GetCurrentQueue() const { return m_queues.Current(); }
  void SetCurrentQueue(CQueueDocument* queue) { m_queues.SetCurrent(queue); }
  // The current queue's name, or empty when there is none.
  wxString GetCurrentQueueName() const { return m_queues.CurrentName(); }
  // Shut-down: frees every queue document; no queue is current afterwards.
  void FreeQueues() { m_queues.Clear(); }

  // The RIP-device descriptions of "Devices.xml", or null when the file was
  // missing at start-up (the rasterising thread then refuses every job).
  // Owned here; set once at start-up and read by rasterising threads
  // without a lock, as they never change afterwards.
  CDeviceTypeReader* GetDevicesReader() const { return m_devices.get(); }
  void SetDevicesReader(CDeviceTypeReader* devices) { m_devices.reset(devices); }

private:
  CAppLog m_log;
  std::unique_ptr<CDeviceTypeReader> m_devices;
  CQueueList m_queues;
};

// The one application core; aborts the program when there is none.
CRipAppCore& GetAppCore();
// Whether an application core exists.
bool HasAppCore();
