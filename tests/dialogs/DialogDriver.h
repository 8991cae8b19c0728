// Drives a real dialog the way its user does: inside its modal loop, by
// the events its controls send when they are used.
#pragma once
#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/string.h>

namespace dialogtest {

// Shows the dialog modally and runs the steps inside its modal loop; a
// dialog the steps leave open is cancelled. Answers what ShowModal gave.
int RunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& steps);

// Runs the steps inside the modal loop of the next dialog of that class
// that is shown (for a dialog that a command opens); cancels it when the
// steps leave it open.
void WhenShown(const wxClassInfo* dialogClass, std::function<void(wxDialog&)> steps);

// The user's actions on the control with that id. Click fails the test
// (and does nothing) when the button is disabled.
void Click(wxWindow& dialog, int id);
void Choose(wxWindow& dialog, int id, int item);
void Type(wxWindow& dialog, int id, const wxString& text);
void SpinTo(wxWindow& dialog, int id, int value);
// Types text into a spin control's field as the keyboard does: the field's
// text changes and tells its handlers; the control's value is left to them.
void TypeIntoSpin(wxWindow& dialog, int id, const wxString& text);
// Whether the control is enabled after the dialog's update rules ran.
bool IsEnabled(wxWindow& dialog, int id);
// Picks a path in a file chooser as its user does, for a chooser that a
// hook then answers without showing it: GTK's chooser reports a path only
// once it has been shown and has taken it in. False when it does not.
bool PickPath(wxFileDialog& chooser, const wxString& path);
// Runs the event loop until GTK's chooser is done with what was typed or
// set in its location field, for a chooser a hook answers: one destroyed
// before then makes GTK complain of its gone file list.
void LetTheChooserSettle(wxDialog& chooser);
// For a chooser a hook answers at once, as a user who confirms it before
// it has looked at its location field: that look is held back for as long
// as the chooser lives, so that it never comes after the chooser has gone.
void HoldTheChoosersLook(wxDialog& chooser);

// Answers the toolkit's message boxes with one button and keeps their
// texts; other dialogs are shown as usual.
class MessageBoxAnswerer : public wxModalDialogHook {
 public:
  explicit MessageBoxAnswerer(int answer = wxID_OK) : m_answer(answer) { Register(); }
  ~MessageBoxAnswerer() override { Unregister(); }
  void SetAnswer(int answer) { m_answer = answer; }
  std::vector<wxString> messages;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  int m_answer;
};

}  // namespace dialogtest
