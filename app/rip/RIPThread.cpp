#include "RIPThread.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wx/intl.h>

#include "MediaSizeReader.h"
#include "RipAppCore.h"
#include "RipParams.h"
#include "SharedRoutines.h"
#include "SpoolFolder.h"
#include "ThreadEvents.h"

namespace {

// The rasteriser's C callbacks carry no user data: each thread finds its own
// CRIPThread here.
thread_local CRIPThread* t_current = nullptr;

// A page size given in points, in the user's measure unit.
wxString PageSizeText(double width, double height, int units) {
  if (units == kUnitMm)
    return wxString::Format(_("%.0f x %.0f mm"), width * 25.4 / 72, height * 25.4 / 72);
  return wxString::Format(_("%.2f x %.2f in"), width / 72, height / 72);
}

wxString FromInterpreter(const char* line) {
  wxString text(line, wxConvLibc);
  // Bytes that are not text in the locale's encoding still reach the log.
  if (text.empty() && line && *line) text = wxString(line, wxConvISO8859_1);
  return text;
}

extern "C" {

int PROCESS_interpreter_cb(long position) {
  if (t_current) t_current->OnReadPosition(position);
  return 0;
}

int PROCESS_startpage_cb(int page, int width, int height) {
  if (t_current) t_current->OnStartPage(page, width, height);
  return 0;
}

int PROCESS_endpage_cb(int page) {
  if (t_current) t_current->OnEndPage(page);
  return 0;
}

int PROCESS_outline_cb(int line) {
  if (t_current) t_current->OnOutline(line);
  return 0;
}

int PROCESS_page_refused_cb(int width, int height) {
  if (t_current) t_current->OnPageRefused(width, height);
  return 0;
}

int PROCESS_failure_cb(const orvogs_failure* failure) {
  if (t_current && failure) t_current->OnRunFailure(*failure);
  return 0;
}

int PROCESS_check_interrupts(void) {
  return (t_current && t_current->IsCancelled()) ? -1 : 0;
}

int IO_orvo_stdin(char*, int) { return 0; }

int IO_orvo_stdout(char* line, int) {
  if (t_current) t_current->OnJobOutput(FromInterpreter(line));
  return 0;
}

int IO_orvo_stderr(char* line, int) {
  if (t_current) t_current->OnJobOutput(FromInterpreter(line));
  return 0;
}

}  // extern "C"

}  // namespace

void CRIPThread::SetQueueDocumentValues(CQueueDocument* queue) {
  if (queue) m_queue.CopyValuesFromDocument(queue);
}

void CRIPThread::StatusOut(const wxString& text) {
  PostThreadEvent(m_handler, ID_RIP_STATUS_OUT, text, 0, m_ticket, m_extra);
}

void CRIPThread::LogOut(const wxString& text, int level) {
  PostThreadEvent(m_handler, ID_RIP_LOG_OUT, text, level, m_ticket, m_extra);
}

void CRIPThread::JobControl(int code) {
  PostThreadEvent(m_handler, ID_RIP_JOB_CONTROL, wxString(), code, m_ticket, m_extra);
}

void CRIPThread::OnJobOutput(const wxString& line) {
  // Once the cap is reached a line costs a count, nothing more: the window
  // is never flooded, and a stop reaches the job as it reaches any other.
  if (m_jobLines >= kMaxJobLines) {
    ++m_droppedJobLines;
    return;
  }
  ++m_jobLines;
  LogOut(kJobLineMark + EscapeForLog(line));
}

void CRIPThread::OnReadPosition(long position) {
  if (m_inputSize <= 0 || position < 0 || position > m_inputSize) return;
  m_readPosition = position;
  const int percent = static_cast<int>(static_cast<std::int64_t>(position) * 100 / m_inputSize);
  if (percent == m_readPercent) return;
  m_readPercent = percent;
  if (!IsCancelled()) JobControl(JOB_RIP_READ_PROGRESS + percent);
}

void CRIPThread::OnStartPage(int page, int width, int height) {
  LogOut(wxString::Format(_("Start of Page #%d  (Width:%d, Height:%d)"), page + 1, width, height));
  m_pageWidth = width;
  m_pageHeight = height;
  m_page = page;
  ++m_pagesBegun;
  m_line = 0;
  m_pagePercent = 0;
  JobControl(JOB_RIP_PAGE_PROGRESS);
}

void CRIPThread::OnOutline(int line) {
  if (m_pageHeight <= 0 || line < 0 || line > m_pageHeight) return;
  m_line = line;
  const int percent = static_cast<int>(static_cast<std::int64_t>(line) * 100 / m_pageHeight);
  if (percent == m_pagePercent) return;
  m_pagePercent = percent;
  if (!IsCancelled()) JobControl(JOB_RIP_PAGE_PROGRESS + percent);
}

void CRIPThread::OnPageRefused(int width, int height) {
  // Whatever its size rounds to (a width of 0.3 points is 0).
  m_pageRefused = true;
  m_refusedWidth = width;
  m_refusedHeight = height;
}

void CRIPThread::OnEndPage(int page) {
  LogOut(wxString::Format(_("End of Page #%d"), page + 1));
  m_pagePercent = 0;
  JobControl(JOB_RIP_PAGE_PROGRESS);
}

wxThread::ExitCode CRIPThread::Entry() {
  CRipAppCore& app = GetAppCore();
  if (!m_ticket) return nullptr;
  // Aborted while it waited for its turn: it ends as cancelled all the
  // same, so that a spooled job's file does not stay in its ripping folder.
  if (IsCancelled()) {
    EndJob(JOB_RIP_CANCELLED);
    return nullptr;
  }
  if (!app.GetDevicesReader()) {
    LogOut(_("Ripping error: no device descriptions are loaded!"));
    EndJob(JOB_RIP_FAILED);
    return nullptr;
  }

  LogOut(wxString::Format(_("Ripping file <%s>...\nto folder <%s>"), EscapeForLog(m_ticket->inputFile),
                          EscapeForLog(m_ticket->jobFolder)));
  StatusOut(wxString::Format(_("Ripping <%s>"), EscapeForLog(m_ticket->inputFile)));
  JobControl(JOB_RIP_STARTED);

  const int result = Rasterise();
  if (m_droppedJobLines > 0) {
    // A count beyond what the plural rule takes reads as many.
    const auto many = static_cast<unsigned>(std::min<long long>(m_droppedJobLines, 1000000));
    LogOut(wxString::Format(wxPLURAL(L"… %lld more line of the job's output was dropped",
                                     L"… %lld more lines of the job's output were dropped", many),
                            m_droppedJobLines));
  }

  if (IsCancelled()) {
    LogOut(_("Ripping aborted!"));
    EndJob(JOB_RIP_CANCELLED);
  } else if (m_pageRefused) {
    // Whatever the job made of the refusal, its page was not rasterised.
    const int units = app.GetMeasureUnits();
    LogOut(wxString::Format(_("Ripping error: the job's page of %s is larger than the largest media of the printer, %s!"),
                            PageSizeText(m_refusedWidth, m_refusedHeight, units),
                            PageSizeText(m_pageLimitWidth, m_pageLimitHeight, units)));
    EndJob(JOB_RIP_FAILED);
  } else if (result != 0) {
    LogFailure(result);
    EndJob(JOB_RIP_FAILED);
  } else if (m_pagesBegun == 0) {
    // A PDF with only its header, cut short or with a page tree that
    // loops: the interpreter ends well without having made a page.
    LogOut(_("Ripping error: the job has no page!"));
    EndJob(JOB_RIP_FAILED);
  } else {
    LogOut(_("Ripping done!"));
    EndJob(JOB_RIP_DONE);
  }
  StatusOut(_("Ready"));
  return nullptr;
}

void CRIPThread::EndJob(int code) {
  GetJobLink()->SetOutcome(code);
  JobControl(code);
}

void CRIPThread::OnRunFailure(const orvogs_failure& failure) {
  m_failureSignal = failure.signal;
  m_failureMemoryLimit = failure.memory_limit;
  m_failureFolderKind = failure.folder_kind;
  m_failurePath = wxString::FromUTF8(failure.path ? failure.path : "");
  m_failureSystemReason = wxString::FromUTF8(failure.system_reason ? failure.system_reason : "");
}

void CRIPThread::LogFailure(int result) {
  switch (result) {
    case ORVOGS_ERR_MEMORY_LIMIT:
      LogOut(wxString::Format(_("Ripping error: the job needs more memory than the interpreter may take, %lld MiB!"),
                              static_cast<long long>(m_failureMemoryLimit >> 20)));
      return;
    case ORVOGS_ERR_CRASHED:
      if (m_failureSignal > 0)
        LogOut(wxString::Format(_("Ripping error: the interpreter ended with signal %d (%s)!"), m_failureSignal,
                                wxString::FromUTF8(strsignal(m_failureSignal))));
      else
        LogOut(_("Ripping error: the interpreter ended without a result!"));
      return;
    case ORVOGS_ERR_FOLDER_TAKES_NO_DATA:
      // A full disk or a folder that may not be written fails any job: the
      // job is not at fault and is kept to be run again.
      m_ticket->folderFailure =
          wxString::Format(m_failureFolderKind == ORVOGS_FOLDER_OUTPUT ? _("the job folder <%s> cannot be written: %s")
                                                                       : _("the temporary folder <%s> cannot be written: %s"),
                           EscapeForLog(m_failurePath), m_failureSystemReason);
      LogOut(wxString::Format(_("Ripping error: %s."), m_ticket->folderFailure));
      return;
    case ORVOGS_ERR_THRESHOLD_FILE:
      LogOut(wxString::Format(_("Ripping error: the threshold file <%s> cannot be used: %s!"),
                              EscapeForLog(m_failurePath), EscapeForLog(m_failureSystemReason)));
      return;
    case ORVOGS_ERR_NO_INTERPRETER:
      LogOut(wxString::Format(_("Ripping error: the interpreter could not be started: %s!"),
                              EscapeForLog(m_failureSystemReason)));
      return;
    default:
      LogOut(wxString::Format(_("Ripping error (code %d)!"), result));
      return;
  }
}

int CRIPThread::Rasterise() {
  CRipAppCore& app = GetAppCore();
  const CDeviceTypeReader& devices = *app.GetDevicesReader();

  TMediaMargins margins;
  const wxString mediaSizes = app.GetMediaSizesFilename();
  if (!ReadMediaMargins(mediaSizes, app.GetMeasureUnits(), m_queue.GetMediaType(), margins))
    LogOut(wxString::Format("Unable to load file: %s", mediaSizes));

  TPageLimit limit;
  if (!ReadPageLimit(mediaSizes, app.GetPrinterModel_Safe(), limit)) {
    // Without one the job's pages would have no limit at all.
    limit = kLargestPlate;
    LogOut(wxString::Format(_("The media sizes <%s> give no largest media: the job's pages are held to the largest "
                              "plate of any printer, %s."),
                            EscapeForLog(mediaSizes),
                            PageSizeText(limit.width * 72, limit.height * 72, app.GetMeasureUnits())));
  }
  CRipParams params(m_queue, devices, margins, limit);
  rip_params* record = params.Get();
  m_pageLimitWidth = record->max_page_width;
  m_pageLimitHeight = record->max_page_height;
  devices.CheckDevice_Val(record->device);  // the lookups give their failure results without a word
  LogOut(wxString::Format(_("Device: %s; Frequency:  %g lpi (%d)."),
                          CDeviceTypeReader::DisplayName(devices.GetDeviceName_Val(record->device)),
                          record->frequency_lpi,
                          record->screen_code));

  process_callbacks progress = {PROCESS_interpreter_cb, PROCESS_startpage_cb,     PROCESS_endpage_cb,
                                PROCESS_outline_cb,     PROCESS_check_interrupts, PROCESS_page_refused_cb,
                                PROCESS_failure_cb};
  stdio_callbacks streams = {IO_orvo_stdin, IO_orvo_stdout, IO_orvo_stderr};
  // A spooled job is read through its ripping folder held open: a link put
  // in place of that folder meanwhile leads nowhere.
  const CSpooledInput input(m_ticket->inputFile.utf8_string());
  if (!input.IsUsable()) {
    LogOut(wxString::Format(_("The spooled file <%s> was not read: %s."), EscapeForLog(m_ticket->inputFile),
                            wxString::FromUTF8(input.Why())));
    return ORVOGS_ERR_INTERPRETER;
  }
  const std::string output(m_ticket->jobFolder.utf8_str().data());

  t_current = this;
  const int result = orvogs_process(input.ReadPath().c_str(), output.c_str(), record, &progress, &streams);
  t_current = nullptr;
  return result;
}

void CRIPThread::OnExit() { JobControl(JOB_RIP_THREAD_ENDED); }
