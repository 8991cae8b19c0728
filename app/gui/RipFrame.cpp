// Construction, layout, stored geometry and destruction of the main window.
#include "RipFrame.h"

#include <memory>

#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/fileconf.h>
#include <wx/gauge.h>
#include <wx/gbsizer.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "AppSettings.h"
#include "JobRoad.h"
#include "NameTables.h"
#include "RipApp.h"
#include "SmallControls.h"
#include "SmallWindows.h"

// Builds the main window, restores its stored geometry and takes it apart again. Create makes the
// native frame first, then the job road, the controls, the log chain, the scan thread and the
// tree, and only then applies what the settings file holds, because each of these steps works on
// what an earlier one made. The destructor works on the same members: it detaches the spooler,
// saves the geometry while the controls still exist, stops the threads, and then takes the Log
// page out of the log. RestoreGeometry and CreateTasksListColumns read the keys that SaveGeometry
// writes, so a key changed in one place must change in the other.
wxIMPLEMENT_CLASS(CRipFrame, wxFrame);

namespace {
// Serves twice: as the sash position when the splitter is first split, and as the fallback when
// the settings hold no "/Main/Sash0".
const int kDefaultSash = 250;
// At the window's first-start size (720 by 520) every column of the Tasks
// List is in view, and every tool fits beside the two choices.
const int kDefaultColumnWidths[5] = {42, 122, 72, 56, 102};
const int kChoiceWidth = 100;
const int kLeastFieldWidth = 40;

// The names the toolkit's directory control gives its top folders, which it
// looks up in the program's catalogues: the system may hold no catalogue of
// the toolkit's own for the program's language.
[[maybe_unused]] const char* const kDirectoryControlTexts[] = {wxTRANSLATE("Home directory"),
                                                               wxTRANSLATE("Desktop")};
const char* const kColumnWidthKey = "/JobsList/ColumnWidth";

// The key for one column's width: column 2 gives "/JobsList/ColumnWidth2". Reading and saving both
// go through here, so they cannot drift apart.
wxString ColumnKey(int column) { return wxString::Format("%s%d", kColumnWidthKey, column); }

// A 16 by 16 image list with masks.
wxImageList* NewSmallImageList() { return new wxImageList(16, 16, true); }

// Adds a picture to an image list; a missing picture keeps the index
// (an empty image) so the indexes of the others stay right.
void AddPicture(wxImageList* list, const wxBitmap& bitmap) {
  if (bitmap.IsOk())
    list->Add(bitmap);
  else
    list->Add(wxBitmap(16, 16));
}
}  // namespace

// First half of a two-step creation: only the plain fields are set, and there is no native window
// until the caller calls Create.
CRipFrame::CRipFrame(CRipApp& app) : m_app(app) { Init(); }

// Creates the window in one step. The caption is handed on, but Create ignores it.
CRipFrame::CRipFrame(CRipApp& app, wxWindow* parent, wxWindowID id, const wxString& caption,
                     const wxPoint& pos, const wxSize& size, long style)
    : m_app(app) {
  Init();
  Create(parent, id, caption, pos, size, style);
}

// Runs before the native window exists, so it may only set plain values. The null m_logChain is
// what RemoveLogChain tests to see that there is nothing to undo.
void CRipFrame::Init() {
  m_logChain = nullptr;
  m_previousLog = nullptr;
  m_statusBar = nullptr;
  m_printersManagerOpen = false;
}

// The caption parameter is unnamed because the title is a fixed, translated text. The order of the
// steps below matters; several of them return quietly when the control they need is null, so a
// step moved too early would do nothing instead of failing.
bool CRipFrame::Create(wxWindow* parent, wxWindowID id, const wxString& /*caption*/,
                       const wxPoint& pos, const wxSize& size, long style) {
  m_printersManagerOpen = false;
  wxFrame::Create(parent, id, _("Varnix RIP"), pos, size, style, "frame");
  // The worker threads post to this window, which hands their events on.
  m_road = std::make_unique<CJobRoad>(m_app, static_cast<CJobRoadView&>(*this), this);
  InstallEndStepKill();
  // Must come before the log chain, the tree images, the geometry and the list columns, which all
  // work on controls made here.
  CreateControls();
  // Before RestoreGeometry, which takes the current position as its default: at a first start,
  // with nothing stored, the window therefore stays centred.
  Centre(wxBOTH);
  // Before the scan thread is created, so that log lines from then on also reach the Log page.
  InstallLogChain();
  CreateScanThread();
  CreateTreeImages();

  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  if (m_treeBrowse)
    m_treeBrowse->ExpandPath(config->Read("/Browser/LastPath", wxGetHomeDir()));
  // Lets go of this settings object before RestoreGeometry and CreateTasksListColumns open the
  // file for themselves, so that no two objects hold the same file at once.
  config.reset();
  RestoreGeometry();
  CreateTasksListColumns();
  if (m_textRipStatus) m_textRipStatus->SetStatus(_("Ready"));
  // Half-done jobs of a run that did not end are never listed.
  m_road->RemoveUnfinishedJobs();
  // Only after the unfinished jobs are removed, and after CreateTreeImages has given the tree its
  // root and pictures.
  ReloadTree();
  // The queue choice is created disabled and can be used only from here, when the rest of the
  // window stands. The printer choice is left disabled.
  if (m_choiceQueue) m_choiceQueue->Enable(true);
  return true;
}

// Adds the Log page to the log without taking anything from it: a wxLogChain makes itself the
// active target and passes each message both to the target before it and to its own new one.
// Without a Log page the log stays as it was.
void CRipFrame::InstallLogChain() {
  if (!m_textLog) return;
  // Read before the chain is made, since the chain's constructor replaces the active target.
  m_previousLog = wxLog::GetActiveTarget();
  // The chain owns the wxLogTextCtrl, which writes to the text control but does not own it. That
  // is why RemoveLogChain must run before the control is destroyed.
  m_logChain = new wxLogChain(new wxLogTextCtrl(m_textLog));
}

// Takes the Log page out of the log before the window goes, so that no log
// line written later reaches a destroyed text control.
void CRipFrame::RemoveLogChain() {
  if (!m_logChain) return;
  // Messages still buffered, such as those logged by other threads, are written while the text
  // control is there to take them.
  wxLog::FlushActive();
  // Deleting the chain makes its predecessor the active target. If another target had been put in
  // front meanwhile, that would push the other one out and leave it passing messages to a deleted
  // chain, so the chain is deleted only when it is itself the active one.
  if (wxLog::GetActiveTarget() == m_logChain) {
    delete m_logChain;  // makes the target it stood in front of active again
  } else {
    // Someone stands in front of the chain: keep it passing messages on,
    // without the window. The application deletes it with the log at exit.
    m_logChain->SetLog(nullptr);
  }
  // Cleared on both paths, so a second call returns at once.
  m_logChain = nullptr;
}

// The order of the additions fixes the indexes: 0 folder, 1 page, 2 separation. A picture put in
// between would shift those after it, so new ones belong at the end.
void CRipFrame::CreateTreeImages() {
  if (!m_treeController) return;
  wxImageList* images = NewSmallImageList();
  AddPicture(images, GetBitmapResource("Images/Controller/folder16.png"));
  AddPicture(images, GetBitmapResource("Images/Controller/page16.png"));
  AddPicture(images, GetBitmapResource("Images/Controller/separation16.png"));
  // AssignImageList, unlike SetImageList, hands the list over to the tree, which deletes it.
  m_treeController->AssignImageList(images);
  // The tree is created with wxTR_HIDE_ROOT, so this item is not seen, but a tree control needs a
  // root before it can hold other items.
  m_treeController->AddRoot(_("Jobs"));
}

// The stored position and size are those the frame reported when it
// closed, so a restart shows the same window.
void CRipFrame::RestoreGeometry() {
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  // The present position and size stand in for each missing key on its own. With a window of 720
  // by 520, a stored SizeX of 900 and no SizeY, the result is 900 by 520.
  const wxPoint position = GetPosition();
  const wxSize size = GetSize();
  const int x = config->ReadLong("/Main/PositionX", position.x);
  const int y = config->ReadLong("/Main/PositionY", position.y);
  const int width = config->ReadLong("/Main/SizeX", size.x);
  const int height = config->ReadLong("/Main/SizeY", size.y);
  SetSize(width, height);
  Move(x, y);
  // After SetSize, because the sash is measured from the splitter's left edge and has to fit the
  // width the window now has.
  if (m_splitter) m_splitter->SetSashPosition(config->ReadLong("/Main/Sash0", kDefaultSash), true);
}

// Gives the Tasks List its pictures and its five columns. It needs a list in report style, as
// CreateStatusPage makes it.
void CRipFrame::CreateTasksListColumns() {
  if (!m_tasksList) return;
  wxImageList* images = NewSmallImageList();
  AddPicture(images, GetBitmapResource("Images/Main/tasksrip16.png"));
  AddPicture(images, GetBitmapResource("Images/Main/tasksprint16.png"));
  // Added twice on purpose: indexes 2 and 3 are both valid and show the same picture. Dropping one
  // would leave index 3 without an image.
  const wxBitmap separation = GetBitmapResource("Images/Controller/separation16.png");
  AddPicture(images, separation);
  AddPicture(images, separation);
  // The list control owns the image list from here on and deletes it.
  m_tasksList->AssignImageList(images, wxIMAGE_LIST_SMALL);
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  // The count of five must agree with kDefaultColumnWidths and with the loop in SaveGeometry. The
  // table's names are translated here, at run time. Without a stored width, column 1 becomes 122
  // pixels wide.
  for (int column = 0; column < 5; ++column)
    m_tasksList->InsertColumn(column, wxGetTranslation(pchJobsListColNames[column]),
                              wxLIST_FORMAT_LEFT,
                              config->ReadLong(ColumnKey(column), kDefaultColumnWidths[column]));
}

CRipFrame::~CRipFrame() {
  // From here on a spooled file stays in its spool folder: reported to a
  // window that is going, it would wait in the ripping folder for ever.
  m_app.GetSpoolManager().SetEventTarget(nullptr);
  // The toolkit destroys the child windows only in the base class destructor, after this body, so
  // the sash and the column widths can still be read here.
  SaveGeometry();
  DeleteScanThread();
  // No worker thread may post to this window once it is gone.
  StopWorkerThreads();
  // After the threads have stopped, so that what they logged while ending is still flushed to the
  // page before it is cut off.
  RemoveLogChain();
  // The application's pointer is cleared only if it points to this very frame; the end of some
  // other frame leaves it alone.
  if (m_app.GetMainFrame() == this) m_app.ForgetMainFrame();
}

// Writes the values that RestoreGeometry and CreateTasksListColumns read at the next start. The
// wxFileConfig writes its changes to disk when it is destroyed at the end of this function.
void CRipFrame::SaveGeometry() {
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  const wxPoint position = GetPosition();
  const wxSize size = GetSize();
  // The casts choose the whole-number form of Write, matching the ReadLong calls that fetch the
  // values again.
  config->Write("/Main/PositionX", static_cast<long>(position.x));
  config->Write("/Main/PositionY", static_cast<long>(position.y));
  config->Write("/Main/SizeX", static_cast<long>(size.x));
  config->Write("/Main/SizeY", static_cast<long>(size.y));
  if (m_tasksList)
    for (int column = 0; column < 5; ++column)
      config->Write(ColumnKey(column), static_cast<long>(m_tasksList->GetColumnWidth(column)));
  if (m_splitter) config->Write("/Main/Sash0", static_cast<long>(m_splitter->GetSashPosition()));
}

// ---- controls -----------------------------------------------------------------

void CRipFrame::CreateControls() {
  CreateMenuBar();
  // The frame has no sizer. The splitter is its only child besides the menu, tool and status bars,
  // and the toolkit makes such a single child fill the client area, so the size given here is only
  // a start. A second plain child would end that.
  m_splitter = new wxSplitterWindow(this, ID_SPLITTERWINDOW, wxDefaultPosition, wxSize(100, 100),
                                    wxSP_PERMIT_UNSPLIT | wxBORDER_SIMPLE, "splitter");
  // With a least size of zero and wxSP_PERMIT_UNSPLIT, either pane can be dragged shut completely.
  m_splitter->SetMinimumPaneSize(0);
  // Both panels are created as children of the splitter, which SplitVertically requires.
  wxWindow* left = CreateLeftPanel(m_splitter);
  wxWindow* right = CreateRightPanel(m_splitter);
  // A first position only: RestoreGeometry sets the stored one later in Create.
  m_splitter->SplitVertically(left, right, kDefaultSash);
  CreateToolBarAndChoices();
  m_statusBar = new wxStatusBar(this, ID_STATUSBAR, wxSTB_SIZEGRIP | wxNO_BORDER, "statusBar");
  // With a single field, the help texts of menu items and tools appear in field 0, the toolkit's
  // default place for them.
  m_statusBar->SetFieldsCount(1);
  SetStatusBar(m_statusBar);
}

namespace {
// Creates one menu entry and appends it; the menu then owns the item, so the pointer answered must
// not be deleted.
wxMenuItem* AddItem(wxMenu* menu, int id, const wxString& label, const wxString& help,
                    const wxBitmap& picture = wxNullBitmap, wxItemKind kind = wxITEM_NORMAL) {
  auto* item = new wxMenuItem(menu, id, label, help, kind);
  // The toolkit shows pictures on plain items only.
  if (kind == wxITEM_NORMAL && picture.IsOk()) item->SetBitmap(picture);
  // Comes after SetBitmap, because some platforms take a picture only before the item is in its
  // menu.
  menu->Append(item);
  return item;
}
}  // namespace

// In the labels, the part after the tab is the keyboard shortcut and "&" marks the access letter.
// Both are part of the text to translate, so a translation has to carry them too. The menu bar
// owns the menus appended to it.
void CRipFrame::CreateMenuBar() {
  auto* menuBar = new wxMenuBar;

  auto* rip = new wxMenu;
  AddItem(rip, ID_XD_MENU_PRINT, _("RIP File\tCtrl-O"),
          _("Browse to source job and rip it to specified queue"),
          GetBitmapResource("Images/Main/folder_open16.png"));
  rip->AppendSeparator();
  AddItem(rip, ID_XD_MENU_ABORT, _("Abort Selected Task(s)\tCtrl-B"),
          _("Abort task(s) from the Tasks List"), GetBitmapResource("Images/Main/stop16.png"));
  // Both abort entries start disabled, as no task is listed yet; the toolbar's Abort starts the
  // same way.
  rip->Enable(ID_XD_MENU_ABORT, false);
  AddItem(rip, ID_XD_MENUITEM_ABORTALL, _("Abort All\tCtrl-Shift-B"),
          _("All Tasks will be aborted"), GetBitmapResource("Images/Main/stop16.png"));
  rip->Enable(ID_XD_MENUITEM_ABORTALL, false);
  rip->AppendSeparator();
  // The standard ids wxID_PREFERENCES, wxID_EXIT and wxID_ABOUT let the toolkit put these entries
  // where the platform expects them, such as the application menu on macOS.
  AddItem(rip, wxID_PREFERENCES, _("RIP Settings...\tCtrl-,"),
          _("Edit general settings for the RIP"), GetBitmapResource("Images/Main/settings16.png"));
  AddItem(rip, ID_XD_MENU_PRINTMAN, _("Printers Manager\tCtrl-G"),
          _("Define and create virtual printer(s) from the RIP"),
          GetBitmapResource("Images/Main/printermanager16.png"));
  rip->AppendSeparator();
  AddItem(rip, wxID_EXIT, _("Exit\tAlt-F4"), _("Exit RIP"),
          GetBitmapResource("Images/Main/exit16.png"));
  menuBar->Append(rip, _("RIP"));

  auto* queue = new wxMenu;
  AddItem(queue, ID_XD_MENUITEM_QUEUE_EDIT, _("Queues Manager\tCtrl-E"),
          _("Edit and define RIP queues"), GetBitmapResource("Images/Main/edit16.png"));
  menuBar->Append(queue, _("Queue"));

  // Kept in a member so that other methods can reach its entries; the menu bar still owns it once
  // it is appended.
  m_menuController = new wxMenu;
  wxMenu* controller = m_menuController;
  // Neighbouring radio items form one group, so Run and Hold exclude each other. An entry put
  // between them would split the group, and the separator below ends it.
  AddItem(controller, ID_XD_MENUITEM_CONTR_RUN, _("Run\tF10"),
          _("Rip and automatically print from Controller"), wxNullBitmap, wxITEM_RADIO);
  AddItem(controller, ID_XD_MENUITEM_CONTR_HOLD, _("Hold\tF11"),
          _("Rip and manually print from Controller"), wxNullBitmap, wxITEM_RADIO);
  controller->Check(ID_XD_MENUITEM_CONTR_RUN, true);
  controller->AppendSeparator();
  AddItem(controller, ID_XD_MENU_PRINTSEP, _("Print Separation(s)\tCtrl-P"),
          _("Select a file in the Controller tree and print it to specified Queue and Printer"));
  AddItem(controller, ID_XD_MENUITEM_CONTR_VIEW, _("Inspect\tF12"),
          _("View selected Controller item"), GetBitmapResource("Images/Main/roam16.png"));
  // Inspect, and Delete further down, start disabled because nothing can be selected yet; their
  // tools in the toolbar start disabled as well.
  controller->Enable(ID_XD_MENUITEM_CONTR_VIEW, false);
  controller->AppendSeparator();
  AddItem(controller, ID_XD_MENUITEM_CONTR_SELALL, _("Select All\tCtrl-A"),
          _("Select all jobs in Controller"));
  AddItem(controller, ID_XD_MENUITEM_CONTR_DESELALL, _("Deselect All\tCtrl-D"),
          _("Deselect all jobs in Controller"));
  controller->AppendSeparator();
  AddItem(controller, ID_XD_MENU_CONTRACTALL, _("Contract All"),
          _("Contract (hide page details) all jobs in Controller"));
  AddItem(controller, ID_XD_MENU_EXPANDALL, _("Expand All"),
          _("Expand (show page details) all jobs in Controller"));
  controller->AppendSeparator();
  AddItem(controller, ID_XD_MENUITEM_CONTR_DEL, _("Delete"), _("Delete selected Controller items"),
          GetBitmapResource("Images/Main/remove16.png"));
  controller->Enable(ID_XD_MENUITEM_CONTR_DEL, false);
  menuBar->Append(controller, _("Controller"));

  auto* help = new wxMenu;
  AddItem(help, ID_XD_MENU_HELP_USERGUIDE, _("User Guide\tCtrl-F1"), _("Open PDF user guide"));
  AddItem(help, wxID_ABOUT, _("About"), _("About Varnix RIP"),
          GetBitmapResource("Images/Main/_print16.png"));
  menuBar->Append(help, _("&Help"));

  SetMenuBar(menuBar);
}

// Makes the left pane with its two tabs and sets m_treeController and m_treeBrowse, which Create
// fills later.
wxWindow* CRipFrame::CreateLeftPanel(wxWindow* parent) {
  auto* panel = new wxPanel(parent, ID_PANEL_LEFT, wxDefaultPosition, wxDefaultSize,
                            wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(sizer);

  m_notebookLeft = new wxNotebook(panel, ID_NOTEBOOK_LEFT, wxDefaultPosition, wxDefaultSize,
                                  wxBK_TOP, "notebook");
  wxImageList* pictures = NewSmallImageList();
  const wxIcon print = GetIconResource("Images/Main/_print16.png");
  const wxIcon folder = GetIconResource("Images/Main/folder_open16.png");
  // The order gives the tab pictures their indexes, 0 print and 1 folder, used by the two AddPage
  // calls below. A missing icon is replaced by an empty picture, as AddPicture does for bitmaps;
  // otherwise the folder could slip to index 0 and index 1 would not exist.
  for (const wxIcon& icon : {print, folder}) {
    if (icon.IsOk())
      pictures->Add(icon);
    else
      pictures->Add(wxBitmap(16, 16));
  }
  // Before the pages are added, since their picture indexes refer to this list. The notebook owns
  // the list afterwards.
  m_notebookLeft->AssignImageList(pictures);

  auto* controllerPage = new wxPanel(m_notebookLeft, ID_PANEL_CONTROLLER, wxDefaultPosition,
                                     wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* controllerSizer = new wxBoxSizer(wxHORIZONTAL);
  controllerPage->SetSizer(controllerSizer);
  m_treeController = new CTreeConrtoller;
  // wxTR_MULTIPLE lets several jobs be selected at once, which Select All needs; wxTR_HIDE_ROOT
  // hides the root item that CreateTreeImages adds.
  m_treeController->Create(controllerPage, ID_TREE_CONTROLLER, wxDefaultPosition, wxSize(100, 100),
                           wxTR_HAS_BUTTONS | wxTR_TWIST_BUTTONS | wxTR_MULTIPLE |
                               wxTR_HIDE_ROOT | wxSUNKEN_BORDER,
                           wxDefaultValidator, "treeCtrl");
  controllerSizer->Add(m_treeController, 1, wxGROW | wxALL, 10);
  m_notebookLeft->AddPage(controllerPage, _("Controller"), false, 0);

  auto* browsePage = new wxPanel(m_notebookLeft, ID_PANEL_BROWSE, wxDefaultPosition,
                                 wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* browseSizer = new wxBoxSizer(wxHORIZONTAL);
  browsePage->SetSizer(browseSizer);
  // The filter text is made of pairs, description then patterns, parted by "|", and the 0 after it
  // picks the first pair, the printable files. A translation must keep the bars and the patterns.
  // Create opens the last used folder later.
  m_treeBrowse = new wxGenericDirCtrl(
      browsePage, ID_XD_DIRCTRL_BROWSE, wxEmptyString, wxDefaultPosition, wxSize(100, 100),
      wxSUNKEN_BORDER | wxDIRCTRL_SHOW_FILTERS,
      _("All printable files (*.pdf; *.ps; *.eps)|*.ps;*.pdf;*.eps|All files (*.*)|*.*"), 0,
      "treeCtrl");
  browseSizer->Add(m_treeBrowse, 1, wxGROW | wxALL, 10);
  // A tab's word of its own: it may be shorter than the Browse buttons' where
  // a language needs that to keep both tabs in view.
  m_notebookLeft->AddPage(browsePage, wxGETTEXT_IN_CONTEXT("tab", "Browse"), false, 1);

  sizer->Add(m_notebookLeft, 1, wxGROW | wxALL, 5);
  return panel;
}

// Makes the right pane with the Status, Details and Log pages. The small size is only a start; the
// splitter sets the real one.
wxWindow* CRipFrame::CreateRightPanel(wxWindow* parent) {
  auto* panel = new wxPanel(parent, ID_PANEL_RIGHT, wxPoint(0, 0), wxSize(10, 10),
                            wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(sizer);
  auto* notebook = new wxNotebook(panel, ID_NOTEBOOK_RIGHT, wxDefaultPosition, wxDefaultSize,
                                  wxBK_TOP | wxNO_BORDER, "notebook");

  notebook->AddPage(CreateStatusPage(notebook), _("Status"));

  auto* details = new wxPanel(notebook, ID_PANEL_DETAILS, wxDefaultPosition, wxDefaultSize,
                              wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* detailsSizer = new wxBoxSizer(wxHORIZONTAL);
  details->SetSizer(detailsSizer);
  // The text control below is a child of the box, not of the page: the toolkit wants what stands
  // inside a static box to have the box as its parent. The Log and Status pages follow the same
  // rule.
  auto* detailsBox = new wxStaticBox(details, wxID_ANY, _("Printer Status"), wxDefaultPosition,
                                     wxDefaultSize, 0, "groupBox");
  auto* detailsBoxSizer = new wxStaticBoxSizer(detailsBox, wxHORIZONTAL);
  detailsSizer->Add(detailsBoxSizer, 1, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // A report of the device, as the log: read, not typed into.
  m_textDetails = new wxTextCtrl(detailsBox, ID_TEXT_DETAILS, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxBORDER_STATIC,
                                 wxDefaultValidator, "text");
  detailsBoxSizer->Add(m_textDetails, 1, wxGROW | wxALL, 5);
  notebook->AddPage(details, _("Details"));

  auto* log = new wxPanel(notebook, ID_PANEL_LOG, wxDefaultPosition, wxDefaultSize,
                          wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* logSizer = new wxBoxSizer(wxHORIZONTAL);
  log->SetSizer(logSizer);
  m_logBox = new wxStaticBox(log, wxID_ANY, _("Ripping and Printing Log"), wxDefaultPosition,
                             wxDefaultSize, 0, "groupBox");
  m_logBoxSizer = new wxStaticBoxSizer(m_logBox, wxHORIZONTAL);
  logSizer->Add(m_logBoxSizer, 1, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // The control that InstallLogChain writes to. Read-only stops the user's typing, not text added
  // by the program.
  m_textLog = new wxTextCtrl(m_logBox, ID_TEXT_LOG, wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxBORDER_STATIC,
                             wxDefaultValidator, "text");
  m_logBoxSizer->Add(m_textLog, 1, wxGROW | wxALL, 5);
  notebook->AddPage(log, _("Log"));

  sizer->Add(notebook, 1, wxGROW | wxALL, 5);
  return panel;
}

namespace {
wxStaticText* Label(wxWindow* parent, const wxString& text) {
  return new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0,
                          "staticText");
}

// The range is 100, so a gauge takes values from 0 to 100 and starts empty.
wxGauge* ProgressGauge(wxWindow* parent, int id) {
  auto* gauge = new wxGauge(parent, id, 100, wxDefaultPosition, wxDefaultSize,
                            wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
  gauge->SetValue(0);
  return gauge;
}

// A status box, added to the column; answers the grid that lays out its
// rows.
wxGridBagSizer* StatusBox(wxWindow* page, wxSizer* column, const wxString& title,
                          wxStaticBox** box) {
  *box = new wxStaticBox(page, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
  // The box is handed back through the last parameter because the caller must create the row
  // controls as its children; the answered grid only lays them out.
  auto* boxSizer = new wxStaticBoxSizer(*box, wxVERTICAL);
  // Proportion 0 keeps the box as high as its rows, so spare height goes to the Tasks List.
  column->Add(boxSizer, 0, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* grid = new wxGridBagSizer(0, 0);
  boxSizer->Add(grid, 1, wxGROW | wxALL, 5);
  return grid;
}

// Fields and gauges take the width the box gives them, whatever they hold.
void AddToGrid(wxGridBagSizer* grid, wxWindow* control, int row, int column, int columns = 1) {
  // Labels are told apart by their type: they keep their natural size, while other controls fill
  // their cell.
  const bool label = dynamic_cast<wxStaticText*>(control) != nullptr;
  // Replaces the least size a control would work out for itself, so a long text cannot force the
  // column wider. The -1 leaves the height to the toolkit.
  if (!label) control->SetMinSize(wxSize(kLeastFieldWidth, -1));
  // Rows close together: the Tasks List above keeps its height.
  grid->Add(control, wxGBPosition(row, column), wxGBSpan(1, columns),
            (label ? 0 : wxGROW) | wxALIGN_CENTER_VERTICAL | wxALL, 2);
}
}  // namespace

wxWindow* CRipFrame::CreateStatusPage(wxWindow* parent) {
  auto* page = new wxPanel(parent, ID_PANEL_STATUS, wxDefaultPosition, wxDefaultSize,
                           wxNO_BORDER | wxTAB_TRAVERSAL, "panel");
  auto* pageSizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(pageSizer);
  // Zero rows means as many as are added, in one column. Row 0 is the growable one, so the Tasks
  // List has to be added first; a box added before it would get the spare height instead.
  auto* column = new wxFlexGridSizer(0, 1, 0, 0);
  column->AddGrowableRow(0);
  column->AddGrowableCol(0);
  pageSizer->Add(column, 1, wxGROW | wxALL, 5);

  // Tasks List
  auto* tasksBox = new wxStaticBox(page, wxID_ANY, _("Tasks List"), wxDefaultPosition,
                                   wxDefaultSize, 0, "groupBox");
  auto* tasksSizer = new wxStaticBoxSizer(tasksBox, wxVERTICAL);
  column->Add(tasksSizer, 1, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* tasksGrid = new wxFlexGridSizer(0, 1, 0, 0);
  tasksGrid->AddGrowableRow(0);
  tasksGrid->AddGrowableCol(0);
  tasksSizer->Add(tasksGrid, 1, wxGROW | wxALL, 5);
  // Report style is needed for the columns that CreateTasksListColumns inserts later.
  m_tasksList = new wxListCtrl(tasksBox, ID_XD_LISTCTRL_QUEUE, wxDefaultPosition, wxSize(100, 100),
                               wxLC_REPORT | wxBORDER_STATIC, wxDefaultValidator, "listCtrl");
  tasksGrid->Add(m_tasksList, 1, wxGROW | wxALL, 5);

  // RIP Status and Printer Status one above the other: a job's path and a
  // printer's identity and state take the width of the window. The RIP's
  // two gauges share a row, so that the Tasks List keeps room for several
  // rows at the default size.
  wxStaticBox* ripBox = nullptr;
  wxGridBagSizer* rip = StatusBox(page, column, _("RIP Status"), &ripBox);
  m_textRipStatus = new CStatusField(ripBox, ID_TEXT_RIP_STATUS);
  m_gaugeInterpretation = ProgressGauge(ripBox, ID_GAUGE_INTERPRETATION);
  m_gaugeOutput = ProgressGauge(ripBox, ID_GAUGE_OUTPUT);
  AddToGrid(rip, Label(ripBox, _("Status:")), 0, 0);
  // The grid has four columns: label, gauge, label, gauge. The status spans the last three
  // (columns 1 to 3), so it is as wide as all of the second row after its label.
  AddToGrid(rip, m_textRipStatus, 0, 1, 3);
  AddToGrid(rip, Label(ripBox, _("Interpretation:")), 1, 0);
  AddToGrid(rip, m_gaugeInterpretation, 1, 1);
  AddToGrid(rip, Label(ripBox, _("Output:")), 1, 2);
  AddToGrid(rip, m_gaugeOutput, 1, 3);
  // Columns 1 and 3 share the spare width equally: 200 spare pixels widen each gauge by 100, while
  // the label columns keep their width.
  rip->AddGrowableCol(1);
  rip->AddGrowableCol(3);

  wxStaticBox* printerBox = nullptr;
  wxGridBagSizer* printer = StatusBox(page, column, _("Printer Status"), &printerBox);
  m_textPrinterId = new CStatusField(printerBox, ID_TEXT_PRINTER_ID);
  m_textPrinterStatus = new CStatusField(printerBox, ID_TEXT_PRINTER_STATUS);
  m_gaugePrinting = ProgressGauge(printerBox, ID_GAUGE_PRINTING);
  // The trailing spaces are part of the text that is looked up in the catalogue; changing them
  // here alone loses the translation.
  AddToGrid(printer, Label(printerBox, _("Printer ID:      ")), 0, 0);
  AddToGrid(printer, m_textPrinterId, 0, 1);
  AddToGrid(printer, Label(printerBox, _("Status:")), 1, 0);
  AddToGrid(printer, m_textPrinterStatus, 1, 1);
  AddToGrid(printer, Label(printerBox, _("Printing:")), 2, 0);
  AddToGrid(printer, m_gaugePrinting, 2, 1);
  printer->AddGrowableCol(1);
  return page;
}

void CRipFrame::CreateToolBarAndChoices() {
  wxToolBar* toolBar = CreateToolBar(wxTB_FLAT | wxTB_DOCKABLE | wxTB_HORIZONTAL, ID_TOOLBAR,
                                     "toolbar");
  // Set before the tools are added, to fit the 32-pixel pictures they use.
  toolBar->SetToolBitmapSize(wxSize(32, 32));
  // Adds one tool. The wxNullBitmap stands for the disabled picture, which the toolkit then makes
  // itself by greying the normal one.
  auto addTool = [&](int id, const wxString& label, const char* picture, const wxString& shortHelp,
                     const wxString& longHelp, wxItemKind kind = wxITEM_NORMAL) {
    toolBar->AddTool(id, label, GetBitmapResource(picture), wxNullBitmap, kind, shortHelp,
                     longHelp);
  };
  addTool(ID_XD_TOOL_OPEN, _("Open File"), "Images/Main/open32.png", _("Open file to rip"),
          _("Browse to source job and rip it to specified queue (and automatically print)"));
  toolBar->AddSeparator();

  // The choices are children of the toolbar, as AddControl requires. One entry is added and
  // selected at once so that the field is not blank.
  m_choiceQueue = new wxChoice(toolBar, ID_XD_CHOICE_QUEUE, wxDefaultPosition, wxSize(kChoiceWidth, -1),
                               0, nullptr, 0, wxDefaultValidator, "choice");
  m_choiceQueue->Append(_("Default"));
  m_choiceQueue->SetSelection(0);
  m_choiceQueue->SetHelpText(_("Select active queue"));
  if (ShowToolTips()) m_choiceQueue->SetToolTip(_("Select queue..."));
  // Disabled while the window is being built; Create enables it as its last step.
  m_choiceQueue->Enable(false);
  toolBar->AddControl(m_choiceQueue);
  toolBar->AddSeparator();

  m_choicePrinter = new wxChoice(toolBar, ID_XD_CHOICE_PRINTER, wxDefaultPosition,
                                 wxSize(kChoiceWidth, -1), 0, nullptr, 0, wxDefaultValidator, "choice");
  m_choicePrinter->Append(_("Varnix"));
  m_choicePrinter->SetSelection(0);
  m_choicePrinter->SetHelpText(_("Select current printer"));
  if (ShowToolTips()) m_choicePrinter->SetToolTip(_("Select printer..."));
  m_choicePrinter->Enable(false);
  toolBar->AddControl(m_choicePrinter);
  toolBar->AddSeparator();

  addTool(ID_XD_TOOL_PRINTSEP, _("Print"), "Images/Main/_print32.png",
          _("Print selected separation"),
          _("Select a file in the Controller tree and print it to specified Queue and Printer"));
  addTool(ID_XD_TOOL_ROAM, _("Inspect"), "Images/Main/roam32.png", _("Inspect selected item"),
          _("View selected item"));
  toolBar->EnableTool(ID_XD_TOOL_ROAM, false);
  addTool(ID_XD_TOOL_DELETE, _("Delete"), "Images/Main/remove32.png", _("Delete selected items"),
          _("Delete selected Controller items"));
  toolBar->EnableTool(ID_XD_TOOL_DELETE, false);
  toolBar->AddSeparator();
  addTool(ID_XD_TOOL_ABORT, _("Abort"), "Images/Main/stop32.png", _("Abort selected task(s)"),
          _("Abort task(s) from the Tasks List"));
  toolBar->EnableTool(ID_XD_TOOL_ABORT, false);
  toolBar->AddSeparator();
  addTool(ID_XD_TOOL_REFRESH, _("Refresh"), "Images/Main/refresh32.png",
          _("Refresh Controller or Browse trees"), _("Refresh Controller or Browse trees"));
  toolBar->AddSeparator();
  // Run and Hold form a radio group bounded by the separators on either side, with Run first and
  // so pressed at the start, like the checked entry of the Controller menu. The menu entries have
  // ids of their own, so the toolkit does not keep the two pairs in step by itself.
  addTool(ID_XD_TOOL_RUN, _("Run"), "Images/Main/run32.png",
          _("Automatically print from Controller"), _("Rip and automatically print from Controller"),
          wxITEM_RADIO);
  addTool(ID_XD_TOOL_HOLD, _("Hold"), "Images/Main/hold32.png",
          _("Manually print from Controller"), _("Rip and manually print from Controller"),
          wxITEM_RADIO);
  toolBar->AddSeparator();
  addTool(wxID_EXIT, _("Exit"), "Images/Main/exit32.png", _("Exit application"),
          _("Exit RIP application"));
  // Must follow the last tool: the toolbar lays out and shows what was added only when it is
  // realised.
  toolBar->Realize();
  SetToolBar(toolBar);
}

wxBitmap CRipFrame::GetBitmapResource(const wxString& name) {
  return m_app.GetBitmapResourceByName(name);
}

// Looks in the theme first. Only the two tab pictures have a second source, a PNG file of the same
// name relative to the working folder. If neither is there the icon answered is not valid, so
// callers have to test IsOk, as CreateLeftPanel does.
wxIcon CRipFrame::GetIconResource(const wxString& name) {
  const wxBitmap bitmap = m_app.GetBitmapResourceByName(name);
  wxIcon icon;
  if (bitmap.IsOk()) {
    icon.CopyFromBitmap(bitmap);
  } else if ((name == "Images/Main/_print16.png" || name == "Images/Main/folder_open16.png") &&
             wxFileExists(name)) {
    icon.LoadFile(name, wxBITMAP_TYPE_PNG);
  }
  return icon;
}

// The one switch for the hover texts of the two toolbar choices; the short help of the tools does
// not depend on it.
bool CRipFrame::ShowToolTips() { return true; }
