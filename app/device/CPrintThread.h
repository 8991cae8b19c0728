// The thread that sends one device print file to the printer: it holds the
// device lock for the whole job and works through an action machine of
// buffer enquiries, state enquiries and data frames, with retries, waits,
// reconnects, a cut at a raster-row boundary when the user cancels, and a
// Retry/Abort question when the device reports an alarm. It reports only
// through events posted to its target.
#pragma once

#include "JobThread.h"
#include "TVPrinterState.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>

class CTicket_Print;

// The states of the action machine, one action a turn.
enum PrintAction {
  eNoAction = 0,  // leaves the action loop
  eTestPrinterBuffer1 = 1,
  eTestPrinterState1 = 2,
  eTestPrinterBuffer2 = 3,
  ePrintData = 4,
  eTestPrinterState2 = 5,
  ePrintingFinished = 6,
  eTestPrinterBuffer3 = 7,
  eTestPrinterState3 = 8,
  eActionDone = 9,
  eActionExit = 10,  // after eActionDone: the next turn leaves the loop
};

// What the print step hands a new print thread before it runs. The print
// file is its ticket's.
struct PrintJobHandoff {
  int rasterStart = 0;   // where the raster rows begin in the print file
  int rowSize = 0;       // the size of one raster-row record
  CTicket_Print* ticket = nullptr;    // the job; client data of the job-control events
  wxEvtHandler* target = nullptr;     // null: nothing is posted
  int maxTryOuts = 5000;  // test mode: "/DEBUG/PrintMaxTryOuts"
  int maxLost = 5;        // test mode: "/DEBUG/PrintMaxLost" (kept, not used)
};

class CPrintThread : public CJobThread {
 public:
  static constexpr int kMaxTryOuts = 5000;
  static constexpr int kMaxLost = 5;
  static constexpr int kBlockSize = 4091;  // data bytes in one frame

  CPrintThread();
  void SetHandoff(const PrintJobHandoff& handoff) { m_handoff = handoff; }
  const PrintJobHandoff& GetHandoff() const { return m_handoff; }

  // AbortJob (the user's cancel: the job is cut at a row boundary and ends
  // normally) comes from CJobThread. The Abort answer of the error box:
  // the job stops at its next turn.
  void AbortJobOnErr() { m_abortOnError = true; }
  bool IsErrCancelled() { return m_abortOnError || TestDestroy(); }

  void StatusOut(const wxString& text);
  void LogOut(const wxString& text, int level = 0);
  void JobControl(int code);
  void PrinterIdOut(const wxString& text);
  void PopOut(const wxString& text);
  // The "Printer Error" question for an alarm; the Abort answer (or a
  // thread that must stop before anyone answers) aborts the job.
  void PopOut(int model, wxString unused, TVPrinterState* record);

 protected:
  ExitCode Entry() override;
  void OnExit() override;

 private:
  friend class PrintJob;
  void WriteLogFile(const wxString& text);

  PrintJobHandoff m_handoff;
  std::atomic<bool> m_abortOnError{false};
  bool m_verbose = false;  // test-mode texts about send attempts and replies
};
