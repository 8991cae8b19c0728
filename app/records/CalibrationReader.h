// A calibration curve on its own, saved to and loaded from a calibration
// curve file (XML) so that a curve can move from one queue to another.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include "CurvePoint.h"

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
  // it was, when the file is missing or not XML, or when the output value
  // of a point is no number or lies outside 0 to 100 percent.
  bool LoadFile(const wxString& path);
  // Writes the control points through a temporary file renamed over path;
  // false when the file cannot be written.
  bool SaveFile(const wxString& path) const;

 private:
  TCurvePoint m_points[TCurvePoint::kCount];
};
