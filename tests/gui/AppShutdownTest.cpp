// Shut-down: settings written back and restored, the window's geometry
// kept from run to run, worker threads stopped before the window goes, the
// log detached from the window, and the single-instance wait.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/testing.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "AppTestSupport.h"
#include "BusyJob.h"
#include "RipApp.h"
#include "RipFrame.h"

// POSIX leaves this declaration to the program. StartInstance copies the list so that the new
// process inherits this one's environment.
extern char** environ;

namespace {

using apptest::Env;

CRipFrame& Frame() { return apptest::MainFrame(); }

std::string StoredSetting(const std::string& home, const std::string& key) {
  return guitest::IniValue(home + "/.VarnixRIP", key);
}

// Hands ok back and prints only on failure. The callers join results with &=, which doesn't
// short-circuit, so one run reports each value that is wrong and not just the first.
bool Check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "after exit: %s\n", what.c_str());
  return ok;
}

// ---- settings restored at start and written at exit ----------------------------

apptest::ScenarioRegistration settings("Settings", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Plates.ini");
      // This text has no LastQueue and no TempPath, yet the check after exit expects Plates and
      // the VarnixJobs folder. Those two test values that the text doesn't supply; the other
      // checks test that given values come through unchanged.
      apptest::WriteSettings(env.home(),
                             "[Main]\nModeAutoPrinting=1\nLastExpandTreeState=1\n"
                             "PositionX=40\nPositionY=30\nSizeX=800\nSizeY=600\nSash0=300\n"
                             "[JobsList]\nColumnWidth0=20\nColumnWidth1=200\nColumnWidth2=90\n"
                             "ColumnWidth3=80\nColumnWidth4=120\n"
                             "[Settings]\nUnits=1\nLogFilenameLength=4096\n");
    },
    [](guitest::TestEnvironment& env) {
      bool ok = Check(StoredSetting(env.home(), "/Settings/Units") == "1", "units kept");
      ok &= Check(StoredSetting(env.home(), "/Settings/LogFilenameLength") == "4096", "limit kept");
      ok &= Check(StoredSetting(env.home(), "/Main/LastQueue") == "Plates", "last queue");
      ok &= Check(StoredSetting(env.home(), "/Settings/TempPath") == env.home() + "/VarnixJobs/",
                  "jobs folder");
      ok &= Check(StoredSetting(env.home(), "/Main/Sash0") == "300", "sash");
      ok &= Check(StoredSetting(env.home(), "/JobsList/ColumnWidth4") == "120", "column 4");
      return ok;
    }});

TEST(Settings, StoredValuesAreAppliedAtStart) {
  EXPECT_TRUE(wxGetApp().GetAutoPrinting());
  EXPECT_EQ(1, wxGetApp().GetLastExpandTreeState());
  EXPECT_EQ(1, wxGetApp().GetMeasureUnits());
  CRipFrame& frame = Frame();
  EXPECT_EQ(wxPoint(40, 30), frame.GetPosition());
  EXPECT_EQ(wxSize(800, 600), frame.GetSize());
  EXPECT_EQ(300, apptest::FrameControl<wxSplitterWindow>(ID_SPLITTERWINDOW)->GetSashPosition());
  const int widths[] = {20, 200, 90, 80, 120};
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(widths[column], apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->GetColumnWidth(column)) << column;
}

TEST(Settings, ChangesAreKeptForTheNextStart) {
  // Both settings start as 1 in this scenario and these commands turn them to 0, so a 0 found
  // after exit can't be the old value left in place.
  wxCommandEvent hold(wxEVT_MENU, ID_XD_MENUITEM_CONTR_HOLD);
  Frame().ProcessWindowEvent(hold);
  wxCommandEvent expand(wxEVT_MENU, ID_XD_MENU_EXPANDALL);
  Frame().ProcessWindowEvent(expand);
  EXPECT_FALSE(wxGetApp().GetAutoPrinting());
  apptest::AfterExit([] {
    EXPECT_EQ("0", StoredSetting(Env().home(), "/Main/ModeAutoPrinting")) << "Hold stored";
    EXPECT_EQ("0", StoredSetting(Env().home(), "/Main/LastExpandTreeState")) << "expand state";
  });
}

// A window closed and opened again comes back where it was, the same size:
// no drift, no shrinking.
TEST(Settings, WindowGeometrySurvivesCloseAndReopen) {
  for (int round = 0; round < 3; ++round) {
    auto* first = new CRipFrame(wxGetApp());
    first->Create(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(720, 520));
    first->Show();
    // Each round asks for another place and width: 123 and 700, then 124 and 699, then 125 and
    // 698. Geometry left over from an earlier round would therefore fail, and so would the 720 by
    // 520 passed to Create.
    first->SetSize(123 + round, 77, 700 - round, 500);
    apptest::Pump();
    // Taken after the events have run and before Destroy. The comparison is with what the window
    // really got, which a window manager may have made different from what was asked.
    const wxRect closed = first->GetRect();
    // wxWidgets deletes a top-level window later, from the event loop, so events have to run
    // before the second window is made.
    first->Destroy();
    apptest::Pump();

    auto* second = new CRipFrame(wxGetApp());
    second->Create(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(720, 520));
    second->Show();
    apptest::Pump();
    EXPECT_EQ(closed, second->GetRect()) << "round " << round;
    second->Destroy();
    apptest::Pump();
  }
  // Six further frames have come and gone by now, and the application must still know its main
  // one. Frame() is used right after this.
  ASSERT_NE(nullptr, wxGetApp().GetMainFrame());
  // Leave the stored geometry as the main window has it.
  EXPECT_EQ(wxSize(800, 600), Frame().GetSize());
}

// ---- worker threads and the log at shut-down -------------------------------------

std::shared_ptr<CJobLink> g_busyLink;

apptest::ScenarioRegistration shutdown("Shutdown", apptest::Scenario{
    {},
    nullptr,
    [](guitest::TestEnvironment& env) {
      std::stringstream log;
      log << guitest::ReadFile(env.home() + "/Varnix.log");
      return Check(log.str().find("logged after the window closed") != std::string::npos,
                   "log line after the window reached the log file");
    }});

TEST(Shutdown, ClosingTheWindowStopsRunningJobsFirst) {
  // The shared pointer keeps the link alive past the window, so that HasEnded can still be asked
  // once the frame is gone.
  g_busyLink = apptest::StartBusyRipTicket(&Frame());
  ASSERT_NE(nullptr, g_busyLink);

  wxString message;
  // Answers the message box in place of a user: the value returned becomes the result of
  // ShowModal. wxTEST_DIALOG also fails if no such box comes up, so the test requires that Exit
  // asks while a job runs.
  class Yes : public wxExpectModalBase<wxMessageDialog> {
   protected:
    int OnInvoked(wxMessageDialog*) const override { return wxID_YES; }
  };
  wxTEST_DIALOG(
      {
        wxCommandEvent exitCommand(wxEVT_MENU, wxID_EXIT);
        Frame().ProcessWindowEvent(exitCommand);
      },
      Yes());
  apptest::Pump();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  EXPECT_TRUE(g_busyLink->HasEnded()) << "the job ended before the window was freed";
  // No window is left to take this line. The scenario's check looks for the same text in the log
  // file after exit, so the two wordings must match.
  wxLogMessage("logged after the window closed");
}

apptest::ScenarioRegistration closeBox("CloseBox", apptest::Scenario{{}, nullptr, nullptr});

// Counts the modal dialogs shown while it exists, answering each with No.
class DialogCounter : public wxModalDialogHook {
 public:
  DialogCounter() { Register(); }
  ~DialogCounter() override { Unregister(); }
  int shown = 0;

 protected:
  int Enter(wxDialog*) override {
    ++shown;
    // Any value but wxID_NONE keeps the dialog from being shown and is returned from its
    // ShowModal, so an unexpected question is counted and can't block the test.
    return wxID_NO;
  }
  void Exit(wxDialog*) override {}
};

TEST(CloseBox, ClosingByTheCloseBoxNeverAsksAndStopsTheJobs) {
  auto link = apptest::StartBusyRipTicket(&Frame());
  ASSERT_NE(nullptr, link);

  // Created after the job has started, so that only dialogs raised by closing are counted.
  DialogCounter dialogs;
  // Close returns false if the close event is vetoed, so true means that the window agreed to go.
  EXPECT_TRUE(Frame().Close());
  apptest::Pump();
  EXPECT_EQ(0, dialogs.shown);
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  EXPECT_TRUE(link->HasEnded());
}

// ---- single instance ----------------------------------------------------------------

apptest::ScenarioRegistration hold("Hold", apptest::Scenario{
    {},
    [](guitest::TestEnvironment&) {
      // Both processes share one home, so they meet at one lock file.
      if (const char* home = std::getenv("VARNIX_APP_SHARED_HOME")) setenv("HOME", home, 1);
    },
    nullptr});

// Starts this test program as one more application process.
pid_t StartInstance(const std::string& home, const std::string& marker, int holdMs) {
  // On Linux this link names the running binary, whatever the current folder or the way it was
  // started.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  environment.push_back("VARNIX_APP_SCENARIO=Hold");
  environment.push_back("VARNIX_APP_SHARED_HOME=" + home);
  environment.push_back("VARNIX_APP_MARKER=" + marker);
  environment.push_back("VARNIX_APP_HOLD_MS=" + std::to_string(holdMs));
  // These pointers lead into the strings of environment, so they are gathered only after the last
  // push_back; a later one could move the strings and leave them dangling. The list must end with
  // a null pointer.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=Hold.*";
  char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno. On success the caller owns the
  // child and has to wait for it.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

// "started <ms>" / "ended <ms>" lines of a marker file.
long long MarkerTime(const std::string& marker, const std::string& what) {
  // Opened afresh on each call, so the file can be polled while another process writes it. A file
  // that doesn't exist yet gives -1, as a missing word does. With "started 1000" and "ended 4000",
  // asking for "ended" skips the first pair and returns 4000.
  std::ifstream in(marker);
  std::string word;
  long long time;
  while (in >> word >> time)
    if (word == what) return time;
  return -1;
}

apptest::ScenarioRegistration secondInstance("SecondInstance", apptest::Scenario{{}, nullptr, nullptr});

TEST(SecondInstance, WaitsWhileTheFirstRunsAndStartsAfterItEnds) {
  ScratchFolder shared;
  const std::string home = shared.File("home");
  std::filesystem::create_directories(home);
  const std::string first = shared.File("first.txt"), second = shared.File("second.txt");
  const pid_t a = StartInstance(home, first, 3000);
  ASSERT_GT(a, 0);
  while (MarkerTime(first, "started") < 0) wxMilliSleep(25);
  // Started only after the first has reported itself running, so there is no race over which comes
  // first. The first's hold of 3000 ms leaves time for the two to overlap.
  const pid_t b = StartInstance(home, second, 0);
  ASSERT_GT(b, 0);
  int status = 0;
  waitpid(a, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The second looks again once a poll period and goes on after the first
  // ended.
  ASSERT_EQ(b, waitpid(b, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const long long firstEnded = MarkerTime(first, "ended");
  const long long secondStarted = MarkerTime(second, "started");
  // A missing line reads as -1, and any start time is greater than that, so without this check the
  // last comparison could pass with no end recorded.
  ASSERT_GT(firstEnded, 0);
  ASSERT_GT(secondStarted, 0);
  EXPECT_GT(secondStarted, firstEnded) << "the second waited for the first";
}

}  // namespace
