// A calibration curve on its own, saved to and loaded from a calibration
// curve file (XML) so that a curve can move from one queue to another.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include "CurvePoint.h"

// The point whose output value refused a curve file, and that value as the
// file gives it; no point (-1) when the file was missing or not XML.
struct TCurveValueRefusal {
  int point = -1;
  wxString value;
};

class CCalibrationReader : public wxObject {
 public:
  // A straight curve: points 0 (0 %) and 20 (100 %) are its control points.
  CCalibrationReader();

  int GetCalibrationCount() const { return TCurvePoint::kCount; }
  // Points 0..20; other indices read 0 / false / null and are ignored when written.
  double GetCalibrationItemValue(int index) const;
  void SetCalibrationItemValue(int index, double value);
  bool GetCalibrationItemPoint(int index) const;
  void SetCalibrationItemPoint(int index, bool control);
  TCurvePoint* GetCalibrationItem(int index);

  // Reads the control points of a curve file. False, with the curve left as
  // it was, when the file is missing, not XML or not to be read
  // (xmlhelpers::LoadDocument), or when the output value of a point is no
  // number or lies outside 0 to 100 percent (the first such point is named
  // in refusal).
  bool LoadFile(const wxString& path, TCurveValueRefusal* refusal = nullptr);
  // Writes the control points through a temporary file renamed over path;
  // false when the file cannot be written. Each value is written so that
  // it reads back the same: with two places, or as many as it takes.
  bool SaveFile(const wxString& path) const;

 private:
  TCurvePoint m_points[TCurvePoint::kCount];
};
