// The user at the keyboard: presses a key in every message box the program
// shows (CMessageBoxDialog) through the X server's test extension, once the
// box has the keyboard focus, and records what each box asked and how it
// ended. The window tests answer questions with it where the keys matter.
#pragma once
#include <functional>
#include <set>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

namespace varnix::testing {

class KeyPresser : public wxModalDialogHook {
 public:
  struct Answered {
    wxString message;
    int result = 0;
  };
  // The answer recorded for a box that the key left open.
  static constexpr int kStillOpen = -2;

  KeyPresser();
  ~KeyPresser() override;

  int key = WXK_ESCAPE;
  // What the user does just before the key (clears a paper jam).
  std::function<void()> beforeKey;
  std::vector<Answered> answered;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  void Press(wxDialog* box);

  std::set<wxDialog*> m_open, m_pressed;
  wxTimer m_stillOpen;
  wxDialog* m_waiting = nullptr;
};

}  // namespace varnix::testing
