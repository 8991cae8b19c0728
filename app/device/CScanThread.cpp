/*
 * Polls the printer for its state in repeating cycles on a background thread and posts what it
 * learns as events. Entry builds a fresh ScanCycle for each turn, so only the cycle number carries
 * over. Run takes the shared device lock, connects, polls and releases the lock, and only then
 * posts the identity and the report. What Run returns decides whether Entry sleeps, starts again
 * at once or ends the thread. Cancellation is checked while waiting for the lock, between
 * enquiries and during the sleep.
 */
#include "CScanThread.h"

#include "CvUSB.h"
#include "DeviceConnection.h"
#include "DeviceModels.h"
#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "TestMode.h"
#include "ThreadEvents.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kPopOutEvent = 15573;  // posted by nobody; kept with its id
constexpr int kTraceBits = TEST_MODE_SCAN_TRACE | TEST_MODE_SCAN_TRACE2;

// Indexed by ribbon slot, so the order must match the slots of the state record: slot 0 is front
// holder 1, slot 5 rear holder 1, slot 10 the carriage. wxTRANSLATE only marks the texts for
// extraction; StatusReport translates them when it builds a report.
const char* const kPlaceNames[kRibbonSlots] = {
    wxTRANSLATE("Holder #1 (Front side)"), wxTRANSLATE("Holder #2 (Front side)"),
    wxTRANSLATE("Holder #3 (Front side)"), wxTRANSLATE("Holder #4 (Front side)"),
    wxTRANSLATE("Holder #5 (Front side)"), wxTRANSLATE("Holder #1 (Rear side)"),
    wxTRANSLATE("Holder #2 (Rear side)"),  wxTRANSLATE("Holder #3 (Rear side)"),
    wxTRANSLATE("Holder #4 (Rear side)"),  wxTRANSLATE("Holder #5 (Rear side)"),
    wxTRANSLATE("Carriage")};

// An unlisted code keeps its number in the text, so kind 60 reads "Undefined cassette type: 60".
wxString RibbonKindName(int kind) {
  switch (kind) {
    case 0: return _("Black spot");
    case 5: return _("Gold Foil");
    case 19: return _("Glossy Finish");
    case 21: return _("Lumaret");
    case 42: return _("Orvo-Plate");
    case 126: return _("Reverse-Mounting");
    case 127: return _("Undefined cassette type");
    default: return wxString::Format(_("Undefined cassette type: %d"), kind);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// One cycle of the thread and its working values.

class ScanCycle {
 public:
  // Sleep waits out the poll interval, AtOnce skips it after an exception, End makes Entry return.
  enum class Next { Sleep, AtOnce, End };

  ScanCycle(CScanThread& thread, long number)
      : thread_(thread), app_(GetAppCore()), number_(number) {}
  Next Run();

 private:
  bool LockDevice();
  void Connect();
  bool Poll();
  void Report();
  bool MustEnd() { return thread_.IsCancelled() || thread_.TestDestroy(); }
  // The cycle's traces (test-mode bits 0x100, 0x200 or 0x01).
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The poll's traces, only with the more detailed bit 0x200 (or 0x01).
  void PollTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The attribute counts the hidden this argument, so 2 is the format string. The 0 says that the
  // arguments behind a va_list cannot be checked here; the callers have theirs checked from
  // argument 3.
  void WriteTrace(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

  CScanThread& thread_;
  CRipAppCore& app_;
  long number_;
  int model_ = 0;
  wxString serial_;
  TVPrinterState record_{};
  int pollResult_ = 0;
  // Set only by an ACK. pollResult_ cannot tell this alone, since it starts at 0 and can be 0
  // without a decoded state.
  bool stateRead_ = false;
  // Tells the handler in Run whether the lock must still be given back. It is cleared just before
  // the normal unlock, so a later exception cannot unlock twice.
  bool locked_ = false;
};

ScanCycle::Next ScanCycle::Run() {
  if (thread_.IsCancelled() || thread_.TestDestroy()) return Next::End;
  try {
    if (!LockDevice()) return Next::End;
    Trace("Printer SCAN: #%ld\n", number_);
    Connect();
    // A failed connect leaves pollResult_ negative, which skips the poll but still leads to
    // Report, where the printer is shown as not connected. A false from Poll is a cancel, so the
    // thread ends without a report.
    if (pollResult_ >= 0 && !Poll()) {
      app_.GetDeviceLock().unlock();
      return Next::End;
    }
    // Done while the lock is still held, so a print job cannot take the shared link in the middle
    // of its release.
    if (pollResult_ < 0) app_.ReleaseConnection();
    locked_ = false;
    app_.GetDeviceLock().unlock();
    if (thread_.TestDestroy()) return Next::End;
    // Runs without the lock, so building and posting the report does not hold up a waiting print
    // job.
    Report();
  } catch (...) {
    if (locked_) app_.GetDeviceLock().unlock();
    if (app_.IsTestMode(TEST_MODE_SCAN_TRACE2))
      if (FILE* log = app_.GetDebugLogDescriptor()) std::fputs("Catch in scan thread!", log);
    return Next::AtOnce;
  }
  return Next::Sleep;
}

// A print job holds the lock for all its length; waiting for it stays
// stoppable.
bool ScanCycle::LockDevice() {
  // Waits in steps of 100 ms, so a cancel is noticed after about one step however long the lock
  // stays taken. On false the lock is not held, and Run must return without unlocking.
  while (!app_.GetDeviceLock().try_lock_for(std::chrono::milliseconds(100))) {
    ++thread_.m_deviceWaits;
    if (MustEnd()) return false;
  }
  locked_ = true;
  return true;
}

void ScanCycle::Connect() {
  // If both trace bits are set the first one wins, and the link gets mode 1, not 2.
  const int usbDebugMode = app_.IsTestMode(TEST_MODE_SCAN_TRACE)    ? 1
                           : app_.IsTestMode(TEST_MODE_SCAN_TRACE2) ? 2
                                                                    : 0;
  const DeviceConnectResult connection = ConnectDevice(
      app_, usbDebugMode, [this] { Trace("Printer SCAN Constructor: #%ld\n", number_); });
  model_ = connection.model;
  serial_ = connection.serial;
  // Only a failure is copied; otherwise pollResult_ keeps its initial 0 and Run goes on to Poll.
  if (connection.result < 0) pollResult_ = connection.result;
}

// Asks for the state until it is decoded, the device gives an answer that
// ends the poll, or the failures use up the budget. false: the thread must
// end (the lock is still held).
bool ScanCycle::Poll() {
  // Failures are weighted against the budget. With the default of 500, five NAKs make exactly 500
  // and are still allowed, and the sixth ends the poll. BUSY adds 1, so it takes 501 of them,
  // about 50 seconds of sleeping with the device lock held.
  int failures = 0;
  while (true) {
    if (thread_.IsCancelled()) {
      thread_.JobControl(JOB_SCAN_CONTROL);
      return false;
    }
    record_ = TVPrinterState{};
    const int reply = app_.GetCvUSB()->EnquiryCommand_GetPrinterState(&record_);
    const long state = record_.SelectionState;
    const long alarm = record_.DiselectType;
    bool again = true;
    switch (reply) {
      case eReplyACK:
        PollTrace("ScanGetPrinterState = ACK; State=%ld; Alarm=%ld\n", state, alarm);
        stateRead_ = true;
        pollResult_ = 0;
        return true;
      case eReplyBUSY:
        PollTrace("ScanGetPrinterState = BUSY; State=%ld; Alarm=%ld\n", state, alarm);
        wxMilliSleep(100);
        failures += 1;
        break;
      // The enquiry reports a failed read as NAK, so that weighs a hundred times as much as BUSY,
      // which stands for a silent or cut-off reply.
      case eReplyNAK:
        PollTrace("ScanGetPrinterState = NAK - ERROR!; State=%ld; Alarm=%ld\n", state, alarm);
        wxMilliSleep(100);
        failures += 100;
        break;
      case eReplyEOT:
        PollTrace("ScanGetPrinterState = EOT - ERROR!; State=%ld; Alarm=%ld\n", state, alarm);
        wxMilliSleep(100);
        failures += 1;
        break;
      default:
        PollTrace("ScanGetPrinterState = UNDEF - ERROR #%d!; State=%ld; Alarm=%ld\n", reply, state, alarm);
        failures += 1;
        again = false;
        break;
    }
    if (failures > thread_.m_budget) {
      PollTrace("Tryouts>Max");
      pollResult_ = -1;
      return true;
    }
    if (!again) {
      // A negative value counts as a lost device; 0 keeps the connection.
      pollResult_ = reply;
      return true;
    }
  }
}

void ScanCycle::Report() {
  wxString identity;
  if (pollResult_ < 0) {
    // Cleared as well, so that the shared values do not go on naming a printer that is gone.
    app_.SetPrinterModel_Safe(0);
    app_.SetPrinterSerial_Safe(wxString());
    identity = _("Printer switched off or not connected.");
    thread_.StatusOut(_("Waiting for a printer..."));
  } else {
    identity = wxString::Format("%s [S/N:%s]", DeviceModelName(model_), serial_);
  }
  thread_.PrinterIdOut(identity);
  wxString report = identity + "\n";
  // Without a decoded state the report is the identity line alone, and the status text that
  // StatusReport would post is left out too.
  if (stateRead_ && pollResult_ >= 0) report += thread_.StatusReport(record_);
  thread_.LogOut(report, 0);
  if (app_.IsTestMode(kTraceBits))
    if (FILE* log = app_.GetDebugLogDescriptor()) std::fflush(log);
}

void ScanCycle::Trace(const char* format, ...) {
  if (!app_.IsTestMode(TEST_MODE_SCAN_TRACE) && !app_.IsTestMode(TEST_MODE_SCAN_TRACE2)) return;
  va_list arguments;
  va_start(arguments, format);
  WriteTrace(format, arguments);
  va_end(arguments);
}

void ScanCycle::PollTrace(const char* format, ...) {
  if (!app_.IsTestMode(TEST_MODE_SCAN_TRACE2)) return;
  va_list arguments;
  va_start(arguments, format);
  WriteTrace(format, arguments);
  va_end(arguments);
}

void ScanCycle::WriteTrace(const char* format, va_list arguments) {
  if (FILE* log = app_.GetDebugLogDescriptor()) std::vfprintf(log, format, arguments);
}

// ---------------------------------------------------------------------------
// The thread

CScanThread::CScanThread() = default;

wxThread::ExitCode CScanThread::Entry() {
  long cycle = 0;
  while (true) {
    cycle = NextCycleNumber(cycle);
    ScanCycle scan(*this, cycle);
    const ScanCycle::Next next = scan.Run();
    if (next == ScanCycle::Next::End) break;
    if (next == ScanCycle::Next::AtOnce) continue;
    // The poll interval, cut short when the thread is asked to end.
    for (int slept = 0; slept < m_interval; slept += 50) {
      if (IsCancelled() || TestDestroy()) return 0;
      wxMilliSleep(std::min(50, m_interval - slept));
    }
  }
  return 0;
}

wxString CScanThread::StatusReport(const TVPrinterState& r) {
  wxString report = PrinterAlarmSection(r) + "\n";
  if (r.OperationPhase == 1)
    report << _("Operation phase: processing data ...\n")
           << (r.DataProcessingType != 0 ? _("in text (print) mode.\n") : _("in RGL (print) mode.\n"));
  else
    report << _("Operation phase: idle.\n");
  // "Ready" depends on this flag alone; an alarm in the same record does not change the status
  // text.
  if (r.UnprocessedData) {
    StatusOut(_("There is unprocessed data."));
    report << _("There is unprocessed data.\n");
  } else {
    report << _("There is no unprocessed data.\n");
    StatusOut(_("Ready"));
  }
  report << "\n" << _("Ribbon cassette(s) status:\n");
  for (int slot = 0; slot < kRibbonSlots; ++slot) {
    const wxString place = wxGetTranslation(kPlaceNames[slot]);
    const int steps = r.RibbonStepCount[slot];
    // A slot that is not at its end is listed even with kind 127. An ended slot shows "End of
    // ribbon" in place of its kind and no percentage, and with kind 127 it gets no line at all.
    if (!r.RibbonEnd[slot])
      report << wxString::Format(_("%s: %s (Step count: %d) (Remaining ribbon: %d%%)\n"), place,
                                 RibbonKindName(r.RibbonKind[slot]), steps, CountRibbonPercent(steps));
    else if (r.RibbonKind[slot] != 127)
      report << wxString::Format(_("%s: %s (Step count: %d)\n"), place, _("End of ribbon"), steps);
  }
  return report;
}

void CScanThread::StatusOut(const wxString& text) {
  if (m_target) PostThreadEvent(m_target, ID_SCAN_STATUS_OUT, text, 0, nullptr);
}

void CScanThread::LogOut(const wxString& text, int level) {
  if (m_target)
    PostThreadEvent(m_target, ID_SCAN_STATE_REPORT, text, level, nullptr);
}

void CScanThread::PrinterIdOut(const wxString& text) {
  if (m_target) PostThreadEvent(m_target, ID_SCAN_PRINTER_ID, text, 0, nullptr);
}

void CScanThread::JobControl(int code) {
  PostThreadEvent(m_target, ID_SCAN_JOB_CONTROL, wxString(), code, nullptr);
}

void CScanThread::PopOut(const wxString& text) {
  PostThreadEvent(m_target, kPopOutEvent, text, 0, m_ticket);
}
