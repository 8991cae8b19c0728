// The queue editor's "Calibration" page: the 21 points of the queue's
// calibration curve, each a slider and a control-point box, and the
// curve's file and reset operations.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditQueue.h"

namespace {

// A scale label; the tens are written larger than the fives.
wxStaticText* NewScaleLabel(wxWindow* page, int percent) {
  auto* label = new wxStaticText(page, wxID_STATIC, wxString::Format("%d", percent));
  label->SetFont(wxFontInfo(percent % 10 == 0 ? 10 : 8).Family(wxFONTFAMILY_SWISS));
  return label;
}

}  // namespace

wxScrolledWindow* CEditQueue::CreateCalibrationPage(wxWindow* parent) {
  m_pageCalibration = new wxScrolledWindow(parent, ID_XQ_PAGE_CALIBRATION, wxDefaultPosition,
                                           wxDefaultSize, wxHSCROLL | wxVSCROLL | wxNO_BORDER);
  wxScrolledWindow* page = m_pageCalibration;
  page->SetScrollRate(1, 1);
  auto* pageSizer = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(pageSizer);

  auto* curve = new wxFlexGridSizer(0, kCurvePoints + 1, 0, 0);
  curve->AddGrowableRow(0);
  pageSizer->Add(curve, 0, wxEXPAND | wxALL, 5);

  // Row 1: the sliders (output percent x 100, minimum at the bottom), then
  // the output scale from 100 down to 0.
  for (int i = 0; i < kCurvePoints; ++i) {
    long style = wxSL_VERTICAL | wxSL_INVERSE;
    if (i != kCurvePoints - 2) style |= wxSL_RIGHT;
    auto* slider = new wxSlider(page, ID_XQ_SLIDER_FIRST + i, 500 * i, 0, 10000,
                                wxDefaultPosition, wxDefaultSize, style);
    curve->Add(slider, 0, wxEXPAND | (i == 0 ? wxLEFT : 0), i == 0 ? 5 : 0);
  }
  auto* scale = new wxFlexGridSizer(0, 1, 0, 0);
  for (int row = 0; row < kCurvePoints; ++row) scale->AddGrowableRow(row);
  curve->Add(scale, 0, wxEXPAND | wxALL, 5);
  for (int i = kCurvePoints - 1; i >= 0; --i)
    scale->Add(NewScaleLabel(page, 5 * i), 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 0);

  // Row 2: the control-point boxes.
  for (int i = 0; i < kCurvePoints; ++i)
    curve->Add(new wxCheckBox(page, ID_XQ_CHECKBOX_POINT_FIRST + i, wxEmptyString), 0,
               wxALIGN_CENTER, 0);
  curve->Add(5, 5, 0, wxALL, 5);

  // Row 3: the input scale from 0 to 100.
  for (int i = 0; i < kCurvePoints; ++i)
    curve->Add(NewScaleLabel(page, 5 * i), 0, wxALIGN_CENTER_HORIZONTAL, 0);
  curve->Add(new wxStaticText(page, wxID_STATIC, _("X|Y")), 0, wxALL, 5);

  pageSizer->Add(new wxStaticLine(page, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                                  wxLI_VERTICAL),
                 0, wxEXPAND | wxALL, 5);

  auto* side = new wxFlexGridSizer(0, 1, 0, 0);
  side->AddGrowableRow(3);
  pageSizer->Add(side, 0, wxEXPAND | wxALL, 5);
  side->Add(new wxButton(page, ID_XQ_BUTTON_SAVE_CURVE_AS, _("Save")), 0, wxEXPAND | wxALL, 5);
  side->Add(new wxButton(page, ID_XQ_BUTTON_LOAD_CURVE_FROM, _("Load")), 0, wxEXPAND | wxALL, 5);
  side->Add(new wxButton(page, ID_XQ_BUTTON_RESET_CURVE, _("Reset")), 0, wxEXPAND | wxALL, 5);
  side->Add(5, 5, 0, wxALL, 5);
  side->Add(new wxStaticText(page, wxID_STATIC, _("Value X:")), 0, wxALL, 5);
  wxArrayString points;
  for (int i = 0; i < kCurvePoints; ++i) points.Add(wxString::Format("%d", 5 * i));
  auto* valueX = new wxChoice(page, ID_XQ_CHOICE_CURVE_VALUEX, wxDefaultPosition, wxDefaultSize,
                              points);
  valueX->SetSelection(0);
  side->Add(valueX, 0, wxALL, 5);
  side->Add(new wxStaticText(page, wxID_STATIC, _("Value Y:")), 0, wxALL, 5);
  side->Add(new wxTextCtrl(page, ID_XQ_TEXTCTRL_CURVE_VALUEY, "0", wxDefaultPosition,
                           wxSize(50, -1), wxTE_RIGHT | wxTE_PROCESS_ENTER),
            0, wxEXPAND | wxALL, 5);

  page->FitInside();
  return page;
}

// The page's scroll bars: only passed on to the toolkit.
void CEditQueue::OnScrollLineUp(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollLineDown(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollPageUp(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollPageDown(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollThumbRelease(wxScrollWinEvent& event) { event.Skip(); }

// ---------------------------------------------------------------------------------------
// PAGE NOT BUILT YET. The routines and handlers below are placeholders that
// change nothing; the page's behaviour (interpolating the curve, the
// sliders and boxes, value X and Y, saving, loading and resetting the
// curve) belongs here.
// ---------------------------------------------------------------------------------------

void CEditQueue::RecalcTumbsFrom(int /*point*/) {}

void CEditQueue::UpdateNonControlTumbs(int /*point*/) {}

void CEditQueue::CalibrationPointChecked(int /*point*/, bool /*checked*/) {}

void CEditQueue::OnXqTumbTrack(wxScrollEvent& event) { event.Skip(); }
void CEditQueue::OnXqTumbChanged(wxScrollEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox1Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox2Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox3Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox4Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox5Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox6Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox7Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox8Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox9Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox10Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox11Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox12Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox13Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox14Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox15Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox16Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox17Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox18Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox19Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox20Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckbox21Click(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonSaveCurveAsClick(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonSaveCurveAsUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonLoadCurveFromClick(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonLoadCurveFromUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonResetCurveClick(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonResetCurveUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqChoiceCurveValueXSelected(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqTextctrlCurveValueYUpdated(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqTextctrlCurveValueYEnter(wxCommandEvent& event) { event.Skip(); }
