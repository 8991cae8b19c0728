// What the print and status thread tests share: a private folder used as
// HOME, an application core with the test mode of the test, the emulated
// printer installed as the USB bus, the scripted answerer installed as the
// alert service, and an event sink standing in for the main frame.
#pragma once

#include "DeviceEmulator.h"
#include "RipAppCore.h"
#include "ScratchFolder.h"
#include "ScriptedAlertService.h"

#include <wx/event.h>
#include <wx/string.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace device_test {

// One event as the main frame would receive it; heap texts in the client
// data are taken over (and freed) like the frame does.
struct ThreadEvent {
  int id = 0;
  int code = 0;
  wxString text;
  void* clientData = nullptr;
  std::chrono::steady_clock::time_point when;
};

class EventSink : public wxEvtHandler {
 public:
  void QueueEvent(wxEvent* event) override;

  std::vector<ThreadEvent> Events() const;
  std::vector<int> Codes(int id) const;
  std::vector<wxString> Texts(int id) const;
  bool HasText(int id, const wxString& text) const;
  // Waits until the predicate holds for the events so far.
  bool WaitFor(const std::function<bool(const std::vector<ThreadEvent>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForText(int id, const wxString& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ThreadEvent> events_;
};

class DeviceThreadTest {
 public:
  // testMode: the bits of "/DEBUG/TestMode" for the run (0: off).
  explicit DeviceThreadTest(int testMode = 0);
  ~DeviceThreadTest();

  // Releases the device connection that a thread left behind, as shut-down
  // does.
  void ReleaseConnection();
  std::string DebugLog() const;

  ScratchHome folder;
  std::unique_ptr<CRipAppCore> core;
  std::shared_ptr<varnix::emulator::EmulatedBus> bus;
  std::shared_ptr<varnix::ScriptedAlertService> alerts;
  EventSink sink;
};

// A print file of `size` bytes with recognisable content.
std::string WriteDataFile(const std::string& path, size_t size);
std::vector<unsigned char> ReadFile(const std::string& path);

}  // namespace device_test
