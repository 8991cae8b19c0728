#include "CalibrationReader.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "AtomicFile.h"
#include "CNumbers.h"
#include "SharedRoutines.h"
#include "XmlHelpers.h"

using xmlhelpers::Attribute;

namespace {

bool IsValidIndex(int index) { return index >= 0 && index < TCurvePoint::kCount; }

// An output tone: a plain decimal number, "." or "," as separator, from 0
// to 100 percent. Anything else would reach the rasteriser as a transfer
// value it cannot use.
bool ReadOutputPercent(const wxString& rawText, double* value) {
  wxString text = rawText;
  text.Trim(true).Trim(false);
  size_t pos = text.length() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digits = false, separator = false;
  for (; pos < text.length(); ++pos) {
    const wxUniChar c = text[pos];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  return digits && twDouble(text, value) && *value >= 0 && *value <= 100;
}

// An output value as a curve file keeps it: two places, as curve files
// have always been written, unless that would change the value; then the
// fewest places that keep it (never an exponent, which the reading above
// refuses).
wxString FormatOutputPercent(double value) {
  const wxString twoPlaces = FormatCNumber(value, 2);
  double readBack = 0;
  if (ParseCNumber(twoPlaces, &readBack) && readBack == value) return twoPlaces;
  char text[512];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return twoPlaces;
  return wxString::FromUTF8(text, size_t(written.ptr - text));
}

}  // namespace

CCalibrationReader::CCalibrationReader() {
  m_points[0] = {true, 0.0};
  m_points[TCurvePoint::kCount - 1] = {true, 100.0};
}

double CCalibrationReader::GetCalibrationItemValue(int index) const {
  return IsValidIndex(index) ? m_points[index].value : 0;
}

void CCalibrationReader::SetCalibrationItemValue(int index, double value) {
  if (IsValidIndex(index)) m_points[index].value = value;
}

bool CCalibrationReader::GetCalibrationItemPoint(int index) const {
  return IsValidIndex(index) && m_points[index].control;
}

void CCalibrationReader::SetCalibrationItemPoint(int index, bool control) {
  if (IsValidIndex(index)) m_points[index].control = control;
}

TCurvePoint* CCalibrationReader::GetCalibrationItem(int index) {
  return IsValidIndex(index) ? &m_points[index] : nullptr;
}

bool CCalibrationReader::LoadFile(const wxString& path, TCurveValueRefusal* refusal) {
  TCurveValueRefusal firstRefused;
  if (refusal) *refusal = firstRefused;
  wxXmlDocument document;
  if (!xmlhelpers::LoadDocument(document, path)) return false;  // logged

  // Read aside: nothing of a file with an unusable value is taken.
  TCurvePoint points[TCurvePoint::kCount];
  bool usable = true;
  const wxXmlNode* root = document.GetRoot();
  if (root->GetName() == "CalibrationCurve")
    xmlhelpers::ForEachElement(root, [&points, &usable, &firstRefused](const wxXmlNode* element) {
      if (element->GetName() != "CurveControlPoint") return;
      const wxString id = Attribute(element, "PointID"), x = Attribute(element, "ValueX"),
                     y = Attribute(element, "ValueY");
      if (id.empty() || x.empty() || y.empty()) return;
      const int index = xmlhelpers::LeadingInt(id);
      if (!IsValidIndex(index)) return;
      double value = 0;
      if (!ReadOutputPercent(y, &value) && usable) {
        usable = false;
        firstRefused = {index, y};
      }
      points[index] = {true, value};  // a later element for the same point wins
    });
  if (!usable) {
    if (refusal) *refusal = firstRefused;
    return false;
  }
  std::copy(std::begin(points), std::end(points), std::begin(m_points));
  return true;
}

bool CCalibrationReader::SaveFile(const wxString& path) const {
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "CalibrationCurve");
  wxXmlDocument document;
  document.SetRoot(root);
  for (int i = 0; i < TCurvePoint::kCount; ++i) {
    if (!m_points[i].control) continue;
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "CurveControlPoint");
    element->AddAttribute("PointID", wxString::Format("%d", i));
    element->AddAttribute("ValueX", wxString::Format("%d", 5 * i));
    // Written with "." whatever the locale; readers accept "." and ",".
    element->AddAttribute("ValueY", FormatOutputPercent(m_points[i].value));
    root->AddChild(element);  // appended: the elements follow the point order
  }
  wxMemoryOutputStream bytes;
  if (!document.Save(bytes, 1)) return false;
  return twWriteFileAtomically(path, bytes.GetOutputStreamBuffer()->GetBufferStart(), bytes.GetLength());
}
