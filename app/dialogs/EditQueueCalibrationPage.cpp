// The queue editor's "Calibration" page: the 21 points of the queue's
// calibration curve, each a slider and a control-point box, and the
// curve's file and reset operations.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "CalibrationCurve.h"
#include "CalibrationReader.h"
#include "EditQueue.h"
#include "TypedNumber.h"

namespace {

// A scale label; the tens are written larger than the fives.
wxStaticText* NewScaleLabel(wxWindow* page, int percent) {
  auto* label = new wxStaticText(page, wxID_STATIC, wxString::Format("%d", percent));
  label->SetFont(wxFontInfo(percent % 10 == 0 ? 10 : 8).Family(wxFONTFAMILY_SWISS));
  return label;
}

// Scrolls the page by a turn of the wheel: up and down where the page
// scrolls vertically, else left and right (the page is wider than high).
void ScrollPageByWheel(wxScrolledWindow* page, const wxMouseEvent& event) {
  if (event.GetWheelDelta() == 0) return;
  const int lines = event.GetWheelRotation() / event.GetWheelDelta() * event.GetLinesPerAction();
  int unitX = 0, unitY = 0, x = 0, y = 0;
  page->GetScrollPixelsPerUnit(&unitX, &unitY);
  page->GetViewStart(&x, &y);
  const bool vertical = event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL;
  const bool scrollsVertically =
      unitY > 0 && page->GetVirtualSize().y > page->GetClientSize().y;
  if (vertical && scrollsVertically)
    page->Scroll(-1, y - lines);
  else if (unitX > 0)
    page->Scroll(vertical ? x - lines : x + lines, -1);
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
    // The wheel changes the point only of the slider that has the focus;
    // over any other it scrolls the page, so that scrolling through the page
    // never pins a point of the curve.
    slider->Bind(wxEVT_MOUSEWHEEL, [page, slider](wxMouseEvent& event) {
      if (wxWindow::FindFocus() == slider)
        event.Skip();
      else
        ScrollPageByWheel(page, event);
    });
  }
  auto* scale = new wxFlexGridSizer(0, 1, 0, 0);
  for (int row = 0; row < kCurvePoints; ++row) scale->AddGrowableRow(row);
  curve->Add(scale, 0, wxEXPAND | wxALL, 5);
  for (int i = kCurvePoints - 1; i >= 0; --i)
    scale->Add(NewScaleLabel(page, 5 * i), 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 0);

  // Row 2: the control-point boxes. Their label is a space: the toolkit
  // hides an empty label, and every scroll of the page then sizes the
  // hidden label with a Gtk-CRITICAL warning.
  for (int i = 0; i < kCurvePoints; ++i)
    curve->Add(new wxCheckBox(page, ID_XQ_CHECKBOX_POINT_FIRST + i, " "), 0, wxALIGN_CENTER, 0);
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
  // A slider's value changes by dragging, keys, the wheel and clicks beside
  // the thumb; the curve follows each (the thumb-track row of the event
  // table sees dragging only).
  Bind(wxEVT_SLIDER, &CEditQueue::OnXqCurveSliderChanged, this, ID_XQ_SLIDER_FIRST,
       ID_XQ_SLIDER_LAST);
  return page;
}

// The page's scroll bars: only passed on to the toolkit.
void CEditQueue::OnScrollLineUp(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollLineDown(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollPageUp(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollPageDown(wxScrollWinEvent& event) { event.Skip(); }
void CEditQueue::OnScrollThumbRelease(wxScrollWinEvent& event) { event.Skip(); }


// ---- the curve -------------------------------------------------------------------------

void CEditQueue::RecalcTumbsFrom(int /*point*/) {
  // Every derived point depends on both its anchors, so the whole curve is
  // computed again whichever point changed.
  if (Copy()) CCalibrationCurve(*Copy()).Interpolate();
}

void CEditQueue::UpdateNonControlTumbs(int point) {
  if (!Copy()) return;
  const CCalibrationCurve curve(*Copy());
  for (int i = 0; i < kCurvePoints; ++i) {
    if (i == point) continue;  // the user is setting this one
    if (m_curveSliders[i] && (point == -1 || !curve.IsControl(i)))
      m_curveSliders[i]->SetValue(curve.SliderPosition(i));
    if (m_curveChecks[i] && m_curveChecks[i]->GetValue() != curve.IsControl(i))
      m_curveChecks[i]->SetValue(curve.IsControl(i));
  }
}

void CEditQueue::CalibrationPointChecked(int point, bool checked) {
  if (!Copy() || !CCalibrationCurve::IsPoint(point)) return;
  CCalibrationCurve(*Copy()).SetControl(point, checked);
  UpdateNonControlTumbs(-1);
}

void CEditQueue::CurvePointBoxClicked(wxCommandEvent& event) {
  CalibrationPointChecked(event.GetId() - ID_XQ_CHECKBOX_POINT_FIRST, event.IsChecked());
}

void CEditQueue::OnXqCheckbox1Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox2Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox3Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox4Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox5Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox6Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox7Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox8Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox9Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox10Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox11Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox12Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox13Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox14Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox15Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox16Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox17Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox18Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox19Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox20Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }
void CEditQueue::OnXqCheckbox21Click(wxCommandEvent& event) { CurvePointBoxClicked(event); }

// ---- the sliders -------------------------------------------------------------------------

void CEditQueue::CurveSliderMoved(int id, int position) {
  const int point = id - ID_XQ_SLIDER_FIRST;
  if (!Copy() || !CCalibrationCurve::IsPoint(point)) return;
  const double value = CCalibrationCurve(*Copy()).MoveSlider(point, position);
  if (m_curveChecks[point] && !m_curveChecks[point]->GetValue()) m_curveChecks[point]->SetValue(true);
  UpdateNonControlTumbs(point);
  if (m_choiceCurveValueX && m_choiceCurveValueX->GetSelection() != point)
    m_choiceCurveValueX->SetSelection(point);
  // Shown, not typed: the field's own handler need not read it back.
  if (m_textCurveValueY) m_textCurveValueY->ChangeValue(wxString::Format("%.2f", value));
}

void CEditQueue::OnXqTumbTrack(wxScrollEvent& event) {
  CurveSliderMoved(event.GetId(), event.GetPosition());
  event.Skip();
}

// Every change of a slider's value, by mouse, keys, wheel or a click beside
// the thumb; the slider reports it after its scroll events.
void CEditQueue::OnXqCurveSliderChanged(wxCommandEvent& event) {
  CurveSliderMoved(event.GetId(), event.GetInt());
  event.Skip();
}

void CEditQueue::OnXqTumbChanged(wxScrollEvent& event) { event.Skip(); }

// ---- value X and Y -------------------------------------------------------------------------

void CEditQueue::OnXqChoiceCurveValueXSelected(wxCommandEvent& event) {
  const int point = event.GetSelection();
  if (!Copy() || !m_textCurveValueY || !CCalibrationCurve::IsPoint(point)) return;
  // Looking at a point shows its value; it must not pin or round it.
  m_textCurveValueY->ChangeValue(
      wxString::Format("%.2f", CCalibrationCurve(*Copy()).Value(point)));
}

void CEditQueue::CurveValueTyped(const wxString& text) {
  if (!Copy() || !m_choiceCurveValueX) return;
  const int point = m_choiceCurveValueX->GetSelection();
  double value = 0;
  // A text that is no number yet ("", "-", "3,") is still being typed.
  if (!CCalibrationCurve::IsPoint(point) || !ReadTypedNumber(text, &value)) return;
  CCalibrationCurve curve(*Copy());
  if (!CCalibrationCurve::IsValue(value)) {
    // Refused where it is typed: the field shows the point's value again.
    if (m_textCurveValueY) m_textCurveValueY->ChangeValue(wxString::Format("%.2f", curve.Value(point)));
    wxMessageBox(CCalibrationCurve::TypedValueRefusal(), _("Edit Queue..."), wxOK | wxICON_EXCLAMATION,
                 this);
    return;
  }
  if (!curve.TypeValue(point, value)) return;
  UpdateNonControlTumbs(-1);
}

void CEditQueue::OnXqTextctrlCurveValueYUpdated(wxCommandEvent& event) {
  CurveValueTyped(event.GetString());
}

void CEditQueue::OnXqTextctrlCurveValueYEnter(wxCommandEvent& event) {
  CurveValueTyped(event.GetString());
}

// ---- reset, load, save -----------------------------------------------------------------------

void CEditQueue::OnXqButtonResetCurveClick(wxCommandEvent& /*event*/) {
  if (!Copy()) return;
  CCalibrationCurve(*Copy()).Reset();
  UpdateNonControlTumbs(-1);
}

wxString CEditQueue::CurveFolder(bool forSaving) const {
  wxString folder = m_data.calibrationFolder;
  if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
    folder += wxFileName::GetPathSeparator();
  // Curves are saved where the user may write: the shared folder is often
  // not writable for everyone.
  if (forSaving && (folder.empty() || !wxFileName::IsDirWritable(folder))) return wxGetHomeDir();
  return folder;
}

void CEditQueue::OnXqButtonLoadCurveFromClick(wxCommandEvent& /*event*/) {
  if (!Copy()) return;
  wxFileDialog dialog(this, _("Load Calibration Curve From File..."), CurveFolder(false),
                      wxEmptyString, _("XML files (*.xml)|*.xml;*.XML;|All files (*.*)|*.*"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  CCalibrationReader file;
  TCurveValueRefusal refusal;
  if (!file.LoadFile(path, &refusal)) {
    wxMessageBox(CCalibrationCurve::FileRefusal(path, refusal), _("File Load Error"),
                 wxOK | wxICON_ERROR, this);
    return;
  }
  CCalibrationCurve(*Copy()).LoadFrom(file);
  UpdateNonControlTumbs(-1);
}

void CEditQueue::OnXqButtonSaveCurveAsClick(wxCommandEvent& /*event*/) {
  if (!Copy()) return;
  // A curve file holds tones from 0 to 100 percent only: a curve that
  // could not be loaded again is not written.
  const wxString refusal = CCalibrationCurve::Check(*Copy());
  if (!refusal.empty()) {
    wxMessageBox(refusal, _("Save Calibration Curve To File..."), wxOK | wxICON_ERROR, this);
    return;
  }
  // The toolkit's own overwrite question would see the name before ".xml"
  // is added; the question is asked below for the file really written.
  wxFileDialog dialog(this, _("Save Calibration Curve To File..."), CurveFolder(true),
                      wxEmptyString, _("XML files (*.xml)|*.xml;|All files (*.*)|*.*"), wxFD_SAVE);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = CCalibrationCurve::FileNameForSaving(dialog.GetPath());
  if (wxFileName::Exists(path) &&
      wxMessageBox(wxString::Format(_("The file <%s> already exists.\nDo you want to replace it?"),
                                    path),
                   _("Save Calibration Curve To File..."),
                   wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
    return;
  CCalibrationReader file;
  CCalibrationCurve(*Copy()).CopyTo(&file);
  if (!file.SaveFile(path))
    wxMessageBox(wxString::Format(_("Unable to save the calibration curve file: <%s>."), path),
                 _("File Save Error"), wxOK | wxICON_ERROR, this);
}

void CEditQueue::OnXqButtonSaveCurveAsUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonLoadCurveFromUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqButtonResetCurveUpdate(wxUpdateUIEvent& event) { event.Skip(); }
