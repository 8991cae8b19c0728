/*
 * Collects the texts and style bits of a message box; showing it packs them into a
 * TarnBoxQuestion, whose Ask supplies the result instead of the base dialog's own ShowModal.
 */
#include "CTarnBox.h"

#include <wx/intl.h>

namespace {

// The message dialog base insists on Yes and No together and on no OK
// beside them; the box itself keeps the caller's bits.
long BaseDialogStyle(long style) {
  // wxYES alone becomes wxYES | wxNO, and a wxOK beside it is dropped.
  if (style & (wxYES | wxNO)) return (style | wxYES_NO) & ~wxOK;
  style &= ~wxNO_DEFAULT;
  // A Cancel default makes sense only with a Cancel button.
  if (!(style & wxCANCEL)) style &= ~wxCANCEL_DEFAULT;
  return style;
}

}  // namespace

wxIMPLEMENT_CLASS(CTarnBox, wxMessageDialog);

CTarnBox::CTarnBox(wxWindow* parent, const wxString& message, const wxString& caption,
                   long style, const wxPoint& pos)
    : wxMessageDialog(parent, message, caption, BaseDialogStyle(style), pos),
      m_style(style),
      m_yesText(_("Yes")),
      m_noText(_("No")),
      m_cancelText(_("Cancel")),
      m_okText(_("OK")) {}

void CTarnBox::SetButtonText_Yes(wxString text) { m_yesText = text; }
void CTarnBox::SetButtonText_No(wxString text) { m_noText = text; }
void CTarnBox::SetButtonText_Cancel(wxString text) { m_cancelText = text; }
void CTarnBox::SetButtonText_Ok(wxString text) { m_okText = text; }

// Passes on m_style, not the base's adjusted style, so a lone wxYES stays alone in the question.
TarnBoxQuestion CTarnBox::Question() const {
  TarnBoxQuestion question(GetMessage(), GetCaption(), m_style);
  question.yesText = m_yesText;
  question.noText = m_noText;
  question.cancelText = m_cancelText;
  question.okText = m_okText;
  return question;
}

int CTarnBox::ShowModal() { return Question().Ask(); }
