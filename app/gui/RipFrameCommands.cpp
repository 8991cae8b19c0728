// The main window's event table, its menu and tool commands and their
// update rules.
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "About.h"
#include "DeviceTypeReader.h"
#include "EditQueue.h"
#include "EditSettings.h"
#include "JobRoad.h"
#include "PrinterManDialog.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SharedRoutines.h"
#include "SmallWindows.h"
#include "SupportFolder.h"
#include "ThreadEvents.h"
#include "Ticket.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CRipFrame, wxFrame)
  EVT_IDLE(CRipFrame::OnIdle)
  EVT_MENU(ID_SPOOL_FILE_READY, CRipFrame::OnOpenFileFromEvent)
  EVT_MENU(ID_SPOOL_JOBS_SET_ASIDE, CRipFrame::OnJobsSetAside)
  EVT_MENU(ID_XD_MENU_PRINT, CRipFrame::OnXdMenuPrintClick)
  EVT_UPDATE_UI(ID_XD_MENU_PRINT, CRipFrame::OnXdMenuPrintUpdate)
  EVT_MENU(ID_XD_MENU_ABORT, CRipFrame::OnXdMenuAbortClick)
  EVT_UPDATE_UI(ID_XD_MENU_ABORT, CRipFrame::OnXdMenuAbortUpdate)
  EVT_MENU(ID_XD_MENUITEM_ABORTALL, CRipFrame::OnXdMenuitemAbortallClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_ABORTALL, CRipFrame::OnXdMenuitemAbortallUpdate)
  EVT_MENU(wxID_PREFERENCES, CRipFrame::OnPreferencesClick)
  EVT_MENU(ID_XD_MENU_PRINTMAN, CRipFrame::OnXdMenuPrintmanClick)
  EVT_MENU(wxID_EXIT, CRipFrame::OnExitClick)
  EVT_UPDATE_UI(wxID_EXIT, CRipFrame::OnExitUpdate)
  EVT_MENU(ID_XD_MENUITEM_QUEUE_EDIT, CRipFrame::OnXdMenuitemQueueEditClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_QUEUE_EDIT, CRipFrame::OnXdMenuitemQueueEditUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_RUN, CRipFrame::OnXdMenuitemContrRunClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_RUN, CRipFrame::OnXdMenuitemContrRunUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_HOLD, CRipFrame::OnXdMenuitemContrHoldClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_HOLD, CRipFrame::OnXdMenuitemContrHoldUpdate)
  EVT_MENU(ID_XD_MENU_PRINTSEP, CRipFrame::OnXdMenuPrintSepClick)
  EVT_UPDATE_UI(ID_XD_MENU_PRINTSEP, CRipFrame::OnXdMenuPrintSepUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_VIEW, CRipFrame::OnXdMenuitemContrViewClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_VIEW, CRipFrame::OnXdMenuitemContrViewUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_SELALL, CRipFrame::OnXdMenuitemContrSelAllClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_SELALL, CRipFrame::OnXdMenuitemContrSelAllUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_DESELALL, CRipFrame::OnXdMenuitemContrDeselAllClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_DESELALL, CRipFrame::OnXdMenuitemContrDeselAllUpdate)
  EVT_MENU(ID_XD_MENU_CONTRACTALL, CRipFrame::OnXdMenuContractAllClick)
  EVT_UPDATE_UI(ID_XD_MENU_CONTRACTALL, CRipFrame::OnXdMenuContractAllUpdate)
  EVT_MENU(ID_XD_MENU_EXPANDALL, CRipFrame::OnXdMenuExpandAllClick)
  EVT_UPDATE_UI(ID_XD_MENU_EXPANDALL, CRipFrame::OnXdMenuExpandAllUpdate)
  EVT_MENU(ID_XD_MENUITEM_CONTR_DEL, CRipFrame::OnXdMenuitemContrDelClick)
  EVT_UPDATE_UI(ID_XD_MENUITEM_CONTR_DEL, CRipFrame::OnXdMenuitemContrDelUpdate)
  EVT_MENU(ID_XD_MENU_HELP_USERGUIDE, CRipFrame::OnXdMenuHelpUserGuideClick)
  EVT_UPDATE_UI(ID_XD_MENU_HELP_USERGUIDE, CRipFrame::OnXdMenuHelpUserGuideUpdate)
  EVT_MENU(wxID_ABOUT, CRipFrame::OnAboutClick)
  EVT_UPDATE_UI(ID_XD_DIRCTRL_BROWSE, CRipFrame::OnXdDirctrlBrowseUpdate)
  EVT_UPDATE_UI(ID_XD_LISTCTRL_QUEUE, CRipFrame::OnXdListctrlQueueUpdate)
  EVT_MENU(ID_XD_TOOL_OPEN, CRipFrame::OnXdToolOpenClick)
  EVT_UPDATE_UI(ID_XD_TOOL_OPEN, CRipFrame::OnXdToolOpenUpdate)
  EVT_CHOICE(ID_XD_CHOICE_QUEUE, CRipFrame::OnXdChoiceQueueSelected)
  EVT_UPDATE_UI(ID_XD_CHOICE_QUEUE, CRipFrame::OnXdChoiceQueueUpdate)
  EVT_CHOICE(ID_XD_CHOICE_PRINTER, CRipFrame::OnXdChoicePrinterSelected)
  EVT_UPDATE_UI(ID_XD_CHOICE_PRINTER, CRipFrame::OnXdChoicePrinterUpdate)
  EVT_MENU(ID_XD_TOOL_PRINTSEP, CRipFrame::OnXdToolPrintSepClick)
  EVT_UPDATE_UI(ID_XD_TOOL_PRINTSEP, CRipFrame::OnXdToolPrintSepUpdate)
  EVT_MENU(ID_XD_TOOL_ROAM, CRipFrame::OnXdToolRoamClick)
  EVT_UPDATE_UI(ID_XD_TOOL_ROAM, CRipFrame::OnXdToolRoamUpdate)
  EVT_MENU(ID_XD_TOOL_DELETE, CRipFrame::OnXdToolDeleteClick)
  EVT_UPDATE_UI(ID_XD_TOOL_DELETE, CRipFrame::OnXdToolDeleteUpdate)
  EVT_MENU(ID_XD_TOOL_ABORT, CRipFrame::OnXdToolAbortClick)
  EVT_UPDATE_UI(ID_XD_TOOL_ABORT, CRipFrame::OnXdToolAbortUpdate)
  EVT_MENU(ID_XD_TOOL_REFRESH, CRipFrame::OnXdToolRefreshClick)
  EVT_UPDATE_UI(ID_XD_TOOL_REFRESH, CRipFrame::OnXdToolRefreshUpdate)
  EVT_MENU(ID_XD_TOOL_RUN, CRipFrame::OnXdToolRunClick)
  EVT_UPDATE_UI(ID_XD_TOOL_RUN, CRipFrame::OnXdToolRunUpdate)
  EVT_MENU(ID_XD_TOOL_HOLD, CRipFrame::OnXdToolHoldClick)
  EVT_UPDATE_UI(ID_XD_TOOL_HOLD, CRipFrame::OnXdToolHoldUpdate)
  EVT_MENU(ID_PRINT_LOG_OUT, CRipFrame::OnLogOut)
  EVT_MENU(ID_PRINT_STATUS_OUT, CRipFrame::OnStatusOut)
  EVT_MENU(ID_PRINT_JOB_CONTROL, CRipFrame::OnJobControl)
  EVT_MENU(ID_PRINT_PRINTER_ID, CRipFrame::OnPrinterIdOut)
  EVT_MENU(ID_SCAN_STATE_REPORT, CRipFrame::OnLogOut)
  EVT_MENU(ID_SCAN_STATUS_OUT, CRipFrame::OnStatusOut)
  EVT_MENU(ID_RESTART, CRipFrame::OnRestart)
  EVT_MENU(ID_SCAN_JOB_CONTROL, CRipFrame::OnJobControl)
  EVT_MENU(ID_POPUP, CRipFrame::OnPopUp)
  EVT_MENU(ID_SCAN_PRINTER_ID, CRipFrame::OnPrinterIdOut)
  EVT_MENU(ID_RIP_LOG_OUT, CRipFrame::OnLogOut)
  EVT_MENU(ID_RIP_STATUS_OUT, CRipFrame::OnStatusOut)
  EVT_MENU(ID_RIP_JOB_CONTROL, CRipFrame::OnJobControl)
  EVT_TREE_ITEM_ACTIVATED(wxID_ANY, CRipFrame::OnXdTreeActivate)
  EVT_TREE_SEL_CHANGED(wxID_ANY, CRipFrame::OnXdTreeSelected)
wxEND_EVENT_TABLE()
// clang-format on

void CRipFrame::OnIdle(wxIdleEvent& event) { event.Skip(); }

// ---- RIP File -------------------------------------------------------------------

void CRipFrame::OnXdMenuPrintClick(wxCommandEvent& /*event*/) {
  // The escaped name is only for the caption. The job itself is submitted below under the
  // unescaped name, asked for again after the dialog, so the escaping never reaches the queue
  // lookup.
  wxString queueName = EscapeForLog(m_app.GetCurrentQueueName());
  if (queueName.empty()) queueName = "<NONE>";
  // The caption tells the user beforehand whether the file will also be printed. With auto
  // printing off and no current queue it reads "RIP File to <<NONE>> Queue".
  const wxString caption =
      wxString::Format(m_app.GetAutoPrinting() ? _("RIP & Print File to <%s> Queue")
                                               : _("RIP File to <%s> Queue"),
                       queueName);
  // Without wxFD_MULTIPLE the user picks a single file. The patterns are spelled in three letter
  // cases because filter matching can be case sensitive; there a name like "a.pDf" shows up only
  // under "All files".
  wxFileDialog dialog(this, caption, wxEmptyString, wxEmptyString,
                      _("Printable files (*.ps, *.pdf, *.eps)|*.ps;*.pdf;*.eps;*.PS;*.PDF;*.EPS;"
                        "*.Ps;*.Pdf;*.Eps|All files (*.*)|*.*"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;

  // Both parts are bit flags joined into one value: the auto printing bit, set only while Run is
  // in force, and the print options of the current queue. They are read after the dialog closes,
  // so a cancelled dialog costs nothing.
  const int options =
      (m_app.GetAutoPrinting() ? TICKET_AUTO_PRINTING : 0) | m_road->CurrentQueuePrintOptions();
  // OpenFile takes its list by non-const reference, so it needs a named array even for one path.
  wxArrayString paths;
  dialog.GetPaths(paths);
  if (!paths.empty()) OpenFile(paths, m_app.GetCurrentQueueName(), options);
}

void CRipFrame::OnXdMenuPrintUpdate(wxUpdateUIEvent& event) {
  // The doubled ampersand shows as one; a single one would mark the next letter as the menu
  // shortcut. The text after the tab is the accelerator, so both labels must carry it or Ctrl-O
  // would be lost when the mode changes.
  const wxString label =
      m_app.GetAutoPrinting() ? _("RIP && Print File\tCtrl-O") : _("RIP File\tCtrl-O");
  if (event.GetText() != label) event.SetText(label);
}

// The tool can pass its own event on because the menu handler does not look at it. Tool and menu
// item thus cannot drift apart.
void CRipFrame::OnXdToolOpenClick(wxCommandEvent& event) { OnXdMenuPrintClick(event); }
void CRipFrame::OnXdToolOpenUpdate(wxUpdateUIEvent& event) { OnXdMenuPrintUpdate(event); }

// ---- abort rules ----------------------------------------------------------------

void CRipFrame::OnXdMenuAbortUpdate(wxUpdateUIEvent& event) {
  // The list pointer is tested because it is null until CreateControls has run, and update events
  // may ask earlier. The job road has no such test: it must exist before this handler is called.
  event.Enable(m_road->HasTasks() && m_tasksList && m_tasksList->GetSelectedItemCount() > 0);
}

void CRipFrame::OnXdMenuitemAbortallUpdate(wxUpdateUIEvent& event) {
  // Unlike the single abort, this needs no selected row: one task known to the job road is enough.
  event.Enable(m_road->HasTasks());
}

void CRipFrame::OnXdToolAbortClick(wxCommandEvent& event) { OnXdMenuAbortClick(event); }
void CRipFrame::OnXdToolAbortUpdate(wxUpdateUIEvent& event) { OnXdMenuAbortUpdate(event); }

// ---- dialogs ----------------------------------------------------------------------

void CRipFrame::OnPreferencesClick(wxCommandEvent& /*event*/) {
  // The data holds a pointer to the application and a callback bound to this window. CallAfter
  // queues the quit instead of running it inside the dialog's own handler, which would otherwise
  // still be on the stack while the window closes.
  TSettingsDialogData data;
  data.settings = &m_app;
  // Closed once the dialog has ended, asking first while jobs run.
  data.quitNow = [this] { CallAfter([this] { QuitAfterAsking(); }); };
  CEditSettings dialog(nullptr, data, ID_DIALOG_SETTINGS, _("RIP Settings"), wxDefaultPosition,
                       wxSize(600, 350), CEditSettings::kStyle);
  dialog.ShowModal();
}

void CRipFrame::OnXdMenuPrintmanClick(wxCommandEvent& /*event*/) {
  // ShowModal runs a nested event loop, so this command can arrive again while the dialog is up.
  // The flag turns the second call away.
  if (m_printersManagerOpen) return;
  m_printersManagerOpen = true;
  CRipApp& app = m_app;
  // Most of this is a snapshot taken at opening: names, folders and the spool state are values the
  // dialog can compare against later. The spool manager is handed over as a pointer, so the dialog
  // works on the live one.
  PrinterManData data;
  for (auto* node = app.GetQueuesDocumentsList()->GetFirst(); node; node = node->GetNext())
    data.queueNames.Add(node->GetData()->GetName());
  // With no current queue the name stays empty; the pointer must not be followed then.
  if (app.GetCurrentQueue()) data.currentQueue = app.GetCurrentQueue()->GetName();
  data.deviceModelId = app.GetPrinterModel_Safe();
  data.jobsFolder = app.GetPathTempFiles();
  data.homeFolder = wxGetHomeDir();
  data.spoolStateAtOpening = app.GetSpoolState();
  data.spools = &app.GetSpoolManager();
  data.toolsFolder = varnix::SupportFolder();
  CPrinterManDialog dialog(this, data, varnix::GetPrivilegedLauncher(), ID_DIALOG_PRINTERS_MANAGER,
                           _("Printers Manager"), wxDefaultPosition, wxSize(600, 400),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
  dialog.ShowModal();
  // Every path past the guard has to reach this line. A return added between setting the flag and
  // here would keep the manager from opening again for as long as this window lives.
  m_printersManagerOpen = false;
}

void CRipFrame::OnXdMenuitemQueueEditClick(wxCommandEvent& /*event*/) {
  // The editor is handed this reader as a bare pointer, so a missing or unreadable device
  // description ends the command before any editor is built.
  CDeviceTypeReader* devices = m_app.GetDevicesReader();
  if (!devices || !devices->IsOk()) {
    wxMessageBox("Device description file is not found or corrupted.", "Edit Queue",
                 wxOK | wxCENTRE, nullptr);
    return;
  }
  {
    // The inner block destroys the editor before the queue choice is refilled, so the reload sees
    // whatever its destructor leaves behind.
    CEditQueue editor(this, QueueEditorData(), ID_DIALOG_EDIT_QUEUE, _("Edit Queue"),
                      wxDefaultPosition, wxSize(800, 550),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    // The handle is null when the native window could not be made; showing it is skipped then, but
    // the queue choice is still reloaded.
    if (editor.GetHandle()) editor.ShowModal();
  }
  // The editor may have added, removed and renamed queues.
  ReloadQueueList();
}

// The result points into the application and its two callbacks capture this window, so it must not
// outlive either. It is built afresh for each editor.
TQueueEditorData CRipFrame::QueueEditorData() {
  CRipApp& app = m_app;
  TQueueEditorData data;
  data.queues = &app.GetQueueList();
  data.devices = app.GetDevicesReader();
  data.measureUnits = app.GetMeasureUnits();
  data.thresholdsFolder = app.GetPathThresholds();
  data.mediaSizesFile = app.GetMediaSizesFilename();
  data.mediaTypesFile = app.GetMediaTypesFilename();
  data.trapSetFolder = app.GetPathTrapSetFiles();
  // The support paths come as UTF-8 bytes. FromUTF8 decodes them whatever the locale is, where a
  // plain conversion could garble non-ASCII folder names; bytes that are not valid UTF-8 give an
  // empty string.
  data.testPageFile = wxString::FromUTF8(varnix::SupportPath("Data/VarnixTestPage.pdf"));
  data.calibrationFolder = wxString::FromUTF8(varnix::SupportPath("Calibration/"));
  data.printerListFile = wxString::FromUTF8(varnix::SupportPath("printerdesc"));
  // A callback rather than a value, so the editor gets the model as it is at the time of asking,
  // not as it was when the editor opened.
  data.printerModel = [this] { return m_app.GetPrinterModel_Safe(); };
  // Jobs from the editor take the same way as a file chosen in the menu, and OpenFile's answer
  // goes back to the editor.
  data.submitJob = [this](wxArrayString& files, const wxString& queueName, int options) {
    return OpenFile(files, queueName, options);
  };
  return data;
}

// Skipping marks the update as not handled, so wxWidgets changes neither the enabled state nor the
// label and looks on for another handler. The other update handlers that only skip work the same
// way.
void CRipFrame::OnXdMenuitemQueueEditUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CRipFrame::OnAboutClick(wxCommandEvent& /*event*/) {
  CAbout about(this, ID_DIALOG_ABOUT, wxString::Format(_("About %s"), _("Varnix RIP")),
               wxDefaultPosition, wxSize(450, 310), wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP);
  about.ShowModal();
}

// ---- Exit -------------------------------------------------------------------------

bool CRipFrame::MayQuit() {
  // Quitting kills the running job: Return alone keeps it.
  return !m_road->IsTaskRunning() ||
         wxMessageBox(_("Some task(s) in progress.\nQuit anyway?"), _("Varnix RIP"),
                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxYES;
}

void CRipFrame::OnExitClick(wxCommandEvent& /*event*/) {
  // Destroy sends no close event. For a frame it also delays the deletion until pending events are
  // done, so returning from this handler is still valid.
  if (MayQuit()) Destroy();
}

void CRipFrame::QuitAfterAsking() {
  // Close(false) sends a close event that a handler may veto, so agreeing to the question does not
  // by itself guarantee that the window goes.
  if (MayQuit()) Close(false);
}

void CRipFrame::OnExitUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- Run and Hold -----------------------------------------------------------------

void CRipFrame::SetAutoPrinting(bool on) { m_app.SetAutoPrinting(on); }

// Run and Hold are two faces of one flag in the application. The flag is read when a file is
// submitted through the menu, so switching it there affects the next file opened.
void CRipFrame::OnXdMenuitemContrRunClick(wxCommandEvent& /*event*/) { SetAutoPrinting(true); }

void CRipFrame::OnXdMenuitemContrRunUpdate(wxUpdateUIEvent& event) {
  // Run is checked when the flag is on and Hold when it is off, so exactly one of the pair shows
  // as active. Both stay enabled, and choosing the active one again just sets the same value.
  const bool on = m_app.GetAutoPrinting();
  event.Enable(true);
  event.Check(on);
}

void CRipFrame::OnXdMenuitemContrHoldClick(wxCommandEvent& /*event*/) { SetAutoPrinting(false); }

void CRipFrame::OnXdMenuitemContrHoldUpdate(wxUpdateUIEvent& event) {
  const bool on = !m_app.GetAutoPrinting();
  event.Enable(true);
  event.Check(on);
}

void CRipFrame::OnXdToolRunClick(wxCommandEvent& event) { OnXdMenuitemContrRunClick(event); }
void CRipFrame::OnXdToolRunUpdate(wxUpdateUIEvent& event) { OnXdMenuitemContrRunUpdate(event); }
void CRipFrame::OnXdToolHoldClick(wxCommandEvent& event) { OnXdMenuitemContrHoldClick(event); }
void CRipFrame::OnXdToolHoldUpdate(wxUpdateUIEvent& event) { OnXdMenuitemContrHoldUpdate(event); }

// ---- Controller tree: selection rules and commands -------------------------------

bool CRipFrame::HasSelectedTreeItem() const {
  // Without a tree the answer is no, so the commands that depend on it stay disabled until the
  // controls exist.
  if (!m_treeController) return false;
  wxArrayTreeItemIds selected;
  return m_treeController->GetSelections(selected) > 0;
}

void CRipFrame::OnXdMenuPrintSepUpdate(wxUpdateUIEvent& event) {
  // Any selected node will do here, whatever its kind; deleting is stricter and looks at the node
  // type.
  event.Enable(HasSelectedTreeItem());
}

void CRipFrame::OnXdMenuitemContrViewUpdate(wxUpdateUIEvent& event) {
  event.Enable(HasSelectedTreeItem());
}

void CRipFrame::OnXdToolPrintSepClick(wxCommandEvent& event) { OnXdMenuPrintSepClick(event); }
void CRipFrame::OnXdToolPrintSepUpdate(wxUpdateUIEvent& event) { OnXdMenuPrintSepUpdate(event); }
void CRipFrame::OnXdToolRoamClick(wxCommandEvent& event) { OnXdMenuitemContrViewClick(event); }
void CRipFrame::OnXdToolRoamUpdate(wxUpdateUIEvent& event) { OnXdMenuitemContrViewUpdate(event); }

void CRipFrame::OnXdToolDeleteUpdate(wxUpdateUIEvent& event) {
  // Stays false for a missing tree or an empty selection. One node with a type other than 0 is
  // enough: selecting a type 0 node together with a type 1 node still enables deleting.
  bool deletable = false;
  if (m_treeController) {
    wxArrayTreeItemIds selected;
    m_treeController->GetSelections(selected);
    for (const wxTreeItemId item : selected) {
      // The cast gives null for a node without data or with data of another class; such a node
      // does not count as deletable.
      auto* data = dynamic_cast<MyTreeItemData*>(m_treeController->GetItemData(item));
      if (data && data->m_nodeType != 0) deletable = true;
    }
  }
  event.Enable(deletable);
}

// Here the menu item forwards to the tool, the reverse of the other pairs: the rule and the work
// for deleting live in the tool handlers.
void CRipFrame::OnXdMenuitemContrDelClick(wxCommandEvent& event) { OnXdToolDeleteClick(event); }
void CRipFrame::OnXdMenuitemContrDelUpdate(wxUpdateUIEvent& event) { OnXdToolDeleteUpdate(event); }

void CRipFrame::OnXdMenuitemContrSelAllClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  // Clearing first drops any selected page or file nodes, so that only the job nodes directly
  // below the root end up selected.
  m_treeController->UnselectAll();
  const wxTreeItemId root = m_treeController->GetRootItem();
  // A tree without a root has no children to walk, and asking for them with an invalid item is an
  // error in wxWidgets.
  if (!root.IsOk()) return;
  // The cookie keeps the place in the walk; GetNextChild must get the same one that GetFirstChild
  // filled.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId job = m_treeController->GetFirstChild(root, cookie); job.IsOk();
       job = m_treeController->GetNextChild(root, cookie))
    m_treeController->SelectItem(job, true);
}

void CRipFrame::OnXdMenuitemContrSelAllUpdate(wxUpdateUIEvent& /*event*/) {}

void CRipFrame::OnXdMenuitemContrDeselAllClick(wxCommandEvent& /*event*/) {
  if (m_treeController) m_treeController->UnselectAll();
}

void CRipFrame::OnXdMenuitemContrDeselAllUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// The callers use 0 for expanded and 1 for contracted, so the value is not a plain "is expanded"
// flag.
void CRipFrame::SetExpandState(int state) { m_app.SetLastExpandTreeState(state); }

// Expands or collapses every page folder, then its job folder.
void CRipFrame::ExpandJobs(bool expand) {
  // The tree must exist: the tree pointer is not tested here, and both callers check it first.
  const wxTreeItemId root = m_treeController->GetRootItem();
  if (!root.IsOk()) return;
  auto apply = [&](const wxTreeItemId& item) {
    if (expand)
      m_treeController->Expand(item);
    else
      m_treeController->Collapse(item);
  };
  // The walks are nested, so each level needs a cookie of its own; with a shared one the inner
  // walk would overwrite the place of the outer one.
  wxTreeItemIdValue jobCookie, pageCookie;
  for (wxTreeItemId job = m_treeController->GetFirstChild(root, jobCookie); job.IsOk();
       job = m_treeController->GetNextChild(root, jobCookie)) {
    // Pages go before their job, so a job opens with its pages already open and closes with them
    // already closed. For a job with two pages the order is page 1, page 2, job. File nodes have
    // nothing to open and are not visited.
    for (wxTreeItemId page = m_treeController->GetFirstChild(job, pageCookie); page.IsOk();
         page = m_treeController->GetNextChild(job, pageCookie))
      apply(page);
    apply(job);
  }
}

void CRipFrame::OnXdMenuExpandAllClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  // The state is stored before the nodes are touched, so the choice is kept even when the tree is
  // still empty.
  SetExpandState(0);
  ExpandJobs(true);
}

void CRipFrame::OnXdMenuContractAllClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  SetExpandState(1);
  ExpandJobs(false);
}

void CRipFrame::OnXdMenuExpandAllUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CRipFrame::OnXdMenuContractAllUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- help, choices and the controls without rules ---------------------------------

void CRipFrame::OnXdMenuHelpUserGuideClick(wxCommandEvent& /*event*/) {
  // The strings are joined as they are, so the support folder must end in its separator. The
  // answer can be ignored because ViewFile itself tells the user when no viewer is found.
  ViewFile(m_app.GetPathSupport() + "Data/User_Guide.pdf");
}

void CRipFrame::OnXdMenuHelpUserGuideUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CRipFrame::OnXdDirctrlBrowseUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CRipFrame::OnXdListctrlQueueUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CRipFrame::OnXdToolRefreshUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CRipFrame::OnXdChoiceQueueSelected(wxCommandEvent& event) {
  // A negative selection means that no entry is chosen, and would not be a valid index for the
  // client data.
  if (!m_choiceQueue || event.GetSelection() < 0) return;
  // The cast is unchecked: every entry must carry either a CQueueDocument pointer or null, and the
  // queue must live as long as its entry does. The choice does not own it. A null leaves the
  // current queue as it was.
  auto* queue = static_cast<CQueueDocument*>(m_choiceQueue->GetClientData(event.GetSelection()));
  if (queue) m_app.SetCurrentQueue(queue);
}

void CRipFrame::OnXdChoiceQueueUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CRipFrame::OnXdChoicePrinterSelected(wxCommandEvent& event) { event.Skip(); }

void CRipFrame::OnXdChoicePrinterUpdate(wxUpdateUIEvent& event) {
  if (!m_choicePrinter) return;
  const wxString model = m_app.GetPrinterModelName_Safe();
  const wxString shown = model.empty() ? _("Varnix") : model;
  event.Enable(!model.empty());
  // Update events come often, so the text is written only when it differs; rewriting it each time
  // could make the control flicker.
  if (m_choicePrinter->GetString(0) != shown) m_choicePrinter->SetString(0, shown);
}

// Handles the event without skipping it, so it goes no further and has no effect.
void CRipFrame::OnPopUp(wxCommandEvent& /*event*/) {}

void CRipFrame::OnRestart(wxCommandEvent& event) {
  // Nothing in the system posts a restart; the text is the command to run.
  std::unique_ptr<wxString> command(static_cast<wxString*>(event.GetClientData()));
  // The command is started without waiting for it, so it is already launched when this program
  // ends. The poster must give a string made with new and leave it alone afterwards, as the
  // pointer here takes it over.
  if (command && !command->empty()) wxExecute(*command, wxEXEC_ASYNC);
  // Reached with or without a command, and without the question MayQuit asks about running jobs.
  wxExit();
}
