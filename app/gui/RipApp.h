// The application object of the windowed program: start-up and shut-down,
// the queue documents and device descriptions, the main frame, the
// translations and the single-instance lock, on top of the display-free
// application core (settings, logs, tickets, device access).
#pragma once
#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/intl.h>
#include <wx/snglinst.h>
#include <wx/timer.h>

#include "IpcServer.h"
#include "QuitSignals.h"
#include "RipAppCore.h"
#include "SpoolManager.h"

class wxCmdLineParser;
class wxConfigBase;
class CDeviceTypeReader;
class CRipFrame;

class CRipApp : public wxApp, public CRipAppCore {
  wxDECLARE_CLASS(CRipApp);
  wxDECLARE_EVENT_TABLE();

 public:
  CRipApp();
  ~CRipApp() override;

  bool OnInit() override;
  int OnExit() override;
  // A failed assertion of the toolkit (or ours) is logged, from any thread:
  // a box would wait for a click that nobody gives at an unattended RIP.
  // Tests that install an assertion handler of their own still get it.
  void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                       const wxChar* msg) override;

  // The loaded queue named exactly so (case counts), or null.
  CQueueDocument* FindQueue(const wxString& name);

  // The core keeps the descriptions, where the rasterising threads read them.
  using CRipAppCore::GetDevicesReader;
  CRipFrame* GetMainFrame() const { return m_mainFrame; }
  // The frame calls this as it goes, so nothing reaches a gone window.
  void ForgetMainFrame();
  // The single-instance IPC server; null without the single-instance
  // check or when it could not be started.
  CIServer* GetIpcServer() const { return m_ipcServer.get(); }
  // The spool-folder watchers of the device printers.
  CSpoolManager& GetSpoolManager() { return m_spooler; }

  // The picture of an image name of the theme ("Images/Main/run16.png");
  // the null bitmap for a name outside the image table.
  wxBitmap GetBitmapResourceByName(const wxString& name);

  // The command line of the process: result of parsing it (0 parsed, -1
  // help asked, above 0 errors; -1 before start-up parses it).
  int GetCmdLineResult() const { return m_cmdLineResult; }
  wxCmdLineParser* GetCmdLineParser() const { return m_cmdLineParser.get(); }
  // Submits the file named by the parser's first parameter to the queue of
  // its second. fromIpc: the command line came from another process.
  int RunParserCmd(wxCmdLineParser* parser, bool fromIpc);

  // SIGTERM or SIGINT: the program quits as Exit does, without asking, once
  // start-up is over; open dialogs and message boxes are cancelled first.
  void QuitOnSignal(int signal);

 private:
  void ParseCommandLine();
  void SetInterpreterSearchPath();
  void WaitForSingleInstance();
  void StartIpcServer();
  void LogIpcStartup();
  void StopIpcServer();
  void InitTranslations();
  void InitResources();
  void CreateMainFrame();
  void MakeFolder(const wxString& path, const wxString& failureFormat);
  void LoadDeviceDescriptions();
  void LoadQueues(wxConfigBase& config);
  bool CreateDefaultQueue();
  void LogStartupWarnings();
  void SelectLastQueue(wxConfigBase& config);
  void FreeDescriptions();
  // Closes the main window once no modal dialog is open any more (asked to
  // end first, then looked at again shortly).
  void QuitWhenNothingIsOpen();

  int m_cmdLineResult = -1;
  wxString m_startFolder;  // the working folder at start-up
  std::unique_ptr<wxCmdLineParser> m_cmdLineParser;
  CRipFrame* m_mainFrame = nullptr;
  wxLocale m_locale;
  bool m_localeSet = true;
  std::unique_ptr<wxSingleInstanceChecker> m_singleInstance;
  std::unique_ptr<CIServer> m_ipcServer;
  // Why the IPC service is not where it was first looked for, or not at
  // all: logged once the log and its tab are there.
  std::vector<wxString> m_ipcStartupNotes;
  CSpoolManager m_spooler;
  COpenModals m_openModals;
  std::unique_ptr<CQuitSignals> m_quitSignals;
  bool m_startedUp = false;
  bool m_quitAsked = false;
  wxTimer m_quitRetry;
};

wxDECLARE_APP(CRipApp);
