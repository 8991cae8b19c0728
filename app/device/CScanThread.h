// The status thread: once a poll interval it takes the device lock,
// connects through the shared device link when needed, asks the printer for
// its state, lets the lock go and posts the device identity, a status text
// and a status report. While a print job holds the device lock it waits.
#pragma once

#include "JobThread.h"
#include "TVPrinterState.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>

class CTicket;

class CScanThread : public CJobThread {
 public:
  static constexpr int kDefaultInterval = 5000;  // the main frame sets 1000
  static constexpr int kFailureBudget = 500;

  CScanThread();

  void SetInterval(int ms) { m_interval = ms; }
  int GetInterval() const { return m_interval; }
  void SetTicket(CTicket* ticket) { m_ticket = ticket; }
  void SetEventTarget(wxEvtHandler* target) { m_target = target; }
  // The failures a poll may meet before the device counts as lost.
  void SetFailureBudget(int budget) { m_budget = budget; }
  // How often the thread found the device held by a print job and waited
  // one more step for it; tests wait on this instead of on the clock.
  int DeviceWaits() const { return m_deviceWaits; }

  // Set by the application's exit before it deletes the thread; not read.
  void SetRerun(bool rerun) { m_rerun = rerun; }
  bool GetRerun() const { return m_rerun; }
  int PauseScanning() { return 1; }

  void StatusOut(const wxString& text);
  void LogOut(const wxString& text, int level = 0);
  void PrinterIdOut(const wxString& text);
  void JobControl(int code);
  void PopOut(const wxString& text);

  // The status report of a decoded state (after the identity line); posts
  // the status texts on the way.
  wxString StatusReport(const TVPrinterState& record);
  // Advances the cycle number: 1 to 60000, then 1 again.
  static long NextCycleNumber(long cycle) { return cycle % 60000 + 1; }

 protected:
  ExitCode Entry() override;
  void OnExit() override {}

 private:
  friend class ScanCycle;
  int m_interval = kDefaultInterval;
  int m_budget = kFailureBudget;
  std::atomic<int> m_deviceWaits{0};
  std::atomic<bool> m_rerun{false};
  CTicket* m_ticket = nullptr;
  wxEvtHandler* m_target = nullptr;
};
