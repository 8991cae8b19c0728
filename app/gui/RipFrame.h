// The main window: menus, toolbar with the queue and printer choices, the
// Controller and Browse trees, the Tasks List, the status gauges, the
// Details and Log pages and the status bar. Every worker thread posts its
// events here; the job road (CJobRoad) does the work behind them and shows
// it through this window.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/treebase.h>

#include "JobRoadView.h"
#include "QueueEditorData.h"
#include "RipFrameIds.h"

class wxChoice;
class wxGauge;
class wxGenericDirCtrl;
class wxListCtrl;
class wxLog;
class wxLogChain;
class wxMenu;
class wxNotebook;
class wxSplitterWindow;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;
class wxTreeEvent;
class CTreeConrtoller;
class CStatusField;
class CJobRoad;
class CRipApp;
class CTicket;

class CRipFrame : public wxFrame, private CJobRoadView {
  wxDECLARE_CLASS(CRipFrame);
  wxDECLARE_EVENT_TABLE();

 public:
  // The window works for the application it is given.
  explicit CRipFrame(CRipApp& app);
  CRipFrame(CRipApp& app, wxWindow* parent, wxWindowID id, const wxString& caption,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(720, 520),
            long style = wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
  ~CRipFrame() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(720, 520),
              long style = wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
  void CreateControls();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  // ---- services for the application, the dialogs and the job road ----
  // Fills the queue choice from the application's queue list; keeps the
  // current queue when it is still listed, else makes the first current.
  void ReloadQueueList();
  // Starts and stops the printer status thread (none with the no-scan flag).
  void CreateScanThread();
  void DeleteScanThread();
  // Cancels every rasterising and print job and waits for their threads to
  // end, so that none posts to this window once it is gone. Answers whether
  // all have ended within the wait.
  bool StopWorkerThreads();
  // Adds every "*.tif" below the jobs folder to the Controller tree, but
  // those of a job that is still running.
  void ReloadTree();
  // Adds separation files as job folder / page folder / file nodes.
  void FileToTree(const wxArrayString& files, const wxString& queueName = wxString());
  // The Controller node whose path equals path (case aside); invalid if none.
  wxTreeItemId GetTreeItemID(const wxString& path);
  // Appends the separation files at or below a node; answers whether any.
  bool GetSeparationsForNode(const wxTreeItemId& node, wxArrayString* files);
  // Opens a file with the system's viewer for its type; when there is
  // none, tells the user so in a message box. Answers whether it opened.
  bool ViewFile(const wxString& path);
  // What opens a file for viewing; answers whether it could. Tests
  // replace the system viewer.
  using FileViewer = std::function<bool(const wxString&)>;
  static void SetFileViewer(FileViewer viewer);
  // Job road (submission and printing), done by CJobRoad.
  CJobRoad& JobRoad() { return *m_road; }
  bool OpenFile(wxArrayString& files, const wxString& queueName, int options);
  bool PrintFile(const wxString& path, const wxString& queueName, int options);
  // What the queue editor is handed: the application's queues and
  // descriptions, and this window's job submission for its test page.
  TQueueEditorData QueueEditorData();

  // ---- event handlers ----
  void OnIdle(wxIdleEvent& event);
  void OnOpenFileFromEvent(wxCommandEvent& event);
  void OnJobsSetAside(wxCommandEvent& event);
  void OnXdMenuPrintClick(wxCommandEvent& event);
  void OnXdMenuPrintUpdate(wxUpdateUIEvent& event);
  void OnXdMenuAbortClick(wxCommandEvent& event);
  void OnXdMenuAbortUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemAbortallClick(wxCommandEvent& event);
  void OnXdMenuitemAbortallUpdate(wxUpdateUIEvent& event);
  void OnPreferencesClick(wxCommandEvent& event);
  void OnXdMenuPrintmanClick(wxCommandEvent& event);
  void OnExitClick(wxCommandEvent& event);
  void OnExitUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemQueueEditClick(wxCommandEvent& event);
  void OnXdMenuitemQueueEditUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrRunClick(wxCommandEvent& event);
  void OnXdMenuitemContrRunUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrHoldClick(wxCommandEvent& event);
  void OnXdMenuitemContrHoldUpdate(wxUpdateUIEvent& event);
  void OnXdMenuPrintSepClick(wxCommandEvent& event);
  void OnXdMenuPrintSepUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrViewClick(wxCommandEvent& event);
  void OnXdMenuitemContrViewUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrSelAllClick(wxCommandEvent& event);
  void OnXdMenuitemContrSelAllUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrDeselAllClick(wxCommandEvent& event);
  void OnXdMenuitemContrDeselAllUpdate(wxUpdateUIEvent& event);
  void OnXdMenuContractAllClick(wxCommandEvent& event);
  void OnXdMenuContractAllUpdate(wxUpdateUIEvent& event);
  void OnXdMenuExpandAllClick(wxCommandEvent& event);
  void OnXdMenuExpandAllUpdate(wxUpdateUIEvent& event);
  void OnXdMenuitemContrDelClick(wxCommandEvent& event);
  void OnXdMenuitemContrDelUpdate(wxUpdateUIEvent& event);
  void OnXdMenuHelpUserGuideClick(wxCommandEvent& event);
  void OnXdMenuHelpUserGuideUpdate(wxUpdateUIEvent& event);
  void OnAboutClick(wxCommandEvent& event);
  void OnXdDirctrlBrowseUpdate(wxUpdateUIEvent& event);
  void OnXdListctrlQueueUpdate(wxUpdateUIEvent& event);
  void OnXdToolOpenClick(wxCommandEvent& event);
  void OnXdToolOpenUpdate(wxUpdateUIEvent& event);
  void OnXdChoiceQueueSelected(wxCommandEvent& event);
  void OnXdChoiceQueueUpdate(wxUpdateUIEvent& event);
  void OnXdChoicePrinterSelected(wxCommandEvent& event);
  void OnXdChoicePrinterUpdate(wxUpdateUIEvent& event);
  void OnXdToolPrintSepClick(wxCommandEvent& event);
  void OnXdToolPrintSepUpdate(wxUpdateUIEvent& event);
  void OnXdToolRoamClick(wxCommandEvent& event);
  void OnXdToolRoamUpdate(wxUpdateUIEvent& event);
  void OnXdToolDeleteClick(wxCommandEvent& event);
  void OnXdToolDeleteUpdate(wxUpdateUIEvent& event);
  void OnXdToolAbortClick(wxCommandEvent& event);
  void OnXdToolAbortUpdate(wxUpdateUIEvent& event);
  void OnXdToolRefreshClick(wxCommandEvent& event);
  void OnXdToolRefreshUpdate(wxUpdateUIEvent& event);
  void OnXdToolRunClick(wxCommandEvent& event);
  void OnXdToolRunUpdate(wxUpdateUIEvent& event);
  void OnXdToolHoldClick(wxCommandEvent& event);
  void OnXdToolHoldUpdate(wxUpdateUIEvent& event);
  void OnStatusOut(wxCommandEvent& event);
  void OnLogOut(wxCommandEvent& event);
  void OnJobControl(wxCommandEvent& event);
  void OnPrinterIdOut(wxCommandEvent& event);
  void OnPopUp(wxCommandEvent& event);
  void OnRestart(wxCommandEvent& event);
  void OnXdTreeActivate(wxTreeEvent& event);
  void OnXdTreeSelected(wxTreeEvent& event);

 private:
  // The controls (null until CreateControls makes them). Tests find them
  // as a user sees them, by their window ids.
  wxMenu* m_menuController = nullptr;
  wxSplitterWindow* m_splitter = nullptr;
  wxNotebook* m_notebookLeft = nullptr;
  CTreeConrtoller* m_treeController = nullptr;
  wxGenericDirCtrl* m_treeBrowse = nullptr;
  wxListCtrl* m_tasksList = nullptr;
  CStatusField* m_textRipStatus = nullptr;
  wxGauge* m_gaugeInterpretation = nullptr;
  wxGauge* m_gaugeOutput = nullptr;
  CStatusField* m_textPrinterId = nullptr;
  CStatusField* m_textPrinterStatus = nullptr;
  wxGauge* m_gaugePrinting = nullptr;
  wxTextCtrl* m_textDetails = nullptr;
  wxStaticBox* m_logBox = nullptr;
  wxStaticBoxSizer* m_logBoxSizer = nullptr;
  wxTextCtrl* m_textLog = nullptr;
  wxChoice* m_choiceQueue = nullptr;
  wxChoice* m_choicePrinter = nullptr;
  wxStatusBar* m_statusBar = nullptr;
  wxLogChain* m_logChain = nullptr;
  wxLog* m_previousLog = nullptr;
  bool m_printersManagerOpen = false;

  void Init();
  void CreateMenuBar();
  wxWindow* CreateLeftPanel(wxWindow* parent);
  wxWindow* CreateRightPanel(wxWindow* parent);
  wxWindow* CreateStatusPage(wxWindow* parent);
  void CreateToolBarAndChoices();
  void InstallLogChain();
  void RemoveLogChain();
  void CreateTreeImages();
  // The tests' seam that kills the program between the steps of a job's
  // ending (the setting "/DEBUG/KillBeforeJobEndStep").
  void InstallEndStepKill();
  void RestoreGeometry();
  void CreateTasksListColumns();
  void SaveGeometry();
  bool HasSelectedTreeItem() const;
  void SetAutoPrinting(bool on);
  void SetExpandState(int state);
  void ExpandJobs(bool expand);
  // While a RIP or print job runs, asks whether to quit anyway.
  bool MayQuit();
  // "Quit Now" of the settings dialog: closes the window as its close box
  // does, once MayQuit agrees.
  void QuitAfterAsking();

  // The tickets of the Tasks List rows, from the last row to the first.
  std::vector<CTicket*> TaskTickets(bool selectedOnly) const;
  void SubmitBrowsedFile();
  // Asks whether to print an activated separation and prints it; answers
  // whether it asked.
  bool PrintActivatedNode(const wxTreeItemId& item);

  // What the job road shows (CJobRoadView, RipFrameJobs.cpp).
  void SetRipStatus(const wxString& text) override;
  void SetPrinterStatus(const wxString& text) override;
  void SetPrinterId(const wxString& text) override;
  void SetPrinterDetails(const wxString& text) override;
  void SetGauge(Gauge gauge, int value) override;
  void AppendToLogPage(const wxString& text) override;
  void AddTaskRow(const TaskRow& row) override;
  void SetTaskStatus(const CTicket* ticket, const wxString& status) override;
  void RemoveTaskRows(const CTicket* ticket) override;
  void AddToTree(const wxArrayString& files) override;
  void RemoveTreeNode(const wxString& path) override;
  void ShowError(const wxString& message, const wxString& caption) override;

  CRipApp& m_app;
  std::unique_ptr<CJobRoad> m_road;
};
