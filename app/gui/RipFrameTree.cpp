// The Controller tree of the main window: the job folders, page folders and
// separation files of the jobs folder, and what the user does with them
// (print on a double click, inspect, delete from the tree or the disk);
// the Browse tree's double click that submits a file; Refresh.
#include <functional>
#include <memory>

#include <wx/dir.h>
#include <wx/dirctrl.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "AppSettings.h"
#include "CTarnBox.h"
#include "JobRoad.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SharedRoutines.h"
#include "SmallWindows.h"
#include "Ticket.h"

// ---- Controller tree --------------------------------------------------------------

namespace {
wxTreeItemId ChildNamed(CTreeConrtoller* tree, const wxTreeItemId& parent, const wxString& text) {
  // The last of equal names wins, as nodes are added at the end.
  wxTreeItemId found;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
       child = tree->GetNextChild(parent, cookie))
    if (tree->GetItemText(child) == text) found = child;
  return found;
}

MyTreeItemData* NodeData(CTreeConrtoller* tree, const wxTreeItemId& item) {
  return dynamic_cast<MyTreeItemData*>(tree->GetItemData(item));
}
}  // namespace

void CRipFrame::ReloadTree() {
  if (!m_treeController) return;
  // A job still running (or one a run that did not end left) is listed
  // once it has ended.
  FileToTree(CJobRoad::ListedRasterFiles(m_app.GetPathTempFiles()));
  // Adding may have scrolled to the last new node; the view starts at the top.
  m_treeController->Scroll(0, 0);
}

void CRipFrame::FileToTree(const wxArrayString& files, const wxString& /*queueName*/) {
  if (!m_treeController) return;
  const wxTreeItemId root = m_treeController->GetRootItem();
  if (!root.IsOk()) return;
  // Only 0 (Expand All) shows new nodes open; any other stored value, not
  // just Contract All's 1, keeps them closed.
  const bool contracted = m_app.GetLastExpandTreeState() != 0;
  for (const wxString& path : files) {
    const wxFileName file(path);
    wxFileName pageFolder(file.GetPath(), "");
    wxFileName jobFolder(pageFolder);
    jobFolder.RemoveLastDir();
    // A node shows its name as the log does (EscapeForLog): a name in the
    // jobs folder may hold any character.
    const wxString jobName = jobFolder.GetDirs().empty() ? wxString() : EscapeForLog(jobFolder.GetDirs().Last());
    const wxString pageName =
        pageFolder.GetDirs().empty() ? wxString() : EscapeForLog(pageFolder.GetDirs().Last());
    const wxString fileName = EscapeForLog(file.GetFullName());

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
    wxTreeItemId item = ChildNamed(m_treeController, page, fileName);
    const bool newItem = !item.IsOk();
    if (newItem)
      item = m_treeController->AppendItem(page, fileName, 2, -1,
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
      if (newItem) m_treeController->EnsureVisible(item);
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
  if (!m_treeController || !node.IsOk() || !files || !NodeData(m_treeController, node))
    return false;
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
// The system's type database, quietly: its own complaints are not the
// user's.
std::unique_ptr<wxFileType> FileTypeOf(const wxString& extension) {
  wxLogNull quiet;
  return std::unique_ptr<wxFileType>(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
}

// The desktop's launcher starts in the background and fails out of sight
// when no program opens the type: a program is looked for first.
bool OpenWithSystemViewer(const wxString& path) {
  const std::unique_ptr<wxFileType> type = FileTypeOf(path.AfterLast('.'));
  wxString command;
  wxLogNull quiet;
  if (!type || !type->GetOpenCommand(&command, wxFileType::MessageParameters(path))) return false;
  return wxLaunchDefaultApplication(path);
}

CRipFrame::FileViewer& Viewer() {
  static CRipFrame::FileViewer viewer = OpenWithSystemViewer;
  return viewer;
}
}  // namespace

void CRipFrame::SetFileViewer(FileViewer viewer) { Viewer() = std::move(viewer); }

// A file whose extension the system's type database does not know is not
// opened; the others go to the system's viewer for their type. Either way
// a file that is not opened is named to the user with what is missing.
bool CRipFrame::ViewFile(const wxString& path) {
  const wxString extension = path.AfterLast('.');  // the whole path when it has no dot
  if (!FileTypeOf(extension)) {
    wxLogWarning(_("WARNING: extension '%s' is unknown.\n"), extension);
  } else if (Viewer()(path)) {
    return true;
  } else {
    wxLogError(_("Impossible to find out how to open files of extension '%s'"), extension);
  }
  wxMessageBox(wxString::Format(_("No program to view %s files was found.\n"
                                  "Install a viewer for them to open\n<%s>"),
                                EscapeForLog(extension.Upper()), EscapeForLog(path)),
               _("Varnix RIP"), wxOK | wxICON_WARNING, this);
  return false;
}

// ---- tree commands ----------------------------------------------------------------

namespace {
// The Browse page's directory control gives its inner tree this id.
const int kBrowseTreeId = wxID_TREECTRL;
const int kControllerPage = 0, kBrowsePage = 1;

// Asks a Yes/No question of the main window's kind; true on Yes.
bool AskYesNo(wxWindow* parent, const wxString& message, const wxString& yes,
              const wxString& no) {
  CTarnBox box(parent, message, _("Varnix RIP"), wxYES_NO | wxICON_QUESTION, wxDefaultPosition);
  box.SetButtonText_Yes(yes);
  box.SetButtonText_No(no);
  return box.ShowModal() == wxID_YES;
}
}  // namespace

void CRipFrame::OnXdTreeActivate(wxTreeEvent& event) {
  if (event.GetId() == kBrowseTreeId) {
    SubmitBrowsedFile();
  } else if (event.GetId() == ID_TREE_CONTROLLER && PrintActivatedNode(event.GetItem())) {
    // A separation has nothing to open or close, and while its question
    // was open it may have left the tree: the tree must not touch it again.
    return;
  }
  // The tree still opens or closes the node.
  event.Skip();
}

void CRipFrame::SubmitBrowsedFile() {
  if (!m_treeBrowse) return;
  const wxString path = m_treeBrowse->GetPath();
  if (path.empty() || !wxFileName::FileExists(path)) return;
  const bool autoPrinting = m_app.GetAutoPrinting();
  const wxString message = wxString::Format(
      autoPrinting ? _("Would you like to rip && print the file\n<%s>\nto <%s> queue?")
                   : _("Would you like to rip the file\n<%s>\nto <%s> queue?"),
      EscapeForLog(path), EscapeForLog(m_app.GetCurrentQueueName()));
  if (!AskYesNo(this, message, autoPrinting ? _("RIP && Print") : _("RIP"), _("Cancel"))) return;
  wxArrayString files;
  files.Add(path);
  OpenFile(files, wxString(), 0);
  m_treeBrowse->ExpandPath(path);
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  config->Write("/Browser/LastPath", path);
}

bool CRipFrame::PrintActivatedNode(const wxTreeItemId& item) {
  if (!m_treeController || !item.IsOk()) return false;
  auto* data = dynamic_cast<MyTreeItemData*>(m_treeController->GetItemData(item));
  if (!data || data->m_nodeType != kNodeSeparationFile || data->m_path.empty() ||
      !wxFileName::FileExists(data->m_path))
    return false;
  // The node may go while the question is open (the clean-up after a
  // print), so nothing of it is used after the answer.
  const wxString path = data->m_path;
  const wxString queueName = m_app.GetCurrentQueueName();
  const wxString message = wxString::Format(
      _("Would you like to print the file\n<%s>\nto <%s> queue?"), EscapeForLog(path), EscapeForLog(queueName));
  if (AskYesNo(this, message, _("Print"), _("Cancel"))) {
    PrintFile(path, queueName, m_road->CurrentQueuePrintOptions());
  }
  return true;
}

void CRipFrame::OnXdTreeSelected(wxTreeEvent& event) {
  event.Skip();
  if (event.GetId() != ID_TREE_CONTROLLER || !m_statusBar || !m_treeController) return;
  wxArrayTreeItemIds selected;
  m_treeController->GetSelections(selected);
  wxString text;
  bool countSeparations = selected.size() > 1;
  if (selected.size() == 1) {
    auto* data = dynamic_cast<MyTreeItemData*>(m_treeController->GetItemData(selected[0]));
    if (data && data->m_nodeType == kNodeSeparationFile) {
      text = wxString::Format(_("File path: <%s>"), EscapeForLog(data->m_path));
    } else if (data && data->m_nodeType == kNodePageFolder) {
      text = wxString::Format(_("Page path: <%s>. "), EscapeForLog(data->m_path));
      countSeparations = true;
    } else if (data && data->m_nodeType == kNodeJobFolder) {
      text = wxString::Format(_("Job path: <%s>. "), EscapeForLog(data->m_path));
      countSeparations = true;
    }
  }
  if (countSeparations) {
    wxArrayString files;
    for (const wxTreeItemId item : selected) GetSeparationsForNode(item, &files);
    if (!files.empty())
      text += wxString::Format(_("Total separations selected: %d"), static_cast<int>(files.size()));
  }
  m_statusBar->SetStatusText(text, 0);
}

void CRipFrame::OnXdMenuitemContrViewClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  wxArrayTreeItemIds selected;
  m_treeController->GetSelections(selected);
  wxArrayString files;
  for (const wxTreeItemId item : selected) GetSeparationsForNode(item, &files);
  // After one that found no viewer, the others would only say the same.
  for (const wxString& file : files)
    if (!ViewFile(file)) break;
}

void CRipFrame::OnXdToolRefreshClick(wxCommandEvent& /*event*/) {
  if (!m_notebookLeft) return;
  const int page = m_notebookLeft->GetSelection();
  if (page == kControllerPage && m_treeController) {
    m_treeController->DeleteAllItems();
    m_treeController->AddRoot(_("Jobs"));
    ReloadTree();
  } else if (page == kBrowsePage && m_treeBrowse) {
    const wxString path = m_treeBrowse->GetPath();
    m_treeBrowse->ReCreateTree();
    if (!path.empty()) m_treeBrowse->SetPath(path);
  }
}

// ---- Delete -----------------------------------------------------------------------

namespace {
enum class DeleteAnswer { None, Disk, Controller, Cancel };

// Unselects a node and everything below it, so that no selection points
// into a deleted subtree.
void UnselectSubtree(CTreeConrtoller* tree, const wxTreeItemId& node) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk();
       child = tree->GetNextChild(node, cookie))
    UnselectSubtree(tree, child);
  tree->UnselectItem(node);
}

// Asks once how the selected nodes go: from the disk, from the Controller
// only, or not at all. Return alone keeps the files on the disk.
DeleteAnswer AskHowToDelete(wxWindow* parent, const wxString& path, bool folder) {
  CTarnBox box(parent,
               wxString::Format(folder ? _("Delete folder from disk?\n<%s>")
                                       : _("Delete file from disk?\n<%s>"),
                                EscapeForLog(path)),
               _("Varnix RIP"), wxYES_NO | wxNO_DEFAULT | wxCANCEL | wxICON_QUESTION,
               wxDefaultPosition);
  box.SetButtonText_Yes(_("Delete from Disk"));
  box.SetButtonText_No(_("Delete from Controller"));
  const int reply = box.ShowModal();
  return reply == wxID_YES ? DeleteAnswer::Disk
         : reply == wxID_NO ? DeleteAnswer::Controller
                            : DeleteAnswer::Cancel;
}
}  // namespace

void CRipFrame::OnXdToolDeleteClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  wxArrayTreeItemIds selected;
  m_treeController->GetSelections(selected);
  DeleteAnswer answer = DeleteAnswer::None;
  // From the last to the first, so that children go before their parents.
  for (size_t i = selected.size(); i-- > 0;) {
    const wxTreeItemId node = selected[i];
    auto* data = dynamic_cast<MyTreeItemData*>(m_treeController->GetItemData(node));
    if (!data || data->m_path.empty()) continue;
    const wxString path = data->m_path;
    const int type = data->m_nodeType;
    const bool folder = type == kNodeJobFolder || type == kNodePageFolder;
    if (answer == DeleteAnswer::None) {
      answer = AskHowToDelete(this, path, folder);
      if (answer == DeleteAnswer::Cancel) return;
      // Events ran while the question was open (the clean-up after a print
      // removes nodes): go through the selection as it is now.
      selected.clear();
      m_treeController->GetSelections(selected);
      i = selected.size();
      continue;
    }
    if (folder) {
      if (answer == DeleteAnswer::Controller || m_road->DeleteFolderFromDisk(path)) {
        UnselectSubtree(m_treeController, node);
        m_treeController->Delete(node);
      }
    } else if (type == kNodeSeparationFile) {
      if (answer == DeleteAnswer::Disk) m_road->DeleteSeparationFromDisk(path);
      m_treeController->UnselectItem(node);
      m_treeController->Delete(node);
    }
    if (m_statusBar) m_statusBar->SetStatusText(" ", 0);
  }
}
