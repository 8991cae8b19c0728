#include "MessageBoxIcons.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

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

void CMessageBoxIcons::Install() {
  static CMessageBoxIcons hook;
  static bool installed = false;
  if (installed) return;
  hook.Register();
  installed = true;
}

int CMessageBoxIcons::Enter(wxDialog* dialog) {
  // Only the native box; the generic one shown in its place passes.
  auto* native = dynamic_cast<wxMessageDialog*>(dialog);
  if (!native) return wxID_NONE;
  return ShowWithIcon(*native);
}

void CMessageBoxIcons::Exit(wxDialog*) {}

int CMessageBoxIcons::ShowWithIcon(const wxMessageDialog& native) {
  const long style = native.GetMessageDialogStyle();
  wxGenericMessageDialog box(native.GetParent(), native.GetMessage(), native.GetCaption(), style);
  if (!native.GetExtendedMessage().empty()) box.SetExtendedMessage(native.GetExtendedMessage());
  const wxString yes = CallersLabel(native.GetYesLabel()), no = CallersLabel(native.GetNoLabel()),
                 ok = CallersLabel(native.GetOKLabel()),
                 cancel = CallersLabel(native.GetCancelLabel()),
                 help = CallersLabel(native.GetHelpLabel());
  using Label = wxMessageDialogBase::ButtonLabel;
  auto given = [](const wxString& text, int stock) { return text.empty() ? Label(stock) : Label(text); };
  if (!yes.empty() || !no.empty() || !cancel.empty())
    box.SetYesNoCancelLabels(given(yes, wxID_YES), given(no, wxID_NO), given(cancel, wxID_CANCEL));
  if (!ok.empty() || !cancel.empty())
    box.SetOKCancelLabels(given(ok, wxID_OK), given(cancel, wxID_CANCEL));
  if (!help.empty()) box.SetHelpLabel(help);
  return box.ShowModal();
}
