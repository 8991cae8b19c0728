/*
 * Carries a job file from submission to the printed page. Submitting checks the file and its
 * queue, makes the job folder and pairs a rasterising thread with a ticket in the application's
 * RIP list. The threads report back through events, which the handlers here turn into view updates
 * and, when a RIP job is done and automatic printing is on, into print tickets for its pages. RIP
 * and print each have one current ticket: a submission starts the next ticket only when none is
 * current, otherwise the thread-ended event does. Tickets travel as raw pointers in events and
 * task rows, so the rows must go before their ticket does.
 */
#include "JobRoad.h"

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <wx/datetime.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "CPrintThread.h"
#include "CScanThread.h"
#include "FolderEntries.h"
#include "JobNames.h"
#include "MediaSizeReader.h"
#include "PathNames.h"
#include "PrintPlacement.h"
#include "QueueChecks.h"
#include "QueueDocument.h"
#include "RIPThread.h"
#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "SpoolThread.h"
#include "TarnBoxQuestion.h"
#include "TestMode.h"
#include "ThreadEvents.h"
#include "Ticket.h"
#include "UnfinishedMark.h"
#include "folderlisting.h"
#include "nofollowpath.h"

namespace {

// The ending of the separations' files.
const char kRasterEnding[] = ".tif";

// Asked of the file system without opening the file, which for a FIFO
// would block the window until some other process writes into it.
bool IsRegularFile(const wxString& path, wxLongLong* length = nullptr) {
  // stat follows links, so a link to a regular file counts as one. *length is written only on
  // success; callers start it at 0 and keep that value otherwise.
  struct stat info;
  if (stat(path.fn_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (length) *length = info.st_size;
  return true;
}

// A file that is missing or not a regular file just has no length.
wxLongLong FileLength(const wxString& path) {
  wxLongLong length = 0;
  IsRegularFile(path, &length);
  return length;
}

// True for anything that has the name, even a link that leads nowhere, because the link itself is
// looked at and not its target.
bool Exists(const wxString& path) {
  return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
}

// Kilobytes are cut, not rounded: 1024 gives "1024 bytes", 1025 gives "1 kB" and 2047 still gives
// "1 kB".
wxString SizeText(wxLongLong bytes) {
  if (bytes < 1025) return wxString::Format(_("%d bytes"), static_cast<int>(bytes.GetValue()));
  return wxString::Format(_("%d kB"), static_cast<int>((bytes / 1024).GetValue()));
}

// A ticket that has no job link counts as not cancelled.
bool IsCancelled(const CTicket* ticket) {
  auto link = ticket->GetJobLink();
  return link && link->IsCancelled();
}

}  // namespace

CJobRoad::CJobRoad(CRipAppCore& app, CJobRoadView& view, wxEvtHandler* eventTarget)
    : m_app(app), m_view(view), m_eventTarget(eventTarget) {}

// Goes one level down itself and leaves each job folder to RasterFiles, which walks deeper. The
// mark is looked for only in the folders directly inside the jobs folder.
wxArrayString CJobRoad::ListedRasterFiles(const wxString& jobsFolder) {
  wxArrayString listed;
  const wxString base = WithSeparator(jobsFolder);
  const TFolderEntries jobs = twFolderEntries(jobsFolder);
  if (jobs.cut)
    wxLogMessage(_("The jobs folder <%s> holds more than %zu entries: the jobs among the first %zu are listed."),
                 EscapeForLog(jobsFolder), size_t(VARNIX_LISTING_MOST), size_t(VARNIX_LISTING_MOST));
  for (const auto& [name, isFolder] : jobs.entries) {
    // Entry names are the file system's own bytes, so they are turned into text with the file name
    // conversion.
    const wxString path = base + wxString(name.c_str(), *wxConvFileName);
    // A page lying in the jobs folder itself is listed as the tree always did.
    if (!isFolder && EndsWith(name, kRasterEnding))
      listed.Add(path);
    else if (isFolder && !HoldsUnfinishedMark(path))
      WX_APPEND_ARRAY(listed, RasterFiles(path));
  }
  // RasterFiles sorts within one folder only; this sort puts pages lying in the jobs folder itself
  // and those of all job folders into one order by path.
  listed.Sort();
  return listed;
}

namespace {

// The raster files below a folder into files, depth folders down from
// where the walk began. No link is followed: two links back to the folder
// would make the walk endless.
void CollectRasterFiles(const wxString& folder, size_t depth, wxArrayString* files) {
  // Appends to the caller's array and leaves the sorting to RasterFiles. The starting folder is
  // depth 0 and a folder at NOFOLLOW_TREE_DEPTH is still read, but nothing below it. A folder
  // whose name ends in ".tif" is walked like any other and not taken for a page.
  const wxString base = WithSeparator(folder);
  for (const auto& [name, isFolder] : twFolderEntries(folder).entries) {
    const wxString path = base + wxString(name.c_str(), *wxConvFileName);
    if (!isFolder && EndsWith(name, kRasterEnding))
      files->Add(path);
    else if (isFolder && depth < NOFOLLOW_TREE_DEPTH)
      CollectRasterFiles(path, depth + 1, files);
  }
}

}  // namespace

wxArrayString CJobRoad::RasterFiles(const wxString& folder) {
  wxArrayString files;
  CollectRasterFiles(folder, 0, &files);
  // The paths are compared as plain text, so "page10.tif" comes before "page2.tif"; names need
  // leading zeros to print in the order of their numbers.
  files.Sort();
  return files;
}

void CJobRoad::AddTaskRow(CTicket* ticket, int picture, const wxString& document,
                          wxLongLong size) {
  // The row keeps the raw ticket pointer, by which RemoveTaskRows later finds it. Its status stays
  // "Waiting..." until the thread's started event changes it.
  TaskRow row;
  row.ticket = ticket;
  row.picture = picture;
  row.document = EscapeForLog(document);
  row.status = _("Waiting...");
  row.size = SizeText(size);
  row.submitted = wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
  m_view.AddTaskRow(row);
}

// ---- submitting files -------------------------------------------------------------

bool CJobRoad::OpenFile(const wxArrayString& files, const wxString& queueName, int options) {
  // An empty name means the current queue, while a name that is given must exist; there is no
  // falling back from one to the other. True says only that a queue was found: a path that
  // SubmitJob refuses is logged and the remaining paths are still submitted.
  CQueueDocument* queue = nullptr;
  wxString jobQueueName = queueName;
  if (!queueName.empty()) {
    queue = m_app.GetQueueList().Find(queueName);
    if (!queue) {
      wxLogError(_("Queue <%s> not found!"), EscapeForLog(queueName));
      return false;
    }
  } else {
    queue = m_app.GetCurrentQueue();
    if (!queue) {
      wxLogError(_("Current queue not specified"));
      return false;
    }
    // The name is fixed at submission, since the job folder and the ticket carry it. Pages printed
    // automatically later use this queue even if the user has switched to another by then.
    jobQueueName = queue->GetName();
  }
  for (const wxString& path : files)
    if (!path.empty()) SubmitJob(path, *queue, jobQueueName, options);
  // With a ticket already current nothing is started here; the new ones wait for
  // JOB_RIP_THREAD_ENDED, which starts the next.
  if (!m_app.GetCurTicket_RIP()) m_app.RunNextTicket_RIP();
  return true;
}

// The reason is put into a sentence that brings its own full stop, so callers pass a clause
// without one.
void CJobRoad::RefuseJob(const wxString& path, int options, const wxString& why) {
  wxLogError(_("The job <%s> cannot start: %s."), EscapeForLog(path), why);
  // A spooled job would otherwise stay in the ripping folder for good.
  if (options & TICKET_DELETE_INPUT) MoveSpooledFileToFailed(path, why);
}

// The devices reader is dereferenced, so the caller must have checked that there is one. The media
// sizes are read anew on each call; when none can be loaded the check gets a null pointer in place
// of an empty list.
wxString CJobRoad::QueueRefusal(const CQueueDocument& queue) const {
  CMediaSizeReader sizes(m_app.GetMeasureUnits());
  const bool sized = sizes.LoadFile(m_app.GetMediaSizesFilename()) > 0;
  return QueueCheckLine(CheckQueueSettings(queue, sized ? &sizes : nullptr, *m_app.GetDevicesReader(),
                                           m_app.GetPrinterModel_Safe()));
}

// Every path here is absolute: nothing depends on the working folder.
void CJobRoad::SubmitJob(const wxString& path, CQueueDocument& queue, const wxString& queueName,
                         int options) {
  // A missing file is left to the interpreter, which says so.
  wxLongLong size = 0;
  // Exists looks at the link itself and IsRegularFile at its target, so a link that leads nowhere
  // is refused here, while a path with nothing at it passes with size 0.
  if (Exists(path) && !IsRegularFile(path, &size)) {
    RefuseJob(path, options, _("it is not a regular file"));
    return;
  }
  // Must come before QueueRefusal, which uses the reader without asking.
  if (!m_app.GetDevicesReader()) {
    RefuseJob(path, options, _("no device descriptions are loaded"));
    return;
  }
  const wxString refused = QueueRefusal(queue);
  if (!refused.empty()) {
    RefuseJob(path, options,
              wxString::Format(_("its queue <%s> holds values the queue editor refuses: %s"), EscapeForLog(queueName),
                               refused));
    return;
  }
  // Only the last part of the path goes into the folder name, so "/a/doc.pdf" and "/b/doc.pdf" for
  // one queue ask for the same name and the later one gets a number. The folder exists from here
  // on, so a later step that fails has to take it away again.
  wxString tried, why;
  const wxString jobFolder = twMakeJobFolder(m_app.GetPathTempFiles(), wxFileName(path).GetFullName(),
                                             queueName, &tried, &why);
  if (jobFolder.empty()) {
    RefuseJob(path, options,
              wxString::Format(_("unable to create its folder <%s>: %s"), EscapeForLog(tried), why));
    return;
  }
  // Until its run ends, the folder holds no whole job.
  MarkJobUnfinished(jobFolder);

  // The thread is created before the ticket, so a failure leaves no ticket to take out of the list
  // and no task row to remove.
  auto* thread = new CRIPThread;
  if (thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    // No job will write into the folder just made for it.
    UnmarkJob(jobFolder);
    // Rmdir without flags removes only an empty folder, which is why the mark has to go first.
    wxFileName::Rmdir(jobFolder);
    RefuseJob(path, options, _("its rasterising thread cannot be created"));
    return;
  }
  auto* ticket = new CTicket_RIP;
  ticket->SetThread(thread);
  ticket->SetOption(options);
  ticket->SetQueueName(queueName);
  ticket->inputFile = path;
  ticket->jobFolder = jobFolder;
  // The thread gets its size, event target, ticket and queue values before the ticket is appended,
  // because once it is in the list RunNextTicket_RIP may start it.
  thread->SetInputSize(size.GetValue());
  thread->SetHandler(m_eventTarget);
  thread->SetTicket(ticket);
  thread->SetQueueDocumentValues(&queue);
  m_app.GetTickets_RIP()->Append(ticket);
  AddTaskRow(ticket, TaskRow::kRipJob, path, size);
}

void CJobRoad::OnOpenFileFromEvent(wxCommandEvent& event) {
  // The event's client data is a string on the heap that this handler owns. The pointer in the
  // event is cleared so that nobody uses it after the string is freed at the end of this function.
  std::unique_ptr<wxString> queueName(static_cast<wxString*>(event.GetClientData()));
  event.SetClientData(nullptr);
  const wxString spooled = event.GetString();
  if (spooled.empty()) return;
  // A printer whose queue has gone would leave its file in the ripping
  // folder for ever.
  if (!queueName || queueName->empty() || !m_app.GetQueueList().Find(*queueName)) {
    // OpenFile would take an empty name for the current queue, so a missing or empty name has to
    // be caught before it and the file is not ripped with settings nobody chose for it.
    const wxString queue = queueName ? *queueName : wxString();
    MoveSpooledFileToFailed(spooled, wxString::Format(_("its queue <%s> does not exist"), EscapeForLog(queue)));
    return;
  }
  wxArrayString files;
  files.Add(spooled);
  OpenFile(files, *queueName, event.GetInt());
}

void CJobRoad::OnJobsSetAside(wxCommandEvent& event) {
  // Asked as the event's turn comes, when start-up is over: the jobs flow
  // on while the box is open.
  TarnBoxQuestion(event.GetString(), _("Varnix RIP"), wxOK | wxICON_WARNING).Ask();
}

// ---- thread events ----------------------------------------------------------------

bool CJobRoad::Dispatch(wxCommandEvent& event) {
  // True means that the event was recognised, not that its work succeeded: a spooled file that is
  // refused still answers true. False leaves the event to the caller.
  switch (event.GetId()) {
    case ID_SPOOL_FILE_READY:
      OnOpenFileFromEvent(event);
      return true;
    case ID_SPOOL_JOBS_SET_ASIDE:
      OnJobsSetAside(event);
      return true;
    case ID_PRINT_STATUS_OUT:
    case ID_RIP_STATUS_OUT:
    case ID_SCAN_STATUS_OUT:
      OnStatusOut(event);
      return true;
    case ID_PRINT_LOG_OUT:
    case ID_RIP_LOG_OUT:
    case ID_SCAN_STATE_REPORT:
      OnLogOut(event);
      return true;
    case ID_PRINT_JOB_CONTROL:
    case ID_RIP_JOB_CONTROL:
    case ID_SCAN_JOB_CONTROL:
      OnJobControl(event);
      return true;
    case ID_PRINT_PRINTER_ID:
    case ID_SCAN_PRINTER_ID:
      OnPrinterIdOut(event);
      return true;
    default:
      return false;
  }
}

void CJobRoad::OnStatusOut(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_PRINT_STATUS_OUT:
      m_view.SetPrinterStatus(event.GetString());
      break;
    case ID_SCAN_STATUS_OUT:
      // While a print job runs its own texts are shown instead.
      if (!m_app.IsPrinting()) m_view.SetPrinterStatus(event.GetString());
      break;
    case ID_RIP_STATUS_OUT:
      m_view.SetRipStatus(event.GetString());
      break;
  }
}

void CJobRoad::OnLogOut(wxCommandEvent& event) {
  // The status thread's state report comes by this way too, but it goes to the printer details in
  // the view and not into the log.
  if (event.GetId() == ID_SCAN_STATE_REPORT) {
    m_view.SetPrinterDetails(event.GetString());
    return;
  }
  wxString line = event.GetString();
  // Percent signs reach the log as "$": "50% done" is logged as "50$ done".
  line.Replace("%", "$");
  // A worker's line is logged even while logging is switched off. EnableLogging answers the former
  // state, which is put back afterwards.
  const bool wasEnabled = wxLog::EnableLogging(true);
  wxLogMessage("%s", line);
  wxLog::EnableLogging(wasEnabled);
}

void CJobRoad::OnPrinterIdOut(wxCommandEvent& event) { m_view.SetPrinterId(event.GetString()); }

void CJobRoad::OnJobControl(wxCommandEvent& event) {
  // Unlike the string of a spool event, the ticket is only borrowed from the event and must not be
  // deleted here. It may be null, so the handlers test it before use. The event id decides which
  // ticket type the pointer is cast to.
  auto* ticket = static_cast<CTicket*>(event.GetClientData());
  if (event.GetId() == ID_RIP_JOB_CONTROL)
    OnRipJobControl(event.GetInt(), ticket);
  else if (event.GetId() == ID_PRINT_JOB_CONTROL)
    OnPrintJobControl(event.GetInt(), ticket);
  // The status thread's code changes nothing.
}

bool CJobRoad::ShowProgress(int code, int base, CJobRoadView::Gauge gauge) {
  // Both ends belong to the range: base sets the gauge to 0, base + 42 to 42 and base + 100 to
  // 100, while base + 101 is left to the caller's switch.
  if (code < base || code > base + 100) return false;
  m_view.SetGauge(gauge, code - base);
  return true;
}

void CJobRoad::OnRipJobControl(int code, CTicket* ticket) {
  // Progress codes cover ranges, so they are sorted out before the switch, which knows single
  // codes only.
  if (ShowProgress(code, JOB_RIP_READ_PROGRESS, CJobRoadView::kInterpretationGauge) ||
      ShowProgress(code, JOB_RIP_PAGE_PROGRESS, CJobRoadView::kOutputGauge))
    return;
  switch (code) {
    case JOB_RIP_STARTED:
      if (ticket) m_view.SetTaskStatus(ticket, _("Ripping..."));
      break;
    case JOB_RIP_DONE:
    case JOB_RIP_FAILED:
    case JOB_RIP_CANCELLED:
      if (!ticket) break;
      // A cancelled job's row already went with the abort command.
      m_view.RemoveTaskRows(ticket);
      // The ending is settled before the output is collected, so pages reach the tree and the
      // printer only after the job's input and folder have been dealt with.
      EndRipJob(*static_cast<CTicket_RIP*>(ticket), code);
      // Only the current ticket may clear the gauges; the end of a job that was not current must
      // not wipe the progress of the one that is running.
      if (ticket == m_app.GetCurTicket_RIP()) {
        m_view.SetGauge(CJobRoadView::kInterpretationGauge, 0);
        m_view.SetGauge(CJobRoadView::kOutputGauge, 0);
      }
      // Failed and cancelled jobs stop here: nothing of theirs enters the tree or is printed.
      if (code == JOB_RIP_DONE) CollectRasterOutput(*static_cast<CTicket_RIP*>(ticket));
      break;
    case JOB_RIP_THREAD_ENDED:
      // A thread that ended without a result (cancelled before it ran)
      // must not leave a row pointing at the ticket about to be freed.
      if (ticket) {
        m_view.RemoveTaskRows(ticket);
        RemoveEmptyJobFolders(static_cast<CTicket_RIP*>(ticket)->jobFolder);
      }
      // The next job starts at the thread's end and not at its result, so it follows however the
      // thread ended, also when no result was ever reported.
      m_app.RunNextTicket_RIP();
      break;
  }
}

void CJobRoad::CollectRasterOutput(const CTicket_RIP& ticket) {
  // A ticket without a folder has nothing to search; an empty path must not be handed to the walk.
  if (ticket.jobFolder.empty()) return;
  const wxArrayString files = RasterFiles(ticket.jobFolder);
  if (files.empty()) {
    wxLogError(_("The RIP generated no output files.\nCheck for empty pages and separations in "
                 "your job\nand settings in inks table of the queue"));
    return;
  }
  m_view.AddToTree(files);
  if (!m_app.GetAutoPrinting()) return;
  // The ticket is freed only at the thread's end, after this event.
  const wxString queueName = ticket.GetQueueName();
  const int options = ticket.GetOption();
  // The result is not looked at, so a page that cannot be queued does not keep the following ones
  // from being tried. The RIP job's options pass to the print ticket, which is how
  // TICKET_DELETE_AFTER_PRINT gets there.
  for (const wxString& file : files) PrintFile(file, queueName, options);
}

void CJobRoad::OnPrintJobControl(int code, CTicket* ticket) {
  if (ShowProgress(code, JOB_PRINT_PROGRESS, CJobRoadView::kPrintingGauge)) return;
  switch (code) {
    case JOB_PRINT_STARTED:
      if (ticket) m_view.SetTaskStatus(ticket, _("Printing..."));
      break;
    case JOB_PRINT_DONE:
    case JOB_PRINT_FAILED: {
      if (!ticket) break;
      m_view.RemoveTaskRows(ticket);
      // As with the RIP gauges, only the current print ticket may reset the gauge.
      if (ticket == m_app.GetCurTicket_PRINT()) m_view.SetGauge(CJobRoadView::kPrintingGauge, 0);
      const auto* print = static_cast<const CTicket_Print*>(ticket);
      // The print file goes after a failed print as well as after a good one; the page it was made
      // from has the stricter test below.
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
      if (ticket) m_view.RemoveTaskRows(ticket);
      // Takes away the last text of the print job; the status thread's reports are shown again
      // once no print is running.
      m_view.SetPrinterStatus(wxString());
      m_view.SetGauge(CJobRoadView::kPrintingGauge, 0);
      m_app.RunNextTicket_PRINT();
      break;
  }
}

// ---- printing a page --------------------------------------------------------------

// The queue of a print job; null (logged) when there is none.
CQueueDocument* CJobRoad::PrintQueue(const wxString& queueName) const {
  if (queueName.empty()) {
    if (!m_app.GetCurrentQueue()) wxLogError(_("Current queue not specified!"));
    return m_app.GetCurrentQueue();
  }
  CQueueDocument* queue = m_app.GetQueueList().Find(queueName);
  if (!queue) wxLogError(_("Queue <%s> not found!"), EscapeForLog(queueName));
  return queue;
}

// Makes the print file; false (logged) when the writer failed.
bool CJobRoad::ConvertPage(const wxString& pageFile, const wxString& printFile,
                           const CQueueDocument& queue, int productId,
                           PrintJobHandoff* handoff) const {
  // The placement is worked out from the queue, the printer model and the media files, and the
  // writer then fills in where the raster starts and how long a row is, which the print thread
  // receives through the handoff.
  const TPrintPlacement placement =
      twPrintPlacement(queue, productId, m_app.GetMeasureUnits(), m_app.GetMediaSizesFilename(),
                       m_app.GetMediaTypesFilename());
  const int result = twConvertPage(pageFile, printFile, placement, &handoff->rasterStart,
                                   &handoff->rowSize);
  // Only a negative result is a failure by itself. Any other still has to be backed by a print
  // file on disk, or a ticket would be queued for a file that is not there.
  if (result < 0) {
    wxLogMessage(_("Converting error: <%s>!"), EscapeForLog(printFile));
    return false;
  }
  if (!wxFileName::FileExists(printFile)) {
    wxLogMessage(_("Converting error: the resulting output file <%s> not found!"), EscapeForLog(printFile));
    return false;
  }
  wxLogMessage(_("Converting done: <%s>."), EscapeForLog(printFile));
  return true;
}

// Test mode takes the print thread's retry limits from the settings.
void CJobRoad::ReadTestModeLimits(PrintJobHandoff* handoff) const {
  // Outside this test mode the handoff keeps the limits it was constructed with; inside it, a
  // missing setting falls back to the print thread's own constants.
  if (!m_app.IsTestMode(TEST_MODE_PRINT_TRACE)) return;
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  handoff->maxTryOuts = config->ReadLong("/DEBUG/PrintMaxTryOuts", CPrintThread::kMaxTryOuts);
  handoff->maxLost = config->ReadLong("/DEBUG/PrintMaxLost", CPrintThread::kMaxLost);
}

// The printer, the queue and the queue's values are checked before anything is converted, so a
// refused page leaves no print file behind.
bool CJobRoad::PrintFile(const wxString& pageFile, const wxString& queueName, int options) {
  const wxString serial = m_app.GetPrinterSerial_Safe();
  const int model = m_app.GetPrinterModel_Safe();
  if (model == 0 || serial.empty()) {
    const wxString text =
        _("No printer found!\n\nPlease make sure that the printer is switched on and connected.");
    m_view.ShowError(text, _("Varnix RIP"));
    wxLogError("%s", text);
    return false;
  }
  CQueueDocument* queue = PrintQueue(queueName);
  if (!queue) return false;
  // QueueRefusal needs the devices reader, so it is asked only when there is one; an empty answer
  // lets the page go on.
  const wxString refused = m_app.GetDevicesReader() ? QueueRefusal(*queue) : wxString();
  if (!refused.empty()) {
    wxLogError(_("The page <%s> is not printed: its queue <%s> holds values the queue editor refuses: %s."),
               EscapeForLog(GetShortJobName(pageFile)), EscapeForLog(queue->GetName()), refused);
    return false;
  }

  // The handoff is filled step by step: the raster position by ConvertPage, the limits in test
  // mode, and last the ticket and event target. It goes to the thread when all are in. A print
  // file sent as it is leaves the raster position at its initial values.
  PrintJobHandoff handoff;
  wxString printFile = pageFile;
  wxString page = pageFile;
  // The comparison ignores case, so "PAGE.PRT" is sent as it is too.
  if (wxFileName(pageFile).GetExt().IsSameAs("prt", false)) {
    page.clear();  // sent as it is; nothing to clean up after it
  } else {
    printFile = twChoosePrintFileName(pageFile);
    if (!ConvertPage(pageFile, printFile, *queue, model, &handoff)) return false;
  }
  // Measured after the conversion, because the task row shows the size of what goes to the printer
  // and not that of the page file.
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
    handoff.ticket = ticket;
    handoff.target = m_eventTarget;
    thread->SetHandoff(handoff);
    m_app.GetTickets_PRINT()->Append(ticket);
    AddTaskRow(ticket, TaskRow::kPrintJob, GetShortJobName(printFile), size);
  } else {
    delete thread;
  }
  if (!m_app.GetCurTicket_PRINT()) m_app.RunNextTicket_PRINT();
  return true;
}

// Without a current queue the answer is 0, so nothing is deleted after the print.
int CJobRoad::CurrentQueuePrintOptions() const {
  const CQueueDocument* queue = m_app.GetCurrentQueue();
  return queue && queue->GetDeleteAfter() ? TICKET_DELETE_AFTER_PRINT : 0;
}

void CJobRoad::PrintWithCurrentQueue(const wxArrayString& files) {
  // Options and queue name are read once before the loop, so all files of one call are asked for
  // with the same ones.
  const int options = CurrentQueuePrintOptions();
  const wxString queueName = m_app.GetCurrentQueueName();
  for (const wxString& file : files) PrintFile(file, queueName, options);
}

// ---- aborting tasks ---------------------------------------------------------------

void CJobRoad::AbortTasks(const std::vector<CTicket*>& tickets) {
  // Null entries are skipped, and a ticket of neither type is left alone with its row.
  for (CTicket* ticket : tickets) {
    if (!ticket) continue;
    bool aborted = false;
    if (ticket->GetType() == TICKET_RIP) {
      if (ticket == m_app.GetCurTicket_RIP()) m_view.SetRipStatus(_("Aborting..."));
      // Known before the cancel reaches the thread: its end is the user's
      // abort, not the quit's.
      static_cast<CTicket_RIP*>(ticket)->abortedByUser = true;
      aborted = m_app.AbortTicket_RIP(ticket);
    } else if (ticket->GetType() == TICKET_PRINT) {
      if (ticket == m_app.GetCurTicket_PRINT()) m_view.SetPrinterStatus(_("Aborting..."));
      aborted = m_app.AbortTicket_PRINT(ticket);
    }
    // When the application did not abort the ticket its row stays, to be taken away by the
    // ticket's own end events.
    if (aborted) m_view.RemoveTaskRows(ticket);
  }
}

// Looks at the ticket lists, while IsTaskRunning looks at the current tickets. The printer status
// thread counts in neither.
bool CJobRoad::HasTasks() const {
  return !m_app.GetTickets_RIP()->IsEmpty() || !m_app.GetTickets_PRINT()->IsEmpty();
}

bool CJobRoad::IsTaskRunning() const {
  return m_app.GetCurTicket_RIP() != nullptr || m_app.GetCurTicket_PRINT() != nullptr;
}

// ---- worker threads ---------------------------------------------------------------

void CJobRoad::StartStatusThread() {
  // A current status ticket means that the thread is already there, so calling this twice does not
  // start a second one.
  if (m_app.GetNoScan() || m_app.GetCurTicket_SCAN()) return;
  auto* thread = new CScanThread;
  thread->SetInterval(kScanIntervalMs);
  thread->SetEventTarget(m_eventTarget);
  if (thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    wxLogError("Unable to create the printer status thread.");
    return;
  }
  auto* ticket = new CTicket_SCAN;
  ticket->SetThread(thread);
  thread->SetTicket(ticket);
  // Made current first and then started by RunNextTicket_SCAN; there is no list of waiting status
  // tickets as there is for RIP and print.
  m_app.SetCurTicket_SCAN(ticket);
  m_app.RunNextTicket_SCAN();
}

void CJobRoad::StopStatusThread() { m_app.DeleteTicket_SCAN(); }

bool CJobRoad::StopWorkerThreads() {
  // The jobs are noted before the stop, and the loop below works from this copy and not from the
  // application's list. Print tickets are left out, as only RIP jobs have an ending to settle.
  std::vector<CTicket_RIP*> jobs;
  for (CTicket* ticket : *m_app.GetTickets_RIP()) jobs.push_back(static_cast<CTicket_RIP*>(ticket));
  const bool ended = m_app.StopAllTickets(CRipAppCore::kWorkerStopTimeoutMs);
  // Set before the endings are dealt with, so that they no longer touch the view.
  m_stopping = true;
  for (CTicket_RIP* job : jobs) {
    // A job whose end event was handled in time is settled and must not be ended twice. Of the
    // others, one whose run noted JOB_RIP_DONE is ended with that code, and one without a link, or
    // with no end noted, with 0.
    if (job->settled) continue;
    // The end its run noted, whether or not its report was handled.
    const auto link = job->GetJobLink();
    EndRipJob(*job, link ? link->Outcome() : 0);
    RemoveEmptyJobFolders(job->jobFolder);
  }
  return ended;
}
