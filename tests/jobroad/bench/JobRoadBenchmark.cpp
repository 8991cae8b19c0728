// The job road's own cost: from submitting a four-separation A3 job at
// 1200 dpi in the running application (Run mode) to the last byte at the
// emulated printer, against the sum of the stand-alone times of the same
// interpreter run (orvogs_process with the same parameters, no
// application) and of converting its four separations (plateprint). The
// application should add at most 10%.
//
//   scripts/private-display.sh -- build/tests/jobroad/jobroad_benchmark [--runs N]   (default 5)
//
// Runs alternate between the two, so load changes on the machine hit both
// alike; medians are compared. The application's time is split at the
// moment its window takes the end of the rasterising: before it the
// interpreter run, after it the conversions and the printing (which
// includes the print thread's fixed half-second pause after each print
// job but the last). Everything happens in a temporary folder.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "DeviceEmulator.h"
#include "DisplayCheck.h"
#include "GuiTestSupport.h"
#include "PrintPlacement.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "RipParams.h"
#include "ScriptedAlertService.h"
#include "ThreadEvents.h"
#include "UsbTransport.h"
#include "orvogs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One A3 page (842 x 1191 pt) inked on all four process plates: a CMYK
// photo-like image over most of the page, vector art and text.
std::string A3Job() {
  const int width = 400, height = 560;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> grain(-10, 10);
  std::ostringstream image;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int g = grain(random);
      const int c = std::clamp(x * 255 / width + g, 0, 255);
      const int m = std::clamp(y * 255 / height + g, 0, 255);
      const int yy = std::clamp((x + y) * 255 / (width + height) + g, 0, 255);
      const int k = std::clamp(30 + 2 * g, 0, 255);
      char hex[9];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", c, m, yy, k);
      image << hex;
    }
    image << '\n';
  }
  std::ostringstream job;
  job << "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 842 1191\n"
      << "<< /PageSize [842 1191] >> setpagedevice\n"
      << "gsave 40 200 translate 760 950 scale\n"
      << width << " " << height << " 8 [" << width << " 0 0 -" << height << " 0 " << height
      << "]\ncurrentfile /ASCIIHexDecode filter false 4 colorimage\n"
      << image.str() << ">\ngrestore\n"
      << "0 0 0 1 setcmykcolor /Helvetica-Bold findfont 48 scalefont setfont\n"
      << "40 120 moveto (VarnixRIP job road benchmark, A3) show\n"
      << "1 0.4 0 0 setcmykcolor 6 setlinewidth\n"
      << "0 1 20 { 40 mul 40 add dup 60 moveto 100 lineto stroke } for\n"
      << "0 0.8 0.9 0 setcmykcolor 600 20 200 80 rectfill\n"
      << "showpage\n";
  return job.str();
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Processor time of the whole process (every thread), in seconds.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Processor time of the calling thread (the main window's), in seconds.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the toolkit's event loop, as the application does, until the
// condition holds (looked at every 20 ms); false when the time runs out.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  bool held = done();
  if (held) return true;
  wxEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    held = done();
    if (held || Clock::now() > end) loop.Exit();
  });
  timer.Start(20);
  loop.Run();
  return held;
}

bool Idle() {
  CRipApp& app = wxGetApp();
  return app.GetTickets_RIP()->IsEmpty() && app.GetTickets_PRINT()->IsEmpty() &&
         !app.GetCurTicket_RIP() && !app.GetCurTicket_PRINT();
}

std::vector<std::string> Tiffs(const std::string& folder) {
  wxArrayString files;
  wxDir::GetAllFiles(wxString::FromUTF8(folder), &files, "*.tif");
  files.Sort();
  std::vector<std::string> paths;
  for (const wxString& file : files) paths.push_back(file.ToStdString());
  return paths;
}

int Discard(char*, int) { return 0; }

// When the main window took the end of the rasterising (the moment the
// print step begins).
class RipDoneClock : public wxEventFilter {
 public:
  RipDoneClock() { wxEvtHandler::AddFilter(this); }
  ~RipDoneClock() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU && event.GetId() == ID_RIP_JOB_CONTROL &&
        static_cast<wxCommandEvent&>(event).GetInt() == JOB_RIP_DONE) {
      done = Clock::now();
      doneCpu = CpuSeconds();
      doneMainCpu = ThreadCpuSeconds();
    }
    return Event_Skip;
  }
  Clock::time_point done;
  double doneCpu = 0;
  double doneMainCpu = 0;
};

struct Baseline {
  double rip = 0, convert = 0, ripCpu = 0;
  uint64_t printBytes = 0;
  size_t separations = 0;
};

// The interpreter run and the conversions as the road does them, without
// the application around them.
Baseline RunStandAlone(const std::string& job, const std::string& jobs, int run) {
  CRipApp& app = wxGetApp();
  CQueueDocument& queue = *app.FindQueue("Bench");
  TMediaMargins margins;
  ReadMediaMargins(app.GetMediaSizesFilename(), app.GetMeasureUnits(), queue.GetMediaType(), margins);
  CRipParams params(queue, *app.GetDevicesReader(), margins);
  const std::string output = jobs + "standalone-" + std::to_string(run);
  fs::create_directories(output);
  wxSetWorkingDirectory(wxString::FromUTF8(jobs));
  process_callbacks progress{};
  stdio_callbacks streams = {nullptr, Discard, Discard};

  Baseline baseline;
  const auto ripStart = Clock::now();
  const double cpuStart = CpuSeconds();
  const int result = orvogs_process(job.c_str(), output.c_str(), params.Get(), &progress, &streams);
  baseline.rip = Seconds(Clock::now() - ripStart);
  baseline.ripCpu = CpuSeconds() - cpuStart;
  if (result != 0) std::fprintf(stderr, "stand-alone interpreter run failed: %d\n", result);

  const TPrintPlacement placement =
      twPrintPlacement(queue, 0x6104, app.GetMeasureUnits(), app.GetMediaSizesFilename(),
                       app.GetMediaTypesFilename());
  for (const std::string& tiff : Tiffs(output)) {
    const std::string print = tiff.substr(0, tiff.size() - 3) + "prt";
    int start = 0, row = 0;
    const auto convertStart = Clock::now();
    const int converted = twConvertPage(wxString::FromUTF8(tiff), wxString::FromUTF8(print),
                                        placement, &start, &row);
    baseline.convert += Seconds(Clock::now() - convertStart);
    if (converted < 0) std::fprintf(stderr, "conversion failed: %d\n", converted);
    baseline.printBytes += fs::file_size(print);
    ++baseline.separations;
  }
  fs::remove_all(output);
  return baseline;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

  guitest::TestEnvironment env;
  const std::string jobs = env.home() + "/VarnixJobs/";
  {
    CQueueDocument queue;
    queue.CreateNewQueue();
    queue.SetDevice(0);  // separations
    queue.SetResolutionX(1200);
    queue.SetResolutionY(1200);
    queue.SetMediaType(5);  // A3 with its margins
    queue.SetMediaSizeX(11.692913);
    queue.SetMediaSizeY(16.535433);
    queue.SetDeleteAfter(false);
    fs::create_directories(env.support() + "Queues");
    queue.SaveAs(wxString::FromUTF8(env.support() + "Queues/Bench.ini"));
  }
  guitest::WriteFile(env.home() + "/.VarnixRIP", "[Main]\nModeAutoPrinting=1\nLastQueue=Bench\n");
  const std::string job = env.home() + "/in/a3-job.ps";
  guitest::WriteFile(job, A3Job());

  // A printer that takes every frame at once; only the time of the last
  // data byte is kept.
  auto bus = std::make_shared<varnix::emulator::EmulatedBus>();
  varnix::emulator::EmulatedPrinter& printer = bus->AddPrinter(0x6104, "VX100-BENCH");
  printer.SetKeepFrames(false);
  std::atomic<int64_t> lastData{0};
  printer.SetFrameHook([&](const varnix::emulator::RecordedFrame& frame) {
    if (frame.kind == varnix::emulator::FrameKind::Data && frame.accepted)
      lastData = Clock::now().time_since_epoch().count();
  });
  varnix::InstallUsbTransport(bus);
  varnix::InstallAlertService(std::make_shared<varnix::ScriptedAlertService>());

  char* appArgv[] = {argv[0], nullptr};
  int appArgc = 1;
  wxApp::SetInstance(new CRipApp);
  if (!wxEntryStart(appArgc, appArgv)) return ReportNoDisplay(argv[0]);
  wxTheApp->CallOnInit();
  CRipApp& app = wxGetApp();
  if (!RunUntil([&] { return app.GetPrinterModel_Safe() != 0; }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "the emulated printer was not found\n");
    return 2;
  }

  std::printf("A3, 1200 x 1200 dpi, separations device, %d runs\n", runs);
  std::printf("%4s %9s %9s %9s | %9s %9s %9s | %8s | %s\n", "run", "rip", "convert", "sum",
              "app rip", "printing", "app road", "overhead", "processor time of the rip");
  RipDoneClock ripDone;
  std::vector<double> sums, roads;
  bool intact = true;
  for (int run = 1; run <= runs; ++run) {
    const Baseline baseline = RunStandAlone(job, jobs, run);

    const uint64_t before = printer.ReceivedDataBytes();
    wxArrayString files;
    files.Add(wxString::FromUTF8(job));
    const auto submitted = Clock::now();
    const double submittedCpu = CpuSeconds();
    const double submittedMainCpu = ThreadCpuSeconds();
    app.GetMainFrame()->OpenFile(files, wxString(), 0);
    if (!RunUntil(Idle, std::chrono::seconds(600))) {
      std::fprintf(stderr, "the road did not end\n");
      return 1;
    }
    const Clock::time_point last{Clock::duration(lastData.load())};
    const double road = Seconds(last - submitted);
    const uint64_t received = printer.ReceivedDataBytes() - before;
    intact &= received == baseline.printBytes && baseline.separations == 4;

    const double sum = baseline.rip + baseline.convert;
    sums.push_back(sum);
    roads.push_back(road);
    const double appRip = Seconds(ripDone.done - submitted);
    std::printf("%4d %8.2fs %8.2fs %8.2fs | %8.2fs %8.2fs %8.2fs | %7.1f%% | %.2fs alone, %.2fs "
                "in the application, %.2fs of it the window's (%zu separations, %llu bytes printed)\n",
                run, baseline.rip, baseline.convert, sum, appRip, road - appRip, road,
                (road / sum - 1) * 100, baseline.ripCpu, ripDone.doneCpu - submittedCpu,
                ripDone.doneMainCpu - submittedMainCpu,
                baseline.separations, static_cast<unsigned long long>(received));
    std::fflush(stdout);
    wxLogNull quiet;
    fs::remove_all(jobs + "a3-job.ps[Bench]");
  }
  const double overhead = (Median(roads) / Median(sums) - 1) * 100;
  std::printf("median: stand-alone %.2f s, application %.2f s, overhead %.1f%% (target <= 10%%)%s\n",
              Median(sums), Median(roads), overhead,
              intact ? "" : "  -- the printer did not get every print file");
  // The print thread pauses half a second after each print job before the
  // next one may start; the last pause comes after the last byte.
  const double pauses = 0.5 * 3;
  std::printf("of which the print thread's fixed pauses between the four print jobs: %.2f s; "
              "without them the overhead is %.1f%%\n",
              pauses, ((Median(roads) - pauses) / Median(sums) - 1) * 100);

  if (CRipFrame* frame = app.GetMainFrame()) frame->Destroy();
  RunUntil([] { return true; }, std::chrono::seconds(1));
  wxTheApp->ProcessPendingEvents();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return intact ? 0 : 1;
}
