// The rasterising thread against the real front-end library and
// interpreter: real PostScript and PDF jobs under queues of each screening
// style, read back with libtiff.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include "DeviceTypeReader.h"
#include "DescriptionFixtures.h"
#include "DeviceDescriptions.h"
#include "MiniPdf.h"
#include "OwnProcess.h"
#include "PrintSepertation.h"
#include "RIPThread.h"
#include "RipAppCore.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "SmallDisk.h"
#include "TextFiles.h"
#include "ThreadEvents.h"

namespace {

using namespace std::chrono_literals;

// Two pages, each with a cyan and a black square.
const char* const kPostScriptJob =
    "%!PS-Adobe-3.0\n"
    "1 0 0 0 setcmykcolor 0 0 36 36 rectfill\n"
    "0 0 0 1 setcmykcolor 36 36 36 36 rectfill\n"
    "showpage\n"
    "1 0 0 0 setcmykcolor 10 10 20 20 rectfill\n"
    "0 0 0 1 setcmykcolor 40 40 20 20 rectfill\n"
    "showpage\n";

// A PDF with the same two pages.
std::string PdfJob() {
  PdfPage page;
  page.width = page.height = 72;
  page.content = "1 0 0 0 k 0 0 36 36 re f 0 0 0 1 k 36 36 36 36 re f";
  return makePdf({page, page});
}

struct Report {
  int id;
  int code;
  wxString text;
};

// Stands in for the main frame: records every event and starts the next
// RIP ticket on "thread ended".
class Sink : public wxEvtHandler {
public:
  explicit Sink(CRipAppCore& core) : m_core(core) {
    Bind(wxEVT_MENU, &Sink::OnEvent, this, ID_RIP_STATUS_OUT, ID_RIP_JOB_CONTROL);
  }
  std::vector<Report> reports;

private:
  void OnEvent(wxCommandEvent& e) {
    reports.push_back({e.GetId(), e.GetInt(), e.GetString()});
    if (e.GetId() == ID_RIP_JOB_CONTROL && e.GetInt() == JOB_RIP_THREAD_ENDED) m_core.RunNextTicket_RIP();
  }
  CRipAppCore& m_core;
};

struct TiffPage {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, compression = 0;
};

bool ReadTiff(const std::string& path, TiffPage& page) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return false;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bits);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
  TIFFClose(tiff);
  return true;
}

class RIPThreadLiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    TIFFSetWarningHandler(nullptr);
    const std::string jobs = folder.File("jobs");
    wxFileName::Mkdir(wxString::FromUTF8(jobs), 0777, wxPATH_MKDIR_FULL);
    std::ofstream(folder.File("Devices.xml")) << StandardDevicesXml();
    std::ofstream(folder.File("MediaSizes.xml")) << kMediaSizes;
    wxFileConfig none("", "", wxString::FromUTF8(folder.File("settings.ini")), "", wxCONFIG_USE_LOCAL_FILE);
    core.InitPaths(none);
    core.SetPathTempFiles(wxString::FromUTF8(jobs + "/"));
    core.SetMediaSizesFilename(wxString::FromUTF8(folder.File("MediaSizes.xml")));
    auto* devices = new CDeviceTypeReader;
    ASSERT_GT(devices->LoadFile(wxString::FromUTF8(folder.File("Devices.xml"))), 0);
    core.SetDevicesReader(devices);
    ASSERT_TRUE(queue.CreateNewQueue());
    queue.SetMediaType(3);
    queue.SetMediaSizeX(1);
    queue.SetMediaSizeY(1.5);
    queue.SetResolutionX(1200);
    queue.SetResolutionY(600);
    queue.SetFrequencyLPI(100);
  }

  ~RIPThreadLiveTest() override {
    core.StopAllTickets(30000);
    sink.SetEvtHandlerEnabled(false);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
  }

  std::string WriteJob(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // What job submission does, then the scheduler starts the thread.
  CTicket_RIP* Submit(const std::string& input, const std::string& jobName) {
    const std::string output = folder.File("jobs/" + jobName);
    wxFileName::Mkdir(wxString::FromUTF8(output), 0777, wxPATH_MKDIR_FULL);
    auto* thread = new CRIPThread;
    wxFileName file(wxString::FromUTF8(input));
    thread->SetInputSize(file.FileExists() ? file.GetSize().GetValue() : 0);
    thread->SetHandler(&sink);
    thread->SetQueueDocumentValues(&queue);
    EXPECT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
    auto* ticket = new CTicket_RIP;
    ticket->SetThread(thread);
    ticket->inputFile = wxString::FromUTF8(input);
    ticket->jobFolder = wxString::FromUTF8(output);
    thread->SetTicket(ticket);
    core.GetTickets_RIP()->Append(ticket);
    if (!core.GetCurTicket_RIP()) core.RunNextTicket_RIP();
    return ticket;
  }

  bool WaitForEnd(size_t jobs, std::chrono::seconds limit = 90s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      wxAppConsole::GetInstance()->ProcessPendingEvents();
      if (Codes(JOB_RIP_THREAD_ENDED) >= jobs) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  size_t Codes(int code) const {
    size_t n = 0;
    for (const auto& r : sink.reports) n += r.id == ID_RIP_JOB_CONTROL && r.code == code;
    return n;
  }

  std::vector<int> JobCodes() const {
    std::vector<int> codes;
    for (const auto& r : sink.reports)
      if (r.id == ID_RIP_JOB_CONTROL) codes.push_back(r.code);
    return codes;
  }

  wxString Log() const {
    wxString text;
    for (const auto& r : sink.reports)
      if (r.id == ID_RIP_LOG_OUT) text += r.text + "\n";
    return text;
  }

  // Whether the jobs failed because the interpreter lacks the device.
  bool DeviceMissing(const char* device) const {
    return Codes(JOB_RIP_FAILED) && Log().Contains(wxString("Unknown device: ") + device);
  }

  std::vector<std::string> TiffsIn(const std::string& jobName) {
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(folder.File("jobs/" + jobName)), &files, "*.tif");
    std::vector<std::string> names;
    const std::string prefix = folder.File("jobs/" + jobName) + "/";
    for (const auto& f : files) names.push_back(f.ToStdString().substr(prefix.size()));
    std::sort(names.begin(), names.end());
    return names;
  }

  // The TIFF names without the separation numbers ("Page_0001/02-Black.tif"
  // becomes "Page_0001/Black.tif"): which numbers the inks get is the
  // output device's business.
  std::vector<std::string> InkFilesIn(const std::string& jobName) {
    std::vector<std::string> names = TiffsIn(jobName);
    for (auto& name : names) {
      const auto dash = name.find('-');
      const auto slash = name.find('/');
      if (dash != std::string::npos && slash != std::string::npos && dash == slash + 3)
        name.erase(slash + 1, 3);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order every finished job reports in.
  void ExpectOrderedProgress(const std::vector<int>& codes, int result) {
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), JOB_RIP_STARTED);
    EXPECT_EQ(codes[codes.size() - 2], result);
    EXPECT_EQ(codes.back(), JOB_RIP_THREAD_ENDED);
    bool read = false, page = false;
    for (size_t i = 1; i + 2 < codes.size(); ++i) {
      const int c = codes[i];
      EXPECT_TRUE((c >= 2000 && c <= 2100) || (c >= 4000 && c <= 4100)) << "code " << c;
      read |= c >= 2000 && c <= 2100;
      page |= c > 4000 && c <= 4100;
    }
    EXPECT_TRUE(read) << "read progress";
    EXPECT_TRUE(page) << "page progress";
  }

  ScratchHome folder;
  CRipAppCore core;
  Sink sink{core};
  CQueueDocument queue;
};

struct StyleCase {
  int device;
  const char* deviceName;
  std::vector<std::string> files;
};

const StyleCase kStyles[] = {
    {0, "tiffsep1",
     {"Page_0001/Black.tif", "Page_0001/Cyan.tif", "Page_0002/Black.tif", "Page_0002/Cyan.tif"}},
    {1, "tiffsep1g", {"Pages/Page_0001.tif", "Pages/Page_0002.tif"}},
    {2, "tiffsep1k", {"Pages/Page_0001.tif", "Pages/Page_0002.tif"}},
};

void PrintTo(const StyleCase& style, std::ostream* out) { *out << style.deviceName; }

class ScreeningStyleTest : public RIPThreadLiveTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(ScreeningStyleTest, PostScriptAndPdfJobsGiveTheirTiffs) {
  const StyleCase& style = GetParam();
  queue.SetDevice(style.device);
  Submit(WriteJob("job.ps", kPostScriptJob), "job.ps[Q]");
  Submit(WriteJob("job.pdf", PdfJob()), "job.pdf[Q]");
  ASSERT_TRUE(WaitForEnd(2)) << Log();
  // Every screening style's device is built into the interpreter: one
  // that went missing is a broken interpreter, not a test to pass over.
  ASSERT_FALSE(DeviceMissing(style.deviceName)) << "the interpreter has no " << style.deviceName << " device";
  ASSERT_EQ(Codes(JOB_RIP_DONE), 2u) << Log();

  // The two jobs ran one after the other, each in order.
  const std::vector<int> codes = JobCodes();
  const auto split = std::find(codes.begin(), codes.end(), JOB_RIP_THREAD_ENDED) + 1;
  ExpectOrderedProgress(std::vector<int>(codes.begin(), split), JOB_RIP_DONE);
  ExpectOrderedProgress(std::vector<int>(split, codes.end()), JOB_RIP_DONE);

  // PostScript pages take the queue's page: 1 inch less the side margins at
  // 1200 dpi, 1.5 inches less the top and bottom at 600 dpi. PDF pages keep
  // their own 1 x 1 inch media box.
  const struct {
    const char* job;
    uint32_t width, height;
  } jobs[] = {{"job.ps[Q]", 900, 600}, {"job.pdf[Q]", 1200, 600}};
  for (const auto& job : jobs) {
    EXPECT_EQ(InkFilesIn(job.job), style.files) << job.job << "\n" << Log();
    for (const auto& name : TiffsIn(job.job)) {
      TiffPage page;
      ASSERT_TRUE(ReadTiff(folder.File(std::string("jobs/") + job.job + "/" + name), page)) << name;
      EXPECT_EQ(page.width, job.width) << job.job << " " << name;
      EXPECT_EQ(page.height, job.height) << job.job << " " << name;
      EXPECT_EQ(page.bits, 1) << name;
      EXPECT_EQ(page.compression, COMPRESSION_CCITTFAX4) << name;
    }
  }
  EXPECT_TRUE(Log().Contains("Ripping done!"));
  EXPECT_TRUE(Log().Contains("Start of Page #2"));
}

INSTANTIATE_TEST_SUITE_P(EachStyle, ScreeningStyleTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.deviceName); });

TEST_F(RIPThreadLiveTest, CancelDuringTheRunGivesCancelled) {
  queue.SetDevice(0);
  // Never ends by itself.
  CTicket* ticket = Submit(WriteJob("loop.ps", "%!PS\n{ 1 pop } loop\n"), "loop.ps[Q]");
  // Cancelled once the interpreter has read the job and runs its loop.
  const auto hasRead = [&] {
    for (int code : JobCodes())
      if (code >= JOB_RIP_READ_PROGRESS && code < JOB_RIP_PAGE_PROGRESS) return true;
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!hasRead() && std::chrono::steady_clock::now() < end) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(hasRead()) << Log();
  EXPECT_TRUE(core.AbortTicket_RIP(ticket));
  ASSERT_TRUE(WaitForEnd(1, 30s)) << Log();
  const std::vector<int> codes = JobCodes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], JOB_RIP_CANCELLED);
  EXPECT_EQ(codes.back(), JOB_RIP_THREAD_ENDED);
  EXPECT_TRUE(Log().Contains("Ripping aborted!")) << Log();
}

// Large plates for the long pages below: 14 x 22 inches.
const char* const kLargePlates = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<PrinterMediaSizes>
  <Media Id="3" PrinterId="0" Code="0">
    <Inch Name="Large" Width="14" Height="22"/>
    <Mm Name="Large" Width="355.6" Height="558.8"/>
  </Media>
</PrinterMediaSizes>
)xml";

// Pages of 14 x 22 inches at 2400 dpi, each with a cyan tint and black
// lines all over: every page takes a while to render and write.
std::string LongRenderingJob(int pages) {
  std::string job = "%!PS\n<< /PageSize [1008 1584] >> setpagedevice\n";
  for (int page = 0; page < pages; ++page)
    job += "0.3 0 0 0 setcmykcolor 0 0 1008 1584 rectfill\n"
           "0 0 0 1 setcmykcolor 0.2 setlinewidth\n"
           "0 2 1584 { dup 0 exch moveto 1008 exch 1008 add lineto stroke } for\n"
           "showpage\n";
  return job;
}

struct AbortCase {
  const char* title;
  bool rendering;  // aborted while a page is written, else while interpreting
};

void PrintTo(const AbortCase& c, std::ostream* out) { *out << c.title; }

class AbortTest : public RIPThreadLiveTest, public ::testing::WithParamInterface<AbortCase> {};

// The user's stop ends the job as cancelled, with one line in the log: the
// interpreter's report of the interrupt it was made to raise is not logged.
TEST_P(AbortTest, EndsTheJobWithOneLogLine) {
  queue.SetDevice(0);
  std::ofstream(folder.File("LargePlates.xml")) << kLargePlates;
  core.SetMediaSizesFilename(wxString::FromUTF8(folder.File("LargePlates.xml")));
  queue.SetMediaSizeX(14);
  queue.SetMediaSizeY(22);
  queue.SetResolutionX(2400);
  queue.SetResolutionY(2400);
  const bool rendering = GetParam().rendering;
  CTicket* ticket = Submit(WriteJob("long.ps", rendering ? LongRenderingJob(20) : "%!PS\n{ 1 pop } loop\n"),
                           "long.ps[Q]");
  // Stopped once a page is being written, or once the job has been read.
  const auto underWay = [&] {
    for (int code : JobCodes())
      if (rendering ? code > JOB_RIP_PAGE_PROGRESS
                    : code >= JOB_RIP_READ_PROGRESS && code < JOB_RIP_PAGE_PROGRESS)
        return true;
    return Codes(JOB_RIP_THREAD_ENDED) > 0;
  };
  while (!underWay()) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(Codes(JOB_RIP_THREAD_ENDED), 0u) << "the job ended before the stop\n" << Log();
  const size_t linesBefore = sink.reports.size();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(core.AbortTicket_RIP(ticket));
  ASSERT_TRUE(WaitForEnd(1, 300s)) << Log();
  RecordProperty("seconds_from_abort_to_end",
                 std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()));

  const std::vector<int> codes = JobCodes();
  EXPECT_EQ(codes[codes.size() - 2], JOB_RIP_CANCELLED);
  EXPECT_EQ(codes.back(), JOB_RIP_THREAD_ENDED);
  std::vector<std::string> linesAfter;
  for (size_t i = linesBefore; i < sink.reports.size(); ++i)
    if (sink.reports[i].id == ID_RIP_LOG_OUT && !sink.reports[i].text.StartsWith("End of Page"))
      linesAfter.push_back(sink.reports[i].text.utf8_string());
  EXPECT_EQ(linesAfter, std::vector<std::string>{"Ripping aborted!"});
  EXPECT_FALSE(Log().Contains("Unexpected interpreter error")) << Log();
}

INSTANTIATE_TEST_SUITE_P(WhileTheJob, AbortTest,
                         ::testing::Values(AbortCase{"Interprets", false}, AbortCase{"Renders", true}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(RIPThreadLiveTest, FailingJobsGiveFailed) {
  queue.SetDevice(0);
  Submit(WriteJob("bad.ps", "%!PS\n1 0 0 0 setcmykcolor\nno_such_operator\nshowpage\n"), "bad.ps[Q]");
  Submit(folder.File("missing.ps"), "missing.ps[Q]");
  ASSERT_TRUE(WaitForEnd(2)) << Log();
  std::vector<int> outcomes;
  for (int code : JobCodes())
    if (code < 0) outcomes.push_back(code);
  EXPECT_EQ(outcomes, std::vector<int>({JOB_RIP_STARTED, JOB_RIP_FAILED, JOB_RIP_THREAD_ENDED,
                                        JOB_RIP_STARTED, JOB_RIP_FAILED, JOB_RIP_THREAD_ENDED}))
      << Log();
  EXPECT_TRUE(Log().Contains("Ripping error (code")) << Log();
  EXPECT_TRUE(Log().Contains("no_such_operator")) << "the interpreter's own report reaches the log";
  EXPECT_TRUE(Log().Contains("Operand stack:")) << "with its stacks, for a real error";
}

TEST_F(RIPThreadLiveTest, JobCancelledBeforeItsTurnEndsCancelledWithoutStarting) {
  queue.SetDevice(0);
  CTicket* first = Submit(WriteJob("loop.ps", "%!PS\n{ 1 pop } loop\n"), "loop.ps[Q]");
  CTicket* second = Submit(WriteJob("job.ps", kPostScriptJob), "job.ps[Q]");
  core.AbortTicket_RIP(second);
  core.AbortTicket_RIP(first);
  ASSERT_TRUE(WaitForEnd(2, 30s)) << Log();
  EXPECT_EQ(JobCodes().back(), JOB_RIP_THREAD_ENDED);
  EXPECT_EQ(2u, Codes(JOB_RIP_CANCELLED));
  EXPECT_GE(1u, Codes(JOB_RIP_STARTED)) << "only the first could start";
  EXPECT_TRUE(TiffsIn("job.ps[Q]").empty());
}

TEST_F(RIPThreadLiveTest, UnreadableMediaSizesAreLoggedAndTheJobGoesOn) {
  queue.SetDevice(0);
  queue.SetMediaSizeY(1);
  core.SetMediaSizesFilename(wxString::FromUTF8(folder.File("no-such-file.xml")));
  Submit(WriteJob("job.ps", kPostScriptJob), "job.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_TRUE(Log().Contains("Unable to load file: " + folder.File("no-such-file.xml"))) << Log();
  EXPECT_EQ(Codes(JOB_RIP_DONE), 1u) << Log();
  TiffPage page;
  ASSERT_TRUE(ReadTiff(folder.File("jobs/job.ps[Q]/" + TiffsIn("job.ps[Q]").at(0)), page));
  EXPECT_EQ(page.height, 600u) << "the whole media, no margins";
}

TEST_F(RIPThreadLiveTest, WithoutDeviceDescriptionsNothingRunsAndTheJobFails) {
  core.SetDevicesReader(nullptr);
  Submit(WriteJob("job.ps", kPostScriptJob), "job.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1));
  EXPECT_EQ(JobCodes(), std::vector<int>({JOB_RIP_FAILED, JOB_RIP_THREAD_ENDED}));
  EXPECT_TRUE(Log().Contains("Ripping error: no device descriptions are loaded!")) << Log();
  EXPECT_TRUE(TiffsIn("job.ps[Q]").empty());
}

// The media file gives no model limits: its largest plate, 1 x 1.5 inches,
// is the largest page. A job asking for 100,000 points square is refused
// before anything of it is rendered, in the user's unit.
TEST_F(RIPThreadLiveTest, APageLargerThanTheLargestMediaIsRefusedWithBothSizes) {
  const struct {
    int units;
    const char* line;
  } cases[] = {
      {1, "Ripping error: the job's page of 35278 x 35278 mm is larger than the largest media of the "
          "printer, 25 x 38 mm!"},
      {0, "Ripping error: the job's page of 1388.89 x 1388.89 in is larger than the largest media of "
          "the printer, 1.00 x 1.50 in!"},
  };
  queue.SetDevice(0);
  for (const auto& c : cases) {
    sink.reports.clear();
    core.SetMeasureUnits(c.units);
    const std::string name = "big" + std::to_string(c.units) + ".ps";
    Submit(WriteJob(name, "<< /PageSize [100000 100000] >> setpagedevice 0 0 100000 100000 rectfill showpage"),
           name + "[Q]");
    ASSERT_TRUE(WaitForEnd(1)) << Log();
    EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << Log();
    EXPECT_TRUE(Log().Contains(wxString::FromUTF8(c.line))) << Log();
    EXPECT_FALSE(Log().Contains("Ripping done!")) << Log();
    EXPECT_FALSE(Log().Contains("Start of Page")) << Log();
    EXPECT_TRUE(TiffsIn(name + "[Q]").empty());
  }
}

// The page limit, short side against short side and long against long:
// a printer that takes 12 x 18 inches and a landscape queue of 18 x 12
// allow pages of 12 x 18 either way round, never 18 x 18.
const char* const kPrinter12x18 = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<PrinterMediaSizes>
  <Media Id="6" PrinterId="0" Code="6">
    <Inch Name="12 x 18 in" Width="12" Height="18"/>
    <Mm Name="305 x 457 mm" Width="304.8" Height="457.2"/>
  </Media>
  <MediaValidation Id="1" PrinterId="1" Code="0">
    <Inch Name="Printer" MaxWidth="12" MinWidth="4" MaxHeight="18" MinHeight="4" MaxOffsetX="1" MinOffsetX="-1" MaxOffsetY="10" MinOffsetY="-1"/>
    <Mm Name="Printer" MaxWidth="304.8" MinWidth="101.6" MaxHeight="457.2" MinHeight="101.6" MaxOffsetX="25.4" MinOffsetX="-25.4" MaxOffsetY="254" MinOffsetY="-25.4"/>
  </MediaValidation>
</PrinterMediaSizes>
)xml";

TEST_F(RIPThreadLiveTest, ALandscapeQueueWidensThePageLimitOnNeitherSide) {
  std::ofstream(folder.File("Printer12x18.xml")) << kPrinter12x18;
  core.SetMediaSizesFilename(wxString::FromUTF8(folder.File("Printer12x18.xml")));
  core.SetMeasureUnits(0);
  queue.SetDevice(0);
  queue.SetMediaType(0);
  queue.SetMediaSizeX(18);
  queue.SetMediaSizeY(12);
  queue.SetResolutionX(36);
  queue.SetResolutionY(36);
  const struct {
    const char* name;
    const char* size;  // points
    bool refused;
  } cases[] = {
      {"landscape", "1296 864", false}, {"portrait", "864 1296", false},   {"square", "1296 1296", true},
      {"wide", "900 1296", true},       {"long", "864 1310", true},
  };
  for (const auto& c : cases) {
    sink.reports.clear();
    const std::string name = std::string(c.name) + ".ps";
    Submit(WriteJob(name, std::string("%!PS\n<< /PageSize [") + c.size + "] >> setpagedevice\n"
                          "0 0 0 1 setcmykcolor 0 0 72 72 rectfill showpage\n"),
           name + "[Q]");
    ASSERT_TRUE(WaitForEnd(1)) << Log();
    EXPECT_EQ(Codes(c.refused ? JOB_RIP_FAILED : JOB_RIP_DONE), 1u) << c.name << "\n" << Log();
    if (c.refused)
      EXPECT_TRUE(Log().Contains("is larger than the largest media of the printer, 12.00 x 18.00 in!"))
          << c.name << "\n" << Log();
    EXPECT_EQ(TiffsIn(name + "[Q]").empty(), c.refused) << c.name;
  }
}

// Media sizes that cannot be read leave no job without a limit: its pages
// are held to the largest plate of any printer, and the log says so.
TEST_F(RIPThreadLiveTest, WithoutMediaSizesPagesAreHeldToTheLargestPlate) {
  core.SetMediaSizesFilename(wxString::FromUTF8(folder.File("no-such-file.xml")));
  core.SetMeasureUnits(0);
  queue.SetDevice(0);
  Submit(WriteJob("big.ps", "<< /PageSize [1009 1584] >> setpagedevice 0 0 10 10 rectfill showpage"), "big.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << Log();
  EXPECT_TRUE(Log().Contains("The media sizes <" + folder.File("no-such-file.xml") +
                             "> give no largest media: the job's pages are held to the largest plate of any "
                             "printer, 14.00 x 22.00 in."))
      << Log();
  EXPECT_TRUE(Log().Contains("Ripping error: the job's page of 14.01 x 22.00 in is larger than the largest media "
                             "of the printer, 14.00 x 22.00 in!"))
      << Log();
  EXPECT_TRUE(TiffsIn("big.ps[Q]").empty());
}

// A refused page fails the job whatever its size rounds to, and also when
// the job catches the error and goes on with a page of its own.
TEST_F(RIPThreadLiveTest, AJobWithARefusedPageNeverEndsDone) {
  queue.SetDevice(0);
  const struct {
    const char* name;
    const char* job;
  } cases[] = {
      {"narrow", "<< /PageSize [0.3 20000] >> setpagedevice 0 0 10 10 rectfill showpage"},
      {"caught", "{ << /PageSize [100000 100000] >> setpagedevice } stopped pop 0 0 10 10 rectfill showpage"},
      {"narrowcaught", "{ << /PageSize [0.3 20000] >> setpagedevice } stopped pop 0 0 10 10 rectfill showpage"},
  };
  for (const auto& c : cases) {
    sink.reports.clear();
    const std::string name = std::string(c.name) + ".ps";
    Submit(WriteJob(name, std::string("%!PS\n") + c.job + "\n"), name + "[Q]");
    ASSERT_TRUE(WaitForEnd(1)) << Log();
    EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << c.name << "\n" << Log();
    EXPECT_FALSE(Log().Contains("Ripping done!")) << c.name << "\n" << Log();
    EXPECT_TRUE(Log().Contains("Ripping error: the job's page of ")) << c.name << "\n" << Log();
  }
}

// The job's own lines, as the log gets them.
std::vector<wxString> JobLines(const std::vector<Report>& reports) {
  std::vector<wxString> lines;
  for (const auto& r : reports)
    if (r.id == ID_RIP_LOG_OUT && r.text.StartsWith(CRIPThread::kJobLineMark)) lines.push_back(r.text);
  return lines;
}

// A job never speaks in the RIP's voice: what it prints on either stream
// stands in the log marked as its own, with control characters and
// backslashes escaped, and a failing job that prints the RIP's words still
// fails.
TEST_F(RIPThreadLiveTest, AJobsLinesAreMarkedAsItsOwnAndEscaped) {
  queue.SetDevice(0);
  Submit(WriteJob("forger.ps", "%!PS\n"
                               "(Ripping done!\\n) print\n"
                               "(Sending file <x.ps> to queue <Default>!\\n) print\n"
                               "(%stderr) (w) file dup (Start of Page #42  \\(Width:10, Height:10\\)\\n) writestring "
                               "flushfile\n"
                               "(clear\\033[2J bell\\007 back\\\\slash\\n) print flush\n"
                               "nosuchoperator\n"),
         "forger.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << Log();
  const std::vector<wxString> lines = JobLines(sink.reports);
  for (const wxString& line : {"  job: Ripping done!", "  job: Sending file <x.ps> to queue <Default>!",
                               "  job: Start of Page #42  (Width:10, Height:10)",
                               "  job: clear\\x1b[2J bell\\x07 back\\\\slash"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wxString(line)), lines.end()) << line << "\n" << Log();
  for (const auto& r : sink.reports) {
    if (r.id != ID_RIP_LOG_OUT) continue;
    EXPECT_NE(r.text, "Ripping done!");
    EXPECT_FALSE(r.text.StartsWith("Sending file")) << r.text;
    EXPECT_FALSE(r.text.StartsWith("Start of Page")) << r.text;
    EXPECT_FALSE(r.text.Contains("\x1b") || r.text.Contains("\a")) << r.text;
    // The interpreter's report of the job's error is the job's too.
    if (r.text.Contains("nosuchoperator")) EXPECT_TRUE(r.text.StartsWith(CRIPThread::kJobLineMark)) << r.text;
  }
}

// Page markers come over a channel the job cannot write to: a job that
// writes one to its error stream gets a line of its own, never a page.
TEST_F(RIPThreadLiveTest, AForgedPageMarkerIsOnlyAJobLine) {
  queue.SetDevice(0);
  Submit(WriteJob("marker.ps", "%!PS\n(%stderr) (w) file dup (%%TWORVOBEGINPAGE: 41 10 10\\n) writestring flushfile\n"),
         "marker.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_FALSE(Log().Contains("Start of Page")) << Log();
  EXPECT_TRUE(Log().Contains("  job: %%TWORVOBEGINPAGE: 41 10 10")) << Log();
  EXPECT_TRUE(Log().Contains("Ripping error: the job has no page!")) << Log();
}

// The log takes a job's first lines only, on both streams together, and
// says how many more there were.
TEST_F(RIPThreadLiveTest, AJobsLinesAreCappedAndTheRestCounted) {
  queue.SetDevice(0);
  Submit(WriteJob("chatty.ps", "%!PS\n"
                               "0 1 299 { pop (out\\n) print } for flush\n"
                               "(%stderr) (w) file /e exch def 0 1 299 { pop e (err\\n) writestring } for e flushfile\n"
                               "0 0 0 1 setcmykcolor 0 0 10 10 rectfill showpage\n"),
         "chatty.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_DONE), 1u) << Log();
  const std::vector<wxString> lines = JobLines(sink.reports);
  EXPECT_EQ(lines.size(), static_cast<size_t>(CRIPThread::kMaxJobLines));
  // The interpreter's own first lines (its banner) are among them.
  const auto own = std::count_if(lines.begin(), lines.end(), [](const wxString& line) {
    return line != "  job: out" && line != "  job: err";
  });
  const wxString log = Log();
  const int summary = log.Find(wxString::Format(wxString::FromUTF8("\xe2\x80\xa6 %d more lines of the job's output were dropped\n"),
                                                static_cast<int>(600 + own - CRIPThread::kMaxJobLines)));
  ASSERT_NE(summary, wxNOT_FOUND) << log;
  EXPECT_LT(summary, log.Find("Ripping done!")) << log;
}

// A job that prints for ever costs the window no more than the cap, and a
// stop reaches it as it reaches any other job.
TEST_F(RIPThreadLiveTest, AJobPrintingForEverIsStoppedByAbort) {
  queue.SetDevice(0);
  CTicket* ticket = Submit(WriteJob("flood.ps", "%!PS\n{ (AAAAAAAAAAAAAAAA\\n) print } loop\n"), "flood.ps[Q]");
  while (JobLines(sink.reports).size() < static_cast<size_t>(CRIPThread::kMaxJobLines)) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(core.AbortTicket_RIP(ticket));
  ASSERT_TRUE(WaitForEnd(1)) << "the job went on after the abort";
  EXPECT_EQ(JobCodes()[JobCodes().size() - 2], JOB_RIP_CANCELLED);
  EXPECT_EQ(JobLines(sink.reports).size(), static_cast<size_t>(CRIPThread::kMaxJobLines));
  EXPECT_TRUE(Log().EndsWith("Ripping aborted!\n")) << Log().Right(300);
}

// A job that needs more memory than a run may take, and one whose
// interpreter crashes, fail with a line that says so; the next job runs.
TEST_F(RIPThreadLiveTest, AJobBeyondTheMemoryLimitOrCrashingTheInterpreterFailsWithTheReason) {
  queue.SetDevice(0);
  {
    const ScopedEnv limit("VARNIXRIP_MEMORY_LIMIT", "64");
    Submit(WriteJob("greedy.ps", "%!PS\n/a 1000 array def 0 1 999 { a exch 1048575 string put } for showpage\n"),
           "greedy.ps[Q]");
    ASSERT_TRUE(WaitForEnd(1)) << Log();
  }
  EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << Log();
  EXPECT_TRUE(Log().Contains("Ripping error: the job needs more memory than the interpreter may take, 64 MiB!\n"))
      << Log();
  EXPECT_FALSE(Log().Contains("Ripping error (code")) << Log();

  Submit(WriteJob("crash.ps", "%!PS\n(UNDER WAY\n) print flush { 1 pop } loop\n"), "crash.ps[Q]");
  // Once the job is under way, its interpreter is made to crash.
  while (!Log().Contains("UNDER WAY")) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(2ms);
  }
  for (const int child : ChildProcesses()) kill(child, SIGABRT);
  ASSERT_TRUE(WaitForEnd(2)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_FAILED), 2u) << Log();
  EXPECT_TRUE(Log().Contains(wxString::Format("Ripping error: the interpreter ended with signal %d (%s)!\n", SIGABRT,
                                              strsignal(SIGABRT))))
      << Log();

  Submit(WriteJob("good.ps", kPostScriptJob), "good.ps[Q]");
  ASSERT_TRUE(WaitForEnd(3)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_DONE), 1u) << Log();
}

// Whether a 1-bit min-is-white TIFF has ink anywhere.
bool HasInk(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return false;
  std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
  uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  bool inked = false;
  for (uint32_t line = 0; line < height && !inked; ++line) {
    TIFFReadScanline(tiff, row.data(), line, 0);
    inked = std::any_of(row.begin(), row.end(), [](unsigned char byte) { return byte != 0; });
  }
  TIFFClose(tiff);
  return inked;
}

// The program's translations in one language for the time of a scope.
class Language {
public:
  explicit Language(const wxString& language) {
    auto* translations = new wxTranslations;
    translations->SetLanguage(language);
    translations->AddCatalog("VarnixRIP");
    wxTranslations::Set(translations);
  }
  ~Language() { wxTranslations::Set(nullptr); }
};

// A queue made while the program ran in German stores its process inks
// under the German words; rasterised in English it still gives all four
// plates, each with its own ink. The queue prints its own inks only (the
// other colours never), so an ink taken for a spot colour would lose its
// plate.
TEST_F(RIPThreadLiveTest, AQueueMadeInGermanGivesItsFourPlatesInEnglish) {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(VARNIX_STAGE_SUPPORT_DIR "/Language");
  const wxString file = wxString::FromUTF8(folder.File("German.ini"));
  {
    const Language german("de");
    CQueueDocument made;
    ASSERT_TRUE(made.CreateNewQueue());
    ASSERT_EQ(wxString("Schwarz"), made.GetInkNameStr(3)) << "the German catalogue is loaded";
    made.SetDevice(0);
    made.SetMediaType(3);
    made.SetMediaSizeX(1);
    made.SetMediaSizeY(1.5);
    made.GetSeparations()->Item(4)->GetData()->m_printType = kSepPrintNo;
    ASSERT_TRUE(made.SaveAs(file));
  }
  const Language english("en");
  ASSERT_TRUE(queue.LoadQueue(file));
  ASSERT_EQ(wxString("Black"), wxGetTranslation("Black"));
  Submit(WriteJob("cmyk.ps", "%!PS\n"
                             "1 0 0 0 setcmykcolor 0 0 10 10 rectfill\n"
                             "0 1 0 0 setcmykcolor 10 0 10 10 rectfill\n"
                             "0 0 1 0 setcmykcolor 20 0 10 10 rectfill\n"
                             "0 0 0 1 setcmykcolor 30 0 10 10 rectfill\n"
                             "showpage\n"),
         "cmyk.ps[German]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  ASSERT_EQ(Codes(JOB_RIP_DONE), 1u) << Log();
  EXPECT_EQ(InkFilesIn("cmyk.ps[German]"),
            (std::vector<std::string>{"Page_0001/Black.tif", "Page_0001/Cyan.tif", "Page_0001/Magenta.tif",
                                      "Page_0001/Yellow.tif"}))
      << Log();
  for (const std::string& name : TiffsIn("cmyk.ps[German]"))
    EXPECT_TRUE(HasInk(folder.File("jobs/cmyk.ps[German]/" + name))) << name;
}

// The log names the queue's screening style in the program's language, as
// the queue editor shows it.
TEST_F(RIPThreadLiveTest, TheLogNamesTheScreeningStyleInTheProgramsLanguage) {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(VARNIX_STAGE_SUPPORT_DIR "/Language");
  const Language german("de");
  queue.SetDevice(0);
  Submit(WriteJob("style.ps", "%!PS\n0 0 0 1 setcmykcolor 0 0 10 10 rectfill\nshowpage\n"), "style.ps[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_TRUE(Log().Contains(wxString::FromUTF8("Gerät: Separiert; Rasterweite:"))) << Log();
}

// A PDF that the interpreter ends well without a page is no job done.
TEST_F(RIPThreadLiveTest, AJobWithoutAPageFails) {
  Submit(WriteJob("header.pdf", "%PDF-1.4\n"), "header.pdf[Q]");
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_EQ(Codes(JOB_RIP_FAILED), 1u) << Log();
  EXPECT_EQ(Codes(JOB_RIP_DONE), 0u) << Log();
  EXPECT_TRUE(Log().Contains("Ripping error: the job has no page!")) << Log();
  EXPECT_FALSE(Log().Contains("Ripping done!")) << Log();
}

// A full disk fails any job: the run says so, and notes that the job is not
// at fault, so that the job road keeps a spooled job to be run again. A job
// at fault on a disk with room is not taken for one.
TEST_F(RIPThreadLiveTest, ARunThatFailsOnAFullDiskNamesTheReasonOutsideTheJob) {
  queue.SetDevice(0);
  const auto bad = Submit(WriteJob("bad.ps", "%!PS\nno_such_operator\nshowpage\n"), "bad.ps[Q]")->GetJobLink();
  ASSERT_TRUE(WaitForEnd(1)) << Log();
  EXPECT_EQ(bad->Outcome(), JOB_RIP_FAILED);
  EXPECT_FALSE(Log().Contains("cannot be written")) << Log();

  SmallDisk disk(folder.File("jobs/full"), 256);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string jobFolder = folder.File("jobs/full/job.ps[Q]");
  ASSERT_EQ(mkdir(jobFolder.c_str(), 0755), 0);
  ASSERT_TRUE(disk.Fill());
  const auto full = Submit(WriteJob("job.ps", kPostScriptJob), "full/job.ps[Q]")->GetJobLink();
  ASSERT_TRUE(WaitForEnd(2)) << Log();
  EXPECT_EQ(full->Outcome(), JOB_RIP_FAILED) << Log();
  EXPECT_TRUE(Log().Contains("Ripping error: the job folder <" + jobFolder + "> cannot be written: " +
                             std::strerror(ENOSPC) + "."))
      << Log();
}

}  // namespace
