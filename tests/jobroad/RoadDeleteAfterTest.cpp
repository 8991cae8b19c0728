// The delete-after option: a successful print takes its page and the
// folders it leaves empty with it; a failed, aborted or cancelled print
// leaves its page where it is.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "AppTestSupport.h"
#include "JobRoadSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "ThreadEvents.h"
#include "Ticket.h"

namespace {

using namespace std::chrono_literals;
using apptest::Env;
using namespace roadtest;
using varnix::emulator::EmulatedPrinter;
using varnix::emulator::StateReply;

// Sets the scene for every test in this file: a queue named Plates that deletes after printing,
// settings that name it as the last queue with automatic printing on, and an emulated printer. The
// jobs are opened with an empty queue name, and their folders end in "[Plates]".
apptest::ScenarioRegistration deleteAfterScenario("RoadDeleteAfter", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      WriteQueue(env.support(), "Plates", [](CQueueDocument& queue) { queue.SetDeleteAfter(true); });
      apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=1\nLastQueue=Plates\n");
      InstallDevices(true);
    },
    nullptr});

std::string Jobs() { return Env().home() + "/VarnixJobs/"; }

// Answers true for files and folders alike, so the same helper serves for pages, print files and
// whole job folders.
bool Exists(const std::string& relative) { return wxFileName::Exists(wxString::FromUTF8(Jobs() + relative)); }

// Submits a job as the RIP File command does in Run mode for a queue that
// deletes after printing, and waits until it is printed.
void RipAndPrint(const std::string& name) {
  CRipApp& app = wxGetApp();
  // Nothing is submitted until the application has recognised the printer. A fatal assertion in a
  // helper only leaves the helper, so after a failure the calling test still runs its own checks.
  ASSERT_TRUE(PumpUntil([&] { return app.GetPrinterModel_Safe() != 0; }, 30s));
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, TwoPagePostScript());
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  ASSERT_TRUE(Frame().OpenFile(files, wxString(), TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));
  // Returns once no RIP or print ticket is left, so the caller sees the folders after the last
  // deletion has had its turn.
  ASSERT_TRUE(WaitForIdle());
}

TEST(RoadDeleteAfter, SuccessfulPrintsTakeTheirPagesAndEmptiedFoldersWithThem) {
  // The printer's counter runs on over all jobs, so only the growth during this one proves that
  // data was sent. Without that check, pages deleted unprinted would look like success.
  const uint64_t before = TheDevices().printer->ReceivedDataBytes();
  RipAndPrint("gone.ps");
  EXPECT_GT(TheDevices().printer->ReceivedDataBytes(), before);
  EXPECT_FALSE(Exists("gone.ps[Plates]")) << "the job folder goes with its last page";
  EXPECT_TRUE(wxFileName::DirExists(wxString::FromUTF8(Jobs())));
  // The tree must follow the disk: the node of the deleted job folder is gone too.
  EXPECT_FALSE(NodeOf(wxString::FromUTF8(Jobs() + "gone.ps[Plates]")).IsOk());
  EXPECT_FALSE(LogText().Contains("Unable to delete"));
}

TEST(RoadDeleteAfter, APrintAbortedInTheErrorBoxKeepsItsPage) {
  EmulatedPrinter& printer = *TheDevices().printer;
  // The first print meets a paper jam and is aborted; the others go well.
  printer.SetState(StateReply::WithAlarm(StateReply::PaperJam));
  TheDevices().alerts->SetAnswerer([&printer](const varnix::AlertRequest& request) {
    // The answer also clears the alarm, so only one print is hit and the remaining ones can
    // finish. The alternate button aborts in the printer error box; any other box gets its default
    // answer.
    printer.SetState(StateReply());
    return varnix::ScriptedAlertService::Respond(request.header == "Printer Error"
                                                     ? varnix::eAlertAlternate
                                                     : varnix::eAlertDefault);
  });
  RipAndPrint("jam.ps");
  // The devices serve all tests of the run, so the scripted answers are taken back before the next
  // test.
  TheDevices().alerts->SetAnswerer(nullptr);

  // Of the aborted print only the page remains: its print file is removed, while the other
  // separation and the whole second page were printed and have gone. Page_0001 stays because it is
  // not empty.
  EXPECT_TRUE(Exists("jam.ps[Plates]/Page_0001/01-Cyan.tif"));
  EXPECT_FALSE(Exists("jam.ps[Plates]/Page_0001/01-Cyan.prt"));
  EXPECT_FALSE(Exists("jam.ps[Plates]/Page_0001/02-Black.tif"));
  EXPECT_FALSE(Exists("jam.ps[Plates]/Page_0002"));
  EXPECT_TRUE(NodeOf(wxString::FromUTF8(Jobs() + "jam.ps[Plates]/Page_0001/01-Cyan.tif")).IsOk());
  EXPECT_FALSE(NodeOf(wxString::FromUTF8(Jobs() + "jam.ps[Plates]/Page_0002")).IsOk());
  EXPECT_TRUE(LogText().Contains("Printing aborted: <"));
}

TEST(RoadDeleteAfter, APrintCancelledFromTheTasksListKeepsItsPage) {
  EmulatedPrinter& printer = *TheDevices().printer;
  // The first data frame waits until the test has cancelled its job.
  std::mutex mutex;
  std::condition_variable released;
  bool hold = true, holding = false;
  printer.SetFrameHook([&](const varnix::emulator::RecordedFrame& frame) {
    // Only data frames are held, so the exchanges before them go on and the job gets as far as
    // showing that it is printing.
    if (frame.kind != varnix::emulator::FrameKind::Data) return;
    std::unique_lock<std::mutex> lock(mutex);
    holding = hold;
    // The limit of 60 seconds keeps a failed test from blocking the printer's thread for good.
    // Once the flag is cleared, later frames pass without waiting.
    released.wait_for(lock, 60s, [&] { return !hold; });
  });

  CRipApp& app = wxGetApp();
  ASSERT_TRUE(PumpUntil([&] { return app.GetPrinterModel_Safe() != 0; }, 30s));
  const std::string path = Env().home() + "/in/cancel.ps";
  guitest::WriteFile(path, TwoPagePostScript());
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  ASSERT_TRUE(Frame().OpenFile(files, wxString(), TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));

  // The row is found by its status text, because its place in the list depends on the other
  // tickets waiting there. The answer is -1 when nothing is printing.
  auto printingRow = [] {
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].status == "Printing...") return long(i);
    return -1L;
  };
  // The result is kept and asserted only further down. A fatal assertion at this point would leave
  // the test while the printer is still held.
  const bool printing = PumpUntil([&] { return printingRow() >= 0; }, 60s);
  if (printing) {
    const long row = printingRow();
    EXPECT_EQ(wxString("cancel.ps[Plates]/Page_0001/01-Cyan.prt"), Rows()[row].document);
    const size_t rowsBefore = Rows().size();
    // The abort command works on the selected row, so the selection has to be made first.
    apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE)->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(Command(ID_XD_MENU_ABORT));
    // Checked without handling further events: the row must have gone by the time the command
    // returns, although the print itself is still held in the printer.
    EXPECT_EQ(rowsBefore - 1, Rows().size()) << "the row goes at once";
    EXPECT_EQ(wxString("Aborting..."), apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS)->GetValue());
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    hold = false;
  }
  released.notify_all();
  ASSERT_TRUE(printing);
  ASSERT_TRUE(WaitForIdle());
  // The hook refers to local variables of this test, so it has to be taken off while they still
  // exist, and only after the road is idle and no frame can be inside it.
  printer.SetFrameHook(nullptr);

  EXPECT_TRUE(Exists("cancel.ps[Plates]/Page_0001/01-Cyan.tif")) << "a cancelled print is no success";
  EXPECT_FALSE(Exists("cancel.ps[Plates]/Page_0001/01-Cyan.prt"));
  EXPECT_FALSE(Exists("cancel.ps[Plates]/Page_0001/02-Black.tif"));
  EXPECT_FALSE(Exists("cancel.ps[Plates]/Page_0002"));
  EXPECT_TRUE(LogText().Contains("Printing aborted: <"));
}

// A page queued for printing twice: the first print takes the page, but
// the second one's print file waits in the page folder, which must stay
// until that print has run.
TEST(RoadDeleteAfter, APageQueuedTwicePrintsTwice) {
  EmulatedPrinter& printer = *TheDevices().printer;
  std::mutex mutex;
  std::condition_variable released;
  // Holding the first data frame keeps the first print from finishing and deleting the page before
  // the second print of the same page has been queued.
  bool hold = true;
  printer.SetFrameHook([&](const varnix::emulator::RecordedFrame& frame) {
    if (frame.kind != varnix::emulator::FrameKind::Data) return;
    std::unique_lock<std::mutex> lock(mutex);
    released.wait_for(lock, 60s, [&] { return !hold; });
  });

  CRipApp& app = wxGetApp();
  ASSERT_TRUE(PumpUntil([&] { return app.GetPrinterModel_Safe() != 0; }, 30s));
  const std::string path = Env().home() + "/in/twice.ps";
  guitest::WriteFile(path, TwoPagePostScript());
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  ASSERT_TRUE(Frame().OpenFile(files, wxString(), TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));

  const wxString cyan = wxString::FromUTF8(Jobs() + "twice.ps[Plates]/Page_0001/01-Cyan.tif");
  const bool printing = PumpUntil([&] { return app.IsPrinting(); }, 60s);
  if (printing) {
    // The same page again, also with the delete option, so both prints want to remove it.
    // Whichever comes last must cope with a page that is already gone.
    EXPECT_TRUE(Frame().PrintFile(cyan, wxString(), TICKET_DELETE_AFTER_PRINT));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    hold = false;
  }
  released.notify_all();
  ASSERT_TRUE(printing);
  ASSERT_TRUE(WaitForIdle());
  printer.SetFrameHook(nullptr);

  const wxString log = LogText();
  // The text stops before the extension, so it matches the line of either print file whatever
  // number was added to its name.
  const wxString done = "Printing done: <" + wxString::FromUTF8(Jobs()) + "twice.ps[Plates]/Page_0001/01-Cyan";
  size_t prints = 0;
  // The search goes on one character behind each hit; starting at the hit itself would find the
  // same line for ever.
  for (size_t at = log.find(done); at != wxString::npos; at = log.find(done, at + 1)) ++prints;
  EXPECT_EQ(2u, prints) << log;
  // Limited to this job's path, because the log may also hold the aborted prints of other jobs.
  EXPECT_FALSE(log.Contains("Printing aborted: <" + wxString::FromUTF8(Jobs()) + "twice.ps"));
  EXPECT_FALSE(Exists("twice.ps[Plates]")) << "the job folder goes once every print has run";
}

}  // namespace
