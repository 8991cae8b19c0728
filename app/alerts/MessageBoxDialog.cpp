#include "MessageBoxDialog.h"

#include <wx/intl.h>

#include "ButtonLabels.h"

CMessageBoxDialog::CMessageBoxDialog(wxWindow* parent, const wxString& message,
                                     const wxString& caption, long style)
    : wxGenericMessageDialog(parent, message, caption, style), m_refusal(RefusalOf(style)) {
  // Labels of the program's catalogue; callers replace them as they need.
  SetYesNoCancelLabels(_("&Yes"), _("&No"), _("&Cancel"));
  SetOKLabel(_("&OK"));
  Bind(wxEVT_CHAR_HOOK, &CMessageBoxDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMessageBoxDialog::OnClose, this);
  Bind(wxEVT_INIT_DIALOG, &CMessageBoxDialog::OnInitDialog, this);
}

int CMessageBoxDialog::RefusalOf(long style) {
  if (style & wxCANCEL) return wxID_CANCEL;
  if (style & (wxYES | wxNO)) return wxID_NO;
  return wxID_OK;
}

void CMessageBoxDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE && IsModal()) {
    EndModal(m_refusal);
    return;
  }
  event.Skip();
}

void CMessageBoxDialog::OnClose(wxCloseEvent& event) {
  if (IsModal()) {
    EndModal(m_refusal);
    return;
  }
  event.Skip();
}

void CMessageBoxDialog::OnInitDialog(wxInitDialogEvent& event) {
  // The buttons exist once the box is shown.
  ShowPlainButtonLabels(this);
  event.Skip();
}
