#include "SmallControls.h"

wxBEGIN_EVENT_TABLE(CTarnTextCtrl, wxTextCtrl)
  EVT_SET_FOCUS(CTarnTextCtrl::OnSetFocus)
wxEND_EVENT_TABLE()

bool CTarnTextCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name) {
  return wxTextCtrl::Create(parent, id, value, pos, size, style, validator, name);
}

void CTarnTextCtrl::OnSetFocus(wxFocusEvent& event) {
  // The whole first line: all the text of the one-line number fields.
  SetSelection(0, GetLineLength(0) + 1);
  event.Skip();
}

bool CComboBox::SetFont(const wxFont& font) {
  wxControlBase::SetFont(font);
  return true;
}

wxBEGIN_EVENT_TABLE(CTarnScrollHelper, wxScrolledWindow)
  EVT_SCROLLWIN(CTarnScrollHelper::OnScroll2)
wxEND_EVENT_TABLE()

void CTarnScrollHelper::OnScroll2(wxScrollWinEvent& event) {
  HandleOnScroll(event);
  Layout();
}
