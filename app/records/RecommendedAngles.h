// Recommended screening angles per screen frequency and screening
// algorithm, from "RecommendedScreeningAngles.xml".
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

class CRecommendedAngleData : public wxObject {
 public:
  int m_frequencyLPI = 100;
  int m_screeningAlgorithm = 0;  // the queue file's "WTS" value
  double m_angle = 0;            // degrees
};
WX_DECLARE_LIST(CRecommendedAngleData, CRecommendedAnglesList);

class CRecommendedAngles : public wxObject {
 public:
  CRecommendedAngles();
  CRecommendedAngles(const CRecommendedAngles&) = delete;
  CRecommendedAngles& operator=(const CRecommendedAngles&) = delete;

  // Reads the angles of every condition for lpi and wts, in file order; -1
  // when the file is missing, not XML or not to be read
  // (xmlhelpers::LoadDocument).
  int LoadFile(const wxString& path, int lpi, int wts);
  int GetCount() const { return int(m_angles.GetCount()); }
  CRecommendedAngleData* GetItem(int position) const;

 private:
  CRecommendedAnglesList m_angles;
};
