// The queue editor's "Layout" page: the media size (a listed size or a
// custom one), the positioning of the page on the media and the offsets.
#include <algorithm>

#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditQueue.h"
#include "SmallControls.h"
#include "SmallWindows.h"

namespace {

// The widest length a field shows: inches with a sign, two places before
// the separator and the six after it that a length may show.
const char* const kWidestLength = "-88.888888";

// The width of a field that shows the widest length, measured on a plain
// field: the toolkit counts the offset of right-aligned text as margin.
int LengthFieldWidth(wxWindow* parent) {
  auto* plain = new wxTextCtrl(parent, wxID_ANY);
  plain->Hide();
  const int width = std::max(60, plain->GetSizeFromText(kWidestLength).x);
  plain->Destroy();
  return width;
}

CTarnTextCtrl* NewNumberField(wxWindow* parent, wxWindowID id, const wxString& value) {
  auto* field = new CTarnTextCtrl;
  field->Create(parent, id, value, wxDefaultPosition, wxSize(LengthFieldWidth(parent), -1),
                wxTE_RIGHT);
  return field;
}

// A label, a number field and its unit label, as one row of a flex grid.
CTarnTextCtrl* AddLengthRow(wxWindow* page, wxFlexGridSizer* grid, wxWindowID labelId,
                            const wxString& label, wxWindowID fieldId, const wxString& value,
                            wxWindowID unitId) {
  grid->Add(new wxStaticText(page, labelId, label), 0,
            wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  CTarnTextCtrl* field = NewNumberField(page, fieldId, value);
  grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new wxStaticText(page, unitId, _("inch(es)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  return field;
}

}  // namespace

wxScrolledWindow* CEditQueue::CreateLayoutPage(wxWindow* parent) {
  auto* page = new wxScrolledWindow(parent, ID_XQ_PAGE_LAYOUT, wxDefaultPosition, wxDefaultSize,
                                    wxHSCROLL | wxVSCROLL | wxNO_BORDER);
  page->SetScrollRate(1, 1);
  auto* pageSizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(pageSizer);

  // Media size. The boxes are disabled as a frame only: the controls in
  // them are the page's own children, so they stay usable.
  auto* mediaBox = new wxStaticBox(page, ID_XQ_STATICBOX_MEDIASIZE, _("Media Size"));
  mediaBox->Enable(false);
  auto* mediaSizer = new wxStaticBoxSizer(mediaBox, wxVERTICAL);
  pageSizer->Add(mediaSizer, 0, wxEXPAND | wxALL, 5);
  auto* mediaGrid = new wxFlexGridSizer(0, 2, 0, 0);
  mediaGrid->AddGrowableRow(0);
  mediaGrid->AddGrowableCol(1);
  mediaSizer->Add(mediaGrid, 1, wxEXPAND, 0);
  mediaGrid->Add(new wxStaticText(page, wxID_STATIC, _("Media:")), 0,
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString placeholders[] = {_("297 x 420 mm (A3)"), _("Custom")};
  m_choiceMediaSize = new wxChoice(page, ID_XQ_CHOICE_MEDIASIZE, wxDefaultPosition,
                                   wxSize(250, -1), 2, placeholders);
  m_choiceMediaSize->SetSelection(0);
  mediaGrid->Add(m_choiceMediaSize, 0, wxEXPAND | wxALL, 5);
  mediaGrid->Add(5, 5, 0, wxALL, 5);

  auto* customBox = new wxStaticBox(page, ID_XQ_STATICBOX_CUSTOMSIZE, _("Custom Size"));
  auto* customSizer = new wxStaticBoxSizer(customBox, wxVERTICAL);
  mediaGrid->Add(customSizer, 1, wxEXPAND | wxALL, 5);
  auto* customGrid = new wxFlexGridSizer(0, 3, 0, 0);
  customGrid->AddGrowableRow(0);
  customGrid->AddGrowableCol(0);
  customSizer->Add(customGrid, 0, wxEXPAND, 0);
  m_textMediaW = AddLengthRow(page, customGrid, ID_XQ_STATIC_MEDIAW, _("Width:"),
                              ID_XQ_TEXTCTRL_MEDIAW, "1", ID_XQ_STATIC_MEDIAW_UNIT);
  m_textMediaH = AddLengthRow(page, customGrid, ID_XQ_STATIC_MEDIAH, _("Height:"),
                              ID_XQ_TEXTCTRL_MEDIAH, "1", ID_XQ_STATIC_MEDIAH_UNIT);

  // Positioning.
  auto* positionBox = new wxStaticBox(page, ID_XQ_STATICBOX_POSITIONING, _("Positioning"));
  positionBox->Enable(false);
  auto* positionSizer = new wxStaticBoxSizer(positionBox, wxVERTICAL);
  pageSizer->Add(positionSizer, 0, wxEXPAND | wxALL, 5);
  auto* buttonRow = new wxFlexGridSizer(0, 5, 0, 0);
  buttonRow->AddGrowableCol(4);
  positionSizer->Add(buttonRow, 0, wxEXPAND, 0);
  for (int i = 0; i < 4; ++i) {
    auto* button = new CPanelTwoStateButton;
    button->Create(page, ID_XQ_PANEL_CLICK1 + i, wxDefaultPosition, wxSize(32, 32),
                   wxTAB_TRAVERSAL | wxNO_BORDER, wxDefaultValidator, wxEmptyString);
    m_panelClick[i] = button;
    buttonRow->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  }
  buttonRow->Add(5, 5, 0, wxALL, 5);

  auto* offsetRow = new wxFlexGridSizer(0, 3, 0, 0);
  offsetRow->AddGrowableCol(2);
  positionSizer->Add(offsetRow, 1, wxEXPAND | wxBOTTOM, 5);
  offsetRow->Add(32, 5, 0, wxALL, 5);
  auto* offsetsSizer = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("Offsets")), wxVERTICAL);
  offsetRow->Add(offsetsSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 5);
  auto* offsetGrid = new wxFlexGridSizer(0, 3, 0, 0);
  offsetGrid->AddGrowableRow(0);
  offsetGrid->AddGrowableCol(0);
  offsetsSizer->Add(offsetGrid, 0, wxALIGN_LEFT, 0);
  m_textOffsetW = AddLengthRow(page, offsetGrid, ID_XQ_STATIC_OFFSETW, _("Offset W:"),
                               ID_XQ_TEXTCTRL_OFFSETW, "0", ID_XQ_STATIC_OFFSETW_UNIT);
  m_textOffsetH = AddLengthRow(page, offsetGrid, ID_XQ_STATIC_OFFSETH, _("Offset H:"),
                               ID_XQ_TEXTCTRL_OFFSETH, "1", ID_XQ_STATIC_OFFSETH_UNIT);
  offsetRow->Add(5, 5, 0, wxALL, 5);

  page->FitInside();
  return page;
}

// ---- the media list ----------------------------------------------------------------------

int CEditQueue::LoadMediaSizes() {
  if (!m_choiceMediaSize) return 1;
  DetachReaderItems(m_choiceMediaSize);
  m_choiceMediaSize->Clear();

  m_mediaSizes = std::make_unique<CMediaSizeReader>(m_data.measureUnits);
  const int count = m_mediaSizes->LoadFile(m_data.mediaSizesFile);
  if (count <= 0) return 1;
  const int model = m_data.printerModel ? m_data.printerModel() : 0;
  for (int i = 0; i < count; ++i) {
    CMediaSize* entry = m_mediaSizes->GetMediaItem(i);
    if (entry && CQueueEditorForm::OffersMediaSize(*entry, model))
      m_choiceMediaSize->Append(entry->m_name, entry);
  }
  return 1;
}

void CEditQueue::OnXqChoiceMediaSizeSelected(wxCommandEvent& event) {
  const auto* entry =
      static_cast<const CMediaSize*>(ReaderEntryAt(m_choiceMediaSize, event.GetSelection()));
  if (!m_form || !entry) return;
  if (!m_form->ChooseMediaSize(*entry)) {
    // A custom size keeps the size shown last, now as typed: the copy takes
    // it exactly, not the listed size's inches that lay close to it.
    StoreLengthText(CQueueEditorForm::Length::kMediaWidth, m_textMediaW->GetValue());
    StoreLengthText(CQueueEditorForm::Length::kMediaHeight, m_textMediaH->GetValue());
    return;
  }
  // Shown in the display unit; the fields' handlers read the texts back.
  m_textMediaW->SetValue(CQueueEditorForm::ShownLength(entry->m_size.width));
  m_textMediaH->SetValue(CQueueEditorForm::ShownLength(entry->m_size.height));
}

void CEditQueue::OnXqChoiceMediaSizeUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- the length fields -------------------------------------------------------------------

// A text that is no number stores nothing: the checks before storing the
// queue name the field instead.
void CEditQueue::StoreLengthText(CQueueEditorForm::Length field, const wxString& text) {
  if (m_form) m_form->StoreLength(field, text);
}

void CEditQueue::OnXdTextctrlMediaWUpdated(wxCommandEvent& event) {
  StoreLengthText(CQueueEditorForm::Length::kMediaWidth, event.GetString());
}

void CEditQueue::OnXqTextctrlMediaHUpdated(wxCommandEvent& event) {
  StoreLengthText(CQueueEditorForm::Length::kMediaHeight, event.GetString());
}

void CEditQueue::OnXqTextctrlOffsetWUpdated(wxCommandEvent& event) {
  StoreLengthText(CQueueEditorForm::Length::kOffsetW, event.GetString());
}

void CEditQueue::OnXqTextctrlOffsetHUpdated(wxCommandEvent& event) {
  StoreLengthText(CQueueEditorForm::Length::kOffsetH, event.GetString());
}

// The size is typed only for a custom size; the offsets always.
void CEditQueue::OnXdTextctrlMediaWUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_form && m_form->IsSizeTyped());
}

void CEditQueue::OnXqTextctrlMediaHUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_form && m_form->IsSizeTyped());
}

void CEditQueue::OnXqTextctrlOffsetWUpdate(wxUpdateUIEvent& event) { event.Enable(Copy() != nullptr); }

void CEditQueue::OnXqTextctrlOffsetHUpdate(wxUpdateUIEvent& event) { event.Enable(Copy() != nullptr); }

// ---- positioning -------------------------------------------------------------------------

// Button i (14051 + i) sets positioning type i: 0 placed by the offsets,
// 1 centred, 2 centred horizontally, 3 centred vertically.
void CEditQueue::OnPositionMenu(wxCommandEvent& event) {
  const int type = event.GetId() - ID_XQ_PANEL_CLICK1;
  if (!Copy() || type < 0 || type > 3) return;
  Copy()->SetPositioningType(type);
  RecalcPositioningImage();
}

void CEditQueue::RecalcPositioningImage() {
  if (!Copy()) return;
  const wxBitmap* const pictures[4][2] = {{&m_bitmapCenterNSel, &m_bitmapCenterN},
                                          {&m_bitmapCenterSel, &m_bitmapCenter},
                                          {&m_bitmapCenterWSel, &m_bitmapCenterW},
                                          {&m_bitmapCenterHSel, &m_bitmapCenterH}};
  const int type = Copy()->GetPositioningType();
  for (int i = 0; i < 4; ++i)
    if (m_panelClick[i]) m_panelClick[i]->m_bitmap = *pictures[i][type == i ? 0 : 1];
  for (CPanelTwoStateButton* button : m_panelClick)
    if (button) button->Refresh(true);
}

void CEditQueue::OnXqPanelClick1Update(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqPanelClick2Update(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqPanelClick3Update(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqPanelClick4Update(wxUpdateUIEvent& event) { event.Skip(); }
