/*
 * Sets up a core whose printer is an emulated USB bus and whose alerts are scripted, and records
 * what the worker threads report. The fixture builds the core from in-memory settings, then
 * installs the bus and the alert service for the whole process; its destructor stops the threads
 * before it takes these away. Threads post into EventSink, which stores copies under a mutex and
 * wakes waiting tests. Two file helpers write repeatable data and read it back.
 */
#include "DeviceTestSupport.h"

#include "ThreadEvents.h"
#include "UsbTransport.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace device_test {

// Takes ownership of the event, as wxEvtHandler::QueueEvent does, so everything needed is copied
// before the delete. The cast is unchecked: only wxCommandEvent and its subclasses may be posted
// here. Of the client data only the pointer is kept.
void EventSink::QueueEvent(wxEvent* event) {
  auto* command = static_cast<wxCommandEvent*>(event);
  ThreadEvent received;
  received.id = command->GetId();
  received.code = command->GetInt();
  received.text = command->GetString();
  received.clientData = command->GetClientData();
  received.when = std::chrono::steady_clock::now();
  delete event;
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(received);
  changed_.notify_all();
}

// Returns a copy, so callers can walk through it without the lock while threads go on posting.
std::vector<ThreadEvent> EventSink::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<int> EventSink::Codes(int id) const {
  std::vector<int> codes;
  for (const ThreadEvent& event : Events())
    if (event.id == id) codes.push_back(event.code);
  return codes;
}

std::vector<wxString> EventSink::Texts(int id) const {
  std::vector<wxString> texts;
  for (const ThreadEvent& event : Events())
    if (event.id == id) texts.push_back(event.text);
  return texts;
}

bool EventSink::HasText(int id, const wxString& text) const {
  for (const ThreadEvent& event : Events())
    if (event.id == id && event.text == text) return true;
  return false;
}

// The condition is checked at once, so events that came before the call count too. It runs with
// mutex_ held and must not call Events(), HasText() or other locking methods, which would
// deadlock. On a timeout the result is its last value.
bool EventSink::WaitFor(const std::function<bool(const std::vector<ThreadEvent>&)>& done,
                        std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(events_); });
}

bool EventSink::WaitForText(int id, const wxString& text, std::chrono::milliseconds timeout) const {
  return WaitFor(
      [&](const std::vector<ThreadEvent>& events) {
        // Searches the list it is handed; HasText() would lock mutex_ a second time.
        for (const ThreadEvent& event : events)
          if (event.id == id && event.text == text) return true;
        return false;
      },
      timeout);
}

void EventSink::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

// ---------------------------------------------------------------------------

DeviceThreadTest::DeviceThreadTest(int testMode) {
  core = std::make_unique<CRipAppCore>();
  // An empty stream keeps the machine's own configuration out, so the test mode written below is
  // the only setting present.
  wxMemoryInputStream empty("", 0);
  wxFileConfig config(empty);
  config.Write("/DEBUG/TestMode", static_cast<long>(testMode));
  core->InitPaths(config, folder.Home());
  core->ReadSettings(config);
  // Without a test mode no log is opened here, and DebugLog() returns an empty string unless
  // something else has made a log file.
  if (testMode) core->OpenLog();

  bus = std::make_shared<varnix::emulator::EmulatedBus>();
  varnix::InstallUsbTransport(bus);
  alerts = std::make_shared<varnix::ScriptedAlertService>();
  varnix::InstallAlertService(alerts);
}

DeviceThreadTest::~DeviceThreadTest() {
  // The threads go first, joined while what they use and post to exists.
  core->DeleteTicket_SCAN();
  core->StopAllTickets(0);
  core->FreeAllTickets();
  // The connection goes while the emulated bus is still installed and the log still open.
  ReleaseConnection();
  varnix::InstallUsbTransport(nullptr);
  varnix::InstallAlertService(nullptr);
  core->CloseLog();
  core.reset();
}

void DeviceThreadTest::ReleaseConnection() { core->ReleaseConnection_Safe(); }

std::string DeviceThreadTest::DebugLog() const {
  // Lines still in the stdio buffer would be missing from the file, which is read through a second
  // stream below.
  if (FILE* log = core->GetDebugLogDescriptor()) std::fflush(log);
  wxString pattern = folder.Home() + "VripDebug-*.log";
  wxString name = wxFindFirstFile(pattern);
  if (name.empty()) return std::string();
  std::ifstream in(name.fn_str());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteDataFile(const std::string& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  // The fixed seed gives the same bytes on each run. The top byte of each state is written, since
  // the low bits of such a generator repeat quickly; the first state, 3554416254, gives D3h.
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    out.put(static_cast<char>(state >> 24));
  }
  return path;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  // A file that cannot be opened reads as empty, just like one without content.
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace device_test
