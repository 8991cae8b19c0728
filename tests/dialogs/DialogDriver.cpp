#include "DialogDriver.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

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

namespace {

// GTK's file chooser widget inside a chooser dialog (null when there is
// none). Reached at run time, as in TypeIntoSpin.
void* ChooserWidgetIn(void* widget) {
  using TypeName = const char* (*)(void*);
  using Children = void* (*)(void*);
  using IsContainer = int (*)(void*);
  static const auto typeName = reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
  static const auto children = reinterpret_cast<Children>(dlsym(RTLD_DEFAULT, "gtk_container_get_children"));
  static const auto containerType = reinterpret_cast<unsigned long (*)()>(dlsym(RTLD_DEFAULT, "gtk_container_get_type"));
  static const auto isA = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  static const auto freeList = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "g_list_free"));
  if (!typeName || !children || !containerType || !isA || !freeList || !widget) return nullptr;
  if (std::strcmp(typeName(widget), "GtkFileChooserWidget") == 0) return widget;
  if (!isA(widget, containerType())) return nullptr;
  struct List {
    void* data;
    List* next;
    List* prev;
  };
  List* list = static_cast<List*>(children(widget));
  void* found = nullptr;
  for (List* child = list; child && !found; child = child->next) found = ChooserWidgetIn(child->data);
  freeList(list);
  return found;
}

}  // namespace

void LetTheChooserSettle(wxDialog& chooser) {
  // GTK's chooser widget looks at its location field a moment after each
  // change of it (a timer whose data is the widget) and does not stop that
  // timer when the widget is destroyed: a chooser that goes before then
  // gets the look afterwards, on its gone file list, and GTK complains (a
  // critical warning). Made with a file name, a chooser has that timer
  // running from the start.
  using FindSource = void* (*)(void* context, void* data);
  static const auto findSource =
      reinterpret_cast<FindSource>(dlsym(RTLD_DEFAULT, "g_main_context_find_source_by_user_data"));
  void* widget = ChooserWidgetIn(chooser.GetHandle());
  if (!findSource || !widget) return;
  while (findSource(nullptr, widget)) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

void HoldTheChoosersLook(wxDialog& chooser) {
  // The look is a timeout source whose data is the chooser widget. GTK
  // removes it when the widget is finalized, but it may come between the
  // widget's disposal and then (while GIO still holds the widget, which a
  // loaded machine makes likely) and find the file list gone. A source
  // that is never ready stays where GTK finds it to remove.
  using FindSource = void* (*)(void* context, void* funcs, void* data);
  static const auto findSource = reinterpret_cast<FindSource>(
      dlsym(RTLD_DEFAULT, "g_main_context_find_source_by_funcs_user_data"));
  static void* const timeoutFuncs = dlsym(RTLD_DEFAULT, "g_timeout_funcs");
  static const auto setReadyTime =
      reinterpret_cast<void (*)(void*, int64_t)>(dlsym(RTLD_DEFAULT, "g_source_set_ready_time"));
  void* widget = ChooserWidgetIn(chooser.GetHandle());
  if (!findSource || !timeoutFuncs || !setReadyTime || !widget) return;
  if (void* look = findSource(nullptr, timeoutFuncs, widget)) setReadyTime(look, -1);
}

bool PickPath(wxFileDialog& chooser, const wxString& path) {
  chooser.Show();
  chooser.SetPath(path);
  while (chooser.GetPath() != path) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  LetTheChooserSettle(chooser);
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
