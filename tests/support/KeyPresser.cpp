#include "KeyPresser.h"

#include <wx/uiaction.h>

#include "MessageBoxDialog.h"

namespace varnix::testing {

KeyPresser::KeyPresser() {
  m_stillOpen.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (m_waiting && m_waiting->IsModal()) m_waiting->EndModal(kStillOpen);
  });
  Register();
}

KeyPresser::~KeyPresser() { Unregister(); }

int KeyPresser::Enter(wxDialog* dialog) {
  auto* box = dynamic_cast<CMessageBoxDialog*>(dialog);
  // The box is announced before it makes its buttons and once more after.
  if (!box || box->GetChildren().empty() || m_open.count(box)) return wxID_NONE;
  m_open.insert(box);
  // Without a window manager nobody gives a new window the keyboard focus:
  // the user brings the box to the front first.
  box->Bind(wxEVT_SHOW, [box](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) box->CallAfter([box] { box->Raise(); });
  });
  box->Bind(wxEVT_ACTIVATE, [this, box](wxActivateEvent& event) {
    event.Skip();
    if (!event.GetActive() || m_pressed.count(box)) return;
    m_pressed.insert(box);
    box->CallAfter([this, box] { Press(box); });
  });
  return wxID_NONE;
}

void KeyPresser::Press(wxDialog* box) {
  if (beforeKey) beforeKey();
  wxUIActionSimulator().Char(key);
  // A box the key leaves open fails the question instead of waiting for a
  // key nobody presses.
  m_waiting = box;
  m_stillOpen.StartOnce(60000);
}

void KeyPresser::Exit(wxDialog* dialog) {
  auto* box = dynamic_cast<CMessageBoxDialog*>(dialog);
  if (!box || !m_open.count(box)) return;
  m_stillOpen.Stop();
  m_waiting = nullptr;
  m_open.erase(box);
  m_pressed.erase(box);
  answered.push_back({box->GetMessage(), box->GetReturnCode()});
}

}  // namespace varnix::testing
