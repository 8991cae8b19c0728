// The calibration curve of a queue as the Calibration page edits it, without
// a window: 21 points at the input tones 0, 5, ... 100 percent. The user
// pins some of them as control points; every other point follows by linear
// interpolation between its neighbouring control points, from (0, 0) before
// the first one and toward (105, 100) after the last. The curve lives in the
// queue document; the page only mirrors it in its sliders and boxes.
#pragma once
#include <wx/string.h>

class CCalibrationReader;
class CQueueDocument;
struct TCurveValueRefusal;

class CCalibrationCurve {
 public:
  static constexpr int kPoints = 21;
  // A slider shows the output percent times 100.
  static constexpr int kSliderMax = 10000;

  explicit CCalibrationCurve(CQueueDocument& queue) : m_queue(queue) {}

  // An output value is a tone in percent: a curve file holds no other, and
  // the rasteriser could use no other.
  static constexpr int kMinValue = 0;
  static constexpr int kMaxValue = 100;

  static bool IsPoint(int point) { return point >= 0 && point < kPoints; }
  static bool IsValue(double value) { return value >= kMinValue && value <= kMaxValue; }
  // Why a typed value outside the limits is refused.
  static wxString TypedValueRefusal();
  // Why a queue's curve cannot be stored or saved: one text for each of
  // its control points outside the limits (a hand-edited queue file);
  // empty when there is none.
  static wxString Check(const CQueueDocument& queue);
  // Why a curve file could not be loaded, naming the refused point and
  // value when the file has one.
  static wxString FileRefusal(const wxString& path, const TCurveValueRefusal& refusal);

  // Recomputes every derived point from the control points; the queue's
  // modified flag is left alone (nothing the user set changes).
  void Interpolate();

  // A point's box ticked (it is pinned where it stands) or unticked (it
  // takes the interpolated value at once).
  void SetControl(int point, bool control);

  // A slider moved: the point becomes a control point at the slider's whole
  // percent (position 5099 gives 50). Answers the point's new value.
  double MoveSlider(int point, int position);

  // A typed value: the point becomes a control point with it. False, with
  // nothing changed, when the value equals the point's value already or
  // lies outside the limits (the page refuses it where it is typed).
  bool TypeValue(int point, double value);

  // The straight line: points 0 (0 %) and 20 (100 %) pinned, none other.
  void Reset();

  // Takes the control points of a curve file; every other point is derived.
  void LoadFrom(const CCalibrationReader& file);
  // Puts the 21 points (value and control flag) into a curve file.
  void CopyTo(CCalibrationReader* file) const;

  double Value(int point) const;
  bool IsControl(int point) const;
  // Where the point's slider stands: the value times 100, truncated toward
  // zero and kept within the slider's range.
  int SliderPosition(int point) const;

  // The file a curve is saved to: ".xml" added unless the chosen name
  // already ends in ".xml" or ".XML".
  static wxString FileNameForSaving(const wxString& chosen);

 private:
  CQueueDocument& m_queue;
};
