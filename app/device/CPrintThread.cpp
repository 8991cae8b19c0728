/*
 * Sends one print file to the device over USB on a worker thread and reports to the main window by
 * posted events. Entry runs a PrintJob, which opens the file, holds the device lock until the job
 * ends and works in connection cycles. Each cycle connects, then steps an action machine through
 * buffer enquiries, state enquiries and data blocks. A failed cycle drops the connection, waits
 * and resumes at the last action begun, with the file still open at its place. While printing, a
 * plain cancel shortens the file at a row boundary; an error cancel deletes it.
 */
#include "CPrintThread.h"

#include "CvUSB.h"
#include "DeviceConnection.h"
#include "DeviceModels.h"
#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "TarnBoxQuestion.h"
#include "TestMode.h"
#include "ThreadEvents.h"
#include "Ticket.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPopOutEvent = 15553;  // posted by nobody; kept with its id
constexpr int kTraceBits = TEST_MODE_PRINT_USB;
constexpr unsigned char kCutMark[2] = {0x1B, 0x65};  // ESC e: end of the page data
constexpr int kReplyOfAFailedSend = 99;  // no device reply: an undefined one

const char* ActionName(int action) {
  // The action number is the index, so the names must stay in the order of the PrintAction values.
  static const char* const kNames[] = {
      "eNoAction",          "eTestPrinterBuffer1", "eTestPrinterState1",
      "eTestPrinterBuffer2", "ePrintData",         "eTestPrinterState2",
      "ePrintingFinished",  "eTestPrinterBuffer3", "eTestPrinterState3",
      "eActionDone",        "EXIT"};
  return action >= 0 && action <= eActionExit ? kNames[action] : "?";
}

}  // namespace

// ---------------------------------------------------------------------------
// One job: the working values of Entry and the steps that use them.

namespace {
wxString PrintFileOf(const PrintJobHandoff& handoff) {
  return handoff.ticket ? handoff.ticket->printFile : wxString();
}
}  // namespace

// Lives on the stack of Entry. What carries a job over a lost connection is what RunCycles does
// not reset: the open file and its position, resume_, the progress and the last failure.
class PrintJob {
 public:
  explicit PrintJob(CPrintThread& thread)
      : thread_(thread),
        app_(GetAppCore()),
        path_(PrintFileOf(thread.GetHandoff())),
        shownPath_(EscapeForLog(path_)) {}
  ~PrintJob() { CloseFile(); }
  void Run();

 private:
  // Ended leaves the verdict to cycleResult_: negative means reconnect and resume, otherwise the
  // job has failed. Done and Aborted mean that the job has already been reported.
  enum class LoopEnd { Ended, Done, Aborted };

  // connection cycles
  bool LockDevice();
  void RunCycles();
  bool Connect();
  void FailurePath();
  // the action machine
  LoopEnd RunActionLoop();
  void DoAction();
  void BufferEnquiry(unsigned char code, PrintAction next);
  void StateEnquiry();
  void ApplyStateRules();
  void SendBlock();
  void OnBusyEnquiry();
  void OnNakEnquiry(bool state);
  void OnUndefinedReply(int reply, bool data);
  void Done();
  void AskAboutAlarm();
  // the file
  void MakeCut();
  void Rewind();
  void CountSent(int64_t end);
  void CloseFile();
  // reports
  void ReportAborted();
  void ReportFailed();
  void AbortPath();
  wxString PrintingText(bool stillProcessing = false) const;
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void TraceConnection(const char* format);
  void Verbose(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Pause(int ms, bool wakeOnCancel = false);
  CvUSB* Usb() const { return app_.GetCvUSB(); }

  CPrintThread& thread_;
  CRipAppCore& app_;
  // Must stay declared before shownPath_, which the constructor builds from it.
  const wxString path_;
  // The file's path and its name in the jobs folder as the log and the
  // status line show them (EscapeForLog): a name may hold any character.
  const wxString shownPath_;
  FILE* file_ = nullptr;
  wxString shortName_;
  int64_t length_ = 0;
  int64_t sentEnd_ = 0;     // the file is sent up to here (a resent block counts once)
  int lastProgress_ = 0;
  int64_t blockStart_ = 0;  // where the last block was read from
  unsigned char block_[CPrintThread::kBlockSize];
  TVPrinterState record_{};
  bool verbose_ = false;
  int model_ = 0;
  wxString serial_;
  // Negative asks for a new connection cycle. Connect sets it afresh each time, and the action
  // machine overwrites it with codes of its own when retries run out.
  int cycleResult_ = -4;
  int lastFailure_ = 0;
  int resume_ = eTestPrinterBuffer1;  // the last action begun
  int action_ = eTestPrinterBuffer1;
  // Failures in a row: an ACK sets it back to 0, and RunActionLoop ends the cycle when it reaches
  // the handoff's maxTryOuts.
  int tryouts_ = 0;
  long commands_ = 0;
  long cycles_ = 0;
  bool cutMade_ = false;
};

void PrintJob::Run() {
  // A ticket cancelled while it waited in the queue ends here, before the file is opened or the
  // job is counted.
  if (thread_.IsCancelled()) {
    ReportAborted();
    return;
  }
  app_.AddPrintThread();
  file_ = std::fopen(path_.fn_str(), "rb");
  if (!file_) {
    thread_.LogOut(wxString::Format(_("Cannot open the file <%s>!"), shownPath_));
    app_.RemovePrintThread();
    return;
  }
  thread_.JobControl(JOB_PRINT_STARTED);
  shortName_ = EscapeForLog(GetShortJobName(path_));
  fseeko(file_, 0, SEEK_END);
  length_ = ftello(file_);
  fseeko(file_, 0, SEEK_SET);
  thread_.LogOut(wxString::Format(_("Printing file: <%s>."), shownPath_));
  thread_.StatusOut(PrintingText());
  verbose_ = thread_.m_verbose = app_.IsTestMode(TEST_MODE_PRINT_TRACE);

  // A question about an alarm must not keep shut-down waiting for a user.
  varnix::AlertStopCheck stopCheck([this] { return thread_.IsCancelled(); });
  const bool locked = LockDevice();
  // Without the lock the job was cancelled while waiting and LockDevice has reported it, so only
  // the count and the file are left to undo.
  if (locked) RunCycles();
  // The job no longer counts before the status thread can take the device:
  // the main window shows that thread's texts from its first poll on.
  app_.RemovePrintThread();
  if (locked) app_.GetDeviceLock().unlock();
  CloseFile();
}

// The device lock is held for the whole job; waiting for it stays
// cancellable.
bool PrintJob::LockDevice() {
  while (!app_.GetDeviceLock().try_lock_for(std::chrono::milliseconds(100))) {
    if (thread_.IsCancelled()) {
      ReportAborted();
      return false;
    }
  }
  return true;
}

void PrintJob::RunCycles() {
  while (true) {
    // A new cycle repeats the interrupted action. If that was a refused data block, SendBlock has
    // already set the file back to its start.
    action_ = resume_;
    // A cancelled job is not reconnected to finish its plate; it ends here as aborted.
    if (thread_.IsCancelled()) {
      ReportAborted();
      return;
    }
    model_ = 0;
    serial_.clear();
    ++cycles_;
    TraceConnection("USB Print Constructor: #%ld **********************\n");
    if (!Connect()) {
      FailurePath();
      continue;
    }
    Trace("Printer initialized successfully!");
    model_ = app_.GetPrinterModel_Safe();
    serial_ = app_.GetPrinterSerial_Safe();
    thread_.PrinterIdOut(wxString::Format("%s [S/N:%s]", DeviceModelName(model_), serial_));

    tryouts_ = 0;
    cutMade_ = false;
    switch (RunActionLoop()) {
      case LoopEnd::Aborted:
        return;
      case LoopEnd::Done:
        // Done is final: a negative cycle result left over from an earlier
        // reset must not start a new cycle that reports the job again.
        Pause(500);
        return;
      case LoopEnd::Ended:
        if (cycleResult_ < 0) {
          FailurePath();
          continue;
        }
        // The device ended the transmission (EOT, or BUSY to a data frame):
        // the plate is incomplete, so the job has failed.
        ReportFailed();
        Pause(500);
        return;
    }
  }
}

bool PrintJob::Connect() {
  // Level 1 wins when both bits are set.
  const int usbDebugMode = app_.IsTestMode(TEST_MODE_PRINT_USB)    ? 1
                           : app_.IsTestMode(TEST_MODE_PRINT_USB2) ? 2
                                                                   : 0;
  const DeviceConnectResult connection = ConnectDevice(
      app_, usbDebugMode, [this] { TraceConnection("Printer PRINT Constructor: #%ld\n"); });
  cycleResult_ = connection.result;
  model_ = connection.model;
  serial_ = connection.serial;
  if (cycleResult_ < 0) return false;
  if (connection.isNew) Usb()->ResetEndPoint(0);
  return true;
}

void PrintJob::FailurePath() {
  // Connection, model and serial are cleared together, so that the shared state does not go on
  // naming a device that is no longer connected.
  app_.ReleaseConnection();
  app_.SetPrinterModel_Safe(0);
  app_.SetPrinterSerial_Safe(wxString());
  thread_.PrinterIdOut(_("Printer switched off or not connected."));
  if (verbose_) {
    thread_.StatusOut(wxString::Format(_("Waiting for a printer... Return Code: %d, %d, Command#: %d"),
                                       cycleResult_, tryouts_, static_cast<int>(commands_)));
    thread_.LogOut(wxString::Format(_("Waiting for a printer... Return Code: %d; Try:%d; Command#: %d"),
                                    cycleResult_, tryouts_, static_cast<int>(commands_)));
  } else {
    thread_.StatusOut(_("Waiting for a printer..."));
  }
  // A cancel cuts this wait short, and RunCycles then reports the abort.
  Pause(2000, true);
  // Kept because the next Connect overwrites cycleResult_; eTestPrinterState3 still needs to know
  // how the last cycle failed.
  lastFailure_ = cycleResult_;
}

// ---------------------------------------------------------------------------
// The action machine

PrintJob::LoopEnd PrintJob::RunActionLoop() {
  while (true) {
    ++commands_;
    // The error cancel is tested first because it drops the job at once, whereas a plain cancel
    // only shortens the file and lets the loop run on to its ordinary end.
    if (thread_.IsErrCancelled()) {
      AbortPath();
      return LoopEnd::Aborted;
    }
    if (thread_.IsCancelled() && !cutMade_) {
      MakeCut();
      cutMade_ = true;
    }
    if (verbose_)
      if (FILE* log = app_.GetDebugLogDescriptor()) std::fflush(log);
    // Must come before DoAction, whose default branch would turn the exit into eNoAction and so
    // end the loop without Done.
    if (action_ == eActionExit) {
      Trace("Print command #%d; Action: #%d = EXIT\n!", static_cast<int>(commands_), eActionExit);
      return LoopEnd::Done;
    }
    Trace("Print command #%ld; Action: #%ld = %s\n!", commands_, static_cast<long>(action_),
          ActionName(action_));
    DoAction();
    // Tested before eNoAction, so a failure that reaches the limit leads to a reconnect even where
    // the reply alone would have failed the job. With a limit of 5, the fifth BUSY enquiry in a
    // row ends the cycle with -8880.
    if (tryouts_ >= thread_.GetHandoff().maxTryOuts) {
      Trace("Tryouts > MAX\n!");
      cycleResult_ = -8880;
      return LoopEnd::Ended;
    }
    if (action_ == eNoAction) return LoopEnd::Ended;
  }
}

void PrintJob::DoAction() {
  // Noted before the action runs, because the action changes action_ and may lose the device.
  resume_ = action_;
  switch (action_) {
    case eTestPrinterBuffer1:
      BufferEnquiry(0xF1, eTestPrinterState1);
      break;
    case eTestPrinterBuffer2:
      BufferEnquiry(0xF4, ePrintData);
      break;
    case eTestPrinterState1:
    case eTestPrinterState2:
    case eTestPrinterState3:
      StateEnquiry();
      break;
    case ePrintData:
      SendBlock();
      break;
    // This step and the next send nothing; they only lead on to the state enquiry that waits until
    // the device has worked off its data.
    case ePrintingFinished:
      action_ = eTestPrinterBuffer3;
      tryouts_ = 0;
      break;
    case eTestPrinterBuffer3:  // nothing is sent
      action_ = eTestPrinterState3;
      tryouts_ = 0;
      break;
    case eActionDone:
      Done();
      break;
    default:
      action_ = eNoAction;
      break;
  }
}

// An ACK moves on to next. BUSY, and NAK or undefined replies below their limits, leave action_
// alone, so the same enquiry goes out again after a pause.
void PrintJob::BufferEnquiry(unsigned char code, PrintAction next) {
  const int reply = Usb()->EnquiryCommand_TestPrinterBuffer(code);
  switch (reply) {
    case eReplyACK:
      Trace("Action result = OK\n!");
      action_ = next;
      tryouts_ = 0;
      break;
    case eReplyBUSY:
      OnBusyEnquiry();
      break;
    case eReplyNAK:
      OnNakEnquiry(false);
      break;
    case eReplyEOT:
      Trace("Action result = EOT\n!");
      thread_.LogOut(wxString::Format(_(">Error - undefined query command block for action #%d."), resume_));
      ++tryouts_;
      action_ = eNoAction;
      break;
    default:
      OnUndefinedReply(reply, false);
      break;
  }
}

void PrintJob::StateEnquiry() {
  // Cleared so that no value from an earlier enquiry can be taken for the present state.
  record_ = TVPrinterState{};
  const int reply = Usb()->EnquiryCommand_GetPrinterState(&record_);
  switch (reply) {
    case eReplyACK:
      Trace("Action result = OK\n!");
      tryouts_ = 0;
      // The device answers again after the buffer enquiries were reset:
      // the reset is over.
      if (cycleResult_ == -8811) cycleResult_ = 0;
      ApplyStateRules();
      break;
    case eReplyBUSY:
      OnBusyEnquiry();
      break;
    case eReplyNAK:
      OnNakEnquiry(true);
      break;
    // EOT has no case of its own here and is handled as an undefined reply.
    default:
      OnUndefinedReply(reply, false);
      break;
  }
}

void PrintJob::OnBusyEnquiry() {
  Trace("Action result = BUSY\n!");
  Verbose(">#%d Buffer capacity is less than requested.", tryouts_);
  Pause(100);
  ++tryouts_;
}

void PrintJob::OnNakEnquiry(bool state) {
  Trace("Action result = FAIL\n!");
  // Counting from 0, the first ten NAKs in a row only pause and repeat. The eleventh finds 10 and
  // resets: a state enquiry ends the cycle with -8833, while a buffer enquiry goes back to
  // eTestPrinterState1, whose ACK clears the -8811 again. The counter is zeroed and then raised
  // below, so it goes on from 1. A maxTryOuts of 10 or less ends the cycle before this branch is
  // reached.
  if (tryouts_ > 9) {
    if (state) {
      if (verbose_)
        thread_.LogOut(wxString::Format("TestPrinterState Phase 3 return Code: %d; Counter: %d - RESET\n",
                                        eReplyNAK, tryouts_));
      action_ = eNoAction;
      cycleResult_ = -8833;
    } else {
      Verbose("TestPrinterBuffer Phase %d return Code: %d; Counter: %d - RESET\n", resume_, eReplyNAK,
              tryouts_);
      action_ = eTestPrinterState1;
      cycleResult_ = -8811;
    }
    tryouts_ = 0;
  } else {
    if (state) {
      if (verbose_)
        thread_.LogOut(wxString::Format("TestPrinterState Phase 3 return Code: %d; Counter: %d",
                                        eReplyNAK, tryouts_));
    } else {
      Verbose("TestPrinterBuffer Phase %d return Code: %d; Counter: %d", resume_, eReplyNAK, tryouts_);
    }
    Pause(100);
  }
  Trace("NAK Tryouts Counter: %d\n", tryouts_);
  ++tryouts_;
}

void PrintJob::OnUndefinedReply(int reply, bool data) {
  Trace("Action result = UNDEF ERROR: %d\n!", reply);
  if (verbose_) {
    const wxString error = wxString(Usb()->GetLastError());
    thread_.LogOut(data ? wxString::Format(_(">Error code=%02Xh for action #%d (data): %s"), reply,
                                           static_cast<int>(ePrintData), error)
                        : wxString::Format(_(">Error code=%02Xh for action #%d: %s"), reply, resume_, error));
  }
  // Counting from 0, the twelfth undefined reply in a row finds 11 here and ends the cycle with a
  // negative result, so the job reconnects. Until then action_ stays as it is and the step is
  // repeated; a data block can be, because SendBlock has set the file back.
  if (tryouts_ >= 11) {
    Trace(data ? "Tryouts Counter (UnDef DATA Error): %d" : "Tryouts Counter (UnDef Error): %d", tryouts_);
    Usb()->ResetEndPoint(0);
    action_ = eNoAction;
    cycleResult_ = data ? -8886 : -8888;
  }
  Pause(100);
  ++tryouts_;
}

// Picks the next step from the record that StateEnquiry has just filled. Where a bad state leaves
// action_ unchanged, the same enquiry is made again, so Retry leads to a fresh look at the device.
void PrintJob::ApplyStateRules() {
  const bool good = record_.SelectionState < 1;
  switch (action_) {
    case eTestPrinterState1:
      if (good) {
        action_ = eTestPrinterBuffer2;
        break;
      }
      Trace("eTestPrinterState1 = Printer Error\n");
      AskAboutAlarm();
      // The paper command goes out only when the user did not abort; for an abort, AbortPath sends
      // the device its own command.
      if (!thread_.IsErrCancelled() && record_.DiselectType == 2 && record_.PaperJam) {
        // An exception is only logged, since the return to eTestPrinterBuffer1 shows whether the
        // device still answers.
        try {
          Usb()->RemoteCommand_PaperControl(2, 0xFF);
        } catch (...) {
          Verbose("Catch in paper out (jam)\n!");
        }
        Verbose("Paper out (jam error)\n!");
      }
      action_ = eTestPrinterBuffer1;
      break;
    case eTestPrinterState2:
      // Reached after a refused data frame, with the file set back to the
      // refused block: on a good state that block goes out again.
      if (good) {
        action_ = eTestPrinterBuffer2;
        break;
      }
      Trace("eTestPrinterState2 = Printer Error\n");
      thread_.StatusOut(_("Printer error..."));
      thread_.PopOut(model_, wxString(), &record_);
      Pause(2000);
      thread_.StatusOut(PrintingText());
      break;
    case eTestPrinterState3:
      // The job is done only when the state is good and no data is left unprocessed. Until then
      // the machine goes round through eTestPrinterBuffer3 and asks again after 300 ms; each ACK
      // clears tryouts_, so a slow plate does not use up the retries.
      if (good && !record_.UnprocessedData) {
        Trace("eTestPrinterState3 = READY!!!\n");
        action_ = eActionDone;
      } else if (good) {
        Trace("eTestPrinterState3 = WAIT...\n");
        // Without an earlier failure lastFailure_ is 0 and the text is shown. After -8833 it is
        // shown too, but not after -8886 or -8888.
        if (lastFailure_ >= -8880) thread_.StatusOut(PrintingText(true));
        Pause(300);
        action_ = eTestPrinterBuffer3;
      } else {
        Trace("eTestPrinterState3 = Printer ERROR!!!\n");
        AskAboutAlarm();
        Pause(500);
      }
      break;
    default:
      break;
  }
}

// Blocks until the question ends. An Abort answer is not returned but set as the error cancel,
// which the callers and the action loop see through IsErrCancelled.
void PrintJob::AskAboutAlarm() {
  thread_.StatusOut(_("Printer error..."));
  thread_.PopOut(model_, wxString(), &record_);
  thread_.StatusOut(PrintingText());
}

void PrintJob::SendBlock() {
  if (!file_) return;  // lost after a cut; the job is being aborted
  // Needed by Rewind, because fread moves the position on whether or not the device takes the
  // block.
  blockStart_ = ftello(file_);
  const size_t count = std::fread(block_, 1, sizeof block_, file_);
  if (count == 0 && std::ferror(file_)) {
    // Never report a plate as printed that was only partly read.
    thread_.LogOut(wxString::Format(_("Cannot read the file <%s>!"), shownPath_));
    thread_.AbortJobOnErr();
    return;
  }
  if (count == 0) {
    if (verbose_) thread_.LogOut(_("End of file!"));
    CloseFile();
    // The file is closed now, so a resumed cycle must not begin at ePrintData.
    resume_ = ePrintingFinished;
    action_ = eTestPrinterBuffer3;
    tryouts_ = 0;
    return;
  }
  int reply;
  try {
    reply = Usb()->DataCommand_PrintData(block_, static_cast<int>(count));
  } catch (...) {
    Verbose("Catch in printing data\n!");
    // This value falls to the default branch below, so an exception is retried and counted like an
    // undefined reply. The log shows it as 63h.
    reply = kReplyOfAFailedSend;
  }
  // Counted even when the block is refused: CountSent keeps the furthest end, so sending it again
  // does not move the progress back.
  CountSent(blockStart_ + static_cast<int64_t>(count));
  if (reply != eReplyACK) Rewind();  // the device did not take the block: send it again
  switch (reply) {
    case eReplyACK:
      Trace("Action result = OK\n!");
      action_ = eTestPrinterBuffer2;
      tryouts_ = 0;
      break;
    case eReplyBUSY:
      Trace("Action result = BUSY WRONG CODE\n!");
      thread_.LogOut(_(">Error - wrong code!"));
      ++tryouts_;
      action_ = eNoAction;
      break;
    case eReplyNAK:
      Trace("Action result = FAIL\n!");
      action_ = eTestPrinterState2;
      ++tryouts_;
      break;
    case eReplyEOT:
      Trace("Action result = EOT\n!");
      thread_.LogOut(_(">Error - undefined query command block!"));
      ++tryouts_;
      action_ = eNoAction;
      break;
    default:
      OnUndefinedReply(reply, true);
      break;
  }
}

// JOB_PRINT_PROGRESS with nothing added stands for 0 percent, so the progress is set back after
// the end code, as in the failure and abort reports.
void PrintJob::Done() {
  thread_.JobControl(JOB_PRINT_DONE);
  thread_.JobControl(JOB_PRINT_PROGRESS);
  thread_.StatusOut(_("Ready"));
  thread_.LogOut(wxString::Format(_("Printing done: <%s>."), shownPath_));
  Trace("Action result = OK\n!");
  action_ = eActionExit;
}

// ---------------------------------------------------------------------------
// The print file

// The user cancelled while the job prints: the device finishes the rows it
// has, the file gets the end mark at the first row boundary at or after
// the read position, and the rest is dropped.
void PrintJob::MakeCut() {
  if (!file_) return;  // everything was sent already
  thread_.LogOut(wxString::Format(_("Printing aborted: <%s>."), shownPath_));
  const int64_t position = ftello(file_);
  const int64_t start = std::max(thread_.GetHandoff().rasterStart, 0);
  const int64_t row = thread_.GetHandoff().rowSize;
  // Rounds the read position up to a row end. With the raster starting at 100, rows of 50 bytes
  // and the position at 230, (130 + 49) / 50 gives 3 rows: the cut is at 250 and the file ends at
  // 252, after the mark. The cut never lies before the position, so bytes already taken are not
  // changed. If sending has not passed the raster start, the cut is the start itself and what
  // precedes it still goes out whole.
  int64_t cut = start;
  if (position > start)
    // Without a usable row size the file is cut where sending stands.
    cut = row > 0 ? start + ((position - start + row - 1) / row) * row : position;

  // This mode changes the existing file without emptying it.
  FILE* writer = std::fopen(path_.fn_str(), "r+b");
  bool written = false;
  if (writer) {
    fseeko(writer, 0, SEEK_END);
    // A cut at or past the end would only add bytes after the trailer.
    if (cut + 2 <= ftello(writer)) {
      // The flush must come before ftruncate, which works on the descriptor and knows nothing of
      // bytes still in the stream's buffer.
      written = fseeko(writer, cut, SEEK_SET) == 0 && std::fwrite(kCutMark, 1, 2, writer) == 2 &&
                std::fflush(writer) == 0 && ftruncate(fileno(writer), cut + 2) == 0;
    } else {
      written = true;
    }
    std::fclose(writer);
  }
  if (!written) Verbose("Catch in printing abort\n!");
  // Read on from the changed file; what was read ahead is stale.
  CloseFile();
  file_ = std::fopen(path_.fn_str(), "rb");
  // A null file_ otherwise means that everything was sent, so a failed reopening has to raise the
  // error cancel as well.
  if (!file_ || fseeko(file_, position, SEEK_SET) != 0) {
    CloseFile();
    thread_.LogOut(wxString::Format(_("Cannot open the file <%s>!"), shownPath_));
    thread_.AbortJobOnErr();
  }
}

void PrintJob::Rewind() {
  if (file_) fseeko(file_, blockStart_, SEEK_SET);
}

void PrintJob::CountSent(int64_t end) {
  sentEnd_ = std::max(sentEnd_, end);
  if (length_ <= 0) return;
  // With 255 of 1000 bytes sent this gives 25, posted as 1025. Posting only on a change limits a
  // job to 100 such events, however many blocks it has.
  const int progress = static_cast<int>(std::min<int64_t>(100, sentEnd_ * 100 / length_));
  if (progress != lastProgress_) {
    lastProgress_ = progress;
    thread_.JobControl(JOB_PRINT_PROGRESS + progress);
  }
}

// May be called repeatedly, as the null pointer marks the file as closed; the destructor relies on
// this after Run.
void PrintJob::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// ---------------------------------------------------------------------------
// Reports

void PrintJob::ReportAborted() {
  thread_.JobControl(JOB_PRINT_FAILED);
  thread_.JobControl(JOB_PRINT_PROGRESS);
  thread_.StatusOut(_("Ready"));
  // Aborted while it waited: named, like every job an abort ends.
  thread_.LogOut(wxString::Format(_("Printing aborted: <%s>."), path_));
}

void PrintJob::ReportFailed() {
  thread_.JobControl(JOB_PRINT_FAILED);
  thread_.JobControl(JOB_PRINT_PROGRESS);
  thread_.StatusOut(_("Ready"));
}

// The file is closed before it is deleted. The device is told last and may be gone by then, so a
// missing connection and an exception are both tolerated.
void PrintJob::AbortPath() {
  thread_.JobControl(JOB_PRINT_FAILED);
  thread_.JobControl(JOB_PRINT_PROGRESS);
  thread_.StatusOut(_("Ready"));
  thread_.LogOut(wxString::Format(_("Printing aborted: <%s>."), shownPath_));
  CloseFile();
  if (!path_.empty()) wxRemoveFile(path_);
  if (CvUSB* usb = Usb()) {
    try {
      usb->RemoteCommand_JobControl(1);
    } catch (...) {
      Verbose("Catch in printing abort\n!");
    }
  }
}

wxString PrintJob::PrintingText(bool stillProcessing) const {
  return wxString::Format(stillProcessing ? _("Printing file <%s>....") : _("Printing file <%s>..."),
                          shortName_);
}

// Depends on the kTraceBits test mode, whereas Verbose writes to the same log under verbose_,
// which Run sets once the file is open.
void PrintJob::Trace(const char* format, ...) {
  FILE* log = app_.GetDebugLogDescriptor();
  if (!log || !app_.IsTestMode(kTraceBits)) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
}

// The connection traces, with the cycle number, for either USB trace bit.
void PrintJob::TraceConnection(const char* format) {
  FILE* log = app_.GetDebugLogDescriptor();
  if (log && (app_.IsTestMode(TEST_MODE_PRINT_USB) || app_.IsTestMode(TEST_MODE_PRINT_USB2)))
    std::fprintf(log, format, cycles_);
}

void PrintJob::Verbose(const char* format, ...) {
  FILE* log = app_.GetDebugLogDescriptor();
  if (!log || !verbose_) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
}

void PrintJob::Pause(int ms, bool wakeOnCancel) {
  // Sleeps in slices of at most 50 ms, so 120 becomes 50, 50 and 20. Without wakeOnCancel a cancel
  // does not shorten the wait.
  for (int slept = 0; slept < ms; slept += 50) {
    if (wakeOnCancel && thread_.IsCancelled()) return;
    wxMilliSleep(std::min(50, ms - slept));
  }
}

// ---------------------------------------------------------------------------
// The thread

CPrintThread::CPrintThread() = default;

wxThread::ExitCode CPrintThread::Entry() {
  PrintJob job(*this);
  job.Run();
  return 0;
}

// Runs on this thread after Entry has returned, so the file is closed and the device lock released
// before the main window hears that it may join the thread.
void CPrintThread::OnExit() { JobControl(JOB_PRINT_THREAD_ENDED); }

void CPrintThread::StatusOut(const wxString& text) {
  if (m_handoff.target)
    PostThreadEvent(m_handoff.target, ID_PRINT_STATUS_OUT, text, 0, nullptr);
}

void CPrintThread::LogOut(const wxString& text, int level) {
  if (m_handoff.target)
    PostThreadEvent(m_handoff.target, ID_PRINT_LOG_OUT, text, level, nullptr);
}

// The ticket travels as client data, which ties the code to its job.
void CPrintThread::JobControl(int code) {
  PostThreadEvent(m_handoff.target, ID_PRINT_JOB_CONTROL, wxString(), code, m_handoff.ticket);
}

void CPrintThread::PrinterIdOut(const wxString& text) {
  PostThreadEvent(m_handoff.target, ID_PRINT_PRINTER_ID, text, 0, nullptr);
}

void CPrintThread::PopOut(const wxString& text) {
  PostThreadEvent(m_handoff.target, kPopOutEvent, text, 0, m_handoff.ticket);
}

void CPrintThread::WriteLogFile(const wxString& text) {
  if (!m_verbose) return;
  if (FILE* log = GetAppCore().GetDebugLogDescriptor()) std::fputs(text.utf8_str(), log);
}

// Waits for the answer on the worker thread, so the action machine stands still and the device
// lock stays held meanwhile.
void CPrintThread::PopOut(int model, wxString, TVPrinterState* record) {
  const wxString text = PrinterErrorBoxText(model, record);
  WriteLogFile(text);
  TarnBoxQuestion question(text, _("Printer Error"), wxYES_NO | wxICON_QUESTION);
  question.yesText = _("Retry");
  question.noText = _("Abort");
  // An unanswered question counts as Retry unless the thread has been cancelled.
  const int answer = question.Ask();
  // A question that ended unanswered because the thread must stop counts
  // as Abort, so that shut-down can end the job.
  if (answer == wxID_NO || (answer == wxID_CANCEL && IsCancelled())) {
    WriteLogFile("User: abort!");
    AbortJobOnErr();
  } else {
    WriteLogFile("User: retry!");
  }
}
