#include "DialogDriver.h"

#include <dlfcn.h>

#include <chrono>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textentry.h>

namespace dialogtest {

namespace {

template <class T>
T* Control(wxWindow& dialog, int id) {
  T* control = dynamic_cast<T*>(dialog.FindWindow(id));
  EXPECT_NE(nullptr, control) << "no control " << id;
  return control;
}

void LeaveClosed(wxDialog& dialog) {
  if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
}

// Runs steps once, in the modal loop of the first dialog of a class.
class ShownHook : public wxModalDialogHook {
 public:
  ShownHook(const wxClassInfo* dialogClass, std::function<void(wxDialog&)> steps)
      : m_class(dialogClass), m_steps(std::move(steps)) {
    Register();
  }

 protected:
  int Enter(wxDialog* dialog) override {
    if (m_used || !dialog->IsKindOf(m_class)) return wxID_NONE;
    m_used = true;
    dialog->CallAfter([dialog, steps = std::move(m_steps)] {
      steps(*dialog);
      LeaveClosed(*dialog);
    });
    // Not while the toolkit walks its hooks.
    wxTheApp->CallAfter([this] {
      Unregister();
      delete this;
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  const wxClassInfo* m_class;
  std::function<void(wxDialog&)> m_steps;
  bool m_used = false;
};

}  // namespace

int RunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& steps) {
  dialog.CallAfter([&dialog, &steps] {
    steps(dialog);
    LeaveClosed(dialog);
  });
  return dialog.ShowModal();
}

void WhenShown(const wxClassInfo* dialogClass, std::function<void(wxDialog&)> steps) {
  new ShownHook(dialogClass, std::move(steps));
}

bool IsEnabled(wxWindow& dialog, int id) {
  dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxWindow* control = dialog.FindWindow(id);
  return control && control->IsEnabled();
}

bool PickPath(wxFileDialog& chooser, const wxString& path) {
  chooser.Show();
  chooser.SetPath(path);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (chooser.GetPath() != path && std::chrono::steady_clock::now() < limit) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  chooser.Hide();
  return chooser.GetPath() == path;
}

void Click(wxWindow& dialog, int id) {
  auto* button = Control<wxButton>(dialog, id);
  if (!button) return;
  if (!IsEnabled(dialog, id)) {
    ADD_FAILURE() << "button " << id << " is disabled";
    return;
  }
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

void Choose(wxWindow& dialog, int id, int item) {
  auto* choice = Control<wxChoice>(dialog, id);
  if (!choice) return;
  choice->SetSelection(item);
  wxCommandEvent chosen(wxEVT_CHOICE, id);
  chosen.SetInt(item);
  chosen.SetEventObject(choice);
  choice->ProcessWindowEvent(chosen);
}

void Type(wxWindow& dialog, int id, const wxString& text) {
  // Replacing the text sends the text event, as typing does.
  if (auto* entry = Control<wxTextEntry>(dialog, id)) entry->SetValue(text);
}

void SpinTo(wxWindow& dialog, int id, int value) {
  auto* spin = Control<wxSpinCtrl>(dialog, id);
  if (!spin) return;
  spin->SetValue(value);
  wxSpinEvent changed(wxEVT_SPINCTRL, id);
  changed.SetPosition(value);
  changed.SetEventObject(spin);
  spin->ProcessWindowEvent(changed);
}

void TypeIntoSpin(wxWindow& dialog, int id, const wxString& text) {
  auto* spin = Control<wxSpinCtrl>(dialog, id);
  if (!spin) return;
  // The toolkit's own setter of the text sends nothing; the platform's
  // entry sends what typing sends. Reached at run time: its headers are
  // not the toolkit's.
  using SetText = void (*)(void* entry, const char* text);
  static const auto setText = reinterpret_cast<SetText>(dlsym(RTLD_DEFAULT, "gtk_entry_set_text"));
  ASSERT_NE(nullptr, setText) << "no GTK entry to type into";
  setText(spin->GetHandle(), text.utf8_str());
}

int MessageBoxAnswerer::Enter(wxDialog* dialog) {
  auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
  if (!box) return wxID_NONE;
  messages.push_back(box->GetMessage());
  return m_answer;
}

}  // namespace dialogtest
