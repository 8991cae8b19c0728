// The main window's side of the job road: the queue choice, the status
// thread, submitting files (job folder, rasterising thread, RIP ticket,
// Tasks List row), the events of the worker threads (texts, gauges, rows,
// collecting the raster output, starting the next ticket), printing a page
// (print file, print thread, print ticket) with the clean-up after it, and
// aborting tasks.
#include <memory>

#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "CPrintThread.h"
#include "CScanThread.h"
#include "CTarnBox.h"
#include "JobNames.h"
#include "JobsFolderRemover.h"
#include "PrintPlacement.h"
#include "QueueDocument.h"
#include "RIPThread.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SpoolThread.h"
#include "SharedRoutines.h"
#include "SmallWindows.h"
#include "TestMode.h"
#include "ThreadEvents.h"

// ---- queue choice -----------------------------------------------------------------

void CRipFrame::ReloadQueueList() {
  CQueueList& queues = wxGetApp().GetQueueList();
  queues.KeepCurrentListed();
  if (!m_choiceQueue) return;
  m_choiceQueue->Clear();
  for (CQueueDocument* queue : *queues.Documents()) m_choiceQueue->Append(queue->GetName(), queue);
  if (queues.Current()) m_choiceQueue->SetStringSelection(queues.CurrentName());
}

// ---- worker threads ---------------------------------------------------------------

namespace {
// How often the status thread polls the printer.
const int kScanIntervalMs = 1000;
}  // namespace

void CRipFrame::CreateScanThread() {
  CRipApp& app = wxGetApp();
  if (app.GetNoScan() || app.GetCurTicket_SCAN()) return;
  auto* thread = new CScanThread;
  thread->SetInterval(kScanIntervalMs);
  thread->SetEventTarget(this);
  if (thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    wxLogError("Unable to create the printer status thread.");
    return;
  }
  auto* ticket = new CTicket_SCAN;
  ticket->SetThread(thread);
  thread->SetTicket(ticket);
  app.SetCurTicket_SCAN(ticket);
  app.RunNextTicket_SCAN();
}

void CRipFrame::DeleteScanThread() { wxGetApp().DeleteTicket_SCAN(); }

bool CRipFrame::StopWorkerThreads() {
  return wxGetApp().StopAllTickets(CRipApp::kWorkerStopTimeoutMs);
}

// ---- Tasks List rows --------------------------------------------------------------

namespace {
// Tasks List columns and pictures.
const int kColumnDocument = 1, kColumnStatus = 2, kColumnSize = 3, kColumnSubmitted = 4;
const int kPictureRipJob = 0, kPicturePrintJob = 1;

wxLongLong FileLength(const wxString& path) {
  wxLogNull quiet;  // a file that cannot be opened just has no length
  wxFile file;
  if (!file.Open(path)) return 0;
  const wxFileOffset length = file.Length();
  return length > 0 ? wxLongLong(length) : wxLongLong(0);
}

wxString SizeText(wxLongLong bytes) {
  if (bytes < 1025) return wxString::Format(_("%d bytes"), static_cast<int>(bytes.GetValue()));
  return wxString::Format(_("%d kB"), static_cast<int>((bytes / 1024).GetValue()));
}

void AddTaskRow(wxListCtrl* list, CTicket* ticket, int picture, const wxString& document,
                wxLongLong size) {
  if (!list) return;
  const long row = list->InsertItem(list->GetItemCount(), wxString(), picture);
  list->SetItem(row, kColumnDocument, document);
  list->SetItem(row, kColumnStatus, _("Waiting..."));
  list->SetItem(row, kColumnSize, SizeText(size));
  list->SetItem(row, kColumnSubmitted, wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S"));
  list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(ticket));
}

CTicket* RowTicket(wxListCtrl* list, long row) {
  return reinterpret_cast<CTicket*>(list->GetItemData(row));
}

void SetTaskStatus(wxListCtrl* list, CTicket* ticket, const wxString& status) {
  if (!list || !ticket) return;
  for (long row = 0; row < list->GetItemCount(); ++row)
    if (RowTicket(list, row) == ticket) list->SetItem(row, kColumnStatus, status);
}

void RemoveTaskRows(wxListCtrl* list, CTicket* ticket) {
  if (!list || !ticket) return;
  for (long row = 0; row < list->GetItemCount();) {
    if (RowTicket(list, row) == ticket) {
      list->SetItemPtrData(row, 0);
      list->DeleteItem(row);
    } else {
      ++row;
    }
  }
}

void SetGauge(wxGauge* gauge, int value) {
  if (!gauge) return;
  gauge->SetValue(value);
  if (value == 0) gauge->Refresh();
}

bool IsCancelled(const CTicket* ticket) {
  auto link = ticket->GetJobLink();
  return link && link->IsCancelled();
}

// The spooled job file goes once its rasterising has ended.
void DeleteInputOfSpooledJob(const CTicket* ticket) {
  const auto* rip = static_cast<const CTicket_RIP*>(ticket);
  if ((rip->GetOption() & TICKET_DELETE_INPUT) && wxFileName::FileExists(rip->inputFile))
    wxRemoveFile(rip->inputFile);
}

// Every "*.tif" below a job folder, in name order (the order in which the
// pages and separations print).
wxArrayString RasterOutput(const wxString& jobFolder) {
  wxArrayString files;
  if (wxFileName::DirExists(jobFolder)) {
    wxLogNull quiet;
    wxDir::GetAllFiles(jobFolder, &files, "*.tif", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  }
  files.Sort();
  return files;
}

bool HoldsEntry(const wxString& folder, const wxString& pattern, int kinds) {
  wxLogNull quiet;
  wxDir dir(folder);
  wxString name;
  return dir.IsOpened() && dir.GetFirst(&name, pattern, kinds | wxDIR_HIDDEN);
}

wxString ParentFolder(const wxString& path) {
  wxFileName name(path);
  return name.GetPath();
}
}  // namespace

// ---- thread events ----------------------------------------------------------------

namespace {
// The text of a worker-thread event: a string the sender created on the
// heap and left in the client data (freed here), else the event's own.
wxString TakeEventText(wxCommandEvent& event) {
  std::unique_ptr<wxString> text(static_cast<wxString*>(event.GetClientData()));
  event.SetClientData(nullptr);
  return text ? *text : event.GetString();
}

void SetFieldText(wxTextCtrl* field, const wxString& text) {
  if (field) field->ChangeValue(text);
}
}  // namespace

void CRipFrame::OnStatusOut(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_PRINT_STATUS_OUT:
      SetFieldText(m_textPrinterStatus, TakeEventText(event));
      break;
    case ID_SCAN_STATUS_OUT: {
      // While a print job runs its own texts are shown instead.
      const wxString text = TakeEventText(event);
      if (!wxGetApp().IsPrinting()) SetFieldText(m_textPrinterStatus, text);
      break;
    }
    case ID_RIP_STATUS_OUT:
      SetFieldText(m_textRipStatus, event.GetString());
      break;
  }
}

void CRipFrame::OnLogOut(wxCommandEvent& event) {
  if (event.GetId() == ID_SCAN_STATE_REPORT) {
    SetFieldText(m_textDetails, TakeEventText(event));
    return;
  }
  wxString line = event.GetId() == ID_PRINT_LOG_OUT ? TakeEventText(event) : event.GetString();
  line.Replace("%", "$");
  const bool wasEnabled = wxLog::EnableLogging(true);
  wxLogMessage("%s", line);
  wxLog::EnableLogging(wasEnabled);
}

void CRipFrame::OnPrinterIdOut(wxCommandEvent& event) {
  if (event.GetId() == ID_SCAN_PRINTER_ID)
    SetFieldText(m_textPrinterId, TakeEventText(event));
  else
    SetFieldText(m_textPrinterId, event.GetString());
}

void CRipFrame::OnJobControl(wxCommandEvent& event) {
  auto* ticket = static_cast<CTicket*>(event.GetClientData());
  if (event.GetId() == ID_RIP_JOB_CONTROL)
    OnRipJobControl(event.GetInt(), ticket);
  else if (event.GetId() == ID_PRINT_JOB_CONTROL)
    OnPrintJobControl(event.GetInt(), ticket);
  // The status thread's code changes nothing.
}

void CRipFrame::OnRipJobControl(int code, CTicket* ticket) {
  CRipApp& app = wxGetApp();
  if (code >= JOB_RIP_READ_PROGRESS && code <= JOB_RIP_READ_PROGRESS + 100) {
    SetGauge(m_gaugeInterpretation, code - JOB_RIP_READ_PROGRESS);
    return;
  }
  if (code >= JOB_RIP_PAGE_PROGRESS && code <= JOB_RIP_PAGE_PROGRESS + 100) {
    SetGauge(m_gaugeOutput, code - JOB_RIP_PAGE_PROGRESS);
    return;
  }
  const bool running = ticket && ticket == app.GetCurTicket_RIP();
  auto resetGauges = [&] {
    if (!running) return;
    SetGauge(m_gaugeInterpretation, 0);
    SetGauge(m_gaugeOutput, 0);
  };
  switch (code) {
    case JOB_RIP_STARTED:
      SetTaskStatus(m_tasksList, ticket, _("Ripping..."));
      break;
    case JOB_RIP_DONE:
    case JOB_RIP_FAILED:
    case JOB_RIP_CANCELLED:
      if (!ticket) break;
      // A cancelled job's row already went with the abort command.
      RemoveTaskRows(m_tasksList, ticket);
      DeleteInputOfSpooledJob(ticket);
      resetGauges();
      if (code == JOB_RIP_DONE) CollectRasterOutput(*static_cast<CTicket_RIP*>(ticket));
      break;
    case JOB_RIP_THREAD_ENDED:
      // A thread that ended without a result (no device descriptions) must
      // not leave a row pointing at the ticket about to be freed.
      RemoveTaskRows(m_tasksList, ticket);
      app.RunNextTicket_RIP();
      break;
  }
}

void CRipFrame::CollectRasterOutput(const CTicket_RIP& ticket) {
  if (ticket.jobFolder.empty()) return;
  wxArrayString files = RasterOutput(ticket.jobFolder);
  if (files.empty()) {
    wxLogError(_("The RIP generated no output files.\nCheck for empty pages and separations in "
                 "your job\nand settings in inks table of the queue"));
    return;
  }
  FileToTree(files);
  if (!wxGetApp().GetAutoPrinting()) return;
  // The ticket is freed only at the thread's end, after this event.
  const wxString queueName = ticket.GetQueueName();
  const int options = ticket.GetOption();
  for (const wxString& file : files) PrintFile(file, queueName, options);
}

void CRipFrame::OnPrintJobControl(int code, CTicket* ticket) {
  CRipApp& app = wxGetApp();
  if (code >= JOB_PRINT_PROGRESS && code <= JOB_PRINT_PROGRESS + 100) {
    SetGauge(m_gaugePrinting, code - JOB_PRINT_PROGRESS);
    return;
  }
  switch (code) {
    case JOB_PRINT_STARTED:
      SetTaskStatus(m_tasksList, ticket, _("Printing..."));
      break;
    case JOB_PRINT_DONE:
    case JOB_PRINT_FAILED: {
      if (!ticket) break;
      RemoveTaskRows(m_tasksList, ticket);
      if (ticket == app.GetCurTicket_PRINT()) SetGauge(m_gaugePrinting, 0);
      const auto* print = static_cast<const CTicket_Print*>(ticket);
      if (!print->printFile.empty() && wxFileName::FileExists(print->printFile))
        wxRemoveFile(print->printFile);
      // A job cancelled from the Tasks List is cut short and still ends as
      // done; it is no successful print, so its page stays.
      if (code == JOB_PRINT_DONE && !IsCancelled(ticket) && !print->pageFile.empty() &&
          (print->GetOption() & TICKET_DELETE_AFTER_PRINT))
        CleanUpAfterPrint(print->pageFile);
      break;
    }
    case JOB_PRINT_THREAD_ENDED:
      RemoveTaskRows(m_tasksList, ticket);
      SetFieldText(m_textPrinterStatus, wxString());
      SetGauge(m_gaugePrinting, 0);
      app.RunNextTicket_PRINT();
      break;
  }
}

// ---- clean-up after a print -------------------------------------------------------

bool CRipFrame::DeleteFolderFromDisk(const wxString& folder) {
  const CJobsFolderRemover remover(wxGetApp().GetPathTempFiles());
  wxArrayString failedFiles, failedFolders;
  const bool removed = remover.RemoveFolder(folder, &failedFiles, &failedFolders);
  for (const wxString& file : failedFiles) wxLogError(_("Unable to delete the file <%s>!"), file);
  for (const wxString& inner : failedFolders)
    wxLogError(_("Unable to delete the folder <%s>!"), inner);
  if (!removed) wxLogError(_("Unable to delete the folder <%s>!"), folder);
  return removed;
}

void CRipFrame::RemoveTreeNode(const wxString& path) {
  const wxTreeItemId node = GetTreeItemID(path);
  if (node.IsOk()) m_treeController->Delete(node);
}

// The printed page goes, then its page folder once no page is left in it,
// then the job folder once no page folder is left in it. Nothing outside
// the jobs folder, nor the jobs folder itself, is ever deleted.
void CRipFrame::CleanUpAfterPrint(const wxString& pageFile) {
  const CJobsFolderRemover remover(wxGetApp().GetPathTempFiles());
  // The page may already be gone when it was queued for printing twice.
  if (wxFileName::FileExists(pageFile)) {
    if (!remover.RemoveFile(pageFile)) {
      wxLogError(_("Unable to delete the file <%s>!"), pageFile);
      return;
    }
    RemoveTreeNode(pageFile);
  }

  // A page folder that still holds a page, or the print file of a print
  // that has yet to run, stays.
  const wxString pageFolder = ParentFolder(pageFile);
  if (!remover.IsInside(pageFolder) || !wxFileName::DirExists(pageFolder) ||
      HoldsEntry(pageFolder, "*.tif", wxDIR_FILES) || HoldsEntry(pageFolder, "*.prt", wxDIR_FILES))
    return;
  if (!DeleteFolderFromDisk(pageFolder)) return;
  RemoveTreeNode(pageFolder);

  const wxString jobFolder = ParentFolder(pageFolder);
  if (!remover.IsInside(jobFolder) || HoldsEntry(jobFolder, wxEmptyString, wxDIR_DIRS)) return;
  if (DeleteFolderFromDisk(jobFolder)) RemoveTreeNode(jobFolder);
}

// ---- submitting files -------------------------------------------------------------

bool CRipFrame::OpenFile(wxArrayString& files, const wxString& queueName, int options) {
  CRipApp& app = wxGetApp();
  CQueueDocument* queue = nullptr;
  wxString jobQueueName = queueName;
  if (!queueName.empty()) {
    queue = app.FindQueue(queueName);
    if (!queue) {
      wxLogError(_("Queue <%s> not found!"), queueName);
      return false;
    }
  } else {
    queue = app.GetCurrentQueue();
    if (!queue) {
      wxLogError(_("Current queue not specified"));
      return false;
    }
    jobQueueName = queue->GetName();
  }
  for (const wxString& path : files)
    if (!path.empty()) SubmitJob(path, *queue, jobQueueName, options);
  if (!app.GetCurTicket_RIP()) app.RunNextTicket_RIP();
  return true;
}

// Every path here is absolute: the working folder belongs to the
// rasterising thread, which sets it for the interpreter.
void CRipFrame::SubmitJob(const wxString& path, CQueueDocument& queue, const wxString& queueName,
                          int options) {
  CRipApp& app = wxGetApp();
  wxString tried;
  const wxString jobFolder =
      twMakeJobFolder(app.GetPathTempFiles(), wxFileName(path).GetFullName(), queueName, &tried);
  if (jobFolder.empty()) {
    if (m_textLog) m_textLog->AppendText(wxString::Format(_("Unable to create job's folder:\n<%s>.\n"), tried));
    return;
  }
  const wxLongLong size = FileLength(path);

  auto* thread = new CRIPThread;
  if (thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    return;
  }
  auto* ticket = new CTicket_RIP;
  ticket->SetThread(thread);
  ticket->SetOption(options);
  ticket->SetQueueName(queueName);
  ticket->inputFile = path;
  ticket->jobFolder = jobFolder;
  thread->SetInputFile(path);
  thread->SetOutputFolder(jobFolder);
  thread->SetInputSize(size.GetValue());
  thread->SetHandler(this);
  thread->SetTicket(ticket);
  thread->SetQueueDocumentValues(&queue);
  app.GetTickets_RIP()->Append(ticket);
  AddTaskRow(m_tasksList, ticket, kPictureRipJob, path, size);
}

void CRipFrame::OnOpenFileFromEvent(wxCommandEvent& event) {
  std::unique_ptr<wxString> queueName(static_cast<wxString*>(event.GetClientData()));
  event.SetClientData(nullptr);
  const wxString spooled = event.GetString();
  if (spooled.empty()) return;
  // A printer whose queue has gone would leave its file in the ripping
  // folder for ever.
  if (!queueName || queueName->empty() || !wxGetApp().FindQueue(*queueName)) {
    const wxString queue = queueName ? *queueName : wxString();
    MoveSpooledFileToFailed(spooled, wxString::Format(_("its queue <%s> does not exist"), queue));
    return;
  }
  wxArrayString files;
  files.Add(spooled);
  OpenFile(files, *queueName, event.GetInt());
}

// ---- printing a page --------------------------------------------------------------

namespace {
// The queue of a print job; null (logged) when there is none.
CQueueDocument* PrintQueue(const wxString& queueName) {
  CRipApp& app = wxGetApp();
  if (queueName.empty()) {
    if (!app.GetCurrentQueue()) wxLogError(_("Current queue not specified!"));
    return app.GetCurrentQueue();
  }
  CQueueDocument* queue = app.FindQueue(queueName);
  if (!queue) wxLogError(_("Queue <%s> not found!"), queueName);
  return queue;
}

// Makes the print file; false (logged) when the writer failed.
bool ConvertPage(const wxString& pageFile, const wxString& printFile, const CQueueDocument& queue,
                 int productId, PrintJobHandoff* handoff) {
  CRipApp& app = wxGetApp();
  const TPrintPlacement placement =
      twPrintPlacement(queue, productId, app.GetMeasureUnits(), app.GetMediaSizesFilename(),
                       app.GetMediaTypesFilename());
  const int result = twConvertPage(pageFile, printFile, placement, &handoff->rasterStart,
                                   &handoff->rowSize);
  if (result < 0) {
    wxLogMessage(_("Converting error: <%s>!"), printFile);
    return false;
  }
  if (!wxFileName::FileExists(printFile)) {
    wxLogMessage(_("Converting error: the resulting output file <%s> not found!"), printFile);
    return false;
  }
  wxLogMessage(_("Converting done: <%s>."), printFile);
  return true;
}

// Test mode takes the print thread's retry limits from the settings.
void ReadTestModeLimits(PrintJobHandoff* handoff) {
  if (!wxGetApp().IsTestMode(TEST_MODE_PRINT_TRACE)) return;
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  handoff->maxTryOuts = config->ReadLong("/DEBUG/PrintMaxTryOuts", CPrintThread::kMaxTryOuts);
  handoff->maxLost = config->ReadLong("/DEBUG/PrintMaxLost", CPrintThread::kMaxLost);
}
}  // namespace

bool CRipFrame::PrintFile(const wxString& pageFile, const wxString& queueName, int options) {
  CRipApp& app = wxGetApp();
  const wxString serial = app.GetPrinterSerial_Safe();
  const int model = app.GetPrinterModel_Safe();
  if (model == 0 || serial.empty()) {
    const wxString text =
        _("No printer found!\n\nPlease make sure that the printer is switched on and connected.");
    wxMessageBox(text, _("Varnix RIP"), wxOK | wxICON_ERROR, this);
    wxLogError("%s", text);
    return false;
  }
  CQueueDocument* queue = PrintQueue(queueName);
  if (!queue) return false;

  PrintJobHandoff handoff;
  wxString printFile = pageFile;
  wxString page = pageFile;
  if (wxFileName(pageFile).GetExt().IsSameAs("prt", false)) {
    page.clear();  // sent as it is; nothing to clean up after it
  } else {
    printFile = twChoosePrintFileName(pageFile);
    if (!ConvertPage(pageFile, printFile, *queue, model, &handoff)) return false;
  }
  const wxLongLong size = FileLength(printFile);

  auto* thread = new CPrintThread;
  ReadTestModeLimits(&handoff);
  if (thread->Create() == wxTHREAD_NO_ERROR) {
    auto* ticket = new CTicket_Print;
    ticket->SetThread(thread);
    ticket->SetOption(options);
    ticket->SetQueueName(queueName);
    ticket->printFile = printFile;
    ticket->pageFile = page;
    handoff.printFile = printFile;
    handoff.ticket = ticket;
    handoff.target = this;
    thread->SetHandoff(handoff);
    app.GetTickets_PRINT()->Append(ticket);
    AddTaskRow(m_tasksList, ticket, kPicturePrintJob, GetShortJobName(printFile), size);
  } else {
    delete thread;
  }
  if (!app.GetCurTicket_PRINT()) app.RunNextTicket_PRINT();
  return true;
}

void CRipFrame::OnXdMenuPrintSepClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  wxArrayTreeItemIds selected;
  if (m_treeController->GetSelections(selected) == 0) return;
  wxArrayString files;
  for (const wxTreeItemId item : selected) GetSeparationsForNode(item, &files);
  if (files.empty()) return;
  CRipApp& app = wxGetApp();
  CQueueDocument* queue = app.GetCurrentQueue();
  const int options = queue && queue->GetDeleteAfter() ? TICKET_DELETE_AFTER_PRINT : 0;
  const wxString queueName = app.GetCurrentQueueName();
  for (const wxString& file : files) PrintFile(file, queueName, options);
}

// ---- aborting tasks ---------------------------------------------------------------

void CRipFrame::AbortTaskRows(bool selectedOnly) {
  if (!m_tasksList) return;
  CRipApp& app = wxGetApp();
  for (long row = m_tasksList->GetItemCount() - 1; row >= 0; --row) {
    // An earlier abort may have removed rows after this one.
    if (row >= m_tasksList->GetItemCount()) continue;
    if (selectedOnly && !m_tasksList->GetItemState(row, wxLIST_STATE_SELECTED)) continue;
    CTicket* ticket = RowTicket(m_tasksList, row);
    if (!ticket) continue;
    bool aborted = false;
    if (ticket->GetType() == TICKET_RIP) {
      if (ticket == app.GetCurTicket_RIP()) SetFieldText(m_textRipStatus, _("Aborting..."));
      aborted = app.AbortTicket_RIP(ticket);
    } else if (ticket->GetType() == TICKET_PRINT) {
      if (ticket == app.GetCurTicket_PRINT()) SetFieldText(m_textPrinterStatus, _("Aborting..."));
      aborted = app.AbortTicket_PRINT(ticket);
    } else {
      continue;
    }
    if (aborted) RemoveTaskRows(m_tasksList, ticket);
  }
}

void CRipFrame::OnXdMenuAbortClick(wxCommandEvent& /*event*/) { AbortTaskRows(true); }

void CRipFrame::OnXdMenuitemAbortallClick(wxCommandEvent& /*event*/) {
  if (!m_tasksList) return;
  CTarnBox box(this, _("Now ALL tasks will be aborted!\nDo you want to continue?"),
               _("Varnix RIP"), wxYES_NO | wxICON_QUESTION, wxDefaultPosition);
  box.SetButtonText_Yes(_("Abort All"));
  box.SetButtonText_No(_("Cancel"));
  if (box.ShowModal() == wxID_YES) AbortTaskRows(false);
}
