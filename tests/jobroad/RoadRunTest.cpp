// The whole road in Run mode: jobs submitted through OpenFile are
// rasterised by the real interpreter, listed in the Controller tree, and
// every separation is converted and streamed to the emulated printer.
#include <regex>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "AppTestSupport.h"
#include "JobRoadSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "ThreadEvents.h"
#include "Ticket.h"

namespace {

using namespace std::chrono_literals;
using apptest::Env;
using namespace roadtest;

apptest::ScenarioRegistration runScenario("RoadRun", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // Separations must outlast their printing: the tests convert them again for comparison and
      // print some a second time.
      WriteQueue(env.support(), "Plates", [](CQueueDocument& queue) { queue.SetDeleteAfter(false); });
      apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=1\nLastQueue=Plates\n");
      InstallDevices(true);
    },
    nullptr});

std::string Jobs() { return Env().home() + "/VarnixJobs/"; }

std::string WriteJob(const std::string& name, const std::string& text) {
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, text);
  return path;
}

bool WaitForPrinter() {
  CRipApp& app = wxGetApp();
  // Both values are awaited, since a model alone does not yet show that the serial number has been
  // read. The model falls back to 0 when the printer is unplugged.
  return PumpUntil([&] { return app.GetPrinterModel_Safe() == 0x6104 && !app.GetPrinterSerial_Safe().empty(); },
                   30s);
}

// What the print step makes of a page, made again beside the test.
std::vector<unsigned char> PrintFileOf(const std::string& tiff) {
  CRipApp& app = wxGetApp();
  // The same queue and application settings are used as for the real print, so the bytes can be
  // compared one to one. The reference file lies outside the jobs folder, where a leftover ".prt"
  // would fail the first test.
  return ReferencePrintFile(wxString::FromUTF8(tiff), *app.FindQueue("Plates"), app,
                            Env().home() + "/reference.prt");
}

// Searches each recorded snapshot, so a state that has long since left the list is still found. It
// says nothing about the order in which states appeared.
bool SawRow(const EventRecorder& recorder, const std::function<bool(const Row&)>& match) {
  for (const Snapshot& shot : recorder.snapshots)
    for (const Row& row : shot.rows)
      if (match(row)) return true;
  return false;
}

TEST(RoadRun, PdfAndPostScriptAreRippedListedAndStreamedToThePrinter) {
  ASSERT_TRUE(WaitForPrinter());
  // What the other tests printed before.
  const size_t printedBefore = TheDevices().printer->ReceivedData().size();
  const std::string ps = WriteJob("plates.ps", TwoPagePostScript());
  const std::string pdf = WriteJob("plates.pdf", TwoPagePdf());
  // Set up before OpenFile, so that the first changes of the list are recorded too.
  EventRecorder recorder;
  wxArrayString files;
  files.Add(wxString::FromUTF8(ps));
  files.Add(wxString::FromUTF8(pdf));
  // No queue is named here; the "[Plates]" in the folder names checked below shows where the jobs
  // went.
  ASSERT_TRUE(Frame().OpenFile(files, wxString(), TICKET_AUTO_PRINTING));

  // Each file is a waiting row until its thread reports.
  std::vector<Row> rows = Rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(0, rows[0].picture);
  EXPECT_EQ(wxString::FromUTF8(ps), rows[0].document);
  EXPECT_EQ(wxString::FromUTF8(pdf), rows[1].document);
  EXPECT_EQ(wxString("Waiting..."), rows[1].status);
  EXPECT_EQ(wxString::Format("%d bytes", int(TwoPagePostScript().size())), rows[0].size);
  EXPECT_TRUE(std::regex_match(rows[0].submitted.ToStdString(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << rows[0].submitted;

  ASSERT_TRUE(WaitForIdle());

  // What the Tasks List showed on the way.
  EXPECT_TRUE(SawRow(recorder, [&](const Row& row) {
    return row.document == wxString::FromUTF8(ps) && row.status == "Ripping..." && row.picture == 0;
  }));
  EXPECT_TRUE(SawRow(recorder, [&](const Row& row) {
    // Picture 1 goes with a print file's row and 0 with a submitted job's. A print row names its
    // file relative to the jobs folder, while a job row shows the full path of its source.
    return row.picture == 1 && row.status == "Waiting..." &&
           row.document == "plates.ps[Plates]/Page_0002/01-Cyan.prt";
  }));
  EXPECT_TRUE(SawRow(recorder, [&](const Row& row) {
    return row.picture == 1 && row.status == "Printing..." && row.document.EndsWith(".prt") &&
           row.size.EndsWith(" kB");
  }));
  bool fullGaugeBeforeDone = false;
  for (const Snapshot& shot : recorder.snapshots)
    if (shot.eventId == ID_PRINT_JOB_CONTROL && shot.code == JOB_PRINT_DONE)
      fullGaugeBeforeDone = shot.printingGauge == 100;
  EXPECT_TRUE(fullGaugeBeforeDone);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(0, apptest::FrameControl<wxGauge>(ID_GAUGE_PRINTING)->GetValue());
  EXPECT_EQ(0, apptest::FrameControl<wxGauge>(ID_GAUGE_INTERPRETATION)->GetValue());
  EXPECT_EQ(0, apptest::FrameControl<wxGauge>(ID_GAUGE_OUTPUT)->GetValue());

  // Job, page and separation nodes.
  for (const std::string job : {"plates.ps[Plates]", "plates.pdf[Plates]"}) {
    const wxTreeItemId node = NodeOf(wxString::FromUTF8(Jobs() + job));
    ASSERT_TRUE(node.IsOk()) << job;
    // Children are compared as a list, so a missing, extra or misplaced page fails as well.
    EXPECT_EQ((std::vector<wxString>{"Page_0001", "Page_0002"}), ChildTexts(node)) << job;
    const wxTreeItemId page = NodeOf(wxString::FromUTF8(Jobs() + job + "/Page_0002"));
    ASSERT_TRUE(page.IsOk());
    EXPECT_EQ((std::vector<wxString>{"01-Cyan.tif", "02-Black.tif"}), ChildTexts(page)) << job;
  }

  // Every separation reached the printer as its print file, in order; the
  // print files are gone, the separations stay.
  std::vector<std::string> tiffs = FilesEndingIn(Jobs() + "plates.ps[Plates]", ".tif");
  const std::vector<std::string> pdfTiffs = FilesEndingIn(Jobs() + "plates.pdf[Plates]", ".tif");
  // The PostScript job's files come before the PDF's, in the order of submission, because the
  // printer's data is one stream without regard to jobs.
  tiffs.insert(tiffs.end(), pdfTiffs.begin(), pdfTiffs.end());
  // Two jobs of two pages with two separations each make 8 files.
  ASSERT_EQ(8u, tiffs.size());
  std::vector<unsigned char> expected;
  for (const std::string& tiff : tiffs) {
    const std::vector<unsigned char> bytes = PrintFileOf(tiff);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  const std::vector<unsigned char> everything = TheDevices().printer->ReceivedData();
  // Must hold before the slice below, which would otherwise start past the end of the data.
  ASSERT_GE(everything.size(), printedBefore);
  const std::vector<unsigned char> received(everything.begin() + static_cast<std::ptrdiff_t>(printedBefore),
                                            everything.end());
  EXPECT_EQ(expected.size(), received.size());
  // Compared as a bool, so that a failure prints the message and not two whole print streams.
  EXPECT_TRUE(expected == received) << "the printer got other bytes than the print files";
  EXPECT_TRUE(FilesEndingIn(Jobs(), ".prt").empty());
  EXPECT_TRUE(LogText().Contains("Converting done: <" + wxString::FromUTF8(Jobs()) +
                                 "plates.ps[Plates]/Page_0001/01-Cyan.prt>."));
}

TEST(RoadRun, HoldModePrintsOnlyOnRequestFromTheControllerTree) {
  ASSERT_TRUE(WaitForPrinter());
  ASSERT_TRUE(Command(ID_XD_MENUITEM_CONTR_HOLD));
  varnix::emulator::EmulatedPrinter& printer = *TheDevices().printer;
  // Read after the earlier prints are through; the later checks add to this count.
  const uint64_t before = printer.ReceivedDataBytes();
  wxArrayString files;
  files.Add(wxString::FromUTF8(WriteJob("hold.ps", TwoPagePostScript())));
  // The same call with ticket 0 does print in Run mode, as RippedSeparation relies on, so it is
  // the Hold command that keeps the printer idle here.
  ASSERT_TRUE(Frame().OpenFile(files, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(before, printer.ReceivedDataBytes()) << "Hold mode prints nothing by itself";

  // Print Separation(s) on a page node prints its two separations.
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  const wxString page = wxString::FromUTF8(Jobs() + "hold.ps[Plates]/Page_0001");
  // Leaves the page as the only selected node, so that the command prints its two separations and
  // no others.
  tree->UnselectAll();
  tree->SelectItem(NodeOf(page));
  ASSERT_TRUE(Command(ID_XD_MENU_PRINTSEP));
  ASSERT_TRUE(WaitForIdle());
  // The expected growth is worked out by converting both files again, not taken from a fixed
  // number, so it follows the queue's settings.
  const uint64_t twoSeparations = PrintFileOf((page + "/01-Cyan.tif").ToStdString()).size() +
                                  PrintFileOf((page + "/02-Black.tif").ToStdString()).size();
  EXPECT_EQ(before + twoSeparations, printer.ReceivedDataBytes());

  // A double click on a separation asks first; Cancel prints nothing.
  const wxString cyan = page + "/01-Cyan.tif";
  auto activate = [&] {
    // The event is made by hand and handled at once by the tree, as a double click would be.
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, NodeOf(cyan));
    tree->HandleWindowEvent(event);
  };
  varnix::ScriptedAlertService& alerts = *TheDevices().alerts;
  // Other tests may have raised alerts already, so only the growth of this count shows that
  // exactly one question was asked.
  const size_t asked = alerts.AskedCount();
  // The answer has to be scripted before the node is activated. The alternate button is Cancel and
  // the default one Print, as the titles checked below show.
  alerts.Script({varnix::ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  activate();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(before + twoSeparations, printer.ReceivedDataBytes());
  ASSERT_EQ(asked + 1, alerts.AskedCount());
  const varnix::AlertRequest question = alerts.Asked().back();
  EXPECT_EQ(wxString("Would you like to print the file\n<" + cyan + ">\nto <Plates> queue?"),
            question.message);
  EXPECT_EQ(wxString("Print"), question.defaultTitle);
  EXPECT_EQ(wxString("Cancel"), question.alternateTitle);

  alerts.Script({varnix::ScriptedAlertService::Respond(varnix::eAlertDefault)});
  activate();
  ASSERT_TRUE(WaitForIdle());
  // The cyan file counts twice in the total: once as part of its page and once for this double
  // click.
  EXPECT_EQ(before + twoSeparations + PrintFileOf(cyan.ToStdString()).size(),
            printer.ReceivedDataBytes());
  EXPECT_TRUE(wxFileName::FileExists(cyan)) << "without delete-after the page stays";
  // Back to Run mode, because the mode belongs to the application and the tests after this one
  // expect their jobs to print.
  ASSERT_TRUE(Command(ID_XD_MENUITEM_CONTR_RUN));
}

// Rips a job of its own (printed too, in Run mode), for a test that prints
// its pages again; the path of one of its separations.
wxString RippedSeparation(const std::string& job) {
  wxArrayString files;
  files.Add(wxString::FromUTF8(WriteJob(job, TwoPagePostScript())));
  // An empty path reports the failure: the callers' check that the file exists then stops their
  // test. On success the job has also been printed, so a byte count taken afterwards covers only
  // what the caller prints.
  if (!Frame().OpenFile(files, "Plates", 0) || !WaitForIdle()) return wxString();
  return wxString::FromUTF8(Jobs() + job + "[Plates]/Page_0002/01-Cyan.tif");
}

TEST(RoadRun, WithoutAPrinterPrintingShowsTheBoxAndWritesNothing) {
  ASSERT_TRUE(WaitForPrinter());
  // Ripped while the printer is still connected, since in Run mode the job is printed as well.
  const wxString cyan = RippedSeparation("nobox.ps");
  ASSERT_TRUE(wxFileName::FileExists(cyan));
  TheDevices().printer->Unplug();
  CRipApp& app = wxGetApp();
  // The program notices the unplugging only after a while. Printing before the model is 0 could
  // still find the old printer.
  ASSERT_TRUE(PumpUntil([&] { return app.GetPrinterModel_Safe() == 0; }, 30s));

  // Starts as true, so the check below passes only if PrintFile itself returned false.
  bool printed = true;
  wxString message;
  // PrintFile blocks in a modal box; the hook expects that box, answers it with OK and keeps its
  // text.
  wxTEST_DIALOG(printed = Frame().PrintFile(cyan, "Plates", 0),
                MessageBoxSeen(wxID_OK, &message));
  EXPECT_FALSE(printed);
  EXPECT_EQ(wxString("No printer found!\n\nPlease make sure that the printer is switched on and "
                     "connected."),
            message);
  // The refusal comes before the conversion, so no print file is left beside the separation.
  EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(Jobs() + "nobox.ps[Plates]/Page_0002/01-Cyan.prt")));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(LogText().Contains("No printer found!"));

  // The devices are shared, so the printer is put back and recognised again before the next test.
  TheDevices().printer->Replug();
  EXPECT_TRUE(WaitForPrinter());
}

// A separation may be named with any character (a spot colour's name):
// the print step logs and shows it escaped, and prints it.
TEST(RoadRun, ASeparationNamedWithControlCharactersIsPrintedAndLoggedEscaped) {
  ASSERT_TRUE(WaitForPrinter());
  const wxString cyan = RippedSeparation("named.ps");
  ASSERT_TRUE(wxFileName::FileExists(cyan));
  const wxString page = wxString::FromUTF8(Jobs() + "named.ps[Plates]/Page_0002/");
  // The name holds a line break followed by text shaped like a log entry of its own, and then an
  // escape character that begins a terminal sequence.
  const wxString spot = page + wxString::FromUTF8("03-Spot\n12:00:00: Ripping done!\x1b[2J.tif");
  // A copy of the cyan separation gives the odd name valid content, so only the name differs from
  // an ordinary print.
  ASSERT_TRUE(wxCopyFile(cyan, spot));
  varnix::emulator::EmulatedPrinter& printer = *TheDevices().printer;
  const uint64_t before = printer.ReceivedDataBytes();
  EventRecorder recorder;
  ASSERT_TRUE(Frame().PrintFile(spot, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  // The real, unescaped name opens the file here; escaping concerns only what is logged and shown.
  EXPECT_EQ(before + PrintFileOf(spot.utf8_string()).size(), printer.ReceivedDataBytes());

  // Here the line break is the two characters backslash and n, and the escape character is the
  // four characters \x1b. The ending is .prt because the messages name the print file.
  const wxString shown = page + "03-Spot\\n12:00:00: Ripping done!\\x1b[2J.prt";
  for (const wxString& line : {"Converting done: <" + shown + ">.", "Printing file: <" + shown + ">.",
                               "Printing done: <" + shown + ">."})
    EXPECT_TRUE(LogText().Contains(line)) << line << "\n" << LogText();
  // Finding the escaped lines is not enough: the raw line break would also have put a false entry
  // at the start of a log line.
  EXPECT_FALSE(LogText().Contains("\n12:00:00: Ripping done!")) << LogText();
  EXPECT_FALSE(LogText().Contains("\x1b")) << LogText();
  EXPECT_TRUE(SawRow(recorder, [](const Row& row) {
    return row.document == "named.ps[Plates]/Page_0002/03-Spot\\n12:00:00: Ripping done!\\x1b[2J.prt";
  }));
}

}  // namespace
