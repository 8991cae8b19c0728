// Start-up and shut-down of the application: queues, log file, settings,
// translations, theme, command line.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "AppTestSupport.h"
#include "DeviceTypeReader.h"
#include "FrozenFolder.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "RoamFrame.h"
#include "SharedFolderCheck.h"

namespace {

using apptest::Env;
using apptest::Scenario;
using apptest::ScenarioRegistration;

// Reads the file afresh on each call, so a copy taken earlier does not show later lines. Tests
// that need the newest messages call wxLog::FlushActive() first, as a log target may hold messages
// back.
std::string LogText() { return guitest::ReadFile(Env().home() + "/Varnix.log"); }

// A settings value as stored in the test's settings file after shut-down.
std::string StoredSetting(const std::string& home, const std::string& key) {
  // Reads the same file that apptest::WriteSettings() fills before a start. Keys are given as
  // group and name, such as "/Main/LastQueue" for LastQueue under [Main].
  return guitest::IniValue(home + "/.VarnixRIP", key);
}

// Checks of an after-exit step: prints what failed.
bool Check(bool ok, const std::string& what) {
  // Hands the result back so that callers can join checks with &=, which does not short-circuit:
  // each failed check prints its line, not just the first.
  if (!ok) std::fprintf(stderr, "after exit: %s\n", what.c_str());
  return ok;
}

// MainFrame() throws when there is no main frame, and RunHere() turns that into a test failure, so
// callers need no null check.
CRipFrame& Frame() { return apptest::MainFrame(); }

wxArrayString ChoiceItems(wxChoice* choice) { return choice->GetStrings(); }

// ---- a relative file name on the command line --------------------------------

ScenarioRegistration relativeArgument("RelativeArgument", Scenario{
    {"start job.ps", "Default"},
    [](guitest::TestEnvironment& env) {
      const std::string start = env.home() + "/start";
      guitest::WriteFile(start + "/start job.ps", "%!PS\n0 0 1 0 setcmykcolor 72 72 144 144 rectfill showpage\n");
      // The prepare step runs before wxEntryStart(), so the application starts with this as its
      // working folder. The change affects the whole process, which does no harm to other tests
      // because each runs in a child process of its own.
      std::filesystem::current_path(start);
    },
    nullptr});

TEST(RelativeArgument, IsTakenInTheFolderTheProgramStartedIn) {
  // Taken as a full path at once: a job may wait, and nothing ties the
  // program's working folder to the folder it started in.
  const std::string path = Env().home() + "/start/start job.ps";
  // The job's folder is named after the file without its path, followed by the queue in brackets:
  // "start job.ps" sent to "Default" gives "start job.ps[Default]".
  const std::string jobFolder = Env().home() + "/VarnixJobs/start job.ps[Default]";
  // Until the job's first separation is written.
  bool found = false;
  while (!found) {
    // Start calls CallOnInit() but not OnRun(), so no main loop is running here. Events reach the
    // application when the test pumps them.
    apptest::Pump();
    // With an error code the iterator does not throw on a folder that is not there yet: it equals
    // the end iterator, the search finds nothing and the outer loop goes round again.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(jobFolder, error))
      found = found || entry.path().extension() == ".tif";
    if (!found) wxMilliSleep(20);
  }
  // The argument was just "start job.ps"; finding the full path in the log shows that it was
  // resolved against the start folder.
  EXPECT_NE(LogText().find("Sending file <" + path + "> to queue <Default>!"), std::string::npos);
}

// ---- first start: no queue, no settings ------------------------------------

const int kLogLimit = 10240;

// The after-exit step follows every test of this suite, as each has its own start. A test added
// here that resizes the window, moves the sash or changes the queue would make these stored
// defaults differ.
ScenarioRegistration firstStart("FirstStart", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // Exactly as long as the limit: appended to, not emptied.
      guitest::WriteFile(env.home() + "/Varnix.log", std::string(kLogLimit, 'o'));
    },
    [](guitest::TestEnvironment& env) {
      bool ok = Check(StoredSetting(env.home(), "/Main/LastQueue") == "Default", "LastQueue");
      ok &= Check(StoredSetting(env.home(), "/Main/ModeAutoPrinting") == "0", "auto printing");
      ok &= Check(StoredSetting(env.home(), "/Main/Sash0") == "250", "sash");
      // Columns count from zero, so this is the second one, the 122 in the widths that
      // LaysTheWindowOutWithItsDefaults expects.
      ok &= Check(StoredSetting(env.home(), "/JobsList/ColumnWidth1") == "122", "column 1");
      ok &= Check(StoredSetting(env.home(), "/Main/SizeX") == "720", "width");
      ok &= Check(StoredSetting(env.home(), "/Main/SizeY") == "520", "height");
      // The lock file is "VarnixRIP" without a leading dot; ".VarnixRIP" beside it is the settings
      // file, which has to stay.
      ok &= Check(!guitest::FileExists(env.home() + "/VarnixRIP"), "lock file released");
      return ok;
    }});

TEST(FirstStart, CreatesAndSelectsTheDefaultQueue) {
  // The support path is used as ending in a slash, while home() needs one added. Mixing the two up
  // gives a path that does not exist.
  EXPECT_TRUE(guitest::FileExists(Env().support() + "Queues/Default.ini"));
  ASSERT_EQ(1u, wxGetApp().GetQueuesDocumentsList()->GetCount());
  ASSERT_NE(nullptr, wxGetApp().GetCurrentQueue());
  EXPECT_EQ(wxString("Default"), wxGetApp().GetCurrentQueueName());
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  EXPECT_EQ(wxArrayString(1, "Default"), ChoiceItems(choice));
  EXPECT_EQ(0, choice->GetSelection());
  EXPECT_TRUE(choice->IsEnabled());
  // Each entry of the choice carries its queue's pointer as client data, so the entry has to point
  // at the very object that is current, not just show the same name.
  EXPECT_EQ(wxGetApp().GetCurrentQueue(), choice->GetClientData(0));
}

TEST(FirstStart, LogsTheNewQueueAndAppendsToALogAtTheLimit) {
  wxLog::FlushActive();
  const std::string log = LogText();
  // The first 10240 characters must still be the prepared ones, which proves that the new lines
  // were added behind them.
  EXPECT_EQ(std::string(kLogLimit, 'o'), log.substr(0, kLogLimit)) << "kept the old lines";
  EXPECT_NE(std::string::npos, log.find("RIP started..."));
  EXPECT_NE(std::string::npos, log.find("Unable to find queues at path:\n<" + Env().support() + "Queues/>."));
  EXPECT_NE(std::string::npos,
            log.find("Default queue was created:\n<" + Env().support() + "Queues/Default.ini>."));
  // No complaint about a missing file, together with a reader that is ok, shows that the device
  // definitions were found and read.
  EXPECT_EQ(std::string::npos, log.find("Device definition file not exists:"));
  ASSERT_NE(nullptr, wxGetApp().GetDevicesReader());
  EXPECT_TRUE(wxGetApp().GetDevicesReader()->IsOk());
  // The warnings come only when queues were loaded from files.
  EXPECT_EQ(std::string::npos, log.find("Scan thread disabled!"));
}

TEST(FirstStart, LaysTheWindowOutWithItsDefaults) {
  CRipFrame& frame = Frame();
  EXPECT_EQ(wxSize(720, 520), frame.GetSize());
  const wxRect screen = wxGetClientDisplayRect();
  // Centred in the usable screen area. The tolerance of 1 covers the integer halving: a width of
  // 1921 gives (1921 - 720) / 2 = 600, where the exact middle is 600.5.
  EXPECT_NEAR(screen.x + (screen.width - 720) / 2, frame.GetPosition().x, 1);
  EXPECT_EQ(250, apptest::FrameControl<wxSplitterWindow>(ID_SPLITTERWINDOW)->GetSashPosition());
  // Narrower than the first columns were: all five fit the window (the layout
  // tests check them in both languages).
  const int widths[] = {42, 122, 72, 56, 102};
  // Asserted, not just expected, because the loop below asks the control for columns 0 to 4.
  ASSERT_EQ(5, apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->GetColumnCount());
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(widths[column], apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->GetColumnWidth(column)) << column;
  EXPECT_EQ(wxString("Ready"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_RIP_STATUS)->GetValue());
  EXPECT_EQ(wxString(Env().home()), apptest::FrameControl<wxGenericDirCtrl>(ID_XD_DIRCTRL_BROWSE)->GetPath());
  EXPECT_EQ(wxString("Varnix RIP"), frame.GetTitle());
  EXPECT_TRUE(std::filesystem::is_directory(Env().home() + "/VarnixJobs"));
  EXPECT_TRUE(guitest::FileExists(Env().home() + "/VarnixRIP")) << "single-instance lock";
}

TEST(FirstStart, PrinterChoiceShowsVarnixDisabled) {
  // The emulated bus that Start installs has no printers, so this single entry does not depend on
  // a connected device.
  wxChoice* printer = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_PRINTER);
  EXPECT_EQ(wxString("Varnix"), printer->GetString(0));
  EXPECT_EQ(1u, printer->GetCount());
}

TEST(FirstStart, StatusThreadPollsAndReportsToTheWindow) {
  // A ticket exists while status polling is on; the NoScan suite expects a null one for the -n
  // switch.
  ASSERT_NE(nullptr, wxGetApp().GetCurTicket_SCAN());
  wxTextCtrl* status = apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS);
  // The thread's first report arrives in the event queue.
  while (status->GetValue().empty()) {
    // The sleep gives the status thread time to post its report, and the pump then delivers it to
    // the window. Without the pump the text control would stay empty.
    wxMilliSleep(5);
    apptest::Pump();
  }
  // No printer on this machine: the thread says it waits for one.
  EXPECT_EQ(wxString("Waiting for a printer..."), status->GetValue());
}

TEST(FirstStart, LoadsTheXmlResourcesOfTheSupportFolder) {
  // The title passed in must not survive: reading "Page Information" back proves that the window
  // was filled from the XML resource.
  auto* info = new CRoamInformation(nullptr, wxID_ANY, "ignored");
  EXPECT_EQ(wxString("Page Information"), info->GetTitle());
  // Destroy() on a top-level window may put the deletion off until events are handled, so the pump
  // gives it the chance to happen before shut-down.
  info->Destroy();
  apptest::Pump();
}

TEST(FirstStart, LeavesTheInterpreterSearchPathWithoutInstalledResources) {
  // The build tree has no interpreter framework beside the program: the
  // interpreter keeps its built-in files (a path to missing folders would
  // make it miss every font).
  const char* gsLib = std::getenv("GS_LIB");
  // An unset variable passes too. The child process inherits the caller's environment, so a GS_LIB
  // set in the shell is also seen here; just the framework folder must not appear in it.
  if (gsLib) EXPECT_EQ(std::string::npos, std::string(gsLib).find("orvoGhostscript.framework"));
}

// ---- queues from files, last queue, log over its limit ----------------------

ScenarioRegistration lastQueue("LastQueue", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Alpha.ini");
      apptest::WriteQueue(env.support(), "Beta.ini");
      apptest::WriteQueue(env.support(), "Gamma.ini");
      apptest::WriteQueue(env.support(), "more/Delta.ini");  // not a queue: only the folder's own files are
      apptest::WriteSettings(env.home(), "[Main]\nLastQueue=Gamma\n");
      // One character over the limit, 10241, where FirstStart writes exactly 10240 and expects its
      // text kept. The two suites together pin the comparison to "longer than", not "at least".
      guitest::WriteFile(env.home() + "/Varnix.log", std::string(kLogLimit + 1, 'x'));
    },
    nullptr});

TEST(LastQueue, LoadsTheQueueFilesOfTheFolderAndSelectsTheLastUsedOne) {
  CQueueDocumentList* queues = wxGetApp().GetQueuesDocumentsList();
  ASSERT_EQ(3u, queues->GetCount());
  // The default queue is made when no queue file is found; with three present it must not appear
  // beside them.
  EXPECT_FALSE(guitest::FileExists(Env().support() + "Queues/Default.ini"));
  EXPECT_EQ(wxString("Gamma"), wxGetApp().GetCurrentQueueName());
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  wxArrayString expected;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) expected.Add(name);
  // Arrays are compared entry by entry, so this checks the order of the names as well as their
  // presence.
  EXPECT_EQ(expected, ChoiceItems(choice));
  EXPECT_EQ(wxString("Gamma"), choice->GetStringSelection());
}

TEST(LastQueue, EmptiesALogFileLongerThanTheLimit) {
  wxLog::FlushActive();
  const std::string log = LogText();
  // Four in a row are looked for because a single x may well occur in an ordinary log line or
  // path.
  EXPECT_EQ(std::string::npos, log.find("xxxx"));
  EXPECT_NE(std::string::npos, log.find("RIP started..."));
}

TEST(LastQueue, ChoosingAQueueMakesItCurrent) {
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  // SetSelection() sends no event, so the test builds the one a user's click would cause and hands
  // it to the frame. Index 1 is Beta in the list Alpha, Beta, Gamma.
  choice->SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, ID_XD_CHOICE_QUEUE);
  chosen.SetInt(1);
  chosen.SetEventObject(choice);
  Frame().ProcessWindowEvent(chosen);
  EXPECT_EQ(wxString("Beta"), wxGetApp().GetCurrentQueueName());
  // Settings are read once the application has shut down, so the check is queued. Env() still
  // works in it, because RunHere() runs the queued checks before its Start object goes away. The
  // prepared value was Gamma, so Beta must have been written by this run.
  apptest::AfterExit([] { EXPECT_EQ("Beta", StoredSetting(Env().home(), "/Main/LastQueue")) << "kept for the next start"; });
}

TEST(LastQueue, ReloadingTheQueueListKeepsOrRepairsTheCurrentQueue) {
  CRipApp& app = wxGetApp();
  CQueueDocumentList* queues = app.GetQueuesDocumentsList();
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  // Gamma, from the scenario's settings. It is the last of the three, so falling back to the first
  // queue gives a visibly different result.
  CQueueDocument* const current = app.GetCurrentQueue();
  ASSERT_NE(nullptr, current);
  // The list as loaded, to put it back afterwards (it does not own them).
  std::vector<std::pair<wxString, CQueueDocument*>> loaded;
  for (auto* node = queues->GetFirst(); node; node = node->GetNext())
    loaded.emplace_back(node->GetKeyString(), node->GetData());
  // Rebuilds the list from the saved pairs in their first order, with or without the current
  // queue.
  auto refill = [&](bool withCurrent) {
    queues->Clear();
    for (const auto& [key, queue] : loaded)
      if (withCurrent || queue != current) queues->Append(key, queue);
  };

  queues->Clear();
  Frame().ReloadQueueList();
  EXPECT_EQ(current, app.GetCurrentQueue()) << "an empty list leaves the current queue alone";
  EXPECT_EQ(0u, choice->GetCount());

  // Leaves Alpha and Beta. Gamma is current but no longer listed, so the reload has to move to
  // Alpha and show two entries.
  refill(false);
  Frame().ReloadQueueList();
  ASSERT_NE(nullptr, app.GetCurrentQueue());
  EXPECT_EQ(queues->GetFirst()->GetData(), app.GetCurrentQueue())
      << "a current queue no longer listed gives way to the first one";
  EXPECT_EQ(queues->GetCount(), choice->GetCount());
  EXPECT_EQ(app.GetCurrentQueueName(), choice->GetStringSelection());

  // Puts the full list and Gamma back, then checks that a reload keeps a current queue that is
  // listed even though it is not the first. The application also shuts down with the list it had
  // loaded.
  refill(true);
  app.SetCurrentQueue(current);
  Frame().ReloadQueueList();
  EXPECT_EQ(current->GetName(), choice->GetStringSelection());
}

ScenarioRegistration lastQueueCase("LastQueueCase", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Alpha.ini");
      apptest::WriteQueue(env.support(), "Beta.ini");
      apptest::WriteSettings(env.home(), "[Main]\nLastQueue=beta\n");
    },
    nullptr});

TEST(LastQueueCase, ANameDifferingInCaseKeepsTheFirstLoadedQueue) {
  // The stored "beta" must not match "Beta". Alpha is first in the list, so a search that ignored
  // case would show up as Beta here.
  EXPECT_EQ(wxString("Alpha"), wxGetApp().GetCurrentQueueName());
}

// ---- a shared queue folder the user may not write -----------------------------

// The message boxes shown at start-up: what they said, and how far
// start-up had gone when each came.
struct StartupBox {
  // Stays empty when the dialog shown is not a message box, which then fails the comparison of the
  // text.
  wxString message;
  bool windowShown = false;
  bool queuesLoaded = false;
  int spools = 0;  // the spool folders watched by then
};
// Filled by the hook and read by the test. A global serves for this because the scenario's steps
// are plain callbacks and each child process runs one test.
std::vector<StartupBox> g_startupBoxes;
std::unique_ptr<FrozenFolder> g_frozenQueues;

// Records the state of the application at the moment a modal dialog is about to open, and answers
// it so that the run does not stop and wait for a user.
class StartupBoxes : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    StartupBox box;
    // The toolkit's message box, or the generic one shown in its place.
    if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) box.message = message->GetMessage();
    // A box may come before the main window exists, so the frame is checked for null first.
    CRipFrame* frame = wxGetApp().GetMainFrame();
    box.windowShown = frame && frame->IsShown();
    wxLog::FlushActive();
    // The queue folder is empty in this scenario, so this log line marks that the search for
    // queues is over. The flush above makes sure it has reached the file.
    box.queuesLoaded = LogText().find("Unable to find queues at path") != std::string::npos;
    box.spools = wxGetApp().GetSpoolManager().GetCount();
    g_startupBoxes.push_back(box);
    // Any answer other than wxID_NONE keeps the dialog from opening and becomes the result of
    // ShowModal(), as if OK had been pressed.
    return wxID_OK;
  }
  // The base class demands this method; with the dialog answered in Enter() there is nothing to
  // undo.
  void Exit(wxDialog*) override {}
};
StartupBoxes g_startupBoxHook;

ScenarioRegistration unwritableQueues("UnwritableQueues", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      const std::string queues = env.support() + "Queues";
      std::filesystem::create_directories(queues);
      // Frozen after it is created and while still empty, so the application finds no queues and
      // cannot save a default one either.
      g_frozenQueues = std::make_unique<FrozenFolder>(queues);
      // A printer, whose spool folder is watched once start-up is over.
      guitest::WriteFile(env.support() + "printerdesc", "Press1\n0\nDefault\n" + env.home() + "/spool/\n");
      // Registered before the toolkit starts, so that a box shown early in start-up is caught as
      // well. The after-exit step takes the hook out again.
      g_startupBoxHook.Register();
    },
    [](guitest::TestEnvironment&) {
      g_startupBoxHook.Unregister();
      // Dropped while the environment still exists: Start destroys its folders after ShutDown()
      // has run this step.
      g_frozenQueues.reset();
      return true;
    }});

TEST(UnwritableQueues, SaysWhichFolderWhyAndWhichGroupGivesAccessOnceTheWindowIsUp) {
  // A skip here makes the child exit with kSkipped, which the parent run reports as a skip too,
  // not as a pass.
  if (!g_frozenQueues->Frozen()) GTEST_SKIP() << "the file system here keeps no immutable flag";
  // Waits up to 600 times 50 ms, about 30 seconds, for the first box, and pumps so that one put
  // off until the window is up can appear.
  for (int i = 0; i < 600 && g_startupBoxes.empty(); ++i) {
    apptest::Pump();
    if (g_startupBoxes.empty()) wxMilliSleep(50);
  }
  ASSERT_EQ(1u, g_startupBoxes.size());
  const StartupBox& box = g_startupBoxes.front();
  EXPECT_TRUE(box.windowShown);
  EXPECT_TRUE(box.queuesLoaded) << "start-up went on while the box waited";
  EXPECT_EQ(1, box.spools) << "the spool folders waited for the box";
  // Permission bits do not hold root back, so root meets the other refusal, EPERM, while an
  // ordinary user gets EACCES. The texts are the system's own for these two errors.
  const wxString reason = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
  const wxString group = twSharedGroupName();
  const wxString expected = "The shared queue folder <" + Env().support() + "Queues/> cannot be written (" +
                            reason + "): queues cannot be created or saved.\nMembers of the group \"" +
                            group + "\" may write it. An administrator gives a user access with "
                            "\"usermod -aG " + group + " USER\"; the user then logs in again.";
  EXPECT_EQ(expected, box.message);
  wxLog::FlushActive();
  // The log must hold the same full text as the box, so that the reason can still be read after
  // the box is closed.
  EXPECT_NE(std::string::npos, LogText().find(expected.ToStdString())) << LogText();
  EXPECT_TRUE(Frame().IsShown());
}

// ---- switches and debug settings --------------------------------------------

ScenarioRegistration noScan("NoScan", Scenario{
    {"-n"},
    [](guitest::TestEnvironment& env) {
      // A queue file has to exist, because the two warnings the test looks for come when queues
      // were loaded from files.
      apptest::WriteQueue(env.support(), "Alpha.ini");
      apptest::WriteSettings(env.home(), "[DEBUG]\nEnableSingleInstanceCheck=0\n");
    },
    nullptr});

TEST(NoScan, SwitchNStopsStatusPollingAndTheCheckCanBeOff) {
  EXPECT_EQ(0, wxGetApp().GetCmdLineResult());
  EXPECT_TRUE(wxGetApp().GetNoScan());
  EXPECT_EQ(nullptr, wxGetApp().GetCurTicket_SCAN());
  wxLog::FlushActive();
  const std::string log = LogText();
  EXPECT_NE(std::string::npos, log.find("Scan thread disabled!"));
  EXPECT_NE(std::string::npos, log.find("Single instance check disabled!"));
  EXPECT_FALSE(guitest::FileExists(Env().home() + "/VarnixRIP")) << "no lock without the check";
}

// ---- device descriptions ------------------------------------------------------

ScenarioRegistration emptyDevices("EmptyDevices", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // Well-formed XML with a root and no device in it, so what is tested is an empty
      // description, not a missing or broken one.
      guitest::WriteFile(env.support() + "Data/Devices.xml", "<RipDevices/>\n");
    },
    nullptr});

TEST(EmptyDevices, ADescriptionWithoutDevicesIsReportedAndKept) {
  wxLog::FlushActive();
  EXPECT_NE(std::string::npos,
            LogText().find("No devices were found in the device definition file:\n<" +
                           Env().support() + "Data/Devices.xml>."));
  // The reader object must remain even with nothing in it, so that code asking for it does not get
  // null.
  ASSERT_NE(nullptr, wxGetApp().GetDevicesReader());
}

// ---- missing theme ------------------------------------------------------------

ScenarioRegistration missingTheme("MissingTheme", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // Removes the picture archive before the start, so lookups in it fail while the rest of the
      // support folder stays in place.
      std::filesystem::remove(env.support() + "Resources/default-theme.zip");
    },
    nullptr});

TEST(MissingTheme, LogsEachMissingPictureAndShowsTheWindow) {
  wxLog::FlushActive();
  const std::string log = LogText();
  EXPECT_NE(std::string::npos, log.find("PNG resource: Cannot open bitmap file 'Images/Main/open32.png'."));
  EXPECT_NE(std::string::npos,
            log.find("PNG resource: Cannot open bitmap file 'Images/Controller/folder16.png'."));
  // Missing pictures are logged but must not stop start-up: the window is up and its status reads
  // "Ready".
  EXPECT_TRUE(Frame().IsShown());
  EXPECT_EQ(wxString("Ready"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_RIP_STATUS)->GetValue());
}

// ---- German ---------------------------------------------------------------------

ScenarioRegistration german("German", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // The language is kept as the toolkit's number under the key LastPath, whatever that name
      // suggests. Formatting the constant avoids a fixed number in the test.
      apptest::WriteSettings(env.home(),
                             wxString::Format("[Settings]\nLastPath=%d\n", wxLANGUAGE_GERMAN)
                                 .ToStdString());
    },
    nullptr});

TEST(German, TheStoredLanguageChangesWhatTheWindowShows) {
  CRipFrame& frame = Frame();
  EXPECT_EQ(wxString("Bereit"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_RIP_STATUS)->GetValue());
  wxMenuBar* bar = frame.GetMenuBar();
  // Menus count from zero, so this is the fourth. GetMenuLabel() keeps the "&" of the shortcut
  // letter, which is why it is in the expected text.
  EXPECT_EQ(wxString("&Hilfe"), bar->GetMenuLabel(3));
  EXPECT_EQ(wxString("Dokumentname"), [&] {
    wxListItem column;
    // The mask names the fields wanted from GetColumn(); the text has to be asked for.
    column.SetMask(wxLIST_MASK_TEXT);
    apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->GetColumn(1, column);
    return column.GetText();
  }());
  wxLog::FlushActive();
  // No queue file is prepared here, so the default queue is created, and its log message must be
  // in German as well.
  EXPECT_NE(std::string::npos, LogText().find("Standard-Warteschlange wurde angelegt"));
}

// The Browse page in German as well: its tab, its filter and the names the
// toolkit gives the top folders.
TEST(German, TheBrowsePageShowsGerman) {
  auto* pages = apptest::FrameControl<wxNotebook>(ID_NOTEBOOK_LEFT);
  EXPECT_EQ(wxString("Dateien"), pages->GetPageText(1));
  auto* browse = apptest::FrameControl<wxGenericDirCtrl>(ID_XD_DIRCTRL_BROWSE);
  // The filter control is null when the folder control was made without filters, so this is
  // asserted before it is used.
  ASSERT_NE(nullptr, browse->GetFilterListCtrl());
  EXPECT_EQ(wxString("Alle druckbaren Dateien (*.pdf; *.ps; *.eps)"), browse->GetFilterListCtrl()->GetString(0));
  EXPECT_EQ(wxString("Alle Dateien (*.*)"), browse->GetFilterListCtrl()->GetString(1));
  wxTreeCtrl* tree = browse->GetTreeCtrl();
  std::vector<wxString> top;
  // Holds the place between GetFirstChild() and GetNextChild(), so both calls need the same
  // variable. An item that is not ok ends the walk.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
       item = tree->GetNextChild(tree->GetRootItem(), cookie))
    top.push_back(tree->GetItemText(item));
  // Order counts in this comparison. FromUTF8() is needed for the umlaut, since a plain literal
  // would be converted by the current locale.
  EXPECT_EQ((std::vector<wxString>{wxString::FromUTF8("Persönlicher Ordner"), "Schreibtisch", "/"}), top);
}

TEST(German, TheStatusThreadReportsTheMissingPrinterInGerman) {
  wxTextCtrl* status = apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS);
  wxTextCtrl* printer = apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_ID);
  // Goes on while either text is empty, as the two may arrive in separate events, and gives up
  // after about 30 seconds (600 times 50 ms). The checks below then fail on the empty text.
  for (int i = 0; i < 600 && (status->GetValue().empty() || printer->GetValue().empty()); ++i) {
    wxMilliSleep(50);
    apptest::Pump();
  }
  // No printer on this machine: the texts come from the status thread.
  EXPECT_EQ(wxString("Warten auf einen Drucker..."), status->GetValue());
  EXPECT_EQ(wxString("Drucker ausgeschaltet oder nicht verbunden."), printer->GetValue());
}

}  // namespace
