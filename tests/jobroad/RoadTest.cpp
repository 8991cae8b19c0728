// The job road without a window: real jobs through the real interpreter,
// print files streamed to the emulated printer, and what the road shows
// recorded by a view that stands in for the main window. Run, Hold,
// delete-after, cancels, a failed RIP and a print error answered Abort.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include "DeviceEmulator.h"
#include "DeviceTypeReader.h"
#include "JobRoad.h"
#include "LogLines.h"
#include "QueueDocument.h"
#include "RipAppCore.h"
#include "RoadJobs.h"
#include "ScratchFolder.h"
#include "ScriptedAlertService.h"
#include "SmallDisk.h"
#include "SpoolManager.h"
#include "TestUsers.h"
#include "ThreadEvents.h"
#include "Ticket.h"
#include "UnfinishedMark.h"
#include "UsbTransport.h"

namespace {

using namespace std::chrono_literals;
using namespace roadtest;
using varnix::ScriptedAlertService;
using varnix::emulator::EmulatedPrinter;
using varnix::emulator::StateReply;

// What the main window would show, as plain values.
class RecordingView : public CJobRoadView {
 public:
  struct StatusChange {
    wxString document;
    wxString status;
  };

  void SetRipStatus(const wxString& text) override { ripStatus = text; }
  void SetPrinterStatus(const wxString& text) override { printerStatus = text; }
  void SetPrinterId(const wxString& text) override { printerId = text; }
  void SetPrinterDetails(const wxString& text) override { details = text; }
  void SetGauge(Gauge gauge, int value) override {
    gauges[gauge] = value;
    if (gauge == kPrintingGauge) printingValues.push_back(value);
  }
  void AppendToLogPage(const wxString& text) override { logPage += text; }
  void AddTaskRow(const TaskRow& row) override {
    rows.push_back(row);
    everyRow.push_back(row);
  }
  void SetTaskStatus(const CTicket* ticket, const wxString& status) override {
    for (TaskRow& row : rows)
      if (row.ticket == ticket) {
        row.status = status;
        statusChanges.push_back({row.document, status});
      }
  }
  void RemoveTaskRows(const CTicket* ticket) override {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const TaskRow& row) { return row.ticket == ticket; }),
               rows.end());
  }
  // A file brings its page folder and job folder with it, as in the tree.
  void AddToTree(const wxArrayString& files) override {
    for (const wxString& file : files) {
      const wxFileName name(file);
      tree.insert(file);
      tree.insert(name.GetPath());
      tree.insert(wxFileName(name.GetPath()).GetPath());
    }
  }
  // A node goes with everything below it.
  void RemoveTreeNode(const wxString& path) override {
    removedNodes.push_back(path);
    for (auto it = tree.begin(); it != tree.end();)
      it = (*it == path || it->StartsWith(path + "/")) ? tree.erase(it) : std::next(it);
  }
  void ShowError(const wxString& message, const wxString& caption) override {
    errors.push_back(caption + ": " + message);
  }

  bool SawStatus(const wxString& document, const wxString& status) const {
    for (const StatusChange& change : statusChanges)
      if (change.document == document && change.status == status) return true;
    return false;
  }

  wxString ripStatus, printerStatus, printerId, details, logPage;
  int gauges[3] = {0, 0, 0};
  std::vector<int> printingValues;
  std::vector<TaskRow> rows;
  std::vector<TaskRow> everyRow;
  std::vector<StatusChange> statusChanges;
  std::set<wxString> tree;
  std::vector<wxString> removedNodes;
  std::vector<wxString> errors;
};

// Where the worker threads post: hands every event to the road, as the
// main window's event table does.
class RoadEvents : public wxEvtHandler {
 public:
  RoadEvents() {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      if (!road || !road->Dispatch(event)) event.Skip();
    });
  }
  CJobRoad* road = nullptr;
};

// Replaces the first occurrence of a text; the test fails when there is none.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
  text.replace(at, from.size(), to);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RoadTest : public testing::Test {
 protected:
  RoadTest() {
    setenv("HOME", Path("home").c_str(), 1);
    setenv("VARNIXRIP_SUPPORT_DIR", VARNIX_STAGE_SUPPORT_DIR, 1);
    core = std::make_unique<CRipAppCore>();
    wxMemoryInputStream empty("", 0);
    wxFileConfig config(empty);
    core->InitPaths(config, wxString::FromUTF8(Path("home/")));
    core->ReadSettings(config);
    wxFileName::Mkdir(core->GetPathTempFiles(), 0777, wxPATH_MKDIR_FULL);
    auto* devices = new CDeviceTypeReader;
    devices->LoadFile(core->GetDevicesFilename());
    core->SetDevicesReader(devices);

    WriteQueue(Path(""), "Plates", [](CQueueDocument& queue) { queue.SetDeleteAfter(false); });
    WriteQueue(Path(""), "Sweep", [](CQueueDocument& queue) { queue.SetDeleteAfter(true); });
    core->GetQueueList().Load(wxString::FromUTF8(Path("Queues/")));

    bus = std::make_shared<varnix::emulator::EmulatedBus>();
    printer = &bus->AddPrinter(0x6104, "VX100-0001");
    varnix::InstallUsbTransport(bus);
    alerts = std::make_shared<ScriptedAlertService>();
    varnix::InstallAlertService(alerts);

    road = std::make_unique<CJobRoad>(*core, view, &events);
    events.road = road.get();
  }

  ~RoadTest() override {
    // The threads go first, joined while what they post to exists.
    road->StopStatusThread();
    road->StopWorkerThreads();
    events.SetEvtHandlerEnabled(false);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    core->FreeAllTickets();
    core->ReleaseConnection_Safe();
    varnix::InstallUsbTransport(nullptr);
    varnix::InstallAlertService(nullptr);
  }

  std::string Path(const std::string& relative) const { return scratch.Path() + "/" + relative; }
  std::string Jobs() const { return std::string(core->GetPathTempFiles().utf8_str()); }
  wxString JobsW(const std::string& relative) const {
    return core->GetPathTempFiles() + wxString::FromUTF8(relative);
  }
  bool Exists(const std::string& relative) const { return wxFileName::Exists(JobsW(relative)); }

  wxString WriteJob(const std::string& name, const std::string& text) const {
    const std::string path = Path("in/" + name);
    wxFileName::Mkdir(wxString::FromUTF8(Path("in")), 0777, wxPATH_MKDIR_FULL);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return wxString::FromUTF8(path);
  }

  bool Submit(const std::vector<wxString>& paths, const wxString& queue, int options) {
    wxArrayString files;
    for (const wxString& path : paths) files.Add(path);
    return road->OpenFile(files, queue, options);
  }

  // The printer the status thread would have found.
  void PrinterFound() {
    core->SetPrinterModel_Safe(0x6104);
    core->SetPrinterSerial_Safe("VX100-0001");
  }

  // Handles the road's events until the condition holds.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxAppConsole::GetInstance()->ProcessPendingEvents();
      std::this_thread::sleep_for(2ms);
    }
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    return true;
  }
  // Until no RIP or print ticket is left.
  bool WaitForIdle() {
    return PumpUntil([&] { return !road->HasTasks() && !road->IsTaskRunning(); });
  }

  std::vector<unsigned char> PrintFileOf(const wxString& tiff) {
    return ReferencePrintFile(tiff, *core->GetQueueList().Find("Plates"), *core,
                              Path("reference.prt"));
  }

  // Holds the printer's first data frame until Release.
  void HoldFirstDataFrame() {
    printer->SetFrameHook([this](const varnix::emulator::RecordedFrame& frame) {
      if (frame.kind != varnix::emulator::FrameKind::Data) return;
      std::unique_lock<std::mutex> lock(holdMutex);
      released.wait_for(lock, 60s, [&] { return !holding; });
    });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(holdMutex);
      holding = false;
    }
    released.notify_all();
  }

  const TaskRow* RowWithStatus(const wxString& status) const {
    for (const TaskRow& row : view.rows)
      if (row.status == status) return &row;
    return nullptr;
  }

  ScratchFolder scratch;
  LogLines log;
  std::unique_ptr<CRipAppCore> core;
  RecordingView view;
  RoadEvents events;
  std::shared_ptr<varnix::emulator::EmulatedBus> bus;
  EmulatedPrinter* printer = nullptr;
  std::shared_ptr<ScriptedAlertService> alerts;
  std::unique_ptr<CJobRoad> road;
  std::mutex holdMutex;
  std::condition_variable released;
  bool holding = true;
};

TEST_F(RoadTest, RunRipsListsAndStreamsEverySeparationToThePrinter) {
  PrinterFound();
  core->SetAutoPrinting(true);
  const wxString ps = WriteJob("plates.ps", TwoPagePostScript());
  const wxString pdf = WriteJob("plates.pdf", TwoPagePdf());
  ASSERT_TRUE(Submit({ps, pdf}, wxString(), TICKET_AUTO_PRINTING));

  // Each file is a waiting row until its thread reports.
  ASSERT_EQ(2u, view.rows.size());
  EXPECT_EQ(int(TaskRow::kRipJob), view.rows[0].picture);
  EXPECT_EQ(ps, view.rows[0].document);
  EXPECT_EQ(pdf, view.rows[1].document);
  EXPECT_EQ(wxString("Waiting..."), view.rows[1].status);
  EXPECT_EQ(wxString::Format("%d bytes", int(TwoPagePostScript().size())), view.rows[0].size);
  EXPECT_TRUE(std::regex_match(view.rows[0].submitted.ToStdString(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(view.SawStatus(ps, "Ripping..."));
  EXPECT_TRUE(view.SawStatus("plates.ps[Plates]/Page_0002/01-Cyan.prt", "Printing..."));
  EXPECT_TRUE(view.rows.empty());
  EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(view.gauges, view.gauges + 3));
  EXPECT_NE(view.printingValues.end(),
            std::find(view.printingValues.begin(), view.printingValues.end(), 100));

  // Job, page and separation nodes; every separation reached the printer
  // as its print file, in order; the print files are gone, the pages stay.
  std::vector<std::string> tiffs = FilesEndingIn(Jobs() + "plates.ps[Plates]", ".tif");
  const std::vector<std::string> pdfTiffs = FilesEndingIn(Jobs() + "plates.pdf[Plates]", ".tif");
  tiffs.insert(tiffs.end(), pdfTiffs.begin(), pdfTiffs.end());
  ASSERT_EQ(8u, tiffs.size());
  std::vector<unsigned char> expected;
  for (const std::string& tiff : tiffs) {
    EXPECT_EQ(1u, view.tree.count(wxString::FromUTF8(tiff))) << tiff;
    const std::vector<unsigned char> bytes = PrintFileOf(wxString::FromUTF8(tiff));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(1u, view.tree.count(JobsW("plates.pdf[Plates]/Page_0002")));
  EXPECT_TRUE(expected == printer->ReceivedData()) << "the printer got other bytes than the print files";
  EXPECT_TRUE(FilesEndingIn(Jobs(), ".prt").empty());
  EXPECT_TRUE(log.Contains("Converting done: <" + JobsW("plates.ps[Plates]/Page_0001/01-Cyan.prt") + ">."));
  EXPECT_EQ(8u, log.Count("Printing done: <"));
}

TEST_F(RoadTest, HoldRipsAndListsButPrintsOnlyWhatIsAskedFor) {
  PrinterFound();
  core->SetAutoPrinting(false);
  ASSERT_TRUE(Submit({WriteJob("hold.ps", TwoPagePostScript())}, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(0u, printer->ReceivedDataBytes()) << "Hold prints nothing by itself";
  const wxString cyan = JobsW("hold.ps[Plates]/Page_0001/01-Cyan.tif");
  const wxString black = JobsW("hold.ps[Plates]/Page_0001/02-Black.tif");
  EXPECT_EQ(1u, view.tree.count(cyan));
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "hold.ps[Plates]", ".tif").size());

  wxArrayString page;
  page.Add(cyan);
  page.Add(black);
  road->PrintWithCurrentQueue(page);
  ASSERT_TRUE(WaitForIdle());
  std::vector<unsigned char> expected = PrintFileOf(cyan);
  const std::vector<unsigned char> second = PrintFileOf(black);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_TRUE(expected == printer->ReceivedData());
  EXPECT_TRUE(wxFileName::FileExists(cyan)) << "without delete-after the page stays";
  EXPECT_TRUE(FilesEndingIn(Jobs(), ".prt").empty());
}

TEST_F(RoadTest, DeleteAfterTakesPrintedPagesAndTheFoldersTheyEmpty) {
  PrinterFound();
  core->SetAutoPrinting(true);
  ASSERT_TRUE(Submit({WriteJob("gone.ps", TwoPagePostScript())}, "Sweep",
                     TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_GT(printer->ReceivedDataBytes(), 0u);
  EXPECT_FALSE(Exists("gone.ps[Plates]"));
  EXPECT_FALSE(Exists("gone.ps[Sweep]")) << "the job folder goes with its last page";
  EXPECT_TRUE(wxFileName::DirExists(core->GetPathTempFiles()));
  EXPECT_TRUE(view.tree.empty());
  EXPECT_NE(view.removedNodes.end(),
            std::find(view.removedNodes.begin(), view.removedNodes.end(), JobsW("gone.ps[Sweep]")));
  EXPECT_FALSE(log.Contains("Unable to delete"));
}

TEST_F(RoadTest, APrintCancelledFromTheTasksListKeepsItsPageAndTheOthersGoOn) {
  PrinterFound();
  core->SetAutoPrinting(true);
  HoldFirstDataFrame();
  ASSERT_TRUE(Submit({WriteJob("cancel.ps", TwoPagePostScript())}, "Sweep",
                     TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));
  const bool printing = PumpUntil([&] { return RowWithStatus("Printing...") != nullptr; });
  if (printing) {
    const TaskRow row = *RowWithStatus("Printing...");
    EXPECT_EQ(wxString("cancel.ps[Sweep]/Page_0001/01-Cyan.prt"), row.document);
    const size_t rowsBefore = view.rows.size();
    road->AbortTasks({row.ticket});
    EXPECT_EQ(rowsBefore - 1, view.rows.size()) << "the row goes at once";
    EXPECT_EQ(wxString("Aborting..."), view.printerStatus);
  }
  Release();
  ASSERT_TRUE(printing);
  ASSERT_TRUE(WaitForIdle());
  printer->SetFrameHook(nullptr);

  EXPECT_TRUE(Exists("cancel.ps[Sweep]/Page_0001/01-Cyan.tif")) << "a cancelled print is no success";
  EXPECT_FALSE(Exists("cancel.ps[Sweep]/Page_0001/01-Cyan.prt"));
  EXPECT_FALSE(Exists("cancel.ps[Sweep]/Page_0001/02-Black.tif"));
  EXPECT_FALSE(Exists("cancel.ps[Sweep]/Page_0002"));
  EXPECT_TRUE(log.Contains("Printing aborted: <"));
  // The cancelled job is cut at a row boundary and finishes on the device.
  EXPECT_EQ(4u, log.Count("Printing done: <"));
}

TEST_F(RoadTest, CancellingRipJobsEndsThemAndTheNextJobRuns) {
  const wxString endless = WriteJob("endless.ps", EndlessPostScript());
  const wxString waiting = WriteJob("waiting.ps", TwoPagePostScript());
  ASSERT_TRUE(Submit({endless, waiting}, wxString(), 0));
  ASSERT_TRUE(PumpUntil([&] { return view.rows.size() == 2 && view.rows[0].status == "Ripping..."; }));
  CTicket* running = view.rows[0].ticket;
  CTicket* queued = view.rows[1].ticket;

  road->AbortTasks({queued});
  ASSERT_EQ(1u, view.rows.size()) << "a waiting job's row goes at once";
  EXPECT_EQ(running, view.rows[0].ticket);
  road->AbortTasks({running});
  EXPECT_TRUE(view.rows.empty());
  EXPECT_EQ(wxString("Aborting..."), view.ripStatus);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(log.Contains("Ripping aborted!"));
  EXPECT_FALSE(Exists("waiting.ps[Plates]")) << "the folder of a job that never ran goes";
  EXPECT_TRUE(wxFileName::FileExists(waiting)) << "a file of the user stays";
  EXPECT_FALSE(Exists("endless.ps[Plates]")) << "a stopped job's empty folder goes";

  ASSERT_TRUE(Submit({waiting}, wxString(), 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "waiting.ps[Plates]", ".tif").size());
  EXPECT_EQ(wxString("Ready"), view.ripStatus);
}

TEST_F(RoadTest, AFailedRipShowsNothingAndTakesItsSpooledInput) {
  const wxString broken = WriteJob("broken.ps", BrokenPostScript());
  const wxString empty = WriteJob("empty.ps", EmptyPagePostScript());
  ASSERT_TRUE(Submit({broken}, "Plates", TICKET_DELETE_INPUT));
  ASSERT_TRUE(Submit({empty}, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(wxFileName::FileExists(broken)) << "a spooled job's file goes when its RIP ends";
  EXPECT_TRUE(wxFileName::FileExists(empty));
  EXPECT_TRUE(log.Contains("Ripping error (code "));
  EXPECT_TRUE(log.Contains("The RIP generated no output files."));
  EXPECT_TRUE(view.rows.empty());
  EXPECT_TRUE(view.tree.empty());
  EXPECT_FALSE(Exists("broken.ps[Plates]"));
  EXPECT_FALSE(Exists("empty.ps[Plates]")) << "a page folder left empty by blank separations goes";
  EXPECT_EQ(0, view.gauges[CJobRoadView::kInterpretationGauge]);
}

// A PDF file of the given objects ("1 0 obj" ... numbered from 1), with
// its cross-reference table; object 1 is the catalogue.
std::string PdfOfObjects(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

struct PagelessJob {
  const char* name;
  std::string content;
};

// The interpreter ends these well without a page; each is a failed job
// whose empty folder goes, not a job "done" without output.
TEST_F(RoadTest, AJobWithoutAPageFailsAndLeavesNoFolder) {
  const PagelessJob jobs[] = {
      {"header.pdf", "%PDF-1.4\n"},
      {"cut.pdf", TwoPagePdf().substr(0, 10)},
      {"loop.pdf", PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"})},
  };
  for (const PagelessJob& job : jobs) {
    log.lines.clear();
    ASSERT_TRUE(Submit({WriteJob(job.name, job.content)}, "Plates", 0));
    ASSERT_TRUE(WaitForIdle()) << job.name;
    EXPECT_TRUE(log.Contains("Ripping error: the job has no page!")) << job.name;
    EXPECT_FALSE(log.Contains("Ripping done!")) << job.name;
    EXPECT_FALSE(log.Contains("The RIP generated no output files.")) << job.name;
    const wxString folder = JobsW(std::string(job.name) + "[Plates]");
    EXPECT_FALSE(wxFileName::Exists(folder)) << job.name;
    EXPECT_NE(view.removedNodes.end(),
              std::find(view.removedNodes.begin(), view.removedNodes.end(), folder))
        << job.name;
  }
  EXPECT_TRUE(view.rows.empty());
  EXPECT_TRUE(view.tree.empty());
}

// Nothing of an aborted job stays, running or waiting: neither the page
// folders its run made and left empty nor a page it had written, which
// would be listed as a job.
TEST_F(RoadTest, AnAbortedJobLeavesNothingOfWhatItWrote) {
  // Read in several buffers: once the job is being read, the device has
  // made (and emptied) its folder.
  std::string padded = "%!PS\n";
  for (int i = 0; i < 400; ++i) padded += "% a padding line that makes the job span several read buffers\n";
  padded += EndlessPostScript().substr(5);
  ASSERT_TRUE(Submit({WriteJob("stopped.ps", padded)}, "Plates", 0));
  ASSERT_TRUE(PumpUntil([&] { return view.gauges[CJobRoadView::kInterpretationGauge] > 0; }));
  // Page folders as the devices make them before a page is written.
  for (const char* folder : {"Pages", "Page_0001", "Page_0002"})
    ASSERT_TRUE(wxFileName::Mkdir(JobsW(std::string("stopped.ps[Plates]/") + folder)));
  ASSERT_TRUE(Submit({WriteJob("kept.ps", EndlessPostScript())}, "Plates", 0));
  const std::string keptPage = Path("home/VarnixJobs/kept.ps[Plates]/Page_0001");
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(keptPage)));
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(keptPage + "/../Page_0002")));
  FILE* file = std::fopen((keptPage + "/01-Cyan.tif").c_str(), "wb");
  std::fclose(file);
  road->AbortTasks({view.rows[0].ticket, view.rows[1].ticket});
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(Exists("stopped.ps[Plates]"));
  EXPECT_FALSE(Exists("kept.ps[Plates]"));
  EXPECT_TRUE(std::filesystem::is_empty(Jobs()));
  for (const char* name : {"stopped.ps", "kept.ps"})
    EXPECT_EQ(1u, log.Count("The job <" + wxString::FromUTF8(Path(std::string("in/") + name)) +
                            "> was aborted: it left no output."))
        << name;
  EXPECT_TRUE(view.tree.empty());
}

// A job title of 250 characters gives a spool file of 253 bytes: its job
// folder would be 262 bytes with the queue part, over the file system's
// limit. The file part is cut; the job runs.
TEST_F(RoadTest, ALongFileNameIsCutToFitItsJobFolder) {
  const std::string name = std::string(250, 't') + ".ps";
  ASSERT_TRUE(Submit({WriteJob(name, TwoPagePostScript())}, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  const std::string folder = std::string(244, 't') + ".ps[Plates]";
  EXPECT_EQ(255u, folder.size());
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + folder, ".tif").size()) << log.lines.back();
  EXPECT_TRUE(log.Contains("Ripping done!"));
}

// A queue whose name leaves no room for a job name (the longest a queue
// file allows, and a file name that begins with a three-byte character):
// the job cannot start, says why in the log, and a spooled job's file is
// kept in ".failed".
TEST_F(RoadTest, AJobThatCannotStartIsLoggedAndASpooledOneIsKeptAsFailed) {
  const wxString longQueue(std::string(251, 'Q'));
  const std::string name = "\xe6\x97\xa5\xe6\x9c\xac.ps";  // 日本.ps
  WriteQueue(Path(""), std::string(longQueue.utf8_str()));
  core->GetQueueList().Load(wxString::FromUTF8(Path("Queues/")));
  ASSERT_NE(nullptr, core->GetQueueList().Find(longQueue));
  const std::string ripping = Path("spool/.ripping");
  std::filesystem::create_directories(ripping);
  const std::string spooled = ripping + "/" + name;
  std::ofstream(spooled) << TwoPagePostScript();
  const wxString plain = WriteJob(name, TwoPagePostScript());

  ASSERT_TRUE(Submit({wxString::FromUTF8(spooled)}, longQueue, TICKET_DELETE_INPUT));
  ASSERT_TRUE(Submit({plain}, longQueue, 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(view.everyRow.empty());
  EXPECT_EQ(2u, log.Count("cannot start: unable to create its folder <"));
  EXPECT_TRUE(log.Contains("leaves no room for the file name"));
  EXPECT_FALSE(std::filesystem::exists(spooled));
  EXPECT_TRUE(std::filesystem::exists(Path("spool/.failed/" + name)));
  EXPECT_TRUE(wxFileName::FileExists(plain)) << "a file of the user stays where it is";
  EXPECT_TRUE(std::filesystem::is_empty(Jobs()));
}

// A member may write a queue file by hand: a queue whose values the queue
// editor would refuse runs no job. The job is refused with the reason, and
// a spooled one is kept in ".failed" with it; nothing is rasterised.
TEST_F(RoadTest, AQueueWithValuesTheEditorRefusesRunsNoJob) {
  PrinterFound();  // a Varnix 100: plates of 4 to 12.6 by 4 to 20 inches
  const struct {
    const char* queue;
    std::function<void(std::string&)> handWritten;
    std::string reason;
  } cases[] = {
      {"Wide", [](std::string& ini) { Replace(ini, "ResolutionX=1200", "ResolutionX=100000"); },
       "Resolution W value must be between 1200 and 1200"},
      {"Flat", [](std::string& ini) { Replace(ini, "ResolutionY=600", "ResolutionY=0"); },
       "Resolution H value must be between 600 and 1200"},
      {"Fine", [](std::string& ini) { Replace(ini, "FrequencyLPI=100", "FrequencyLPI=1000"); },
       "Frequency value must be between 50 and 175"},
      {"Huge", [](std::string& ini) { Replace(ini, "MediaSizeX=4", "MediaSizeX=300"); },
       "Media Width value must be between 4.00 inch(es) and 12.60 inch(es)"},
      {"Off", [](std::string& ini) { Replace(ini, "PositionOffsetY=0", "PositionOffsetY=-30"); },
       "Offset H value must be between -1.00 inch(es) and 10.00 inch(es)"},
      {"Feed", [](std::string& ini) { Replace(ini, "LineFeedAdjustment=0", "LineFeedAdjustment=1000"); },
       "Line Feed Adjustment must be between -127 and 127"},
      {"Style", [](std::string& ini) { Replace(ini, "DeviceType=0", "DeviceType=99"); },
       "Please choose a screening style"},
      {"Names", [](std::string& ini) { Replace(ini, "Ink_Name=Magenta", "Ink_Name=Cyan"); },
       "Ink name <Cyan> is used by another separation"},
      {"Curve",
       [](std::string& ini) { Replace(ini, "[Calibration_Curve_Point_0]\nValue=0", "[Calibration_Curve_Point_0]\nValue=150"); },
       "Value Y of the calibration point at Value X 0 must be between 0 and 100"},
  };
  for (const auto& c : cases) {
    WriteQueue(Path(""), c.queue);
    const std::string file = Path(std::string("Queues/") + c.queue + ".ini");
    std::string ini = ReadText(file);
    c.handWritten(ini);
    std::ofstream(file, std::ios::trunc) << ini;
  }
  core->GetQueueList().Load(wxString::FromUTF8(Path("Queues/")));
  const std::string ripping = Path("spool/.ripping");
  std::filesystem::create_directories(ripping);
  for (const auto& c : cases) {
    const std::string spooled = ripping + "/" + c.queue + ".ps";
    std::ofstream(spooled) << TwoPagePostScript();
    ASSERT_TRUE(Submit({wxString::FromUTF8(spooled)}, c.queue, TICKET_DELETE_INPUT)) << c.queue;
    ASSERT_TRUE(Submit({WriteJob(std::string("plain-") + c.queue + ".ps", TwoPagePostScript())}, c.queue, 0));
  }
  ASSERT_TRUE(WaitForIdle());
  for (const auto& c : cases) {
    const wxString why = wxString::Format("its queue <%s> holds values the queue editor refuses: %s", c.queue,
                                          wxString::FromUTF8(c.reason));
    EXPECT_EQ(2u, log.Count("cannot start: " + why + ".")) << c.queue;
    EXPECT_EQ(1u, log.Count("cannot become a job: " + why + ". It was moved to <")) << c.queue;
    EXPECT_TRUE(std::filesystem::exists(Path(std::string("spool/.failed/") + c.queue + ".ps"))) << c.queue;
  }
  EXPECT_TRUE(view.everyRow.empty()) << "no job was taken";
  EXPECT_TRUE(std::filesystem::is_empty(Jobs()));

  // The queue the editor would store runs its job.
  ASSERT_TRUE(Submit({WriteJob("good.ps", TwoPagePostScript())}, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "good.ps[Plates]", ".tif").size());
}

// The print step prints no page with such a queue either.
TEST_F(RoadTest, APageIsNotPrintedWithAQueueTheEditorRefuses) {
  PrinterFound();
  WriteQueue(Path(""), "Feed", [](CQueueDocument& queue) { queue.SetPrintMediaLineFeed(300); });
  core->GetQueueList().Load(wxString::FromUTF8(Path("Queues/")));
  ASSERT_TRUE(Submit({WriteJob("page.ps", TwoPagePostScript())}, "Plates", 0));
  ASSERT_TRUE(WaitForIdle());
  const wxArrayString pages = CJobRoad::RasterFiles(JobsW("page.ps[Plates]"));
  ASSERT_FALSE(pages.empty());
  EXPECT_FALSE(road->PrintFile(pages[0], "Feed", 0));
  EXPECT_TRUE(log.Contains("is not printed: its queue <Feed> holds values the queue editor refuses: Line Feed "
                           "Adjustment must be between -127 and 127.")) << log.lines.back();
  EXPECT_TRUE(view.everyRow.size() == 1) << "only the rasterising job had a row";
}

// A poke or a spool folder may name a FIFO: opening it would block the
// window until someone writes into it.
TEST_F(RoadTest, ANonRegularFileIsRefusedWithoutBeingOpened) {
  const std::string fifo = Path("in-fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string link = Path("link-to-fifo.ps");
  ASSERT_EQ(0, symlink(fifo.c_str(), link.c_str()));
  // Should a submission open it after all, a writer ends the wait so that
  // the test fails instead of hanging.
  std::atomic<bool> submitted{false};
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!submitted && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    if (!submitted) {
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
  });
  const bool accepted =
      Submit({wxString::FromUTF8(fifo), wxString::FromUTF8(link), wxString::FromUTF8(Path(""))},
             "Plates", 0);
  submitted = true;
  watchdog.join();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(3u, log.Count("cannot start: it is not a regular file."));
  EXPECT_TRUE(log.Contains("The job <" + wxString::FromUTF8(fifo) + "> cannot start"));
  EXPECT_TRUE(view.everyRow.empty());
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(std::filesystem::is_empty(Jobs()));
}

TEST_F(RoadTest, APrintErrorAnsweredAbortKeepsItsPageAndTheOthersPrint) {
  PrinterFound();
  core->SetAutoPrinting(true);
  // The first print meets a paper jam and is aborted; the others go well.
  printer->SetState(StateReply::WithAlarm(StateReply::PaperJam));
  alerts->SetAnswerer([this](const varnix::AlertRequest& request) {
    printer->SetState(StateReply());
    return ScriptedAlertService::Respond(request.header == "Printer Error" ? varnix::eAlertAlternate
                                                                           : varnix::eAlertDefault);
  });
  ASSERT_TRUE(Submit({WriteJob("jam.ps", TwoPagePostScript())}, "Sweep",
                     TICKET_DELETE_AFTER_PRINT | TICKET_AUTO_PRINTING));
  ASSERT_TRUE(WaitForIdle());

  ASSERT_EQ(1u, alerts->AskedCount());
  const varnix::AlertRequest question = alerts->Asked().front();
  EXPECT_EQ(wxString("Printer Error"), question.header);
  EXPECT_EQ(wxString("Retry"), question.defaultTitle);
  EXPECT_EQ(wxString("Abort"), question.alternateTitle);
  EXPECT_TRUE(Exists("jam.ps[Sweep]/Page_0001/01-Cyan.tif"));
  EXPECT_FALSE(Exists("jam.ps[Sweep]/Page_0001/01-Cyan.prt"));
  EXPECT_FALSE(Exists("jam.ps[Sweep]/Page_0001/02-Black.tif"));
  EXPECT_FALSE(Exists("jam.ps[Sweep]/Page_0002"));
  EXPECT_EQ(1u, view.tree.count(JobsW("jam.ps[Sweep]/Page_0001/01-Cyan.tif")));
  EXPECT_EQ(0u, view.tree.count(JobsW("jam.ps[Sweep]/Page_0002")));
  EXPECT_TRUE(log.Contains("Printing aborted: <"));
  EXPECT_EQ(3u, log.Count("Printing done: <"));
}

TEST_F(RoadTest, WithoutAPrinterPrintingShowsTheErrorAndWritesNothing) {
  const std::string page = "noprinter[Plates]/Page_0001/01-Cyan.tif";
  wxFileName::Mkdir(JobsW("noprinter[Plates]/Page_0001"), 0777, wxPATH_MKDIR_FULL);
  FILE* file = std::fopen(Path("home/VarnixJobs/" + page).c_str(), "wb");
  std::fclose(file);
  EXPECT_FALSE(road->PrintFile(JobsW(page), wxString(), 0));
  const wxString text =
      "No printer found!\n\nPlease make sure that the printer is switched on and connected.";
  EXPECT_EQ((std::vector<wxString>{"Varnix RIP: " + text}), view.errors);
  EXPECT_TRUE(log.Contains(text));
  EXPECT_FALSE(Exists("noprinter[Plates]/Page_0001/01-Cyan.prt"));
  EXPECT_TRUE(view.rows.empty());
}

TEST_F(RoadTest, QueuesAreFoundByTheirExactNameOrAreTheCurrentQueue) {
  const wxString job = WriteJob("exact.ps", EmptyPagePostScript());
  EXPECT_FALSE(Submit({job}, "plates", 0));
  EXPECT_TRUE(log.Contains("Queue <plates> not found!"));
  EXPECT_FALSE(Exists("exact.ps[plates]"));
  EXPECT_TRUE(view.rows.empty());

  core->SetCurrentQueue(core->GetQueueList().Find("Sweep"));
  ASSERT_TRUE(Submit({job, job}, wxString(), TICKET_AUTO_PRINTING));
  ASSERT_EQ(2u, core->GetTickets_RIP()->GetCount());
  for (size_t i = 0; i < 2; ++i) {
    auto* ticket = static_cast<CTicket_RIP*>(core->GetTickets_RIP()->Item(i)->GetData());
    EXPECT_EQ(JobsW(i == 0 ? "exact.ps[Sweep]" : "exact-1.ps[Sweep]"), ticket->jobFolder);
    EXPECT_EQ(wxString("Sweep"), ticket->GetQueueName());
    EXPECT_EQ(TICKET_AUTO_PRINTING, ticket->GetOption());
    EXPECT_EQ(job, ticket->inputFile);
  }
  core->SetCurrentQueue(nullptr);
  EXPECT_FALSE(Submit({job}, wxString(), 0));
  EXPECT_TRUE(log.Contains("Current queue not specified"));
  ASSERT_TRUE(WaitForIdle());
}

#if defined(__x86_64__)
// Makes the calling thread unable to start threads, as when the system has
// no room for one more: clone3 is missing (the C library falls back to
// clone) and clone for a thread fails with EAGAIN. Other threads, and
// starting processes, are not affected.
bool ThisThreadCannotStartThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // the flags' low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A job whose rasterising thread cannot start is dropped; the folder made
// for it once stayed behind, empty. In a process of its own, as the
// process cannot start threads afterwards.
TEST_F(RoadTest, AJobWhoseThreadCannotStartLeavesNoFolder) {
  if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0) GTEST_SKIP() << "no seccomp filters here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const wxString job = WriteJob("dropped.ps", EmptyPagePostScript());
  EXPECT_EXIT(
      {
        // The child runs the test from its start in a scratch folder of
        // its own, which _Exit would leave behind.
        auto leave = [this](int status) {
          std::error_code ignored;
          std::filesystem::remove_all(scratch.Path(), ignored);
          std::_Exit(status);
        };
        if (!ThisThreadCannotStartThreads()) leave(2);
        Submit({job}, "Plates", 0);
        if (core->GetTickets_RIP()->GetCount() != 0 || !view.rows.empty()) leave(3);
        leave(Exists("dropped.ps[Plates]") ? 4 : 0);
      },
      testing::ExitedWithCode(0), "")
      << "2: no filter; 3: the thread started; 4: the folder stayed";
}
#endif

// A spooled job aborted while it waits goes like one aborted while it
// runs: its file would otherwise stay in the ripping folder for good.
TEST_F(RoadTest, ASpooledJobAbortedBeforeItsTurnTakesItsFile) {
  const std::string ripping = Path("spool/.ripping");
  std::filesystem::create_directories(ripping);
  std::filesystem::permissions(Path("spool"), std::filesystem::perms::owner_all);
  std::filesystem::permissions(ripping, std::filesystem::perms::owner_all);
  const std::string spooled = ripping + "/waiting.ps";
  std::ofstream(spooled) << TwoPagePostScript();
  ASSERT_TRUE(Submit({WriteJob("endless.ps", EndlessPostScript())}, "Plates", 0));
  ASSERT_TRUE(Submit({wxString::FromUTF8(spooled)}, "Plates", TICKET_DELETE_INPUT));
  ASSERT_EQ(2u, view.rows.size());
  road->AbortTasks({view.rows[1].ticket});
  road->AbortTasks({view.rows[0].ticket});
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(std::filesystem::exists(spooled)) << "the aborted spooled job's file stayed";
  EXPECT_FALSE(Exists("waiting.ps[Plates]"));
  // Kept for whoever printed it, and said where.
  const std::string kept = Path("spool/.failed/waiting.ps");
  EXPECT_EQ(ReadText(kept), TwoPagePostScript());
  EXPECT_EQ(1u, log.Count("The job <" + wxString::FromUTF8(spooled) +
                          "> was aborted: it left no output, and its spooled file was kept as <" +
                          wxString::FromUTF8(kept) + ">."));
  EXPECT_EQ(1u, log.Count("The job <" + wxString::FromUTF8(Path("in/endless.ps")) + "> was aborted: it left no output."));
}

// ---- how a job ends, step by step -------------------------------------------------

// What a kill would leave of a spooled job at a moment of its ending, as
// the next start sees it: "listed" (a whole job in the Controller tree),
// "unfinished" (a folder the start removes), "folder" (one neither),
// "none"; and where its spooled file is: "ripping" (the start sets it
// aside in ".failed"), "failed", "spool" (taken again), "gone".
std::string JobState(const wxString& jobsFolder, const std::string& jobFolder, const std::string& spool,
                     const std::string& name) {
  namespace fs = std::filesystem;
  std::string output = "none";
  if (fs::exists(jobFolder)) {
    output = "folder";
    if (HoldsUnfinishedMark(wxString::FromUTF8(jobFolder))) output = "unfinished";
    for (const wxString& file : CJobRoad::ListedRasterFiles(jobsFolder))
      if (file.StartsWith(wxString::FromUTF8(jobFolder + "/"))) output = "listed";
  }
  std::string input = "gone";
  if (fs::exists(spool + "/.ripping/" + name)) input = "ripping";
  else if (fs::exists(spool + "/.failed/" + name)) input = "failed";
  else if (fs::exists(spool + "/" + name)) input = "spool";
  return output + " " + input;
}

struct EndingCase {
  const char* name;
  std::string job;
  // What ends it once its second page is written: nothing, the user's
  // abort, the quit; or a jobs folder full from the start.
  enum Trigger { kNothing, kAbort, kQuit, kFullDisk } trigger;
  JobEnding ending;
  // Before each step, and once all are taken.
  std::vector<std::string> states;
};

// Every ending, with a spooled job: at each step it is either still
// waiting (its file in the spool folder, ".ripping" or ".failed", nothing
// of it listed) or it has ended (its whole output listed, or none of it),
// so that a kill between any two steps loses nothing and lists nothing
// half done.
TEST_F(RoadTest, EveryEndingTakesItsStepsInAnOrderThatAKillCannotBreak) {
  const std::vector<EndingCase> cases = {
      {"done", TwoPagePostScript(), EndingCase::kNothing, JobEnding::kDone,
       {"unfinished ripping", "listed ripping", "listed gone"}},
      {"failed", OnePageThenAnErrorPostScript(), EndingCase::kNothing, JobEnding::kFailed,
       {"unfinished ripping", "none ripping", "none gone"}},
      {"aborted", EndlessThirdPagePostScript(), EndingCase::kAbort, JobEnding::kAborted,
       {"unfinished ripping", "none ripping", "none failed"}},
      {"folder-failed", TwoPagePostScript(), EndingCase::kFullDisk, JobEnding::kFolderFailed,
       {"unfinished ripping", "none ripping", "none failed"}},
      // Last: the road has quit.
      {"cut-short", EndlessThirdPagePostScript(), EndingCase::kQuit, JobEnding::kCutShort,
       {"unfinished ripping", "none ripping", "none spool"}},
  };
  namespace fs = std::filesystem;
  const std::string spool = Path("spool");
  fs::create_directories(spool + "/.ripping");
  fs::permissions(spool, fs::perms::owner_all);
  fs::permissions(spool + "/.ripping", fs::perms::owner_all);
  std::vector<std::string> states;
  std::vector<JobEnding> endings;
  std::string jobFolder, name;
  road->SetEndStepHook([&](JobEnding ending, int step) {
    endings.push_back(ending);
    EXPECT_EQ(static_cast<int>(states.size()), step - 1);
    states.push_back(JobState(core->GetPathTempFiles(), jobFolder, spool, name));
  });
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    endings.clear();
    log.lines.clear();
    std::unique_ptr<SmallDisk> disk;
    if (c.trigger == EndingCase::kFullDisk) {
      disk = std::make_unique<SmallDisk>(Jobs() + "small", 512);
      if (!disk->Mounted()) {
        std::printf("%s: not tried: %s\n", c.name, disk->Why().c_str());
        continue;
      }
      ASSERT_TRUE(disk->Fill());
      core->SetPathTempFiles(JobsW("small/"));
    }
    name = std::string(c.name) + ".ps";
    jobFolder = Jobs() + name + "[Plates]";
    const std::string spooled = spool + "/.ripping/" + name;
    std::ofstream(spooled) << c.job;
    ASSERT_TRUE(Submit({wxString::FromUTF8(spooled)}, "Plates", TICKET_DELETE_INPUT));
    if (c.trigger == EndingCase::kAbort || c.trigger == EndingCase::kQuit) {
      ASSERT_TRUE(PumpUntil([&] { return log.Contains("End of Page #2"); }));
      if (c.trigger == EndingCase::kAbort) road->AbortTasks({view.rows[0].ticket});
      // The quit deals with the job's end before it returns.
      if (c.trigger == EndingCase::kQuit) road->StopWorkerThreads();
    }
    if (c.trigger != EndingCase::kQuit) ASSERT_TRUE(WaitForIdle());
    states.push_back(JobState(core->GetPathTempFiles(), jobFolder, spool, name));
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(endings, std::vector<JobEnding>(kJobEndingSteps, c.ending));
    if (disk) {
      core->SetPathTempFiles(JobsW(""));
      disk.reset();
    }
  }
  // What each ending said of the job.
  EXPECT_TRUE(log.Contains("The job <" + wxString::FromUTF8(spool) +
                           "/.ripping/cut-short.ps> did not end before the RIP quit: it left no output, and its file "
                           "was put back as <" + wxString::FromUTF8(spool) + "/cut-short.ps>"));
}

TEST_F(RoadTest, ASpooledFileArrivesAsAnEventAndGoesOnceRipped) {
  const wxString spooled = WriteJob("spooled.ps", TwoPagePostScript());
  PostThreadEvent(&events, ID_SPOOL_FILE_READY, spooled, TICKET_DELETE_INPUT, new wxString("Sweep"));
  ASSERT_TRUE(PumpUntil([&] { return !view.everyRow.empty(); }));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(wxFileName::FileExists(spooled));
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "spooled.ps[Sweep]", ".tif").size());
  EXPECT_EQ(1u, view.tree.count(JobsW("spooled.ps[Sweep]/Page_0002/02-Black.tif")));
}

void WriteTextFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

wxString AllLines(const LogLines& log) {
  wxString all;
  for (const wxString& line : log.lines) all += line + "\n";
  return all;
}

TEST_F(RoadTest, ASpooledFileWhoseNameIsNotUtf8IsRasterisedUnderAValidName) {
  // As a client whose file names are Latin-1 leaves it in the spool folder.
  const std::string spool = Path("spool");
  wxFileName::Mkdir(wxString::FromUTF8(spool), 0755, wxPATH_MKDIR_FULL);
  WriteTextFile(spool + "/Bericht M\xE4rz.ps", TwoPagePostScript());
  CSpoolManager spooler(wxString::FromUTF8(Path("printerdesc")), Path("smb.conf"), SpoolTimings{50, 10});
  spooler.SetEventTarget(&events);
  ASSERT_EQ(spooler.AddSpool("Press1", wxString::FromUTF8(spool), "Sweep", 0, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return !view.everyRow.empty(); }));
  spooler.ActionStop();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(4u, FilesEndingIn(Jobs() + "Bericht M_rz.ps[Sweep]", ".tif").size()) << AllLines(log);
  EXPECT_FALSE(log.Contains("Ripping error"));
  // Its input goes once rasterised, as every spooled job's does.
  EXPECT_TRUE(FilesEndingIn(spool, ".ps").empty());
}

TEST_F(RoadTest, ALinkPutInPlaceOfTheRippingFolderLeadsTheRasterisingNowhere) {
  // lp, who may write in the spool folder, swaps the ripping folder for a
  // link to a folder of the user's between the move and the rasterising.
  std::string why;
  const std::optional<TestUser> lp = EnsureTestUser("lp", {}, &why);
  if (!lp) GTEST_SKIP() << why;
  chmod(scratch.Path().c_str(), 0711);
  const std::string spool = Path("spool");
  const std::string victim = Path("mine");
  ASSERT_EQ(mkdir(spool.c_str(), 02770), 0);
  ASSERT_EQ(chown(spool.c_str(), lp->uid, getegid()), 0);
  ASSERT_EQ(mkdir((spool + "/.ripping").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(victim.c_str(), 0700), 0);
  WriteTextFile(spool + "/.ripping/notes.ps", TwoPagePostScript());
  WriteTextFile(victim + "/notes.ps", TwoPagePostScript());
  const RunResult swap = RunAsUser(*lp, {"/bin/sh", "-c", "cd \"$1\" && mv .ripping .x && ln -s \"$2\" .ripping",
                                         "sh", spool, victim});
  ASSERT_EQ(swap.status, 0) << swap.output;

  PostThreadEvent(&events, ID_SPOOL_FILE_READY, wxString::FromUTF8(spool + "/.ripping/notes.ps"),
                  TICKET_DELETE_INPUT, new wxString("Sweep"));
  ASSERT_TRUE(PumpUntil([&] { return !view.everyRow.empty(); }));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(FilesEndingIn(Jobs() + "notes.ps[Sweep]", ".tif").empty()) << "the user's file was read";
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(victim + "/notes.ps"))) << "the user's file was deleted";
  EXPECT_TRUE(log.Contains("The spooled file <" + spool + "/.ripping/notes.ps> was not read: the folder <" + spool +
                           "/.ripping/> cannot be used: it is a symbolic link."))
      << AllLines(log);
}

TEST_F(RoadTest, TheStatusThreadShowsThePrinterAndItsState) {
  road->StartStatusThread();
  ASSERT_TRUE(PumpUntil([&] { return view.printerId == "Varnix 100 [S/N:VX100-0001]"; }, 30s));
  EXPECT_EQ(0x6104, core->GetPrinterModel_Safe());
  ASSERT_TRUE(PumpUntil([&] { return !view.details.empty() && !view.printerStatus.empty(); }, 30s));
  road->StopStatusThread();
  EXPECT_EQ(nullptr, core->GetCurTicket_SCAN());
}

}  // namespace
