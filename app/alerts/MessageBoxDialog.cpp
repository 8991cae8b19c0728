/*
 * Builds a message box lazily: construction stores the texts, style and refusing answer, and the
 * first ShowModal creates the window with its icon, text and buttons. Labels and the extended
 * message must be set before that call, because Build and MakeButtons read them once. Escape and
 * the close box end the modal loop with m_refusal.
 */
#include "MessageBoxDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "ButtonLabels.h"
#include "MessageText.h"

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

// The tests run from the strongest refusal down: wxYES_NO | wxCANCEL gives wxID_CANCEL, wxYES_NO
// alone gives wxID_NO, and a plain wxOK gives wxID_OK.
int CMessageBoxDialog::RefusalOf(long style) {
  if (style & wxCANCEL) return wxID_CANCEL;
  if (style & (wxYES | wxNO)) return wxID_NO;
  return wxID_OK;
}

int CMessageBoxDialog::ShowModal() {
  // Built once, with the texts and labels set up to now.
  if (!m_built) {
    m_built = true;
    Build();
  }
  // Goes straight to wxDialog, because wxGenericMessageDialog::ShowModal would create the
  // toolkit's own controls in the box.
  return wxDialog::ShowModal();
}

void CMessageBoxDialog::Build() {
  wxDialog::Create(GetParent(), wxID_ANY, GetCaption(), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE);
  const long style = GetMessageDialogStyle();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* iconAndText = new wxBoxSizer(wxHORIZONTAL);
  // wxICON_NONE is itself part of wxICON_MASK, so the mask alone would let it through.
  if ((style & wxICON_MASK) && !(style & wxICON_NONE))
    iconAndText->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetMessageBoxIcon(style)),
                     wxSizerFlags().Top().Border(wxRIGHT, FromDIP(20)));
  const wxString text =
      GetExtendedMessage().empty() ? GetMessage() : GetMessage() + "\n\n" + GetExtendedMessage();
  auto* message = new CMessageText(this, wxID_ANY, text);
  iconAndText->Add(message, wxSizerFlags(1).Expand());
  top->Add(iconAndText, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
  top->Add(MakeButtons(), wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
  SetSizer(top);
  // Must follow SetSizer, since FitBox measures and sizes the box through its sizer.
  message->FitBox();
}

wxSizer* CMessageBoxDialog::MakeButtons() {
  const long style = GetMessageDialogStyle();
  auto* buttons = new wxStdDialogButtonSizer;
  auto add = [&](int id, const wxString& label) {
    auto* button = new wxButton(this, id, label);
    buttons->AddButton(button);
    return button;
  };
  // The button that Return presses. wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT picks Cancel, and Yes
  // then leaves it alone because preferred is already set; wxNO_DEFAULT replaces an earlier
  // choice.
  wxButton* preferred = nullptr;
  if (style & wxOK) preferred = add(wxID_OK, GetOKLabel());
  if (style & wxCANCEL) {
    wxButton* cancel = add(wxID_CANCEL, GetCancelLabel());
    if (style & wxCANCEL_DEFAULT) preferred = cancel;
  }
  if (style & wxYES_NO) {
    wxButton* yes = add(wxID_YES, GetYesLabel());
    wxButton* no = add(wxID_NO, GetNoLabel());
    if (style & wxNO_DEFAULT)
      preferred = no;
    else if (!preferred)
      preferred = yes;
  }
  if (style & wxHELP) add(wxID_HELP, GetHelpLabel());
  if (preferred) {
    preferred->SetDefault();
    preferred->SetFocus();
  }
  buttons->Realize();
  return CreateSeparatedSizer(buttons);
}

void CMessageBoxDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE && IsModal()) {
    EndModal(m_refusal);
    return;
  }
  event.Skip();
}

void CMessageBoxDialog::OnClose(wxCloseEvent& event) {
  // EndModal needs a running modal loop; without one the event is passed on to the toolkit's own
  // handling.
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
