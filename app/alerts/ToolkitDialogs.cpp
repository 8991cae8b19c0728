#include "ToolkitDialogs.h"

#include <wx/msgdlg.h>

#include "ButtonLabels.h"
#include "MessageBoxDialog.h"

namespace {

// A button text as the native dialog keeps it: GTK mnemonics ("_Save",
// "__" for "_") or a stock item ("gtk-yes") where the caller set none.
// Answers the text with the toolkit's mnemonics, empty for a stock item.
wxString CallersLabel(const wxString& kept) {
  if (kept.empty() || kept.StartsWith("gtk-")) return wxString();
  wxString label;
  for (size_t i = 0; i < kept.length(); ++i) {
    const wxUniChar c = kept[i];
    if (c == '&') {
      label += "&&";
    } else if (c == '_' && i + 1 < kept.length() && kept[i + 1] == '_') {
      label += '_';
      ++i;
    } else if (c == '_') {
      label += '&';
    } else {
      label += c;
    }
  }
  return label;
}

}  // namespace

void CToolkitDialogs::Install() {
  static CToolkitDialogs hook;
  static bool installed = false;
  if (installed) return;
  hook.Register();
  installed = true;
}

int CToolkitDialogs::Enter(wxDialog* dialog) {
  if (auto* native = dynamic_cast<wxMessageDialog*>(dialog)) return ShowAsMessageBox(*native);
  // The dialog's controls exist; a generic message box is announced once
  // before it makes them and once after, and labels its buttons itself.
  ShowPlainButtonLabels(dialog);
  return wxID_NONE;
}

void CToolkitDialogs::Exit(wxDialog*) {}

int CToolkitDialogs::ShowAsMessageBox(const wxMessageDialog& native) {
  CMessageBoxDialog box(native.GetParent(), native.GetMessage(), native.GetCaption(),
                        native.GetMessageDialogStyle());
  if (!native.GetExtendedMessage().empty()) box.SetExtendedMessage(native.GetExtendedMessage());
  // The caller's texts where it set them, the box's own otherwise.
  auto given = [](const wxString& kept, const wxString& own) {
    const wxString callers = CallersLabel(kept);
    return callers.empty() ? own : callers;
  };
  const wxString yes = given(native.GetYesLabel(), box.GetYesLabel()),
                 no = given(native.GetNoLabel(), box.GetNoLabel()),
                 ok = given(native.GetOKLabel(), box.GetOKLabel()),
                 cancel = given(native.GetCancelLabel(), box.GetCancelLabel()),
                 help = CallersLabel(native.GetHelpLabel());
  box.SetYesNoCancelLabels(yes, no, cancel);
  box.SetOKLabel(ok);
  if (!help.empty()) box.SetHelpLabel(help);
  return box.ShowModal();
}
