/*
 * Builds a modal dialog from a style word, whose bits decide which buttons exist, which one is the
 * default, how Escape answers and which picture is shown. The constructor stores the message
 * before it calls Create, because CreateControls reads the text from the member. Later label
 * changes find the button by its id and fit the box again. The handlers for Yes, No and Cancel end
 * the modal loop with the id of the answer.
 */
#include "CUniversalBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "ButtonLabels.h"
#include "MessageText.h"

namespace {
constexpr int kBitmapId = 5105;
constexpr int kTextId = 14031;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CUniversalBox, wxDialog);

// wxID_OK has no entry here, so the base dialog's standard handling of OK closes the box.
wxBEGIN_EVENT_TABLE(CUniversalBox, wxDialog)
  EVT_BUTTON(wxID_YES, CUniversalBox::OnYes)
  EVT_BUTTON(wxID_NO, CUniversalBox::OnNo)
  EVT_BUTTON(wxID_CANCEL, CUniversalBox::OnCancel)
wxEND_EVENT_TABLE()

CUniversalBox::CUniversalBox() = default;

CUniversalBox::CUniversalBox(wxWindow* parent, wxString message, const wxString& caption,
                             long style)
    : m_message(message) {
  Create(parent, message, caption, wxDefaultPosition, wxSize(400, 200), style);
}

bool CUniversalBox::Create(wxWindow* parent, wxString, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style) {
  m_bitmap = nullptr;
  m_text = nullptr;
  m_buttonGrid = nullptr;
  // Must be set before CreateControls, which reads the buttons, the default and the icon from it.
  // The frame bits added below go to the base class only.
  m_style = style;
  wxDialog::Create(parent, wxID_ANY, caption, pos, size,
                   style | wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog");
  CreateControls();
  Centre(wxBOTH);
  return true;
}

void CUniversalBox::CreateControls() {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  wxFlexGridSizer* messageRow = new wxFlexGridSizer(1, 2, 0, 0);
  // The growing row and column give extra space to the text, while the picture keeps its size.
  messageRow->AddGrowableRow(0);
  messageRow->AddGrowableCol(1);
  top->Add(messageRow, 1, wxEXPAND | wxALL, 5);
  m_bitmap = new wxStaticBitmap(this, kBitmapId, wxNullBitmap, wxDefaultPosition, wxSize(48, 48),
                                0, "staticBitmap");
  messageRow->Add(m_bitmap, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_text = new CMessageText(this, kTextId, m_message);
  messageRow->Add(m_text, 1, wxEXPAND | wxALL, 5);

  m_buttonGrid = new wxFlexGridSizer(2, 3, 0, 0);
  m_buttonGrid->AddGrowableCol(0);
  top->Add(m_buttonGrid, 0, wxEXPAND | wxALL, 5);
  m_buttonGrid->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  // A button whose bit is missing is not created at all, so a later FindWindow for its id finds
  // nothing: wxYES | wxNO creates two buttons, and there is no OK or Cancel to look up.
  auto addButton = [&](long bit, int id, const wxString& label) {
    if (m_style & bit)
      buttons->AddButton(
          new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"));
  };
  addButton(wxOK, wxID_OK, _("&OK"));
  addButton(wxYES, wxID_YES, _("&Yes"));
  addButton(wxNO, wxID_NO, _("&No"));
  addButton(wxCANCEL, wxID_CANCEL, _("&Cancel"));
  // Realize arranges the buttons in the platform's order, so it has to follow the last AddButton,
  // and the order of the calls above does not fix the layout.
  buttons->Realize();
  // Walks the window's children, so the buttons must exist by now.
  ShowPlainButtonLabels(this);
  ChooseDefaultAndEscape();

  // The picture of the style's icon: a warning, an error, a question or a
  // notice.
  const struct {
    long bit;
    wxArtID art;
  } icons[] = {{wxICON_WARNING, wxART_WARNING},
               {wxICON_ERROR, wxART_ERROR},
               {wxICON_QUESTION, wxART_QUESTION},
               {wxICON_INFORMATION, wxART_INFORMATION}};
  // The first matching row wins: wxICON_WARNING | wxICON_ERROR shows the warning. Without an icon
  // bit the bitmap stays empty.
  for (const auto& icon : icons) {
    if (!(m_style & icon.bit)) continue;
    m_bitmap->SetBitmap(wxArtProvider::GetBitmap(icon.art, wxART_MESSAGE_BOX));
    break;
  }

  // Set once the controls exist; SetButtonText takes a non-null value as the sign that m_text can
  // be used.
  m_topSizer = top;
  m_text->FitBox();
}

// Return presses the default button of the style, and Escape or the close
// box refuse: a Yes/No question without Cancel, whose cancel command is
// ignored, is answered No.
void CUniversalBox::ChooseDefaultAndEscape() {
  // An explicit No default beats a Cancel default, and both beat the plain choice of Yes, then OK.
  // For example wxYES | wxNO | wxNO_DEFAULT selects No, and wxOK | wxCANCEL selects OK.
  const int preferred = (m_style & wxNO_DEFAULT) ? wxID_NO
                        : (m_style & wxCANCEL_DEFAULT) ? wxID_CANCEL
                        : (m_style & wxYES) ? wxID_YES
                                            : wxID_OK;
  // When the style names a default whose button was not created, the lookup gives null and the
  // focus is left alone.
  if (auto* button = dynamic_cast<wxButton*>(FindWindow(preferred))) {
    button->SetDefault();
    button->SetFocus();
  }
  if ((m_style & wxYES) && (m_style & wxNO) && !(m_style & wxCANCEL)) SetEscapeId(wxID_NO);
}

// Without a button of that id no label changes. The box is fitted again because a new label may
// need a different width.
void CUniversalBox::SetButtonText(int id, const wxString& text) {
  if (auto* button = dynamic_cast<wxButton*>(FindWindow(id))) SetPlainButtonLabel(button, text);
  if (m_topSizer) m_text->FitBox();
}

void CUniversalBox::SetButtonText_Yes(wxString text) {
  m_yesText = text;
  SetButtonText(wxID_YES, text);
}

void CUniversalBox::SetButtonText_No(wxString text) {
  m_noText = text;
  SetButtonText(wxID_NO, text);
}

void CUniversalBox::SetButtonText_Cancel(wxString text) {
  m_cancelText = text;
  SetButtonText(wxID_CANCEL, text);
}

void CUniversalBox::SetButtonText_Ok(wxString text) {
  m_okText = text;
  SetButtonText(wxID_OK, text);
}

void CUniversalBox::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }

void CUniversalBox::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }

void CUniversalBox::OnCancel(wxCommandEvent&) {
  // A Yes/No question without Cancel must be answered.
  if ((m_style & wxYES) && (m_style & wxNO) && !(m_style & wxCANCEL)) return;
  EndModal(wxID_CANCEL);
}

bool CUniversalBox::ShowToolTips() { return true; }

wxBitmap CUniversalBox::GetBitmapResource(const wxString&) { return wxNullBitmap; }

wxIcon CUniversalBox::GetIconResource(const wxString&) { return wxNullIcon; }
