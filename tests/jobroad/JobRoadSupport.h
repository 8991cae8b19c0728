// What the job road scenarios share: queues and jobs written before start-up,
// the emulated printer and the scripted answerer, waiting for the road while
// the main window handles its events, and a record of the Tasks List as it
// stood whenever a job-control event arrived.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "DeviceEmulator.h"
#include "RoadJobs.h"
#include "ScriptedAlertService.h"

class CRipFrame;

namespace roadtest {

// The emulated printer on the USB bus and the scripted answerer, installed
// for the whole run.
struct Devices {
  std::shared_ptr<varnix::emulator::EmulatedBus> bus;
  varnix::emulator::EmulatedPrinter* printer = nullptr;
  std::shared_ptr<varnix::ScriptedAlertService> alerts;
};
Devices& InstallDevices(bool withPrinter);
Devices& TheDevices();

CRipFrame& Frame();
// Handles the main window's events until the condition holds; false when
// the time runs out.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(90));
// Until no RIP or print ticket is left.
bool WaitForIdle(std::chrono::seconds limit = std::chrono::seconds(120));
// Sends a menu or tool command to the main window.
bool Command(int id);

// One Tasks List row.
struct Row {
  int picture = -1;
  wxString document, status, size, submitted;
  void* ticket = nullptr;
};
std::vector<Row> Rows();

// The Tasks List and the gauges as they stood before each job-control event
// was handled.
struct Snapshot {
  int eventId = 0;
  int code = 0;
  std::vector<Row> rows;
  int printingGauge = 0;
};
class EventRecorder : public wxEventFilter {
 public:
  EventRecorder();
  ~EventRecorder() override;
  int FilterEvent(wxEvent& event) override;
  std::vector<Snapshot> snapshots;
};

// Answers the toolkit's message box and remembers its text.
class MessageBoxSeen : public wxExpectModalBase<wxMessageDialog> {
 public:
  MessageBoxSeen(int answer, wxString* message) : m_answer(answer), m_message(message) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    *m_message = dialog->GetMessage();
    return m_answer;
  }

 private:
  int m_answer;
  wxString* m_message;
};

// Controller tree helpers: the children texts of a node, a node by its path.
std::vector<wxString> ChildTexts(const wxTreeItemId& node);
wxTreeItemId TreeRoot();
wxTreeItemId NodeOf(const wxString& path);

// The text of the Log page.
wxString LogText();


}  // namespace roadtest
