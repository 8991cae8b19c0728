/*
 * Drives the running application from a test and reads back what its main window shows.
 * InstallDevices puts an emulated USB bus and a scripted answerer in place of the real ones and
 * keeps them in one shared record, which TheDevices hands out afterwards. Tests then send menu
 * commands and wait with PumpUntil, which keeps the window's events flowing while other threads
 * work. The list, tree and log are read directly from the controls, and EventRecorder copies the
 * list at each job-control event before the window handles it.
 */
#include "JobRoadSupport.h"

#include <stdexcept>
#include <thread>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "AppTestSupport.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "ThreadEvents.h"
#include "UsbTransport.h"

namespace roadtest {

Devices& TheDevices() {
  static Devices devices;
  return devices;
}

Devices& InstallDevices(bool withPrinter) {
  Devices& devices = TheDevices();
  devices.bus = std::make_shared<varnix::emulator::EmulatedBus>();
  // The record holds a plain pointer into the bus, which is kept alive by the shared pointer
  // beside it. Without a printer the pointer is not set here.
  if (withPrinter) devices.printer = &devices.bus->AddPrinter(0x6104, "VX100-0001");
  varnix::InstallUsbTransport(devices.bus);
  devices.alerts = std::make_shared<varnix::ScriptedAlertService>();
  varnix::InstallAlertService(devices.alerts);
  return devices;
}

CRipFrame& Frame() {
  CRipFrame* frame = wxGetApp().GetMainFrame();
  if (!frame) throw std::runtime_error("no main frame");
  return *frame;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left.
    if (std::chrono::steady_clock::now() > end) return false;
    apptest::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more round after the condition holds, so that events already queued by then reach the
  // window before the test looks at it.
  apptest::Pump();
  return true;
}

bool WaitForIdle(std::chrono::seconds limit) {
  CRipApp& app = wxGetApp();
  return PumpUntil(
      [&] {
        // Empty lists are not enough: a ticket being worked on is held as the current one, so both
        // places are checked for both kinds.
        return app.GetTickets_RIP()->IsEmpty() && app.GetTickets_PRINT()->IsEmpty() &&
               !app.GetCurTicket_RIP() && !app.GetCurTicket_PRINT();
      },
      limit);
}

bool Command(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(&Frame());
  return Frame().ProcessWindowEvent(command);
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  wxListCtrl* list = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  for (long index = 0; index < list->GetItemCount(); ++index) {
    Row row;
    wxListItem item;
    item.SetId(index);
    item.SetColumn(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    // The picture is not part of the item text, so column 0 is fetched separately with a mask that
    // asks for the image.
    list->GetItem(item);
    row.picture = item.GetImage();
    row.document = list->GetItemText(index, 1);
    row.status = list->GetItemText(index, 2);
    row.size = list->GetItemText(index, 3);
    row.submitted = list->GetItemText(index, 4);
    row.ticket = reinterpret_cast<void*>(list->GetItemData(index));
    rows.push_back(row);
  }
  return rows;
}

EventRecorder::EventRecorder() { wxEvtHandler::AddFilter(this); }
EventRecorder::~EventRecorder() { wxEvtHandler::RemoveFilter(this); }

int EventRecorder::FilterEvent(wxEvent& event) {
  const int id = event.GetId();
  // A filter sees events before their handlers do, so the rows copied here show the state the
  // event is about to change.
  if (event.GetEventType() == wxEVT_MENU && (id == ID_RIP_JOB_CONTROL || id == ID_PRINT_JOB_CONTROL)) {
    Snapshot shot;
    shot.eventId = id;
    shot.code = static_cast<wxCommandEvent&>(event).GetInt();
    shot.rows = Rows();
    shot.printingGauge = apptest::FrameControl<wxGauge>(ID_GAUGE_PRINTING)->GetValue();
    snapshots.push_back(shot);
  }
  // Event_Skip lets the event go on to its normal handler; another answer would end its processing
  // here.
  return Event_Skip;
}

wxTreeItemId TreeRoot() { return apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER)->GetRootItem(); }

std::vector<wxString> ChildTexts(const wxTreeItemId& node) {
  std::vector<wxString> texts;
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk();
       child = tree->GetNextChild(node, cookie))
    texts.push_back(tree->GetItemText(child));
  return texts;
}

wxTreeItemId NodeOf(const wxString& path) { return Frame().GetTreeItemID(path); }

wxString LogText() { return apptest::FrameControl<wxTextCtrl>(ID_TEXT_LOG)->GetValue(); }

}  // namespace roadtest
