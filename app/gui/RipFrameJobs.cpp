// The main window's side of the worker threads and the job tree: the queue
// choice, the status thread, the thread events, the Controller tree and the
// job-road commands (submission, printing, aborting, deleting).
#include <memory>

#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "CScanThread.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "ThreadEvents.h"

// ---- queue choice -----------------------------------------------------------------

void CRipFrame::ReloadQueueList() {
  CRipApp& app = wxGetApp();
  CQueueDocumentList* queues = app.GetQueuesDocumentsList();
  if (!queues) return;
  if (!queues->Find(app.GetCurrentQueue()))
    app.SetCurrentQueue(queues->IsEmpty() ? nullptr : queues->GetFirst()->GetData());
  if (!m_choiceQueue) return;
  m_choiceQueue->Clear();
  for (CQueueDocument* queue : *queues) m_choiceQueue->Append(queue->GetName(), queue);
  if (app.GetCurrentQueue()) m_choiceQueue->SetStringSelection(app.GetCurrentQueueName());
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

void CRipFrame::OnJobControl(wxCommandEvent& /*event*/) {
  // Job road: gauges, task rows, collecting the raster output and starting
  // the next ticket (codes of JobControlCode). The status thread's id
  // changes nothing.
}

// ---- job road commands ------------------------------------------------------------

bool CRipFrame::OpenFile(wxArrayString& /*files*/, const wxString& /*queueName*/,
                         int /*options*/) {
  // Job road: job folder, rasterising thread, RIP ticket and task row.
  return false;
}

bool CRipFrame::PrintFile(const wxString& /*path*/, const wxString& /*queueName*/,
                          int /*options*/) {
  // Job road: print file conversion, print thread, print ticket and row.
  return false;
}

void CRipFrame::OnOpenFileFromEvent(wxCommandEvent& event) {
  // Job road: submits a spooled file; the queue name arrives on the heap.
  std::unique_ptr<wxString> queueName(static_cast<wxString*>(event.GetClientData()));
  event.SetClientData(nullptr);
  if (event.GetString().empty() || !queueName || queueName->empty()) return;
  wxArrayString files;
  files.Add(event.GetString());
  OpenFile(files, *queueName, event.GetInt());
}

void CRipFrame::OnXdMenuAbortClick(wxCommandEvent& /*event*/) {
  // Job road: aborts the tickets of the selected Tasks List rows.
}

void CRipFrame::OnXdMenuitemAbortallClick(wxCommandEvent& /*event*/) {
  // Job road: asks, then aborts the tickets of every Tasks List row.
}

void CRipFrame::OnXdMenuPrintSepClick(wxCommandEvent& /*event*/) {
  // Job road: prints the separations of the selected Controller nodes.
}

void CRipFrame::OnXdMenuitemContrViewClick(wxCommandEvent& /*event*/) {
  // Job road: opens the separations of the selected nodes in the viewer.
}

void CRipFrame::OnXdToolDeleteClick(wxCommandEvent& /*event*/) {
  // Job road: deletes the selected nodes from the tree or the disk.
}

void CRipFrame::OnXdToolRefreshClick(wxCommandEvent& /*event*/) {
  // Job road: reads the Controller or Browse tree again.
}

void CRipFrame::OnXdTreeActivate(wxTreeEvent& event) {
  // Job road: rips a file of the Browse tree, prints a separation.
  event.Skip();
}

void CRipFrame::OnXdTreeSelected(wxTreeEvent& event) {
  // Job road: shows the selection's path in the status bar.
  event.Skip();
}

// ---- Controller tree --------------------------------------------------------------

namespace {
wxTreeItemId ChildNamed(CTreeConrtoller* tree, const wxTreeItemId& parent, const wxString& text) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
       child = tree->GetNextChild(parent, cookie))
    if (tree->GetItemText(child) == text) return child;
  return wxTreeItemId();
}

MyTreeItemData* NodeData(CTreeConrtoller* tree, const wxTreeItemId& item) {
  return dynamic_cast<MyTreeItemData*>(tree->GetItemData(item));
}
}  // namespace

void CRipFrame::ReloadTree() {
  if (!m_treeController) return;
  const wxString jobs = wxGetApp().GetPathTempFiles();
  wxArrayString files;
  if (wxFileName::DirExists(jobs)) {
    wxLogNull quiet;  // an unreadable folder just adds nothing
    wxDir::GetAllFiles(jobs, &files, "*.tif", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  }
  files.Sort();
  FileToTree(files);
  m_treeController->SetScrollPos(wxHORIZONTAL, 0);
  m_treeController->SetScrollPos(wxVERTICAL, 0);
}

void CRipFrame::FileToTree(const wxArrayString& files, const wxString& /*queueName*/) {
  if (!m_treeController) return;
  const wxTreeItemId root = m_treeController->GetRootItem();
  if (!root.IsOk()) return;
  const bool contracted = wxGetApp().GetLastExpandTreeState() == 1;
  for (const wxString& path : files) {
    const wxFileName file(path);
    wxFileName pageFolder(file.GetPath(), "");
    wxFileName jobFolder(pageFolder);
    jobFolder.RemoveLastDir();
    const wxString jobName = jobFolder.GetDirs().empty() ? wxString() : jobFolder.GetDirs().Last();
    const wxString pageName =
        pageFolder.GetDirs().empty() ? wxString() : pageFolder.GetDirs().Last();

    wxTreeItemId job = ChildNamed(m_treeController, root, jobName);
    const bool newJob = !job.IsOk();
    if (newJob)
      job = m_treeController->AppendItem(
          root, jobName, 0, -1, new MyTreeItemData(jobFolder.GetPath(), kNodeJobFolder));
    wxTreeItemId page = ChildNamed(m_treeController, job, pageName);
    const bool newPage = !page.IsOk();
    if (newPage)
      page = m_treeController->AppendItem(
          job, pageName, 1, -1, new MyTreeItemData(pageFolder.GetPath(), kNodePageFolder));
    wxTreeItemId item = ChildNamed(m_treeController, page, file.GetFullName());
    if (!item.IsOk())
      item = m_treeController->AppendItem(page, file.GetFullName(), 2, -1,
                                          new MyTreeItemData(path, kNodeSeparationFile));
    if (contracted) {
      if (newPage) m_treeController->Collapse(page);
      if (newJob) {
        m_treeController->Collapse(job);
        m_treeController->EnsureVisible(job);
      }
    } else {
      if (newPage) m_treeController->Expand(page);
      if (newJob) m_treeController->Expand(job);
      m_treeController->EnsureVisible(item);
    }
  }
}

wxTreeItemId CRipFrame::GetTreeItemID(const wxString& path) {
  if (path.empty() || !m_treeController) return wxTreeItemId();
  const wxTreeItemId root = m_treeController->GetRootItem();
  if (!root.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue jobCookie, pageCookie, fileCookie;
  auto matches = [&](const wxTreeItemId& item, int type) {
    MyTreeItemData* data = NodeData(m_treeController, item);
    return data && data->m_nodeType == type && data->m_path.IsSameAs(path, false);
  };
  for (wxTreeItemId job = m_treeController->GetFirstChild(root, jobCookie); job.IsOk();
       job = m_treeController->GetNextChild(root, jobCookie)) {
    if (matches(job, kNodeJobFolder)) return job;
    for (wxTreeItemId page = m_treeController->GetFirstChild(job, pageCookie); page.IsOk();
         page = m_treeController->GetNextChild(job, pageCookie)) {
      if (matches(page, kNodePageFolder)) return page;
      for (wxTreeItemId file = m_treeController->GetFirstChild(page, fileCookie); file.IsOk();
           file = m_treeController->GetNextChild(page, fileCookie))
        if (matches(file, kNodeSeparationFile)) return file;
    }
  }
  return wxTreeItemId();
}

bool CRipFrame::GetSeparationsForNode(const wxTreeItemId& node, wxArrayString* files) {
  if (!m_treeController || !node.IsOk() || !files) return false;
  auto add = [&](const wxTreeItemId& item) {
    MyTreeItemData* data = NodeData(m_treeController, item);
    if (data && data->m_nodeType == kNodeSeparationFile && !data->m_path.empty() &&
        files->Index(data->m_path) == wxNOT_FOUND)
      files->Add(data->m_path);
  };
  std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& item, int depth) {
    add(item);
    if (depth == 0) return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_treeController->GetFirstChild(item, cookie); child.IsOk();
         child = m_treeController->GetNextChild(item, cookie))
      walk(child, depth - 1);
  };
  walk(node, 2);
  return !files->empty();
}

// ---- system viewer ----------------------------------------------------------------

namespace {
CRipFrame::FileViewer& Viewer() {
  static CRipFrame::FileViewer viewer = [](const wxString& path) {
    return wxLaunchDefaultApplication(path);
  };
  return viewer;
}
}  // namespace

void CRipFrame::SetFileViewer(FileViewer viewer) { Viewer() = std::move(viewer); }

void CRipFrame::ViewFile(const wxString& path) {
  if (!Viewer()(path))
    wxLogError(_("Impossible to find out how to open files of extension '%s'"),
               wxFileName(path).GetExt());
}
