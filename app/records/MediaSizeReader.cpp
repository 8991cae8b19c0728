/*
 * Reads media sizes and per-printer size limits from an XML document whose root is
 * "PrinterMediaSizes" into two lists that own their records. Each record keeps its lengths twice,
 * once in the unit given to the constructor and once in inches, so a caller can get either without
 * converting. LoadFile fills both lists in one pass; afterwards sizes are fetched by position and
 * limits by printer id, or as one range covering all the validations. The single-pair getters
 * differ only in the fields they hand to Limits.
 */
#include "MediaSizeReader.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/xml/xml.h>

#include "SharedRoutines.h"
#include "XmlHelpers.h"

// These macros generate the code that deletes list items, so both record types must be complete
// here and wx/listimpl.cpp must already be included.
WX_DEFINE_LIST(CMediaSizeList);
WX_DEFINE_LIST(CMediaValidList);

using xmlhelpers::Attribute;
using xmlhelpers::FirstChildNamed;
using xmlhelpers::ForEachElement;

namespace {

// Sets field from the attribute when the element has it with some text; a
// text that is not a number gives 0.
template <typename Record>
void ReadLength(const wxXmlNode* element, const char* name, Record& record, double Record::*field) {
  const wxString text = Attribute(element, name);
  if (!text.empty()) record.*field = twDouble(text);
}

// Each length is looked up on its own: an entry giving only Width and Height keeps the margins it
// was constructed with.
void ReadLengths(const wxXmlNode* element, TMediaLengths& lengths) {
  ReadLength(element, "Width", lengths, &TMediaLengths::width);
  ReadLength(element, "Height", lengths, &TMediaLengths::height);
  ReadLength(element, "Margin_L", lengths, &TMediaLengths::marginLeft);
  ReadLength(element, "Margin_R", lengths, &TMediaLengths::marginRight);
  ReadLength(element, "Margin_T", lengths, &TMediaLengths::marginTop);
  ReadLength(element, "Margin_B", lengths, &TMediaLengths::marginBottom);
}

void ReadLimits(const wxXmlNode* element, TMediaLimits& limits) {
  ReadLength(element, "MaxWidth", limits, &TMediaLimits::maxWidth);
  ReadLength(element, "MaxHeight", limits, &TMediaLimits::maxHeight);
  ReadLength(element, "MinWidth", limits, &TMediaLimits::minWidth);
  ReadLength(element, "MinHeight", limits, &TMediaLimits::minHeight);
  ReadLength(element, "MaxOffsetX", limits, &TMediaLimits::maxOffsetX);
  ReadLength(element, "MinOffsetX", limits, &TMediaLimits::minOffsetX);
  ReadLength(element, "MaxOffsetY", limits, &TMediaLimits::maxOffsetY);
  ReadLength(element, "MinOffsetY", limits, &TMediaLimits::minOffsetY);
}

// Id, PrinterId and Code of an entry, each only when given.
template <typename Record>
void ReadIdentity(const wxXmlNode* element, Record* record) {
  const wxString id = Attribute(element, "Id"), printer = Attribute(element, "PrinterId"),
                 code = Attribute(element, "Code");
  // The test for empty text keeps the record's initial value when the attribute is absent, instead
  // of overwriting it with a converted empty string.
  if (!id.empty()) record->m_id = xmlhelpers::LeadingInt(id);
  if (!printer.empty()) record->m_printerId = xmlhelpers::LeadingInt(printer);
  if (!code.empty()) record->m_code = xmlhelpers::LeadingInt(code);
}

}  // namespace

CMediaSizeReader::CMediaSizeReader(int unit) : m_unit(unit) {
  // Makes the lists own their records: Clear and the lists' destructors then delete them, which is
  // why the destructor needs no code.
  m_sizes.DeleteContents(true);
  m_validations.DeleteContents(true);
}

CMediaSizeReader::~CMediaSizeReader() = default;

// Returns -1 when the document cannot be loaded, 0 when its root has another name, else the number
// of media sizes; validations are not counted. The old records go first, so a failed load leaves
// the reader empty and pointers from GetMediaItem are invalid after any call.
int CMediaSizeReader::LoadFile(const wxString& path) {
  m_sizes.Clear();
  m_validations.Clear();
  wxXmlDocument document;
  if (!xmlhelpers::LoadDocument(document, path)) return -1;  // logged
  if (document.GetRoot()->GetName() != "PrinterMediaSizes") return 0;

  // Any unit other than kUnitMm selects the "Inch" children.
  const wxString unitName = m_unit == kUnitMm ? "Mm" : "Inch";
  ForEachElement(document.GetRoot(), [&](const wxXmlNode* entry) {
    const bool isMedia = entry->GetName() == "Media";
    if (!isMedia && entry->GetName() != "MediaValidation") return;
    const wxXmlNode* unitChild = FirstChildNamed(entry, unitName);
    if (!unitChild) return;  // nothing to show in the reader's unit
    // For a reader in inches this is the same element as unitChild, so both sets of lengths come
    // out equal. A millimetre entry without an "Inch" child is still kept, with its inch lengths
    // at their initial values.
    const wxXmlNode* inchChild = FirstChildNamed(entry, "Inch");
    const wxString name = Attribute(unitChild, "Name");
    if (isMedia) {
      auto* size = new CMediaSize;
      m_sizes.Append(size);
      size->m_unit = m_unit;
      ReadIdentity(entry, size);
      // Translated once, at load, so a later change of language shows only after loading again.
      // Validation names below stay as written in the file.
      if (!name.empty()) size->m_name = wxGetTranslation(name);
      ReadLengths(unitChild, size->m_size);
      if (inchChild) ReadLengths(inchChild, size->m_inches);
    } else {
      auto* valid = new CMediaValid;
      m_validations.Append(valid);
      valid->m_unit = m_unit;
      ReadIdentity(entry, valid);
      if (!name.empty()) valid->m_name = name;
      ReadLimits(unitChild, valid->m_limits);
      if (inchChild) ReadLimits(inchChild, valid->m_inches);
    }
  });
  return GetMediaCount();
}

// Positions count from 0 in file order, skipping entries that LoadFile left out. The list keeps
// ownership of the result.
CMediaSize* CMediaSizeReader::GetMediaItem(int position) const {
  if (position < 0 || position >= GetMediaCount()) return nullptr;
  return m_sizes.Item(position)->GetData();
}

// When several validations carry the same printer id, the first in the file wins.
const CMediaValid* CMediaSizeReader::ValidationFor(int printerId) const {
  for (const CMediaValid* valid : m_validations)
    if (valid->m_printerId == printerId) return valid;
  return nullptr;
}

// The member pointers choose the pair and the flag chooses the unit: GetMinMaxX_Inch passes true,
// maxOffsetX and minOffsetX. Maximum comes before minimum throughout, and on false neither output
// is touched.
bool CMediaSizeReader::Limits(int printerId, bool inches, double TMediaLimits::*maxField,
                              double TMediaLimits::*minField, double* max, double* min) const {
  const CMediaValid* valid = ValidationFor(printerId);
  if (!valid || !max || !min) return false;
  const TMediaLimits& limits = inches ? valid->m_inches : valid->m_limits;
  *max = limits.*maxField;
  *min = limits.*minField;
  return true;
}

bool CMediaSizeReader::GetMinMaxWidth(int printerId, double* max, double* min) const {
  return Limits(printerId, false, &TMediaLimits::maxWidth, &TMediaLimits::minWidth, max, min);
}
bool CMediaSizeReader::GetMinMaxWidth_Inch(int printerId, double* max, double* min) const {
  return Limits(printerId, true, &TMediaLimits::maxWidth, &TMediaLimits::minWidth, max, min);
}
bool CMediaSizeReader::GetMinMaxHeight(int printerId, double* max, double* min) const {
  return Limits(printerId, false, &TMediaLimits::maxHeight, &TMediaLimits::minHeight, max, min);
}
bool CMediaSizeReader::GetMinMaxHeight_Inch(int printerId, double* max, double* min) const {
  return Limits(printerId, true, &TMediaLimits::maxHeight, &TMediaLimits::minHeight, max, min);
}
bool CMediaSizeReader::GetMinMaxX(int printerId, double* max, double* min) const {
  return Limits(printerId, false, &TMediaLimits::maxOffsetX, &TMediaLimits::minOffsetX, max, min);
}
bool CMediaSizeReader::GetMinMaxX_Inch(int printerId, double* max, double* min) const {
  return Limits(printerId, true, &TMediaLimits::maxOffsetX, &TMediaLimits::minOffsetX, max, min);
}
bool CMediaSizeReader::GetMinMaxY(int printerId, double* max, double* min) const {
  return Limits(printerId, false, &TMediaLimits::maxOffsetY, &TMediaLimits::minOffsetY, max, min);
}
bool CMediaSizeReader::GetMinMaxY_Inch(int printerId, double* max, double* min) const {
  return Limits(printerId, true, &TMediaLimits::maxOffsetY, &TMediaLimits::minOffsetY, max, min);
}

namespace {

// The range that takes in both: the larger maximum, the smaller minimum.
void Widen(TMediaLimits& widest, const TMediaLimits& limits) {
  // With width ranges 100 to 300 and 90 to 250 the result is 90 to 300, which may match no single
  // printer.
  widest.maxWidth = std::max(widest.maxWidth, limits.maxWidth);
  widest.maxHeight = std::max(widest.maxHeight, limits.maxHeight);
  widest.maxOffsetX = std::max(widest.maxOffsetX, limits.maxOffsetX);
  widest.maxOffsetY = std::max(widest.maxOffsetY, limits.maxOffsetY);
  widest.minWidth = std::min(widest.minWidth, limits.minWidth);
  widest.minHeight = std::min(widest.minHeight, limits.minHeight);
  widest.minOffsetX = std::min(widest.minOffsetX, limits.minOffsetX);
  widest.minOffsetY = std::min(widest.minOffsetY, limits.minOffsetY);
}

}  // namespace

bool CMediaSizeReader::GetLimits(int printerId, TMediaLimits* shown, TMediaLimits* inches) const {
  const CMediaValid* valid = ValidationFor(printerId);
  if (!valid || !shown || !inches) return false;
  *shown = valid->m_limits;
  *inches = valid->m_inches;
  return true;
}

// False when no validation was loaded; that check also protects the GetFirst calls below.
bool CMediaSizeReader::GetWidestLimits(TMediaLimits* shown, TMediaLimits* inches) const {
  if (!shown || !inches || m_validations.IsEmpty()) return false;
  *shown = m_validations.GetFirst()->GetData()->m_limits;
  *inches = m_validations.GetFirst()->GetData()->m_inches;
  // The range starts from the first validation rather than from zeros, since a zero minimum would
  // survive every positive one. Meeting the first again in the loop changes nothing.
  for (const CMediaValid* valid : m_validations) {
    Widen(*shown, valid->m_limits);
    Widen(*inches, valid->m_inches);
  }
  return true;
}
