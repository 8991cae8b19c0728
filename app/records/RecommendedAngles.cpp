/*
 * Reads from an XML file the angles listed for one pair of screen frequency and screening
 * algorithm and holds them for lookup by position. Each load replaces the previous result, so the
 * list answers only for the last pair asked for.
 */
#include "RecommendedAngles.h"

#include <wx/listimpl.cpp>
#include <wx/xml/xml.h>

#include "SharedRoutines.h"
#include "XmlHelpers.h"

WX_DEFINE_LIST(CRecommendedAnglesList);

using xmlhelpers::Attribute;
using xmlhelpers::ForEachElement;
using xmlhelpers::LeadingInt;

// The list owns its entries: Clear and the list's destructor delete them, so a pointer from
// GetItem dies with the next LoadFile.
CRecommendedAngles::CRecommendedAngles() { m_angles.DeleteContents(true); }

int CRecommendedAngles::LoadFile(const wxString& path, int lpi, int wts) {
  m_angles.Clear();
  wxXmlDocument document;
  if (!xmlhelpers::LoadDocument(document, path)) return -1;  // logged
  if (document.GetRoot()->GetName() != "RecommendedAngles") return 0;
  ForEachElement(document.GetRoot(), [&](const wxXmlNode* condition) {
    if (condition->GetName() != "Condition") return;
    const wxString frequency = Attribute(condition, "FrequencyLPI"), algorithm = Attribute(condition, "WTS");
    // This leaves the current condition only; a later one with the same pair still adds its
    // angles.
    if (frequency.empty() || algorithm.empty() || LeadingInt(frequency) != lpi || LeadingInt(algorithm) != wts)
      return;
    ForEachElement(condition, [&](const wxXmlNode* angle) {
      if (angle->GetName().CmpNoCase("Angle") != 0) return;
      auto* entry = new CRecommendedAngleData;
      entry->m_frequencyLPI = lpi;
      entry->m_screeningAlgorithm = wts;
      // A value twDouble cannot read still gives an entry, with angle 0.
      entry->m_angle = twDouble(Attribute(angle, "Value"));
      m_angles.Append(entry);
    });
  });
  return GetCount();
}

CRecommendedAngleData* CRecommendedAngles::GetItem(int position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return m_angles.Item(position)->GetData();
}
