// Hold mode without a printer: submitting (job folders, rows, queues),
// aborting waiting and running jobs, failing jobs, spooled files, and the
// Controller tree's Delete, Inspect, selection text and Refresh.
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/gauge.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "AppTestSupport.h"
#include "JobRoadSupport.h"
#include "QueueDocument.h"
#include "RIPThread.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "ThreadEvents.h"
#include "Ticket.h"

namespace {

using namespace std::chrono_literals;
using apptest::Env;
using namespace roadtest;
using varnix::ScriptedAlertService;

// The spool watcher's scans of the printer's folder so far.
std::atomic<int> g_spoolScans{0};

// Only the inputs that the app reads are prepared here: two queues, one printer, the settings and
// devices. The last lambda gets the app itself and hooks into its spool manager. The tests below
// use file names of their own, and some take counts before they act, so that jobs and log lines
// left by an earlier test do not disturb them.
apptest::ScenarioRegistration holdScenario("RoadHold", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      WriteQueue(env.support(), "Plates");
      WriteQueue(env.support(), "Other");
      // One device printer whose spooled jobs go to the queue "Other".
      std::filesystem::create_directories(env.home() + "/spool");
      guitest::WriteFile(env.support() + "printerdesc",
                         "Plate1\n0\nOther\n" + env.home() + "/spool\n");
      // LastQueue makes Plates the current queue. Submit without a queue name relies on this, and
      // so do the job folders that end in "[Plates]" throughout the tests.
      apptest::WriteSettings(env.home(),
                             "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                             "[DEBUG]\nEnablePrinterScanThread=0\n");
      InstallDevices(false);
    },
    nullptr,
    [](CRipApp& app) {
      // The counter is atomic because the watcher may scan on its own thread while a test reads
      // the count.
      app.GetSpoolManager().SetScanObserver([](const wxString&) { ++g_spoolScans; });
    }});

// The watcher's first look into the spool folder sets aside what lies in
// its ripping folder as left by an earlier run; a test that puts files
// there waits for that look first.
bool WaitForTheFirstSpoolScan() {
  // The counter is never set back, so once a scan has been seen, later calls return without
  // waiting. Events are pumped while waiting, so the app keeps working.
  return PumpUntil([] { return g_spoolScans > 0; }, std::chrono::seconds(60));
}

// The trailing slash matters: callers append a relative path directly, as in Jobs() + "loose.tif".
std::string Jobs() { return Env().home() + "/VarnixJobs/"; }
wxString JobsW(const std::string& relative = "") { return wxString::FromUTF8(Jobs() + relative); }

// The input goes into "in", outside the jobs folder, so it never shows up as a job itself. The
// returned path is the one tests compare with a ticket's inputFile and a row's document.
wxString WriteJob(const std::string& name, const std::string& text) {
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, text);
  return wxString::FromUTF8(path);
}

// All paths go to the frame in one call, and the result is the frame's own. An empty queue name
// stands for the current queue.
bool Submit(const std::vector<wxString>& paths, const wxString& queue = wxString(), int options = 0) {
  wxArrayString files;
  for (const wxString& path : paths) files.Add(path);
  return Frame().OpenFile(files, queue, options);
}

// Returns null past the end of the list, so callers can assert instead of reading a missing node.
// The ticket stays the list's and must not be deleted here. The cast is unchecked and relies on
// the list holding nothing but RIP tickets.
CTicket_RIP* RipTicket(size_t index) {
  CTicketsList* list = wxGetApp().GetTickets_RIP();
  if (index >= list->GetCount()) return nullptr;
  return static_cast<CTicket_RIP*>(list->Item(index)->GetData());
}

// The tree allows several selected nodes, and SelectItem adds to the selection. Without
// UnselectAll first, a command would also act on nodes left selected earlier. Tests that want two
// nodes call this for the first and the tree's SelectItem for the second.
void SelectOnly(const wxTreeItemId& node) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  tree->UnselectAll();
  tree->SelectItem(node);
}

// The Refresh command works on the notebook page in front, so the Controller page, number 0, is
// brought up first; page 1 is Browse. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void Refresh() {
  apptest::FrameControl<wxNotebook>(ID_NOTEBOOK_LEFT)->SetSelection(0);
  ASSERT_TRUE(Command(ID_XD_TOOL_REFRESH));
}

// Submits one file under a wrong queue name, then three times under valid ones, and reads the
// tickets before any events are pumped, while all three are still in the list.
TEST(RoadHold, QueuesAreResolvedByExactNameAndEveryTicketCarriesThem) {
  const wxString job = WriteJob("exact.ps", EmptyPagePostScript());
  // The names differ only in the case of one letter. The refusal must come before anything is
  // created, so neither a job folder nor a row may be left behind.
  EXPECT_FALSE(Submit({job}, "plates"));
  EXPECT_TRUE(LogText().Contains("Queue <plates> not found!"));
  EXPECT_FALSE(wxFileName::DirExists(JobsW("exact.ps[plates]")));
  EXPECT_TRUE(Rows().empty());

  // An empty name means the current queue; two files of one name get two
  // folders; options go into every ticket unchanged.
  ASSERT_TRUE(Submit({job, job}, wxString(), TICKET_AUTO_PRINTING));
  ASSERT_TRUE(Submit({job}, "Other", TICKET_DELETE_AFTER_PRINT));
  ASSERT_EQ(3u, wxGetApp().GetTickets_RIP()->GetCount());
  // The folder name holds both file and queue, so a number is added only when both are the same:
  // the second job for Plates becomes "exact-1.ps[Plates]", while the one for Other keeps
  // "exact.ps[Other]".
  const struct {
    const char* folder;
    const char* queue;
    int options;
  } expected[] = {{"exact.ps[Plates]", "Plates", TICKET_AUTO_PRINTING},
                  {"exact-1.ps[Plates]", "Plates", TICKET_AUTO_PRINTING},
                  {"exact.ps[Other]", "Other", TICKET_DELETE_AFTER_PRINT}};
  for (size_t i = 0; i < 3; ++i) {
    CTicket_RIP* ticket = RipTicket(i);
    ASSERT_NE(nullptr, ticket);
    EXPECT_EQ(JobsW(expected[i].folder), ticket->jobFolder);
    EXPECT_TRUE(wxFileName::DirExists(ticket->jobFolder));
    EXPECT_EQ(wxString(expected[i].queue), ticket->GetQueueName());
    EXPECT_EQ(expected[i].options, ticket->GetOption());
    EXPECT_EQ(job, ticket->inputFile);
    EXPECT_EQ(TICKET_RIP, ticket->GetType());
  }
  ASSERT_TRUE(WaitForIdle());
  // TICKET_DELETE_AFTER_PRINT does not cost the user the input file. The flag for that is
  // TICKET_DELETE_INPUT, which the spooled files below are posted with.
  EXPECT_TRUE(wxFileName::FileExists(job)) << "only spooled files go";
  EXPECT_TRUE(LogText().Contains("The RIP generated no output files."));
}

// Kilobytes are rounded down: 2047 / 1024 gives 1 and 5000 / 1024 gives 4. Exactly 1024 still
// counts as bytes, and 1025 is the first size shown in kB.
TEST(RoadHold, TheSizeColumnCountsBytesUpTo1024AndKilobytesAbove) {
  const struct {
    size_t bytes;
    const char* text;
  } cases[] = {{1024, "1024 bytes"}, {1025, "1 kB"}, {2047, "1 kB"}, {5000, "4 kB"}};
  std::vector<wxString> jobs;
  // The fixed text around the filler is 21 bytes long, 5 for the first line and 16 for the rest,
  // so each file gets exactly the size asked for. For 1024 bytes that means 1003 percent signs,
  // which PostScript reads as a comment.
  for (const auto& c : cases)
    jobs.push_back(WriteJob("size" + std::to_string(c.bytes) + ".ps",
                            "%!PS\n" + std::string(c.bytes - 21, '%') + "\nshowpage\n%%EOF\n"));
  // A file that does not exist is still accepted and gets a row. It fails only when its turn to be
  // ripped comes.
  jobs.push_back(Env().home() + "/in/missing.ps");
  ASSERT_TRUE(Submit(jobs));
  // The rows are copied before WaitForIdle, because they are gone once the jobs have ended.
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(5u, rows.size());
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(wxString(cases[i].text), rows[i].size) << cases[i].bytes;
  EXPECT_EQ(wxString("0 bytes"), rows[4].size) << "a file that cannot be opened";
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(wxFileName::DirExists(JobsW("missing.ps[Plates]"))) << "a failed job leaves no empty folder";
  EXPECT_TRUE(LogText().Contains("Ripping error (code "));
  EXPECT_TRUE(Rows().empty());
}

TEST(RoadHold, AbortingAWaitingAndARunningJobLeavesTheQueueRunning) {
  const wxString endless = WriteJob("endless.ps", EndlessPostScript());
  const wxString waiting = WriteJob("waiting.ps", TwoPagePostScript());
  ASSERT_TRUE(Submit({endless, waiting}));
  // The endless job must really be running before anything is aborted. It then holds the RIP, so
  // the second job is certain to be still waiting.
  ASSERT_TRUE(PumpUntil([] { return !Rows().empty() && Rows()[0].status == "Ripping..."; }));
  wxListCtrl* list = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  CRipApp& app = wxGetApp();
  // Taken now because the row that carries the pointer goes with the abort. Afterwards the pointer
  // is only searched for in the list, not followed.
  CTicket* waitingTicket = static_cast<CTicket*>(Rows()[1].ticket);

  // The waiting job's row goes at once; its ticket waits for its turn.
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(Command(ID_XD_TOOL_ABORT));
  ASSERT_EQ(1u, Rows().size());
  EXPECT_EQ(endless, Rows()[0].document);
  EXPECT_NE(nullptr, app.GetTickets_RIP()->Find(waitingTicket));

  // With the waiting job's row gone, the running job is the only one left, at index 0. This time
  // the menu command is used, so both ways to abort are covered.
  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(Command(ID_XD_MENU_ABORT));
  EXPECT_TRUE(Rows().empty());
  // The row disappears at once, but the RIP needs time to stop. The status stays at "Aborting..."
  // until then and must read "Ready" once the app is idle.
  EXPECT_EQ(wxString("Aborting..."), apptest::FrameControl<wxTextCtrl>(ID_TEXT_RIP_STATUS)->GetValue());
  ASSERT_TRUE(WaitForIdle(60s));
  EXPECT_TRUE(LogText().Contains("Ripping aborted!"));
  EXPECT_TRUE(FilesEndingIn(Jobs() + "waiting.ps[Plates]", ".tif").empty()) << "never ripped";
  EXPECT_EQ(wxString("Ready"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_RIP_STATUS)->GetValue());

  // The queue goes on with the next job.
  const wxString next = WriteJob("next.ps", TwoPagePostScript());
  ASSERT_TRUE(Submit({next}));
  ASSERT_TRUE(WaitForIdle());
  // Two pages with two separations each make four files. A full result shows that the abort did
  // not carry over to the next job.
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "next.ps[Plates]", ".tif").size());
  EXPECT_TRUE(NodeOf(JobsW("next.ps[Plates]")).IsOk());
}

// A job that prints for ever takes no more of the log and the window than
// its cap, and Abort stops it as any other job.
TEST(RoadHold, AJobPrintingForEverIsAbortedAndLogsItsFirstLinesOnly) {
  const wxString flood = WriteJob("flood.ps", FloodingPostScript());
  ASSERT_TRUE(Submit({flood}));
  // The log may hold lines of earlier jobs. This job's start line, with its full path, marks where
  // counting and searching begin.
  const std::string from = "Ripping file <" + flood.utf8_string() + ">";
  // Aborting only once the cap is reached makes the count below meaningful: the job went on
  // printing after that, and the number of its lines must still equal the cap.
  ASSERT_TRUE(PumpUntil([&] { return JobLinesFrom(LogText().utf8_string(), from) >= CRIPThread::kMaxJobLines; }));
  ASSERT_EQ(1u, Rows().size());
  apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(Command(ID_XD_MENU_ABORT));
  ASSERT_TRUE(WaitForIdle(60s)) << "the job went on after Abort";
  const std::string log = LogText().utf8_string();
  EXPECT_EQ(size_t(CRIPThread::kMaxJobLines), JobLinesFrom(log, from));
  // The search starts at this job's own first line, since an earlier aborted job leaves the same
  // words in the log.
  EXPECT_NE(log.find("Ripping aborted!", log.find(from)), std::string::npos) << log.substr(log.size() - 500);
  EXPECT_FALSE(wxFileName::DirExists(JobsW("flood.ps[Plates]")));
}

// A job never speaks in the RIP's voice: whatever it prints stands in the
// log as its own, escaped, and a failing job that prints "Ripping done!"
// fails all the same.
TEST(RoadHold, AJobsOwnLinesAreMarkedAsItsAndEscaped) {
  const wxString forger = WriteJob("forger.ps", ForgingPostScript());
  // The recorder has to exist before the job is submitted, or the failure event could pass unseen.
  EventRecorder recorder;
  ASSERT_TRUE(Submit({forger}));
  ASSERT_TRUE(WaitForIdle());
  bool failed = false;
  // The verdict is taken from the job control event, not from the log, because the log is what
  // this job tries to imitate.
  for (const Snapshot& shot : recorder.snapshots) failed |= shot.eventId == ID_RIP_JOB_CONTROL && shot.code == JOB_RIP_FAILED;
  EXPECT_TRUE(failed);
  const std::string log = LogText().utf8_string();
  // Cuts off everything before this job. If its start line were missing, find would give npos and
  // substr would throw, which also fails the test.
  const std::string job = log.substr(log.find("Ripping file <" + forger.utf8_string() + ">"));
  EXPECT_EQ(2u, LinesWith(job, ":   job: Ripping done!")) << job;
  EXPECT_EQ(1u, LinesWith(job, ":   job: Sending file <x.ps> to queue <Default>!")) << job;
  EXPECT_EQ(1u, LinesWith(job, ":   job: clear\\x1b[2J bell\\x07")) << job;
  // A marked line contains ": Ripping done!" as well, so both counts include it. The difference is
  // the number of lines without the mark: 2 - 2 = 0 when the RIP itself never said the job was
  // done.
  EXPECT_EQ(0u, LinesWith(job, ": Ripping done!") - LinesWith(job, ":   job: Ripping done!")) << job;
  // The escaped spellings were found above; here the raw escape and bell characters must be
  // absent.
  EXPECT_EQ(job.find_first_of("\x1b\x07"), std::string::npos) << job;
  EXPECT_NE(job.find("Ripping error (code "), std::string::npos) << job;
}

// The same command is given twice with different answers. The endless first job keeps both rows in
// place, so the count of 2 after Cancel cannot change merely because a job finished.
TEST(RoadHold, AbortAllAsksFirstAndCancelChangesNothing) {
  const wxString endless = WriteJob("all.ps", EndlessPostScript());
  const wxString second = WriteJob("all2.ps", TwoPagePostScript());
  ASSERT_TRUE(Submit({endless, second}));
  ScriptedAlertService& alerts = *TheDevices().alerts;
  // Cancel is the default button: Return alone keeps the tasks.
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_ABORTALL));
  const varnix::AlertRequest question = alerts.Asked().back();
  EXPECT_EQ(wxString("Now ALL tasks will be aborted!\nDo you want to continue?"), question.message);
  EXPECT_EQ(wxString("Cancel"), question.defaultTitle);
  EXPECT_EQ(wxString("Abort All"), question.alternateTitle);
  // The default answer is Cancel, so neither the running nor the waiting job may have lost its
  // row.
  EXPECT_EQ(2u, Rows().size());

  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_ABORTALL));
  EXPECT_TRUE(Rows().empty());
  ASSERT_TRUE(WaitForIdle(60s));
  EXPECT_TRUE(FilesEndingIn(Jobs() + "all2.ps[Plates]", ".tif").empty());
}

// Posts a spooled file of the ripping folder as the spool watcher does.
void PostSpooled(const std::string& file, const wxString& queue) {
  wxCommandEvent event(wxEVT_MENU, ID_SPOOL_FILE_READY);
  event.SetString(wxString::FromUTF8(file));
  event.SetInt(TICKET_DELETE_INPUT);
  event.SetClientData(new wxString(queue));
  // The event is handled later, when events are pumped, not during this call. wxQueueEvent takes
  // over the clone, which carries the same string pointer. Nothing here deletes that string, so it
  // goes to the handler with the event.
  wxQueueEvent(&Frame(), event.Clone());
}

// Counts over the whole log, earlier tests included. Compare with a count taken before, or search
// for text that holds a unique path.
size_t LogLinesWith(const std::string& part) { return LinesWith(LogText().utf8_string(), part); }

// Every job an abort ends, running or waiting, is named in the log with
// where its spooled file went: kept in ".failed" for whoever printed it.
// Nothing of what the running one wrote is left to be listed.
TEST(RoadHold, AbortAllNamesEveryJobItEndsAndWhereItsSpooledFileWent) {
  ASSERT_TRUE(WaitForTheFirstSpoolScan());
  const std::string spool = Env().home() + "/spool/";
  const std::vector<std::string> names = {"abort-running.ps", "abort-waiting1.ps", "abort-waiting2.ps"};
  // This job writes two pages and then never finishes the third, so it can be aborted while it
  // already has output on disk. The other two would finish if their turn came.
  guitest::WriteFile(spool + ".ripping/" + names[0], EndlessThirdPagePostScript());
  for (size_t i = 1; i < names.size(); ++i) guitest::WriteFile(spool + ".ripping/" + names[i], TwoPagePostScript());
  // The line for page 2 may already be in the log from another job, so only a rise above this
  // count shows that the running job has got that far.
  const size_t pagesBefore = LogLinesWith("End of Page #2");
  for (const std::string& name : names) PostSpooled(spool + ".ripping/" + name, "Other");
  // Its first two pages written, the others waiting.
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 3 && LogLinesWith("End of Page #2") > pagesBefore; }));
  // Proves that there is output to clean up. Without it, the check below that the job folder is
  // gone would also pass for a job that never wrote anything.
  EXPECT_FALSE(FilesEndingIn(Jobs() + names[0] + "[Other]", ".tif").empty());

  TheDevices().alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_ABORTALL));
  ASSERT_TRUE(WaitForIdle(60s));
  for (const std::string& name : names) {
    const std::string kept = spool + ".failed/" + name;
    // Exactly one line for each job: an abort that logged twice, or skipped the waiting jobs,
    // fails here. The full paths keep the count free of other tests' jobs.
    EXPECT_EQ(1u, LogLinesWith("The job <" + spool + ".ripping/" + name +
                               "> was aborted: it left no output, and its spooled file was kept as <" + kept + ">."))
        << name << "\n" << LogText();
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(kept))) << name;
    EXPECT_FALSE(wxFileName::Exists(JobsW(name + "[Other]"))) << name;
    EXPECT_FALSE(NodeOf(JobsW(name + "[Other]")).IsOk()) << name;
  }
  // Each file was moved and not copied, so the ripping folder holds nothing that a later start
  // could take for unfinished work.
  EXPECT_TRUE(Entries(spool + ".ripping").empty());
}

// A job is listed once it has ended whole: Refresh while it runs shows
// the jobs that ended, not the pages it has written so far.
TEST(RoadHold, RefreshListsNoJobThatIsStillRunning) {
  const wxString whole = WriteJob("refresh-whole.ps", TwoPagePostScript());
  ASSERT_TRUE(Submit({whole}));
  ASSERT_TRUE(WaitForIdle());
  const size_t pagesBefore = LogLinesWith("End of Page #2");
  ASSERT_TRUE(Submit({WriteJob("refresh-running.ps", EndlessThirdPagePostScript())}));
  ASSERT_TRUE(PumpUntil([&] { return LogLinesWith("End of Page #2") > pagesBefore; }));
  // The pages are on disk at this point, so their absence from the tree after Refresh is due to
  // the job still running and not to missing files.
  ASSERT_FALSE(FilesEndingIn(Jobs() + "refresh-running.ps[Plates]", ".tif").empty());

  Refresh();
  EXPECT_FALSE(NodeOf(JobsW("refresh-running.ps[Plates]")).IsOk()) << "a running job's pages can be printed";
  EXPECT_TRUE(NodeOf(JobsW("refresh-whole.ps[Plates]/Page_0002/02-Black.tif")).IsOk());

  TheDevices().alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_ABORTALL));
  ASSERT_TRUE(WaitForIdle(60s));
  // Once the job is aborted it is no longer running, so this second Refresh checks something else:
  // its pages must not turn up now as if it had ended whole.
  Refresh();
  EXPECT_FALSE(NodeOf(JobsW("refresh-running.ps[Plates]")).IsOk());
  EXPECT_TRUE(NodeOf(JobsW("refresh-whole.ps[Plates]")).IsOk());
}

// The broken job comes first, so the good one can only finish if the queue survives the failure.
// The last separation of its second page stands for a complete result.
TEST(RoadHold, AFailingJobShowsItsFailureAndTheQueueGoesOn) {
  const wxString broken = WriteJob("broken.ps", BrokenPostScript());
  const wxString good = WriteJob("good.pdf", TwoPagePdf());
  EventRecorder recorder;
  ASSERT_TRUE(Submit({broken, good}));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(LogText().Contains("Ripping error (code"));
  bool failed = false;
  for (const Snapshot& shot : recorder.snapshots)
    failed |= shot.eventId == ID_RIP_JOB_CONTROL && shot.code == JOB_RIP_FAILED;
  EXPECT_TRUE(failed);
  EXPECT_FALSE(NodeOf(JobsW("broken.ps[Plates]")).IsOk());
  EXPECT_TRUE(NodeOf(JobsW("good.pdf[Plates]/Page_0002/02-Black.tif")).IsOk());
  EXPECT_TRUE(Rows().empty());
  // The progress gauge must be back at its start once the queue is empty.
  EXPECT_EQ(0, apptest::FrameControl<wxGauge>(ID_GAUGE_INTERPRETATION)->GetValue());
}

TEST(RoadHold, ASpooledFileIsSubmittedFromItsEventOrKeptAsideWithoutItsQueue) {
  // Spooled files as the spool thread leaves them in the ripping folder.
  ASSERT_TRUE(WaitForTheFirstSpoolScan());
  const std::string spool = Env().home() + "/spool/";
  for (const char* name : {"spooled.ps", "none.ps", "empty.ps", "gone.ps"})
    guitest::WriteFile(spool + ".ripping/" + name, TwoPagePostScript());
  // Takes the raw pointer, unlike PostSpooled, so that an event without any queue string can be
  // sent too. A string passed in goes with the event and is not deleted here.
  auto post = [&](const char* name, wxString* queue) {
    wxCommandEvent event(wxEVT_MENU, ID_SPOOL_FILE_READY);
    event.SetString(wxString::FromUTF8(spool + ".ripping/" + name));
    event.SetInt(TICKET_DELETE_INPUT);
    event.SetClientData(queue);
    wxQueueEvent(&Frame(), event.Clone());
  };
  // Three ways to have no usable queue: no string at all, an empty string, and the name of a queue
  // that does not exist. An empty name means the current queue when a user submits, but not for a
  // spooled file.
  post("none.ps", nullptr);
  post("empty.ps", new wxString());
  post("gone.ps", new wxString("Gone"));
  // The events are only queued so far. The valid file is posted after this check, so any row seen
  // now would belong to one of the three bad ones.
  apptest::Pump();
  EXPECT_TRUE(Rows().empty()) << "a spooled file needs a queue";
  // Without one it would wait in the ripping folder for ever.
  for (const char* name : {"none.ps", "empty.ps", "gone.ps"}) {
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(spool + ".ripping/" + name))) << name;
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(spool + ".failed/" + name))) << name;
  }
  EXPECT_TRUE(LogText().Contains("The spooled file <gone.ps> cannot become a job: its queue <Gone> "
                                 "does not exist. It was moved to <" +
                                 wxString::FromUTF8(spool) + ".failed/gone.ps>."))
      << LogText();

  post("spooled.ps", new wxString("Other"));
  ASSERT_TRUE(PumpUntil([] { return !Rows().empty(); }, 10s));
  ASSERT_TRUE(WaitForIdle());
  // The event carried TICKET_DELETE_INPUT, so the spooled file goes once its job has ended.
  EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(spool + ".ripping/spooled.ps")));
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "spooled.ps[Other]", ".tif").size());
}

TEST(RoadHold, AJobPrintedToADevicePrinterArrivesThroughItsSpoolFolder) {
  const std::string spool = Env().home() + "/spool/";
  // The ripping folder is the sign that the watcher is at work. The file is then dropped into the
  // spool folder itself, as a printer would do, so no event is posted by hand.
  ASSERT_TRUE(PumpUntil([&] { return wxFileName::DirExists(wxString::FromUTF8(spool + ".ripping")); }, 10s))
      << "the spooler watches the printer's folder from start-up on";
  guitest::WriteFile(spool + "printed.ps", TwoPagePostScript());
  // Waits for the result and not for idleness: until the watcher has found the file, the app is
  // idle and WaitForIdle could return too early. The call after it lets the job end, so that the
  // spooled file is deleted.
  ASSERT_TRUE(PumpUntil([] { return FilesEndingIn(Jobs() + "printed.ps[Other]", ".tif").size() == 4; }, 60s));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(spool + "printed.ps")));
  EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(spool + ".ripping/printed.ps")))
      << "deleted when its rasterising ended";
}

TEST(RoadHold, DeleteAsksOnceAndFollowsTheAnswer) {
  // The tree is built from the files found on disk, so a few bytes under the right names are
  // enough and nothing has to be ripped.
  for (const char* file : {"del[Plates]/Page_0001/01-Cyan.tif", "del[Plates]/Page_0001/01-Cyan.prt",
                           "del[Plates]/Page_0001/01-Cyan_1.prt", "del[Plates]/Page_0001/02-Black.tif",
                           "del[Plates]/Page_0002/01-Cyan.tif", "del2[Plates]/Pages/del2_1.tif"})
    guitest::WriteFile(Jobs() + file, "II*");
  Refresh();
  ScriptedAlertService& alerts = *TheDevices().alerts;
  const wxTreeItemId job = NodeOf(JobsW("del[Plates]"));
  ASSERT_TRUE(job.IsOk());

  // Cancel: nothing happens.
  SelectOnly(job);
  // In this question Cancel is the third button, eAlertOther. The default answer takes the nodes
  // out of the tree, and the alternate one deletes from disk.
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertOther)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_CONTR_DEL));
  varnix::AlertRequest question = alerts.Asked().back();
  EXPECT_EQ("Delete folder from disk?\n<" + JobsW("del[Plates]") + ">", question.message);
  // Return alone keeps the files: "Delete from Controller" is the default.
  EXPECT_EQ(wxString("Delete from Controller"), question.defaultTitle);
  EXPECT_EQ(wxString("Delete from Disk"), question.alternateTitle);
  EXPECT_EQ(wxString("Cancel"), question.otherTitle);
  EXPECT_TRUE(NodeOf(JobsW("del[Plates]")).IsOk());

  // Delete from Controller, two jobs at once: one question, the disk stays.
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  SelectOnly(job);
  tree->SelectItem(NodeOf(JobsW("del2[Plates]")));
  // The number of questions so far; two selected jobs may add only one to it, not one each.
  const size_t asked = alerts.AskedCount();
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_EQ(asked + 1, alerts.AskedCount());
  EXPECT_FALSE(NodeOf(JobsW("del[Plates]")).IsOk());
  EXPECT_FALSE(NodeOf(JobsW("del2[Plates]")).IsOk());
  EXPECT_TRUE(wxFileName::FileExists(JobsW("del[Plates]/Page_0001/01-Cyan.tif")));
  EXPECT_EQ(wxString(" "), apptest::FrameControl<wxStatusBar>(ID_STATUSBAR)->GetStatusText(0));

  // Delete from Disk on a separation takes its print file of the same name.
  Refresh();
  SelectOnly(NodeOf(JobsW("del[Plates]/Page_0001/01-Cyan.tif")));
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_EQ("Delete file from disk?\n<" + JobsW("del[Plates]/Page_0001/01-Cyan.tif") + ">",
            alerts.Asked().back().message);
  EXPECT_FALSE(wxFileName::FileExists(JobsW("del[Plates]/Page_0001/01-Cyan.tif")));
  EXPECT_FALSE(wxFileName::FileExists(JobsW("del[Plates]/Page_0001/01-Cyan.prt")));
  // Only the exact base name counts: "01-Cyan.prt" goes with "01-Cyan.tif", while "01-Cyan_1.prt"
  // stays.
  EXPECT_TRUE(wxFileName::FileExists(JobsW("del[Plates]/Page_0001/01-Cyan_1.prt")));
  EXPECT_FALSE(NodeOf(JobsW("del[Plates]/Page_0001/01-Cyan.tif")).IsOk());

  // Delete from Disk on a job removes the folder with everything in it.
  SelectOnly(NodeOf(JobsW("del[Plates]")));
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_MENUITEM_CONTR_DEL));
  // The folder still held the "_1" print file and the other separations, so it was not empty when
  // it was removed.
  EXPECT_FALSE(wxFileName::Exists(JobsW("del[Plates]")));
  EXPECT_FALSE(NodeOf(JobsW("del[Plates]")).IsOk());
}

// A file in the jobs folder may be named with any character (a spot
// colour's name): the tree, the status line and the questions show it
// escaped, so that no line end or terminal sequence of it takes effect.
TEST(RoadHold, ASeparationNamedWithControlCharactersIsShownEscaped) {
  const wxString page = JobsW("spot[Plates]/Page_0001/");
  // The name holds a real line end and a real escape character. Printed raw, its second half would
  // look like a log line of its own.
  const wxString spot = page + wxString::FromUTF8("03-Spot\n12:00:00: Ripping done!\x1b[2J.tif");
  const wxString shown = "03-Spot\\n12:00:00: Ripping done!\\x1b[2J.tif";
  guitest::WriteFile(spot.utf8_string(), "II*");
  Refresh();
  // Nodes are found by the true path, although their label is escaped. The two must stay apart, or
  // commands would look for a file with the escaped name.
  const wxTreeItemId node = NodeOf(spot);
  ASSERT_TRUE(node.IsOk());
  EXPECT_EQ(shown, apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER)->GetItemText(node));
  SelectOnly(node);
  EXPECT_EQ("File path: <" + page + shown + ">", apptest::FrameControl<wxStatusBar>(ID_STATUSBAR)->GetStatusText(0));

  ScriptedAlertService& alerts = *TheDevices().alerts;
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_EQ("Delete file from disk?\n<" + page + shown + ">", alerts.Asked().back().message);
  // The question showed the escaped name, yet the file with the real name is gone.
  EXPECT_FALSE(wxFileName::Exists(spot));
  EXPECT_FALSE(NodeOf(spot).IsOk());
}

// The questions let other events run while they are open; the clean-up
// after a print may remove the nodes they were asked about.
TEST(RoadHold, NodesThatGoWhileAQuestionIsOpenAreNotTouchedAgain) {
  const wxString cyan = JobsW("gone[Plates]/Page_0001/01-Cyan.tif");
  const wxString black = JobsW("gone[Plates]/Page_0001/02-Black.tif");
  for (const wxString& file : {cyan, black}) guitest::WriteFile(file.ToStdString(), "II*");
  Refresh();
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  ScriptedAlertService& alerts = *TheDevices().alerts;
  auto answerAfterRemoving = [&](const wxString& path, varnix::AlertResponse response) {
    // The answerer runs while the question is open, so the node disappears between asking and
    // acting on the answer. Path and response are captured by value because the answerer outlives
    // this call.
    alerts.SetAnswerer([tree, path, response](const varnix::AlertRequest&) {
      tree->Delete(NodeOf(path));
      return ScriptedAlertService::Respond(response);
    });
  };

  // Delete asks about the last selected node, which goes meanwhile.
  SelectOnly(NodeOf(cyan));
  // Black is selected last, so the question names it. After the answer, the code has to skip
  // black's node and still remove the one for cyan.
  tree->SelectItem(NodeOf(black));
  answerAfterRemoving(black, varnix::eAlertDefault);
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_EQ("Delete file from disk?\n<" + black + ">", alerts.Asked().back().message);
  EXPECT_FALSE(NodeOf(cyan).IsOk()) << "the node that stayed follows the answer";
  EXPECT_TRUE(wxFileName::FileExists(cyan));

  // A double click on a separation that goes while it is asked about.
  Refresh();
  answerAfterRemoving(cyan, varnix::eAlertDefault);
  // The event keeps the node's id from before the question. By the time the answer comes, that id
  // belongs to a node that no longer exists.
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, NodeOf(cyan));
  wxString message;
  bool handled = false;
  wxTEST_DIALOG(handled = tree->HandleWindowEvent(activated), MessageBoxSeen(wxID_OK, &message));
  // Without this, the answerer would stay in place and remove nodes during later questions too.
  alerts.SetAnswerer(nullptr);
  // An event reported as not handled would go on to the tree's default action for a double click,
  // with the dead id.
  EXPECT_TRUE(handled) << "the tree must not open or close the node it no longer holds";
  EXPECT_TRUE(message.StartsWith("No printer found!")) << "the file is still printed";
}

TEST(RoadHold, DeleteFromDiskNeverReachesOutOfTheJobsFolder) {
  // A page lying directly in the jobs folder shows under a job node named
  // after the home folder.
  guitest::WriteFile(Jobs() + "loose.tif", "II*");
  // Lies in the home folder itself, next to the jobs folder, so it would be lost if the job node's
  // path were deleted as asked.
  guitest::WriteFile(Env().home() + "/precious.txt", "keep");
  Refresh();
  const wxString home = wxString::FromUTF8(Env().home());
  // The tree takes a file's parent folder as its page and the folder above that as its job. For
  // "VarnixJobs/loose.tif" the page is the jobs folder and the job is the home folder.
  const wxTreeItemId homeNode = NodeOf(home);
  ASSERT_TRUE(homeNode.IsOk());
  SelectOnly(homeNode);
  TheDevices().alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_TRUE(wxFileName::FileExists(home + "/precious.txt"));
  EXPECT_TRUE(wxFileName::FileExists(JobsW("loose.tif")));
  // The refusal must show in three places: the files stay, the node stays, and the log says that
  // the folder could not be deleted.
  EXPECT_TRUE(NodeOf(home).IsOk()) << "a folder that stays keeps its node";
  EXPECT_TRUE(LogText().Contains("Unable to delete the folder <" + home));

  // The page itself is inside the jobs folder and may go.
  SelectOnly(NodeOf(JobsW("loose.tif")));
  TheDevices().alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  ASSERT_TRUE(Command(ID_XD_TOOL_DELETE));
  EXPECT_FALSE(wxFileName::FileExists(JobsW("loose.tif")));
  EXPECT_TRUE(wxFileName::FileExists(home + "/precious.txt"));
}

TEST(RoadHold, InspectOpensEverySeparationThroughTheViewer) {
  std::vector<wxString> opened;
  // The viewer is set for the whole class and refers to the local list, so it must be replaced
  // before this test returns; the last line does that.
  CRipFrame::SetFileViewer([&](const wxString& path) {
    opened.push_back(path);
    return true;
  });
  for (const char* file : {"look[Plates]/Page_0001/01-Cyan.tif", "look[Plates]/Page_0001/02-Black.tif",
                           "look[Plates]/Page_0002/01-Cyan.tif"})
    guitest::WriteFile(Jobs() + file, "II*");
  Refresh();
  SelectOnly(NodeOf(JobsW("look[Plates]/Page_0001")));
  ASSERT_TRUE(Command(ID_XD_TOOL_ROAM));
  // A page opens only its own separations, in the order of the tree. The whole job opens all
  // three, across both pages.
  EXPECT_EQ((std::vector<wxString>{JobsW("look[Plates]/Page_0001/01-Cyan.tif"),
                                   JobsW("look[Plates]/Page_0001/02-Black.tif")}),
            opened);
  opened.clear();
  SelectOnly(NodeOf(JobsW("look[Plates]")));
  ASSERT_TRUE(Command(ID_XD_MENUITEM_CONTR_VIEW));
  EXPECT_EQ(3u, opened.size());

  // Without a viewer the user is told once, with the first file.
  opened.clear();
  // Returning false means that nothing could show the file. The whole job is still selected, so
  // three files would be tried if the command did not stop at the first failure.
  CRipFrame::SetFileViewer([&](const wxString& path) {
    opened.push_back(path);
    return false;
  });
  wxString message;
  wxTEST_DIALOG(ASSERT_TRUE(Command(ID_XD_TOOL_ROAM)), MessageBoxSeen(wxID_OK, &message));
  EXPECT_EQ(1u, opened.size());
  EXPECT_EQ("No program to view TIF files was found.\nInstall a viewer for them to open\n<" +
                JobsW("look[Plates]/Page_0001/01-Cyan.tif") + ">",
            message);
  // Replaces the viewer that refers to this test's local list, which is about to go.
  CRipFrame::SetFileViewer([](const wxString&) { return true; });
}

TEST(RoadHold, TheStatusBarShowsWhatIsSelected) {
  for (const char* file : {"sel[Plates]/Page_0001/01-Cyan.tif", "sel[Plates]/Page_0001/02-Black.tif",
                           "sel[Plates]/Page_0001/03-Yellow.tif", "sel[Plates]/Page_0002/01-Cyan.tif",
                           "sel[Plates]/Page_0002/02-Black.tif", "sel[Plates]/Page_0002/03-Yellow.tif"})
    guitest::WriteFile(Jobs() + file, "II*");
  Refresh();
  wxStatusBar* bar = apptest::FrameControl<wxStatusBar>(ID_STATUSBAR);
  SelectOnly(NodeOf(JobsW("sel[Plates]")));
  // A job counts the separations of all its pages, 2 x 3 = 6, and a page only its own 3. A single
  // file is shown with its path and no count.
  EXPECT_EQ("Job path: <" + JobsW("sel[Plates]") + ">. Total separations selected: 6",
            bar->GetStatusText(0));
  SelectOnly(NodeOf(JobsW("sel[Plates]/Page_0002")));
  EXPECT_EQ("Page path: <" + JobsW("sel[Plates]/Page_0002") + ">. Total separations selected: 3",
            bar->GetStatusText(0));
  SelectOnly(NodeOf(JobsW("sel[Plates]/Page_0001/02-Black.tif")));
  EXPECT_EQ("File path: <" + JobsW("sel[Plates]/Page_0001/02-Black.tif") + ">", bar->GetStatusText(0));
  // Adds a second file to the selection instead of replacing the first. With more than one node
  // there is no single path to show, so only the count remains.
  apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER)->SelectItem(NodeOf(JobsW("sel[Plates]/Page_0002/02-Black.tif")));
  EXPECT_EQ(wxString("Total separations selected: 2"), bar->GetStatusText(0));
}

TEST(RoadHold, RefreshShowsTheControllerTreeFromItsTop) {
  std::vector<std::string> folders;
  // So many jobs are meant to make the tree longer than its window; a tree that fits could not be
  // scrolled away from its top.
  for (int i = 0; i < 60; ++i) {
    folders.push_back(Jobs() + "scroll" + std::to_string(i) + "[Plates]");
    guitest::WriteFile(folders.back() + "/Page_0001/01-Cyan.tif", "II*");
  }
  wxGetApp().SetLastExpandTreeState(0);  // every new file is scrolled into view
  Refresh();
  apptest::Pump();
  // Starts at -1 so that a call that set nothing would fail the checks for 0.
  int x = -1, y = -1;
  apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER)->GetViewStart(&x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  // Takes the folders away again and refreshes, so that later tests do not start with 60 extra
  // jobs in the tree.
  for (const std::string& folder : folders) wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
  Refresh();
}

TEST(RoadHold, ADoubleClickInTheBrowseTreeAsksAndSubmitsTheFile) {
  const wxString file = WriteJob("browsed.ps", TwoPagePostScript());
  wxGenericDirCtrl* browse = apptest::FrameControl<wxGenericDirCtrl>(ID_XD_DIRCTRL_BROWSE);
  // Refresh on the Browse page reads the disk again and keeps the path.
  const wxString before = browse->GetPath();
  apptest::FrameControl<wxNotebook>(ID_NOTEBOOK_LEFT)->SetSelection(1);
  ASSERT_TRUE(Command(ID_XD_TOOL_REFRESH));
  EXPECT_EQ(before, browse->GetPath());
  browse->ExpandPath(file);
  // The double click below acts on the tree's current selection, so the path must really have been
  // reached before the event is built.
  ASSERT_EQ(file.ToStdString(), browse->GetPath().ToStdString());
  ScriptedAlertService& alerts = *TheDevices().alerts;
  alerts.Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, browse->GetTreeCtrl(), browse->GetTreeCtrl()->GetSelection());
  // The event is handled within this call, so the question has been asked and answered when it
  // returns.
  browse->GetTreeCtrl()->HandleWindowEvent(event);
  const varnix::AlertRequest question = alerts.Asked().back();
  EXPECT_EQ("Would you like to rip the file\n<" + file + ">\nto <Plates> queue?", question.message);
  EXPECT_EQ(wxString("RIP"), question.defaultTitle);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "browsed.ps[Plates]", ".tif").size());
  // Browsing to the file also has to be remembered: its path is read back from the settings file
  // in the home folder.
  EXPECT_EQ(file.ToStdString(), guitest::IniValue(Env().home() + "/.VarnixRIP", "/Browser/LastPath"));
}

TEST(RoadHold, PrintingWithoutAPrinterShowsTheBoxAndWritesNothing) {
  guitest::WriteFile(Jobs() + "noprinter[Plates]/Page_0001/01-Cyan.tif", "II*");
  wxString message;
  // Starts as true, so the check for false holds only if PrintFile really ran and refused.
  bool printed = true;
  wxTEST_DIALOG(printed = Frame().PrintFile(JobsW("noprinter[Plates]/Page_0001/01-Cyan.tif"), "", 0),
                MessageBoxSeen(wxID_OK, &message));
  EXPECT_FALSE(printed);
  EXPECT_TRUE(message.StartsWith("No printer found!"));
  // The print file would lie beside the separation under the same base name. A refused print must
  // leave neither that file nor a row in the queue.
  EXPECT_FALSE(wxFileName::Exists(JobsW("noprinter[Plates]/Page_0001/01-Cyan.prt")));
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
