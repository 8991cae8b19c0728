/*
 * Adapts four toolkit controls by overriding or handling one or two of their reactions. The most
 * involved is the status field: it keeps the full text in m_status and works out the visible text
 * again whenever the text or the size changes.
 */
#include "SmallControls.h"

#include <wx/control.h>
#include <wx/dcclient.h>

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
  // Lets the toolkit carry out its own focus handling as well.
  event.Skip();
}

CStatusField::CStatusField(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                 wxDefaultValidator, "text") {
  Bind(wxEVT_SIZE, &CStatusField::OnSize, this);
}

void CStatusField::SetStatus(const wxString& text) {
  m_status = text;
  // An empty status removes the old tool tip instead of leaving it behind.
  if (m_status.empty())
    UnsetToolTip();
  else
    SetToolTip(m_status);
  ShowFitting();
}

void CStatusField::ShowFitting() {
  // The room for the text: the field without its frame and margins.
  const int room = GetSize().x - GetSizeFromTextSize(0).x;
  wxString shown = m_status;
  // Before layout the field may have no room; the whole text is then set, and OnSize shortens it
  // later.
  if (room > 0) {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    shown = wxControl::Ellipsize(m_status, dc, wxELLIPSIZE_MIDDLE, room, wxELLIPSIZE_FLAGS_NONE);
  }
  // Without the text event: the field only shows what others report.
  if (GetValue() != shown) ChangeValue(shown);
}

void CStatusField::OnSize(wxSizeEvent& event) {
  event.Skip();
  ShowFitting();
}

bool CComboBox::SetFont(const wxFont& font) {
  // Names the base class explicitly, which bypasses overrides in between.
  wxControlBase::SetFont(font);
  return true;
}

wxBEGIN_EVENT_TABLE(CTarnScrollHelper, wxScrolledWindow)
  EVT_SCROLLWIN(CTarnScrollHelper::OnScroll2)
wxEND_EVENT_TABLE()

void CTarnScrollHelper::OnScroll2(wxScrollWinEvent& event) {
  // Scrolls first, so that Layout works with the new position.
  HandleOnScroll(event);
  Layout();
}
