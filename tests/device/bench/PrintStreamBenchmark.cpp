// Streams large print files through the print thread to an emulated
// printer that answers at once, and reports the host side's throughput and
// the process's peak memory for each size. Not a test: run it by hand,
//   device_print_benchmark [size in MB ...]   (default: 64 320)
#include "CPrintThread.h"
#include "DeviceEmulator.h"
#include "RipAppCore.h"
#include "ScriptedAlertService.h"
#include "ThreadEvents.h"
#include "Ticket.h"
#include "UsbTransport.h"

#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

using Clock = std::chrono::steady_clock;
using varnix::emulator::EmulatedBus;
using varnix::emulator::EmulatedPrinter;

namespace {

// Stands in for the main frame: notes when the job started and ended.
class TimingSink : public wxEvtHandler {
 public:
  void QueueEvent(wxEvent* event) override {
    auto* command = static_cast<wxCommandEvent*>(event);
    if (command->GetId() == ID_PRINT_STATUS_OUT || command->GetId() == ID_PRINT_LOG_OUT)
      delete static_cast<wxString*>(command->GetClientData());
    if (command->GetId() == ID_PRINT_JOB_CONTROL) {
      std::lock_guard<std::mutex> lock(mutex);
      if (command->GetInt() == JOB_PRINT_STARTED) started = Clock::now();
      if (command->GetInt() == JOB_PRINT_DONE) done = Clock::now();
      if (command->GetInt() == JOB_PRINT_FAILED) failed = true;
    }
    delete event;
  }
  std::mutex mutex;
  Clock::time_point started, done;
  bool failed = false;
};

long ProcStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}

// Resets the peak resident size so that each run measures its own.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// A print file of `megabytes` MB; returns its FNV-1a checksum.
uint64_t WriteFile(const std::string& path, size_t megabytes) {
  std::vector<unsigned char> chunk(1 << 20);
  FILE* file = std::fopen(path.c_str(), "wb");
  uint64_t checksum = 1469598103934665603ull;
  uint32_t state = 7;
  for (size_t m = 0; m < megabytes; ++m) {
    for (auto& byte : chunk) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<unsigned char>(state >> 24);
    }
    checksum = varnix::emulator::Fnv1a(chunk.data(), chunk.size(), checksum);
    std::fwrite(chunk.data(), 1, chunk.size(), file);
  }
  std::fclose(file);
  return checksum;
}

bool RunOnce(CRipAppCore& core, const std::string& folder, size_t megabytes) {
  const std::string path = folder + "/bench.prt";
  const uint64_t checksum = WriteFile(path, megabytes);
  // A printer of its own for each run, so that its checksum covers this file.
  auto bus = std::make_shared<EmulatedBus>();
  EmulatedPrinter& printer = bus->AddPrinter();
  printer.SetKeepFrames(false);  // count and checksum only
  varnix::InstallUsbTransport(bus);

  TimingSink sink;
  CTicket_Print ticket;
  ticket.printFile = wxString::FromUTF8(path);
  PrintJobHandoff handoff;
  handoff.ticket = &ticket;
  handoff.rasterStart = 0;
  handoff.rowSize = 4800;
  handoff.target = &sink;
  auto* thread = new CPrintThread;
  thread->SetHandoff(handoff);
  thread->Create();

  ResetPeak();
  const long rssBefore = ProcStatusKb("VmRSS:");
  const auto start = Clock::now();
  thread->Run();
  thread->Wait();
  delete thread;
  const auto end = Clock::now();
  const long peak = ProcStatusKb("VmHWM:");

  const double mb = static_cast<double>(megabytes);
  const double streaming = std::chrono::duration<double>(sink.done - sink.started).count();
  const double total = std::chrono::duration<double>(end - start).count();
  const uint64_t received = printer.ReceivedDataBytes();
  const bool intact = received == megabytes * (1u << 20) && printer.ReceivedDataChecksum() == checksum;
  std::printf("%6zu MB: %.2f s streaming, %7.1f MB/s (whole job %.2f s); "
              "RSS before %ld KB, peak %ld KB (+%ld KB); data %s\n",
              megabytes, streaming, mb / streaming, total, rssBefore, peak, peak - rssBefore,
              intact && !sink.failed ? "intact" : "DIFFERS");
  std::remove(path.c_str());
  core.ReleaseConnection_Safe();
  return intact && !sink.failed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {64, 320};

  wxInitializer toolkit;
  char folder[] = "/tmp/varnix-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  setenv("HOME", folder, 1);

  int result = 0;
  {
    CRipAppCore core;
    wxMemoryInputStream empty("", 0);
    wxFileConfig config(empty);
    core.InitPaths(config, wxString::FromUTF8(folder) + "/");
    core.ReadSettings(config);
    varnix::InstallAlertService(std::make_shared<varnix::ScriptedAlertService>());

    std::printf("Print thread streaming to an emulated printer that answers at once\n");
    for (size_t megabytes : sizes)
      if (!RunOnce(core, folder, megabytes)) result = 1;
    varnix::InstallUsbTransport(nullptr);
    varnix::InstallAlertService(nullptr);
  }
  rmdir(folder);
  return result;
}
