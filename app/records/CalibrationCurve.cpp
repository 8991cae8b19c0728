/*
 * Edits a calibration curve directly in the queue document, which holds both the values and the
 * control flags; nothing is cached here. Each editing call first stores the control flags and
 * pinned values, then runs Interpolate, which overwrites the points that are not pinned. A curve
 * file goes through the same path: LoadFrom copies its control points into the queue and derives
 * the rest, and CopyTo hands out the finished curve.
 */
#include "CalibrationCurve.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/intl.h>

#include "CalibrationReader.h"
#include "QueueDocument.h"
#include "SharedRoutines.h"

namespace {

// Input tone of a point, in percent.
double InputTone(int point) { return 5.0 * point; }

// Beyond the last point the curve runs toward this input and output.
constexpr double kEndInput = 105.0;
constexpr double kEndOutput = 100.0;

}  // namespace

// Only control points are read and only the others are written, so the curve can be updated in
// place. With points 0 (0) and 10 (80) pinned, point 5 gets 0 + 25 * 80 / 50 = 40. Nothing is
// pinned after 10, so point 20 gets 80 + 50 * 20 / 55, about 98.2.
void CCalibrationCurve::Interpolate() {
  double leftInput = 0, leftOutput = 0;
  for (int i = 0; i < kPoints; ++i) {
    if (m_queue.IsCurveControlPoint(i)) {
      leftInput = InputTone(i);
      leftOutput = m_queue.GetCurveValueY(i);
      continue;
    }
    double rightInput = kEndInput, rightOutput = kEndOutput;
    for (int j = i + 1; j < kPoints; ++j) {
      if (m_queue.IsCurveControlPoint(j)) {
        rightInput = InputTone(j);
        rightOutput = m_queue.GetCurveValueY(j);
        break;
      }
    }
    // Multiplied before dividing, so that whole-numbered curves (the
    // straight line) come out exact.
    const double value = leftOutput + (InputTone(i) - leftInput) * (rightOutput - leftOutput) /
                                          (rightInput - leftInput);
    m_queue.SetCurveValueY(i, value, false);
  }
}

void CCalibrationCurve::SetControl(int point, bool control) {
  if (!IsPoint(point)) return;
  m_queue.SetCurveControlPoint(point, control, true);
  Interpolate();
}

// The point is pinned before Interpolate runs, which would otherwise overwrite the new value. An
// index outside the curve answers 0 and changes nothing.
double CCalibrationCurve::MoveSlider(int point, int position) {
  if (!IsPoint(point)) return 0;
  m_queue.SetCurveControlPoint(point, true, true);
  // Whole percents only, as the slider's steps are meant to be read.
  m_queue.SetCurveValueY(point, double(position / 100), true);
  Interpolate();
  return m_queue.GetCurveValueY(point);
}

bool CCalibrationCurve::TypeValue(int point, double value) {
  // A NaN fails both comparisons in IsValue and is refused too. Typing the value a derived point
  // already has does not pin it.
  if (!IsPoint(point) || !IsValue(value) || value == m_queue.GetCurveValueY(point)) return false;
  m_queue.SetCurveControlPoint(point, true, true);
  m_queue.SetCurveValueY(point, value, true);
  Interpolate();
  return true;
}

wxString CCalibrationCurve::TypedValueRefusal() {
  return wxString::Format(_("Value Y must be between %d and %d."), kMinValue, kMaxValue);
}

// Checking the control points is enough: derived values lie between neighbouring control values or
// the fixed ends 0 and 100, so they stay within the limits when the pinned ones do.
wxString CCalibrationCurve::Check(const CQueueDocument& queue) {
  wxString message;
  for (int i = 0; i < kPoints; ++i)
    if (queue.IsCurveControlPoint(i) && !IsValue(queue.GetCurveValueY(i)))
      message += wxString::Format(_("Value Y of the calibration point at Value X %d must be between "
                                    "%d and %d.\n\n"),
                                  int(InputTone(i)), kMinValue, kMaxValue);
  return message;
}

wxString CCalibrationCurve::FileRefusal(const wxString& path, const TCurveValueRefusal& refusal) {
  // The file and its values may come from another member of the group.
  wxString message = wxString::Format(_("Unable to load the calibration curve file: <%s>."), EscapeForLog(path));
  if (IsPoint(refusal.point))
    message += "\n\n" + wxString::Format(_("The point at Value X %d has the Value Y \"%s\", which is "
                                            "not a number between %d and %d."),
                                          int(InputTone(refusal.point)), EscapeForLog(refusal.value), kMinValue,
                                          kMaxValue);
  return message;
}

void CCalibrationCurve::Reset() {
  for (int i = 0; i < kPoints; ++i) {
    m_queue.SetCurveControlPoint(i, false, true);
    m_queue.SetCurveValueY(i, 0, true);
  }
  m_queue.SetCurveControlPoint(0, true, true);
  m_queue.SetCurveControlPoint(kPoints - 1, true, true);
  m_queue.SetCurveValueY(kPoints - 1, 100, true);
  Interpolate();
}

void CCalibrationCurve::LoadFrom(const CCalibrationReader& file) {
  for (int i = 0; i < kPoints; ++i) {
    const bool control = file.GetCalibrationItemPoint(i);
    // The 0 is a placeholder that Interpolate replaces once all the flags are in place.
    m_queue.SetCurveValueY(i, control ? file.GetCalibrationItemValue(i) : 0, true);
    m_queue.SetCurveControlPoint(i, control, true);
  }
  Interpolate();
}

void CCalibrationCurve::CopyTo(CCalibrationReader* file) const {
  for (int i = 0; i < kPoints; ++i) {
    file->SetCalibrationItemValue(i, m_queue.GetCurveValueY(i));
    file->SetCalibrationItemPoint(i, m_queue.IsCurveControlPoint(i));
  }
}

double CCalibrationCurve::Value(int point) const { return m_queue.GetCurveValueY(point); }

bool CCalibrationCurve::IsControl(int point) const { return m_queue.IsCurveControlPoint(point); }

int CCalibrationCurve::SliderPosition(int point) const {
  const double position = m_queue.GetCurveValueY(point) * 100;
  // The range is settled before the conversion, because converting a double too large for an int
  // is undefined.
  if (position <= 0) return 0;
  if (position >= kSliderMax) return kSliderMax;
  return int(position);
}

wxString CCalibrationCurve::FileNameForSaving(const wxString& chosen) {
  const wxString extension = wxFileName(chosen).GetExt();
  // Other spellings count as part of the name: "a.Xml" becomes "a.Xml.xml".
  if (extension == "xml" || extension == "XML") return chosen;
  return chosen + ".xml";
}
