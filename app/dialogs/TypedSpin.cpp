#include "TypedSpin.h"

#include <wx/msgdlg.h>
#include <wx/spinctrl.h>

#include "TypedNumber.h"

std::optional<int> ReadTypedSpin(wxSpinCtrl& spin, int shown, const wxString& refusalFormat,
                                 const wxString& caption, wxWindow* parent) {
  int value = 0;
  switch (ReadTypedWholeNumber(spin.GetTextValue(), spin.GetMin(), spin.GetMax(), &value)) {
    case TypedWhole::kWithin: return value;
    case TypedWhole::kNoNumber: return std::nullopt;
    case TypedWhole::kRefused: break;
  }
  // Shown again before the message, so that the field never shows what is
  // not stored. Setting the value sends no event.
  spin.SetValue(shown);
  wxMessageBox(wxString::Format(refusalFormat, spin.GetMin(), spin.GetMax()), caption,
               wxOK | wxICON_EXCLAMATION, parent);
  return std::nullopt;
}

wxString CheckTypedSpin(const wxSpinCtrl& spin, const wxString& refusalFormat) {
  int value = 0;
  if (ReadTypedWholeNumber(spin.GetTextValue(), spin.GetMin(), spin.GetMax(), &value) ==
      TypedWhole::kWithin)
    return wxString();
  return wxString::Format(refusalFormat, spin.GetMin(), spin.GetMax());
}
