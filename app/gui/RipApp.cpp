#include "RipApp.h"

#include <mutex>

#include <string.h>

#include <wx/artprov.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "CommandLine.h"
#include "DeviceTypeReader.h"
#include "ImageNames.h"
#include "SharedRoutines.h"
#include "ToolkitDialogs.h"
#include "QueueDocument.h"
#include "RipFrame.h"
#include "RipInstance.h"
#include "RunTempFolders.h"
#include "SharedFolderCheck.h"
#include "SmallWindows.h"
#include "TarnArt.h"

wxIMPLEMENT_APP_NO_MAIN(CRipApp);
wxIMPLEMENT_CLASS(CRipApp, wxApp);

wxBEGIN_EVENT_TABLE(CRipApp, wxApp)
wxEND_EVENT_TABLE()

namespace {
const char* const kAppName = "VarnixRIP";
const char* const kVendorName = "Tarnwell";
// The folder of the interpreter's library, fonts and resources, relative to
// the program's folder.
const char* const kInterpreterResources =
    "../Frameworks/orvoGhostscript.framework/Versions/10.0.0/Resources/";
const int kSingleInstancePollSeconds = 3;

// Without the right to write the shared queue folder no queue can be made
// or saved: logged at once, and the text returned to be shown once start-up
// is over.
wxString ReportUnwritableQueueFolder(CRipApp& app) {
  const wxString warning = twSharedQueueFolderWarning(app.GetPathQueues());
  if (!warning.empty()) wxLogError("%s", warning);
  return warning;
}

// Queued last: start-up yields to pending events on its way, and a modal box
// shown there would hold the spool folders and the command line's job until
// the user answers it.
void ShowAfterStartUp(CRipApp& app, const wxString& warning) {
  if (warning.empty()) return;
  app.CallAfter([&app, warning] {
    if (CRipFrame* frame = app.GetMainFrame())
      wxMessageBox(warning, _("Varnix RIP"), wxOK | wxICON_ERROR, frame);
  });
}
}  // namespace

CRipApp::CRipApp() {
  twShowScrollBarsAlways();
  m_quitRetry.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { QuitWhenNothingIsOpen(); });
}

CRipApp::~CRipApp() = default;

// ---- start-up ---------------------------------------------------------------

bool CRipApp::OnInit() {
  SetAppName(kAppName);
  SetVendorName(kVendorName);
  CToolkitDialogs::Install();
  m_cmdLineResult = -1;
  // A file named on the command line is relative to this folder.
  m_startFolder = wxGetCwd();
  ParseCommandLine();
  SetInterpreterSearchPath();
  ReadDebugSwitches(*OpenSettingsFile());
  if (GetSingleInstanceCheck()) WaitForSingleInstance();
  // From here on a signal to end waits for the main loop, which quits in
  // order (while it waits for another instance, it simply ends).
  m_quitSignals = std::make_unique<CQuitSignals>([this](int signal) { QuitOnSignal(signal); });

  // Kept open for the rest of start-up, as one view of the settings file.
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  InitPaths(*config);
  SetNoScan((m_cmdLineResult == 0 && m_cmdLineParser->Found("n")) || !GetScanThreadEnabled());
  ReadSettings(*config);
  InitTranslations();
  OpenLog();
  if (!m_localeSet)
    wxLogWarning("The system has no locale for the language %d; texts are translated, "
                 "numbers and dates keep the system's format.", GetLanguage());
  wxArtProvider::Push(new CTarnArt(GetCurrentTheme()));
  InitResources();
  CreateMainFrame();
  LogIpcStartup();
  // What runs that did not end left in the temporary folder.
  for (const std::string& folder : orvogs::RemoveStaleRunTempFolders(orvogs::RunTempFolderPlace()))
    wxLogMessage(_("The temporary folder <%s> of an interpreter run that did not end was removed."),
                 EscapeForLog(wxString::FromUTF8(folder)));

  MakeFolder(GetPathTempFiles(), _("Unable to create job's folder:\n<%s>."));
  LoadDeviceDescriptions();
  MakeFolder(GetPathQueues(), _("Unable to create queue's folder:\n<%s>."));
  const wxString queueFolderWarning = ReportUnwritableQueueFolder(*this);
  LoadQueues(*config);

  m_mainFrame->ReloadQueueList();
  Yield(true);
  if (m_cmdLineResult == 0) RunParserCmd(m_cmdLineParser.get(), false);
  if (GetSpoolState() == 1) m_spooler.ActionStart();
  ShowAfterStartUp(*this, queueFolderWarning);
  m_startedUp = true;
  if (m_quitAsked) CallAfter([this] { QuitWhenNothingIsOpen(); });
  return true;
}

void CRipApp::ParseCommandLine() {
  if (m_cmdLineParser) return;
  m_cmdLineParser = std::make_unique<wxCmdLineParser>(cmdLineDesc, argc, argv);
  m_cmdLineParser->SetSwitchChars("-");
  m_cmdLineParser->SetLogo(_("Varnix RIP"));
  m_cmdLineResult = m_cmdLineParser->Parse(true);
}

void CRipApp::SetInterpreterSearchPath() {
  wxString folder;
  if (argc > 0) {
    wxFileName program(argv[0]);
    program.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    folder = program.GetPathWithSep();
  }
  const wxString resources = folder + kInterpreterResources;
  // The interpreter's start-up files and fonts are built into it; a search
  // path naming folders that are not there makes it miss every font, so it
  // is set only where the resources are installed beside the program.
  if (!wxFileName::DirExists(resources)) return;
  wxSetEnv("GS_LIB", resources + "lib:" + resources + "fonts:" + resources + "Resource");
}

void CRipApp::WaitForSingleInstance() {
  wxLogNull quiet;
  for (;;) {
    m_singleInstance = varnix::CreateRipInstanceChecker();
    if (!m_singleInstance->IsAnotherRunning()) break;
    m_singleInstance.reset();
    wxSleep(kSingleInstancePollSeconds);
  }
  StartIpcServer();
}

// Command lines poked by other processes of this user. Nothing here may wait
// on the user: the log is not open yet, so what went wrong is kept for it.
void CRipApp::StartIpcServer() {
  m_ipcServer = std::make_unique<CIServer>(
      [this](wxCmdLineParser& parser) { RunParserCmd(&parser, true); });
  if (m_ipcServer->ListenOnFirstUsable(IpcServicePaths(), &m_ipcStartupNotes)) {
    if (!m_ipcStartupNotes.empty())
      m_ipcStartupNotes.push_back(
          wxString::Format(_("The IPC service listens on <%s>."), m_ipcServer->GetSocketPath()));
    return;
  }
  m_ipcServer.reset();
  m_ipcStartupNotes.insert(
      m_ipcStartupNotes.begin(),
      wxString::Format(_("RIP (server): failed to run single instance server on port: %s"), IpcService()));
  m_ipcStartupNotes.push_back(_("The program runs without its IPC service."));
}

void CRipApp::LogIpcStartup() {
  for (const wxString& note : m_ipcStartupNotes) {
    if (m_ipcServer)
      wxLogWarning("%s", note);
    else
      wxLogError("%s", note);
  }
  m_ipcStartupNotes.clear();
}

void CRipApp::StopIpcServer() { m_ipcServer.reset(); }

void CRipApp::InitTranslations() {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JoinPath(GetPathSupport(), "Language") +
                                                       "/");
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix("Language");
  const int language = GetLanguage() == 0 ? wxLANGUAGE_DEFAULT : GetLanguage();
  {
    // A system without that locale still gets our catalogues; the log is
    // not open yet, so the warning is given once it is.
    wxLogNull quiet;
    m_localeSet = m_locale.Init(language, wxLOCALE_LOAD_DEFAULT);
  }
  m_locale.AddCatalog("VarnixRIP");
  m_locale.AddCatalog("Framework");
  if (language == wxLANGUAGE_DEFAULT) m_localeSet = true;
}

void CRipApp::InitResources() {
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxXmlResource::Get()->InitAllHandlers();
  {
    wxLogNull quiet;  // the result is not used: the resources are optional
    wxXmlResource::Get()->Load(
        wxFileName::FileNameToURL(JoinPath(GetPathSupport(), "Resources/default-xrc.zip")));
  }
  wxImage::AddHandler(new wxXPMHandler);
  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxGIFHandler);
  wxImage::AddHandler(new wxTIFFHandler);
}

void CRipApp::CreateMainFrame() {
  auto* frame = new CRipFrame(*this);
  m_mainFrame = frame;  // the status thread may post as soon as it starts
  m_spooler.SetEventTarget(frame);
  frame->Create(nullptr, ID_CRIPFRAME, _("Varnix RIP"), wxDefaultPosition, wxSize(720, 520),
                wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
  frame->Show();
  SetTopWindow(frame);
}

void CRipApp::MakeFolder(const wxString& path, const wxString& failureFormat) {
  if (wxFileName::DirExists(path)) return;
  bool made;
  {
    wxLogNull quiet;
    made = wxFileName::Mkdir(path, 0777, wxPATH_MKDIR_FULL);
  }
  if (!made) wxLogMessage(failureFormat, path);
}

void CRipApp::LoadDeviceDescriptions() {
  const wxString path = GetDevicesFilename();
  if (!wxFileName::FileExists(path)) {
    wxLogMessage(_("Device definition file not exists:\n<%s>."), path);
    return;
  }
  auto* devices = new CDeviceTypeReader;
  SetDevicesReader(devices);
  if (devices->LoadFile(path) <= 0)
    wxLogMessage(_("No devices were found in the device definition file:\n<%s>."), path);
}

void CRipApp::LoadQueues(wxConfigBase& config) {
  if (GetQueueList().Load(GetPathQueues()) == 0) {
    wxLogMessage(_("Unable to find queues at path:\n<%s>."), GetPathQueues());
    CreateDefaultQueue();
    return;
  }
  LogStartupWarnings();
  SelectLastQueue(config);
}

bool CRipApp::CreateDefaultQueue() { return GetQueueList().CreateDefault() != nullptr; }

void CRipApp::LogStartupWarnings() {
  if (GetNoScan()) wxLogWarning(_("Scan thread disabled!"));
  if (!GetSingleInstanceCheck()) wxLogWarning(_("Single instance check disabled!"));
  if (GetTestMode() != 0) wxLogWarning(_("Test mode: %d!"), GetTestMode());
}

void CRipApp::SelectLastQueue(wxConfigBase& config) {
  const wxString last = ReadLastQueueName(config);
  if (last.empty()) return;
  if (CQueueDocument* queue = FindQueue(last)) SetCurrentQueue(queue);
}

CQueueDocument* CRipApp::FindQueue(const wxString& name) { return GetQueueList().Find(name); }

wxBitmap CRipApp::GetBitmapResourceByName(const wxString& name) {
  return twBitmapForImageName(name);
}

int CRipApp::RunParserCmd(wxCmdLineParser* parser, bool fromIpc) {
  if (!parser || parser->GetParamCount() == 0) return 0;
  wxString file = parser->GetParam(0);
  wxString queue = parser->GetParamCount() > 1 ? parser->GetParam(1) : wxString();
  if (!fromIpc) {
    // The process's own arguments arrive in the locale's encoding.
    file = wxString(file.mb_str(), *wxConvFileName);
    queue = wxString(queue.mb_str(), *wxConvFileName);
  }
  if (!file.empty() && !wxIsAbsolutePath(file)) {
    // Over IPC the sender's folder is not known: a relative name would be
    // taken in whatever folder this program happens to work in.
    if (fromIpc) {
      wxLogWarning(_("The file <%s> sent to the running program is not a full path; it is not submitted."),
                   file);
      return 0;
    }
    wxFileName absolute(file);
    absolute.MakeAbsolute(m_startFolder);
    file = absolute.GetFullPath();
  }
  // Paths are logged as plain text: they may hold "%".
  wxLogMessage("%s", wxString::Format("Sending file <%s> to queue <%s>!", EscapeForLog(file), EscapeForLog(queue)));
  if (!file.empty() && m_mainFrame) {
    wxArrayString files;
    files.Add(file);
    m_mainFrame->OpenFile(files, queue, 0);
  }
  return 0;
}

void CRipApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                               const wxChar* msg) {
  wxLogError(_("Internal check failed in %s (%s:%d): %s %s"), func, file, line, cond, msg);
}

// ---- shut-down --------------------------------------------------------------

void CRipApp::QuitOnSignal(int signal) {
  wxLogMessage(_("The RIP was told to end (signal %d, %s): it quits as Exit does."), signal,
               wxString(strsignal(signal), wxConvLibc));
  m_quitAsked = true;
  // Start-up looks again when it is over.
  if (m_startedUp) QuitWhenNothingIsOpen();
}

void CRipApp::QuitWhenNothingIsOpen() {
  if (!m_mainFrame) return;
  // No new box is shown from here on: neither one that what a cancelled
  // dialog does on its Cancel asks, nor one that an event waiting until
  // the window goes at the next idle time asks (the spool watchers' news).
  m_openModals.CancelFromNowOn();
  // A dialog's own loop would keep the main loop from ending; what the
  // dialog's caller does on Cancel runs before the window goes. Dialogs on
  // dialogs end one after the other, the innermost first.
  if (m_openModals.Any()) {
    m_openModals.CancelInnermost();
    m_quitRetry.StartOnce(50);
    return;
  }
  m_mainFrame->Destroy();
}

void CRipApp::ForgetMainFrame() {
  m_spooler.SetEventTarget(nullptr);
  m_mainFrame = nullptr;
}

int CRipApp::OnExit() {
  m_quitRetry.Stop();
  // The main frame has stopped the jobs as it closed: the files its spool
  // folders' watchers took and no job ended with go back to their folders.
  m_spooler.StopAndReturnTakenJobs();
  m_singleInstance.reset();
  StopIpcServer();
  DeleteTicket_SCAN();

  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  SaveSettings(*config);

  // No ticket, queue or reader is freed while a worker thread may still use
  // it: the main frame stopped and joined them as it closed; whatever is
  // left (no frame was made) is stopped and joined here.
  StopAllTickets(kWorkerStopTimeoutMs);
  FreeQueues();
  FreeDescriptions();
  FreeAllTickets();
  m_cmdLineParser.reset();
  CloseLog();
  // Waits for a print job that still holds the device.
  ReleaseConnection_Safe();
  const int result = wxApp::OnExit();
  config.reset();  // writes the settings file
  // Signals end the program at once again.
  m_quitSignals.reset();
  return result;
}

void CRipApp::FreeDescriptions() {
  SetDevicesReader(nullptr);
}
