// A job's life from the spool folder to its output, in the running
// application: what quitting, a signal, a crash before this start and a
// full disk leave, and names that would forge log lines. Each scenario is
// one start; what the quit leaves is checked after it.
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "AppTestSupport.h"
#include "JobRoadSupport.h"
#include "RIPThread.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallDisk.h"
#include "TarnBoxQuestion.h"
#include "ThreadEvents.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using apptest::Env;
using namespace roadtest;

std::string Spool(const std::string& relative = "") { return Env().home() + "/spool/" + relative; }
std::string Jobs(const std::string& relative = "") { return Env().home() + "/VarnixJobs/" + relative; }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool Check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "after exit: %s\n", what.c_str());
  return ok;
}

// A device printer "Plate1" whose spooled jobs go to the queue "Plates",
// hold mode, no status thread.
void PrepareSpoolRoad(guitest::TestEnvironment& env) {
  WriteQueue(env.support(), "Plates");
  fs::create_directories(env.home() + "/spool");
  guitest::WriteFile(env.support() + "printerdesc", "Plate1\n0\nPlates\n" + env.home() + "/spool\n");
  apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                     "[DEBUG]\nEnablePrinterScanThread=0\n");
  InstallDevices(false);
}

// Runs the program's main loop, through which a signal to end reaches it,
// until the main window is gone (a minute at most, so that a program that
// never ends fails the test instead of holding it).
void RunUntilTheWindowIsGone() {
  wxGUIEventLoop loop;
  wxTimer watch;
  const auto started = std::chrono::steady_clock::now();
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!wxGetApp().GetMainFrame() || std::chrono::steady_clock::now() - started > 60s) loop.Exit();
  });
  watch.Start(20);
  loop.Run();
  watch.Stop();
}

const std::vector<std::string> kEndless = {"endless1.ps", "endless2.ps", "endless3.ps", "endless4.ps"};

// ---- quitting with jobs running and waiting ----------------------------------------

apptest::ScenarioRegistration quitScenario("RoadQuit", apptest::Scenario{
    {},
    PrepareSpoolRoad,
    [](guitest::TestEnvironment& env) {
      const std::string spool = env.home() + "/spool/";
      bool ok = true;
      for (const std::string& name : kEndless)
        ok &= Check(guitest::ReadFile(spool + name) == EndlessPostScript(), name + " back in the spool folder");
      ok &= Check(Entries(spool + ".ripping").empty(), "an empty ripping folder");
      ok &= Check(Entries(spool + ".failed").empty(), "nothing set aside");
      ok &= Check(Entries(env.home() + "/VarnixJobs").empty(), "no job folder left");
      const std::string log = guitest::ReadFile(env.home() + "/Varnix.log");
      ok &= Check(LinesWith(log, "did not end before the RIP quit: it left no output, and its file was put back as <" +
                                     spool) == 4,
                  "a line for each job put back:\n" + log);
      return ok;
    }});

TEST(RoadQuit, ExitWithJobsRunningAndWaitingPutsThemAllBackIntoTheSpoolFolder) {
  for (const std::string& name : kEndless) guitest::WriteFile(Spool(name), EndlessPostScript());
  // One runs (until it is stopped), three wait: all four taken.
  ASSERT_TRUE(PumpUntil(
      [] {
        const std::vector<Row> rows = Rows();
        return rows.size() == 4 && rows[0].status == "Ripping...";
      },
      120s));
  EXPECT_EQ(Entries(Spool(".ripping")).size(), 4u);

  wxString asked;
  wxTEST_DIALOG(Command(wxID_EXIT), MessageBoxSeen(wxID_YES, &asked));
  EXPECT_EQ(wxString("Some task(s) in progress.\nQuit anyway?"), asked);
  apptest::Pump();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  // The watcher puts back what it took as the application ends: see the
  // check after the exit.
}

// ---- what a run that did not quit left, and a signal to end ----------------------

const std::vector<std::string> kLeft = {"left1.ps", "left2.ps"};

std::string DeadRunMark() {
  // A process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return ".unfinished-" + std::to_string(child) + "-1";
}

apptest::ScenarioRegistration leftScenario("RoadLeftovers", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareSpoolRoad(env);
      // A RIP killed while it rasterised left1.ps with left2.ps waiting.
      const std::string spool = env.home() + "/spool/";
      fs::create_directories(spool + ".ripping");
      fs::permissions(spool + ".ripping", fs::perms::owner_all);
      for (const std::string& name : kLeft) guitest::WriteFile(spool + ".ripping/" + name, TwoPagePostScript());
      const std::string jobs = env.home() + "/VarnixJobs/";
      guitest::WriteFile(jobs + "left1.ps[Plates]/Page_0001/01-Cyan.tif", "II*");
      guitest::WriteFile(jobs + "left1.ps[Plates]/Page_0002/01-Cyan.tif", "");
      guitest::WriteFile(jobs + "left1.ps[Plates]/" + DeadRunMark(), "");
      guitest::WriteFile(jobs + "left2.ps[Plates]/" + DeadRunMark(), "");
      guitest::WriteFile(jobs + "whole.ps[Plates]/Page_0001/01-Cyan.tif", "II*");
      // Killed between making a job's folder and marking it.
      fs::create_directories(jobs + "empty.ps[Plates]");
      // And the temporary folder of its interpreter run.
      const std::string temporary = env.home() + "/tmp";
      fs::create_directories(temporary + "/orvogs-k1lled/sub");
      guitest::WriteFile(temporary + "/orvogs-k1lled/sub/lll", "page");
      setenv("TMPDIR", temporary.c_str(), 1);
    },
    nullptr});

TEST(RoadLeftovers, JobsARipLeftUnfinishedAreSetAsideAndTheUserIsToldOnce) {
  varnix::ScriptedAlertService& alerts = *TheDevices().alerts;
  ASSERT_TRUE(PumpUntil([&] { return alerts.AskedCount() > 0; }, 60s));
  const std::string told = "2 jobs of the printer <Plate1> were left unfinished by a RIP that did not quit. They "
                           "were set aside in <" + Spool(".failed/") + ">.";
  EXPECT_EQ(W(told), alerts.Asked()[0].message);
  EXPECT_EQ(Entries(Spool(".failed")), kLeft);
  EXPECT_TRUE(Entries(Spool(".ripping")).empty());
  struct stat info;
  ASSERT_EQ(0, stat(Spool(".failed").c_str(), &info));
  EXPECT_EQ(02770u, info.st_mode & 07777) << "another member of the group may recover them";
  EXPECT_EQ(1u, LinesWith(LogText().utf8_string(), told)) << LogText();

  // Said once: a job taken afterwards is this run's and goes its way.
  guitest::WriteFile(Spool("after.ps"), TwoPagePostScript());
  ASSERT_TRUE(PumpUntil([] { return FilesEndingIn(Jobs("after.ps[Plates]"), ".tif").size() == 4; }, 60s));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(1u, alerts.AskedCount());
  EXPECT_EQ(Entries(Spool(".failed")), kLeft);
  // Finished jobs leave no mark behind.
  EXPECT_EQ(Entries(Jobs("after.ps[Plates]")), (std::vector<std::string>{"Page_0001", "Page_0002"}));
}

TEST(RoadLeftovers, WhatARunThatDidNotEndWroteIsNeverListed) {
  EXPECT_FALSE(Exists(Jobs("left1.ps[Plates]")));
  EXPECT_FALSE(Exists(Jobs("left2.ps[Plates]")));
  EXPECT_FALSE(NodeOf(W(Jobs("left1.ps[Plates]"))).IsOk());
  EXPECT_FALSE(Exists(Jobs("empty.ps[Plates]"))) << "an empty job folder holds no job";
  EXPECT_TRUE(NodeOf(W(Jobs("whole.ps[Plates]/Page_0001/01-Cyan.tif"))).IsOk()) << "a whole job stays";
  EXPECT_TRUE(LogText().Contains("The job folder <" + W(Jobs("left1.ps[Plates]")) +
                                 "> held what a run that did not end (the RIP did not quit) had written: it was "
                                 "removed."))
      << LogText();
  EXPECT_FALSE(Exists(Env().home() + "/tmp/orvogs-k1lled"));
  EXPECT_TRUE(LogText().Contains("The temporary folder <" + W(Env().home()) +
                                 "/tmp/orvogs-k1lled> of an interpreter run that did not end was removed."))
      << LogText();
}

// Sends the program a signal to end as the first box opens (and lets the
// box open), counting the boxes and dialogs shown.
class SignalAtTheFirstBox : public wxModalDialogHook {
 public:
  SignalAtTheFirstBox() { Register(); }
  ~SignalAtTheFirstBox() override { Unregister(); }
  int shown = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    // The program's box is the toolkit's generic one; its ShowModal hands on
    // to its base class's, which enters again with the same box.
    if (dialog != m_last && dynamic_cast<wxMessageDialogBase*>(dialog) && ++shown == 1) kill(getpid(), SIGTERM);
    m_last = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  wxDialog* m_last = nullptr;
};

// The signal ends the run as Exit does, without asking, also while a box
// waits for an answer.
TEST(RoadLeftovers, ASignalToEndQuitsInOrderWithoutAskingAlsoWithABoxOpen) {
  apptest::AfterExit([] {
    EXPECT_EQ(EndlessPostScript(), guitest::ReadFile(Spool("stopped.ps")))
        << "the job the signal stopped is back in the spool folder";
    EXPECT_TRUE(Entries(Spool(".ripping")).empty());
    EXPECT_FALSE(Exists(Jobs("stopped.ps[Plates]"))) << "no output of the stopped job";
    const std::string log = guitest::ReadFile(Env().home() + "/Varnix.log");
    EXPECT_NE(std::string::npos, log.find("The RIP was told to end (signal " + std::to_string(SIGTERM))) << log;
  });
  guitest::WriteFile(Spool("stopped.ps"), EndlessPostScript());
  ASSERT_TRUE(PumpUntil([] { return !Rows().empty() && Rows()[0].status == "Ripping..."; }, 60s));
  varnix::InstallAlertService(std::make_shared<varnix::WxAlertService>());
  SignalAtTheFirstBox boxes;
  int answer = 0;
  wxGetApp().CallAfter([&answer] { answer = TarnBoxQuestion("Nobody answers this.", "Varnix RIP", wxYES_NO | wxICON_QUESTION).Ask(); });
  RunUntilTheWindowIsGone();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  EXPECT_EQ(1, boxes.shown) << "only the open box, no question before quitting";
  EXPECT_EQ(wxID_CANCEL, answer) << "the box ended as its Cancel would";
}

// ---- a signal to end while a job prints for ever -----------------------------------

apptest::ScenarioRegistration floodScenario("RoadFlood", apptest::Scenario{
    {},
    PrepareSpoolRoad,
    [](guitest::TestEnvironment& env) {
      const std::string log = guitest::ReadFile(env.home() + "/Varnix.log");
      const std::string from = "Ripping file <" + env.home() + "/spool/.ripping/flood.ps>";
      bool ok = Check(log.find("The RIP was told to end (signal " + std::to_string(SIGTERM)) != std::string::npos,
                      "the signal in the log:\n" + log.substr(0, 2000));
      ok &= Check(JobLinesFrom(log, from) == size_t(CRIPThread::kMaxJobLines),
                  "the job's first lines only: " + std::to_string(JobLinesFrom(log, from)));
      ok &= Check(guitest::ReadFile(env.home() + "/spool/flood.ps") == FloodingPostScript(),
                  "the stopped job is back in the spool folder");
      ok &= Check(!Exists(env.home() + "/VarnixJobs/flood.ps[Plates]"), "no output of the stopped job");
      return ok;
    }});

// The window handles a signal to end at once while a job prints for ever:
// the job's lines never flood it, and the job is stopped as any other.
TEST(RoadFlood, ASignalToEndQuitsWhileAJobPrintsForEver) {
  guitest::WriteFile(Spool("flood.ps"), FloodingPostScript());
  const std::string from = "Ripping file <" + Spool(".ripping/flood.ps") + ">";
  ASSERT_TRUE(PumpUntil([&] { return JobLinesFrom(LogText().utf8_string(), from) >= CRIPThread::kMaxJobLines; },
                        60s));
  kill(getpid(), SIGTERM);
  RunUntilTheWindowIsGone();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame()) << "the program did not end";
}

// ---- news that arrives as the program quits ----------------------------------------

apptest::ScenarioRegistration lateNewsScenario("RoadLateNews", apptest::Scenario{
    {}, PrepareSpoolRoad, [](guitest::TestEnvironment&) { return true; }});

// Notes a box asked for once the main window is on its way out. Hooks are
// asked newest first, so this one sees every box before the program's own
// may refuse it; whether it is shown tells the box's being modal.
class BoxesAfterTheQuit : public wxModalDialogHook {
 public:
  BoxesAfterTheQuit() { Register(); }
  ~BoxesAfterTheQuit() override { Unregister(); }
  wxWeakRef<wxDialog> late;

 protected:
  int Enter(wxDialog* dialog) override {
    CRipFrame* frame = wxGetApp().GetMainFrame();
    if (!frame || wxTheApp->IsScheduledForDestruction(frame)) late = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

// The spool watcher's word that it set jobs aside may still wait in the
// queue when a signal to end is handled: no box opens for it then, as a
// box that nobody answers would keep the program from ending.
TEST(RoadLateNews, ASignalHandledBeforeTheSetAsideNewsEndsTheProgramWithoutABox) {
  varnix::InstallAlertService(std::make_shared<varnix::WxAlertService>());
  BoxesAfterTheQuit boxes;
  const wxString news = "1 job of the printer <Plate1> was left unfinished by a RIP that did not quit.";
  wxGetApp().CallAfter([news] {
    wxGetApp().GetSpoolManager().ReportSetAside(news);
    wxGetApp().QuitOnSignal(SIGTERM);
  });
  wxGUIEventLoop loop;
  wxTimer watch;
  int shown = 0;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // A box shown late is ended here, so that the test ends to say so.
    if (boxes.late && boxes.late->IsModal()) {
      ++shown;
      boxes.late->EndModal(wxID_CANCEL);
    }
    if (!wxGetApp().GetMainFrame()) loop.Exit();
  });
  watch.Start(20);
  loop.Run();
  watch.Stop();
  EXPECT_EQ(0, shown) << "a box was shown after the quit began";
}

// ---- a full disk ------------------------------------------------------------------

std::unique_ptr<SmallDisk> g_disk;

apptest::ScenarioRegistration fullScenario("RoadFullDisk", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareSpoolRoad(env);
      g_disk = std::make_unique<SmallDisk>(env.home() + "/VarnixJobs", 512);
    },
    [](guitest::TestEnvironment&) {
      g_disk.reset();
      return true;
    }});

TEST(RoadFullDisk, ASpooledJobThatFailsOnAFullDiskIsKeptWithTheReasonAndLeavesNoOutput) {
  if (!g_disk->Mounted()) GTEST_SKIP() << g_disk->Why();
  ASSERT_TRUE(g_disk->Fill());
  guitest::WriteFile(Spool("full.ps"), TwoPagePostScript());
  ASSERT_TRUE(PumpUntil([] { return Exists(Spool(".failed/full.ps")); }, 60s)) << LogText();
  ASSERT_TRUE(WaitForIdle());
  const wxString folder = W(Jobs("full.ps[Plates]"));
  const wxString reason = "the job folder <" + folder + "> cannot be written: " + std::strerror(ENOSPC);
  EXPECT_TRUE(LogText().Contains("Ripping error: " + reason + ".")) << LogText();
  EXPECT_TRUE(LogText().Contains("The spooled file <full.ps> cannot become a job: its rasterising failed: " + reason +
                                 ". It was moved to <" + W(Spool(".failed/full.ps")) + ">."))
      << LogText();
  EXPECT_EQ(guitest::ReadFile(Spool(".failed/full.ps")), TwoPagePostScript()) << "kept whole, to be sent again";
  EXPECT_FALSE(Exists(folder.utf8_string())) << "a truncated page is no job";
  EXPECT_FALSE(NodeOf(folder).IsOk());

  // With room again the next job goes through.
  g_disk->Free();
  guitest::WriteFile(Spool("roomy.ps"), TwoPagePostScript());
  ASSERT_TRUE(PumpUntil([] { return FilesEndingIn(Jobs("roomy.ps[Plates]"), ".tif").size() == 4; }, 60s))
      << LogText();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Entries(Spool(".failed")), std::vector<std::string>{"full.ps"});
}

// ---- a full temporary folder --------------------------------------------------------

std::unique_ptr<SmallDisk> g_temporaryDisk;

// A page of 14 x 14 inches at 1200 x 600 dpi is rendered in bands, and its
// image fills more than the 3 MB of band files the temporary folder takes.
std::string BandedPagePostScript() {
  return "%!PS\n/row 2000 string def 0 1 1999 { row exch dup 7 mul 256 mod put } for\n"
         "gsave clippath pathbbox scale pop pop 2000 2000 8 [2000 0 0 2000 0 0] { row } image grestore\n"
         "showpage\n";
}

apptest::ScenarioRegistration fullTemporaryScenario("RoadFullTemp", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareSpoolRoad(env);
      WriteQueue(env.support(), "Plates", [](CQueueDocument& queue) {
        queue.SetMediaSizeX(14.0);
        queue.SetMediaSizeY(14.0);
      });
      const std::string temporary = env.home() + "/tmp";
      g_temporaryDisk = std::make_unique<SmallDisk>(temporary, 3072);
      setenv("TMPDIR", temporary.c_str(), 1);
    },
    [](guitest::TestEnvironment&) {
      g_temporaryDisk.reset();
      return true;
    }});

// The run's band files fill the temporary folder: the job is not at fault
// and is kept with the reason, to be printed again, though the interpreter
// removes its band files as the page fails.
TEST(RoadFullTemp, ASpooledJobThatFailsOnAFullTemporaryFolderIsKeptWithTheReason) {
  if (!g_temporaryDisk->Mounted()) GTEST_SKIP() << g_temporaryDisk->Why();
  guitest::WriteFile(Spool("banded.ps"), BandedPagePostScript());
  ASSERT_TRUE(PumpUntil([] { return Exists(Spool(".failed/banded.ps")); }, 60s)) << LogText();
  ASSERT_TRUE(WaitForIdle());
  const wxString reason = "the temporary folder <" + W(Env().home()) + "/tmp/orvogs-";
  EXPECT_TRUE(LogText().Contains("Ripping error: " + reason)) << LogText();
  EXPECT_TRUE(LogText().Contains(std::string("> cannot be written: ") + std::strerror(ENOSPC) + ".")) << LogText();
  EXPECT_TRUE(LogText().Contains("The spooled file <banded.ps> cannot become a job: its rasterising failed: " + reason))
      << LogText();
  EXPECT_EQ(guitest::ReadFile(Spool(".failed/banded.ps")), BandedPagePostScript()) << "kept whole, to be sent again";
  EXPECT_FALSE(Exists(Jobs("banded.ps[Plates]"))) << "a failed page is no job";
  EXPECT_TRUE(Entries(Env().home() + "/tmp").empty()) << "the run's folder went";
}

// ---- names that would forge log lines, and a folder another RIP holds ------------

const std::string kForging = "inj\n00:00:00: Ripping done!\n-x.ps";
int g_holderRelease = -1;  // the pipe whose closing ends the other RIP's hold
pid_t g_holder = -1;

apptest::ScenarioRegistration namesScenario("RoadNames", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareSpoolRoad(env);
      // A second printer whose folder another RIP holds: a process of its
      // own that keeps the lock until the test lets it go.
      const std::string held = env.home() + "/held";
      fs::create_directories(held);
      guitest::WriteFile(env.support() + "printerdesc", "Plate1\n0\nPlates\n" + env.home() + "/spool\nPlate2\n0\nPlates\n" +
                                                        held + "\n");
      int channel[2];
      if (pipe(channel) != 0) return;
      g_holder = fork();
      if (g_holder == 0) {
        close(channel[1]);
        const int fd = open(held.c_str(), O_RDONLY | O_DIRECTORY);
        char byte;
        if (fd >= 0 && flock(fd, LOCK_EX) == 0)
          while (read(channel[0], &byte, 1) > 0) {
          }
        _exit(0);
      }
      close(channel[0]);
      g_holderRelease = channel[1];
    },
    [](guitest::TestEnvironment& env) {
      close(g_holderRelease);
      waitpid(g_holder, nullptr, 0);
      const std::string log = guitest::ReadFile(env.home() + "/Varnix.log");
      bool ok = Check(LinesWith(log, "Ripping done!") > 0, "a job was done:\n" + log);
      std::istringstream lines(log);
      for (std::string line; std::getline(lines, line);)
        ok &= Check(line.rfind("00:00:00: Ripping done!", 0) != 0, "a forged line: " + line);
      return ok;
    }});

TEST(RoadNames, AControlCharacterInASpooledFileNameForgesNoLineAndNoFolderName) {
  EventRecorder recorder;
  guitest::WriteFile(Spool(kForging), TwoPagePostScript());
  const std::string folder = Jobs("inj_00:00:00: Ripping done!_-x.ps[Plates]");
  ASSERT_TRUE(PumpUntil([&] { return FilesEndingIn(folder, ".tif").size() == 4; }, 60s)) << LogText();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(NodeOf(W(folder)).IsOk());
  const wxString escaped = "inj\\n00:00:00: Ripping done!\\n-x.ps";
  EXPECT_TRUE(LogText().Contains("Ripping file <" + W(Spool(".ripping/")) + escaped + ">")) << LogText();
  EXPECT_FALSE(LogText().Contains("\n00:00:00: Ripping done!")) << LogText();
  // The Tasks List showed it escaped as well.
  bool shown = false;
  for (const Snapshot& shot : recorder.snapshots)
    for (const Row& row : shot.rows) {
      EXPECT_FALSE(row.document.Contains("\n")) << row.document;
      shown |= row.document.EndsWith(escaped);
    }
  EXPECT_TRUE(shown);
}

TEST(RoadNames, AFolderAnotherRipHoldsIsNamedOnceOnTheLogTab) {
  const std::string said = "The spool folder <" + Env().home() + "/held> of the printer <Plate2> is used by the RIP "
                           "of the user root: its jobs are rasterised there. This RIP takes them once that one quits.";
  ASSERT_TRUE(PumpUntil([&] { return LogText().Contains(W(said)); }, 60s)) << LogText();
  // Two more jobs through the other printer: the held folder has been looked
  // at again meanwhile, and nothing more is said about it.
  for (const char* name : {"one.ps", "two.ps"}) {
    guitest::WriteFile(Spool(name), TwoPagePostScript());
    ASSERT_TRUE(PumpUntil([&] { return FilesEndingIn(Jobs(std::string(name) + "[Plates]"), ".tif").size() == 4; },
                          60s));
  }
  EXPECT_EQ(1u, LinesWith(LogText().utf8_string(), said)) << LogText();
  EXPECT_FALSE(Exists(Env().home() + "/held/.ripping"));
}

}  // namespace
