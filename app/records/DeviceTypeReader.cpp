/*
 * Reads a device description from XML into a tree of devices, each with its resolutions per axis,
 * its frequencies and their angles, and answers lookups on that tree. LoadFile fills the tree and
 * has to run before a lookup can find anything. The methods ending in _Val find a device by its
 * value attribute, while those ending in _Id take zero-based positions in the lists, not the id
 * attribute. Entries handed out as pointers still belong to the reader and die with it or at the
 * next LoadFile. Most failed lookups log an error and return a neutral result such as null, 0 or
 * -1.
 */
#include "DeviceTypeReader.h"

#include <cmath>
#include <cstdlib>

#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "CNumbers.h"
#include "XmlHelpers.h"

namespace {
// The names of the delivered devices ("Data/Devices.xml"), translated.
const char* const kTranslatedDeviceNames[] = {wxTRANSLATE("Separated"), wxTRANSLATE("Grayscale"),
                                              wxTRANSLATE("Grayscale (OrvoDither)")};
}  // namespace

// wxTRANSLATE only marks the names above for the message catalogue; the translation happens here,
// at each call, in the language then active. A name that is not in the table comes back as it is.
wxString CDeviceTypeReader::DisplayName(const wxString& name) {
  for (const char* known : kTranslatedDeviceNames)
    if (name == known) return wxGetTranslation(known);
  return name;
}

// These macros generate the code that deletes list elements, so the element types must be complete
// here. They expand that way only after wx/listimpl.cpp has been included.
WX_DEFINE_LIST(CAngleDataList);
WX_DEFINE_LIST(CFrequencyDataList);
WX_DEFINE_LIST(CResolutionDataList);
WX_DEFINE_LIST(CDeviceDataList);

using xmlhelpers::Attribute;
using xmlhelpers::ForEachElement;
using xmlhelpers::StrictInt;

namespace {

// Start value of the closest-value searches, and what they give when the
// device has no entry at all. A real entry always replaces it.
constexpr int kNoMatch = 666;

bool NameIs(const wxXmlNode* element, const char* name) { return element->GetName().CmpNoCase(name) == 0; }

// Tolerates the rounding of a frequency that was printed and read back: 133.3334 matches 133.333,
// while 133.34 does not.
bool WithinThousandth(double lpi, double wanted) { return lpi > wanted - 0.001 && lpi < wanted + 0.001; }

// Distance in whole lines per inch, as the frequency searches compare it.
double WholeDistance(double lpi, double wanted) { return std::fabs(std::trunc(lpi - wanted)); }

template <typename List>
typename List::value_type ItemAt(const List& list, int position) {
  // The sign is tested first because a negative position cast to size_t would turn into a huge
  // one. Null stands for every position outside the list, and the callers do the logging.
  if (position < 0 || size_t(position) >= list.GetCount()) return nullptr;
  return list.Item(position)->GetData();
}

void LogUnsupportedDevice(int value) { wxLogError("Unsupported device value %d.", value); }
void LogUnsupportedDeviceId(int pos) { wxLogError("Unsupported device id %d.", pos); }
void LogUnsupportedFrequency(int value, double lpi) {
  wxLogError("Unsupported frequency value %f for device value %d.", lpi, value);
}
void LogUnsupportedResolution(int value, int dpi) {
  wxLogError("Unsupported resolution value %d for device value %d.", dpi, value);
}

}  // namespace

// The list owns its angles: clearing or destroying it deletes them.
CFrequencyData::CFrequencyData() { m_angles.DeleteContents(true); }

CDeviceData::CDeviceData() {
  m_frequencies.DeleteContents(true);
  m_resolutionsX.DeleteContents(true);
  m_resolutionsY.DeleteContents(true);
}

// The default entries are never put into a list, so no list deletes them and they are released
// here.
CDeviceData::~CDeviceData() {
  delete m_defaultFrequency;
  delete m_defaultResolutionX;
  delete m_defaultResolutionY;
}

// The state is -1 until a file has been read and after a failed load, 0 after a successful one.
CDeviceTypeReader::CDeviceTypeReader() : m_state(-1) { m_devices.DeleteContents(true); }

CDeviceTypeReader::~CDeviceTypeReader() { m_state = -2; }

// ---------------------------------------------------------------- loading

int CDeviceTypeReader::LoadFile(const wxString& path) {
  // The old devices go before the new file is opened, so a failed load leaves the reader empty.
  // Every entry pointer obtained earlier is invalid from here on.
  m_devices.Clear();
  m_state = -1;
  wxXmlDocument document;
  if (!xmlhelpers::LoadDocument(document, path)) return 0;  // logged
  const wxXmlNode* root = document.GetRoot();
  if (NameIs(root, "RipDevices"))
    ForEachElement(root, [this](const wxXmlNode* child) {
      if (NameIs(child, "Device")) ReadDevice(child);
    });
  // A well-formed file with another root element also ends in state 0, with no devices. The
  // returned count of 0 therefore does not tell a failed load from an empty one; the state does.
  m_state = 0;
  return GetDeviceCount();
}

void CDeviceTypeReader::ReadDevice(const wxXmlNode* element) {
  auto* device = new CDeviceData;
  // Appended before it is filled, so the list owns the device from the start.
  m_devices.Append(device);
  device->m_enableSeparations = StrictInt(Attribute(element, "EnableSeparations", "0")) != 0;
  // The attributes are read before the child elements because ReadFrequency consults this flag to
  // decide whether to keep the angles.
  device->m_frequencyEditable = StrictInt(Attribute(element, "FrequencyEditable", "0")) != 0;
  device->m_resolutionEditable = StrictInt(Attribute(element, "ResolutionEditable", "0")) != 0;
  device->m_enableOverrideScreening = StrictInt(Attribute(element, "EnableOverrideScreening", "0")) != 0;
  device->m_name = Attribute(element, "name", "<none>");
  device->m_id = StrictInt(Attribute(element, "id", "0"));
  device->m_value = StrictInt(Attribute(element, "value", "0"));
  ForEachElement(element, [this, device](const wxXmlNode* child) {
    if (NameIs(child, "ResolutionX") || NameIs(child, "DefaultResolutionX"))
      ReadResolution(device, child, true, NameIs(child, "DefaultResolutionX"));
    else if (NameIs(child, "ResolutionY") || NameIs(child, "DefaultResolutionY"))
      ReadResolution(device, child, false, NameIs(child, "DefaultResolutionY"));
    else if (NameIs(child, "Frequency") || NameIs(child, "DefaultFrequency"))
      ReadFrequency(device, child, NameIs(child, "DefaultFrequency"));
  });
}

// List entries are numbered by their position in their own list.
void CDeviceTypeReader::ReadResolution(CDeviceData* device, const wxXmlNode* element, bool xAxis,
                                       bool isDefault) {
  auto* entry = new CResolutionData;
  CResolutionDataList& list = xAxis ? device->m_resolutionsX : device->m_resolutionsY;
  // A reference to the device's own pointer, so the assignment below sets the member of the chosen
  // axis.
  CResolutionData*& defaultEntry = xAxis ? device->m_defaultResolutionX : device->m_defaultResolutionY;
  if (isDefault) {
    // When a device gives several defaults for one axis, the last one wins and the earlier entry
    // is freed. A default takes its number from the file's id attribute, as it has no position in
    // a list.
    delete defaultEntry;
    defaultEntry = entry;
    entry->m_number = StrictInt(Attribute(element, "id", "0"));
  } else {
    // Taken before the append, so the first entry gets 0 and the number equals the position that
    // ItemAt accepts.
    entry->m_number = int(list.GetCount());
    list.Append(entry);
  }
  entry->m_text = Attribute(element, "value", "0");
  entry->m_dpi = StrictInt(entry->m_text);
  entry->m_max = StrictInt(Attribute(element, "max", "180"));
  entry->m_min = StrictInt(Attribute(element, "min", "0"));
}

// The frequency is read with "." as decimal point whatever the locale:
// the file means the same under every language setting.
void CDeviceTypeReader::ReadFrequency(CDeviceData* device, const wxXmlNode* element, bool isDefault) {
  auto* entry = new CFrequencyData;
  if (isDefault) {
    delete device->m_defaultFrequency;
    device->m_defaultFrequency = entry;
  } else {
    entry->m_index = int(device->m_frequencies.GetCount());
    device->m_frequencies.Append(entry);
  }
  entry->m_internal = StrictInt(Attribute(element, "internal", "0"));
  entry->m_max = StrictInt(Attribute(element, "max", "180"));
  entry->m_min = StrictInt(Attribute(element, "min", "0"));
  const wxString text = Attribute(element, "value", "0");
  // Leading blanks are dropped, but ParseCNumber refuses anything after the number. A refused
  // value leaves the text empty, which GetFrequencysArray_Val takes as the sign to skip the entry;
  // the entry still keeps its place and index in the list.
  if (ParseCNumber(wxString(text).Trim(false), &entry->m_lpi)) entry->m_text = text;

  // Recommended angles belong to the frequency a user may type around.
  if (!device->m_frequencyEditable || entry->m_index != 0) return;
  ForEachElement(element, [entry](const wxXmlNode* child) {
    if (!NameIs(child, "Angle")) return;
    auto* angle = new CAngleData;
    angle->m_text = Attribute(child, "value", "0");
    angle->m_degrees = StrictInt(angle->m_text);
    angle->m_index = int(entry->m_angles.GetCount());
    entry->m_angles.Append(angle);
  });
}

// Each array is optional. Entries are appended without clearing, so the arrays passed in must
// start out empty if their positions are to match the device positions.
int CDeviceTypeReader::GetDevicesArray(wxArrayInt* ids, wxArrayInt* values, wxArrayString* names) const {
  for (const CDeviceData* device : m_devices) {
    if (ids) ids->Add(device->m_id);
    if (values) values->Add(device->m_value);
    if (names) names->Add(device->m_name);
  }
  return GetDeviceCount();
}

// ------------------------------------------------------ lookups by value

CDeviceData* CDeviceTypeReader::DeviceByValue(int value) const {
  // The first device in file order wins when two share a value; the later one can then be reached
  // only by position. A miss is not logged here, which leaves that choice to the callers.
  for (CDeviceData* device : m_devices)
    if (device->m_value == value) return device;
  return nullptr;
}

bool CDeviceTypeReader::CheckDevice_Val(int value) const {
  if (HasDevice_Val(value)) return true;
  LogUnsupportedDevice(value);
  return false;
}

wxString CDeviceTypeReader::GetDeviceName_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_name;
  return wxString();
}

// Gives the id attribute from the file, which is 0 when the attribute is absent. It is not the
// position that the _Id methods expect.
int CDeviceTypeReader::GetDeviceId_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_id;
  return -1;
}

bool CDeviceTypeReader::IsSeparationsEnabled_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_enableSeparations;
  return false;
}

bool CDeviceTypeReader::IsFrequencyEditable_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_frequencyEditable;
  return false;
}

bool CDeviceTypeReader::IsResolutionEditable_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_resolutionEditable;
  return false;
}

bool CDeviceTypeReader::IsOverrideJobScreeningEnabled_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return device->m_enableOverrideScreening;
  return false;
}

// The result is delivered through the array alone; the return value is 0 in every case. For an
// unknown device the array keeps its old contents, otherwise they are replaced.
int CDeviceTypeReader::GetResolutionsArray_ValX(int value, wxArrayInt* dpis) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device || !dpis) return 0;
  dpis->Clear();
  for (const CResolutionData* entry : device->m_resolutionsX) dpis->Add(entry->m_dpi);
  return 0;
}

int CDeviceTypeReader::GetResolutionsArray_ValY(int value, wxArrayInt* dpis) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device || !dpis) return 0;
  dpis->Clear();
  for (const CResolutionData* entry : device->m_resolutionsY) dpis->Add(entry->m_dpi);
  return 0;
}

int CDeviceTypeReader::GetResolutionCount_ValX(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return int(device->m_resolutionsX.GetCount());
  return 0;
}

int CDeviceTypeReader::GetResolutionCount_ValY(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return int(device->m_resolutionsY.GetCount());
  return 0;
}

CResolutionData* CDeviceTypeReader::ResolutionDefault(int value, bool xAxis) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device) return nullptr;
  CResolutionData* entry = xAxis ? device->m_defaultResolutionX : device->m_defaultResolutionY;
  // Only a known device without a default entry is reported; an unknown device value gives null
  // silently.
  if (!entry) LogUnsupportedDevice(value);
  return entry;
}

CResolutionData* CDeviceTypeReader::GetResolutionDefault_ValX(int value) const { return ResolutionDefault(value, true); }
CResolutionData* CDeviceTypeReader::GetResolutionDefault_ValY(int value) const { return ResolutionDefault(value, false); }

// The limits come from the axis's default entry, whichever resolution is asked about; dpi appears
// only in the error message.
int CDeviceTypeReader::ResolutionLimit(int value, int dpi, bool xAxis, bool maximum) const {
  const CResolutionData* entry = ResolutionDefault(value, xAxis);
  if (entry) return maximum ? entry->m_max : entry->m_min;
  if (DeviceByValue(value)) LogUnsupportedResolution(value, dpi);
  return 0;
}

int CDeviceTypeReader::GetResolutionEditableMax_ValX(int value, int dpi) const { return ResolutionLimit(value, dpi, true, true); }
int CDeviceTypeReader::GetResolutionEditableMin_ValX(int value, int dpi) const { return ResolutionLimit(value, dpi, true, false); }
int CDeviceTypeReader::GetResolutionEditableMax_ValY(int value, int dpi) const { return ResolutionLimit(value, dpi, false, true); }
int CDeviceTypeReader::GetResolutionEditableMin_ValY(int value, int dpi) const { return ResolutionLimit(value, dpi, false, false); }

CResolutionData* CDeviceTypeReader::ResolutionNode(int value, int dpi, bool xAxis) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device) return nullptr;
  // Both choices are lvalues of the same list type, so the loop walks the device's own list and
  // not a copy.
  for (CResolutionData* entry : xAxis ? device->m_resolutionsX : device->m_resolutionsY)
    if (entry->m_dpi == dpi) return entry;
  LogUnsupportedResolution(value, dpi);
  return nullptr;
}

CResolutionData* CDeviceTypeReader::GetResolutionNode_ValX(int value, int dpi) const { return ResolutionNode(value, dpi, true); }
CResolutionData* CDeviceTypeReader::GetResolutionNode_ValY(int value, int dpi) const { return ResolutionNode(value, dpi, false); }

int CDeviceTypeReader::GetResolutionId_ValX(int value, int dpi) const {
  const CResolutionData* entry = ResolutionNode(value, dpi, true);
  return entry ? entry->m_number : -1;
}

int CDeviceTypeReader::GetResolutionId_ValY(int value, int dpi) const {
  const CResolutionData* entry = ResolutionNode(value, dpi, false);
  return entry ? entry->m_number : -1;
}

// Without an exact match the smallest difference wins, and on a tie the entry listed first: for
// 900 with 600 and 1200 listed, both are 300 away and 600 is returned. When there is nothing to
// choose from, the result is kNoMatch and number is -1, so number is what tells a real result from
// none.
double CDeviceTypeReader::ResolutionClosest(int value, int dpi, bool xAxis, int* number) const {
  const CResolutionData* best = nullptr;
  if (const CDeviceData* device = DeviceByValue(value)) {
    for (const CResolutionData* entry : xAxis ? device->m_resolutionsX : device->m_resolutionsY) {
      if (entry->m_dpi == dpi) {
        best = entry;
        break;
      }
      // Widened to long long because the difference of two ints can overflow an int.
      if (!best || std::llabs((long long)entry->m_dpi - dpi) < std::llabs((long long)best->m_dpi - dpi))
        best = entry;
    }
  }
  if (number) *number = best ? best->m_number : -1;
  return best ? best->m_dpi : kNoMatch;
}

double CDeviceTypeReader::GetResolutionClosestValue_ValX(int value, int dpi, int* number) const {
  return ResolutionClosest(value, dpi, true, number);
}

double CDeviceTypeReader::GetResolutionClosestValue_ValY(int value, int dpi, int* number) const {
  return ResolutionClosest(value, dpi, false, number);
}

int CDeviceTypeReader::GetFrequencyCount_Val(int value) const {
  if (const CDeviceData* device = DeviceByValue(value)) return int(device->m_frequencies.GetCount());
  return 0;
}

// Entries whose value could not be read are left out, although GetFrequencyCount_Val counts them.
// A position in this array can therefore differ from the entry's index.
int CDeviceTypeReader::GetFrequencysArray_Val(int value, wxArrayDouble* lpis) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device || !lpis) return 0;
  lpis->Clear();
  for (const CFrequencyData* entry : device->m_frequencies)
    if (!entry->m_text.empty()) lpis->Add(entry->m_lpi);
  return 0;
}

CFrequencyData* CDeviceTypeReader::GetFrequencyDefault_Val(int value) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device) return nullptr;
  if (!device->m_defaultFrequency) LogUnsupportedDevice(value);
  return device->m_defaultFrequency;
}

CFrequencyData* CDeviceTypeReader::GetFrequencyNode_Val(int value, double lpi) const {
  const CDeviceData* device = DeviceByValue(value);
  if (!device) return nullptr;
  for (CFrequencyData* entry : device->m_frequencies)
    if (WithinThousandth(entry->m_lpi, lpi)) return entry;
  LogUnsupportedFrequency(value, lpi);
  return nullptr;
}

int CDeviceTypeReader::GetFrequencyId_Val(int value, double lpi) const {
  const CFrequencyData* entry = GetFrequencyNode_Val(value, lpi);
  return entry ? entry->m_index : -1;
}

// A match within a thousandth returns the wanted value itself; otherwise the nearest entry's value
// comes back cut to whole lines. For 100 with 60.5 and 85.7 listed, the distances are 40 and then
// 14, so the result is 85. That number need not match an entry in a later lookup; the index
// identifies the entry.
double CDeviceTypeReader::GetFrequencyClosestValue_Val(int value, double lpi, int* index) const {
  const CFrequencyData* best = nullptr;
  double bestValue = kNoMatch;
  if (const CDeviceData* device = DeviceByValue(value)) {
    for (const CFrequencyData* entry : device->m_frequencies) {
      if (WithinThousandth(entry->m_lpi, lpi)) {
        if (index) *index = entry->m_index;
        return lpi;
      }
      // The test for no entry yet lets the first one replace the start value whatever its
      // distance. For a wanted 700, kNoMatch is only 34 away and would otherwise beat an entry of
      // 150.
      if (!best || WholeDistance(entry->m_lpi, lpi) < WholeDistance(bestValue, lpi)) {
        best = entry;
        bestValue = std::trunc(entry->m_lpi);
      }
    }
  }
  if (index) *index = best ? best->m_index : -1;
  return bestValue;
}

// Works like GetFrequencyClosestValue_Val but measures from the best entry's full value, not its
// truncated one, so entries less than one line apart can be chosen differently. On a match within
// a thousandth lpiOut is not written, so a caller that reads it must set it beforehand.
int CDeviceTypeReader::GetFrequencyClosestInternal_Val(int value, double lpi, int* index, double* lpiOut) const {
  const CDeviceData* device = DeviceByValue(value);
  const CFrequencyData* best = nullptr;
  if (device) {
    for (const CFrequencyData* entry : device->m_frequencies) {
      if (WithinThousandth(entry->m_lpi, lpi)) {
        if (index) *index = entry->m_index;
        return entry->m_internal;
      }
      if (!best || WholeDistance(entry->m_lpi, lpi) < WholeDistance(best->m_lpi, lpi)) best = entry;
    }
  }
  if (index) *index = best ? best->m_index : -1;
  if (lpiOut) *lpiOut = best ? best->m_lpi : kNoMatch;
  return best ? best->m_internal : 0;
}

// On a device with an editable frequency the user may type a value that no list entry has, so the
// default entry answers for every lpi. Otherwise lpi must match a listed frequency.
CFrequencyData* CDeviceTypeReader::ChosenFrequency_Val(int value, double lpi) const {
  return IsFrequencyEditable_Val(value) ? GetFrequencyDefault_Val(value) : GetFrequencyNode_Val(value, lpi);
}

int CDeviceTypeReader::GetFrequencyEditableMin_Val(int value, double lpi) const {
  if (const CFrequencyData* entry = ChosenFrequency_Val(value, lpi)) return entry->m_min;
  // An unknown device stays silent; the error is for a known device without a suitable frequency
  // entry.
  if (DeviceByValue(value)) LogUnsupportedFrequency(value, lpi);
  return 0;
}

int CDeviceTypeReader::GetFrequencyEditableMax_Val(int value, double lpi) const {
  if (const CFrequencyData* entry = ChosenFrequency_Val(value, lpi)) return entry->m_max;
  if (DeviceByValue(value)) LogUnsupportedFrequency(value, lpi);
  return 0;
}

// Unlike the resolution arrays, this one is not cleared first: the angles are added after whatever
// it holds. The return value is 0 in every case.
int CDeviceTypeReader::GetAnglesArray_Val(int value, double lpi, wxArrayInt* degrees) const {
  const CFrequencyData* entry = ChosenFrequency_Val(value, lpi);
  if (!entry) {
    if (DeviceByValue(value)) LogUnsupportedFrequency(value, lpi);
    return 0;
  }
  if (degrees)
    for (const CAngleData* angle : entry->m_angles) degrees->Add(angle->m_degrees);
  return 0;
}

int CDeviceTypeReader::GetAngleCount_Val(int value, double lpi) const {
  if (const CFrequencyData* entry = ChosenFrequency_Val(value, lpi)) return int(entry->m_angles.GetCount());
  if (DeviceByValue(value)) LogUnsupportedFrequency(value, lpi);
  return 0;
}

CAngleData* CDeviceTypeReader::GetAngleNode_Val(int value, double lpi, int degrees) const {
  if (const CFrequencyData* entry = ChosenFrequency_Val(value, lpi))
    for (CAngleData* angle : entry->m_angles)
      if (angle->m_degrees == degrees) return angle;
  // Reached both when no frequency entry applies and when the entry lacks this angle.
  if (DeviceByValue(value))
    wxLogError("Unsupported angle value %d in frequency %f for device value %d.", degrees, lpi, value);
  return nullptr;
}

// --------------------------------------------------- lookups by position

CDeviceData* CDeviceTypeReader::DeviceAt(int pos) const {
  // The position counts from 0 in file order. A bad one is logged here, and several callers add a
  // message of their own.
  CDeviceData* device = ItemAt(m_devices, pos);
  if (!device) LogUnsupportedDeviceId(pos);
  return device;
}

int CDeviceTypeReader::GetDeviceVal_Id(int pos) const {
  if (const CDeviceData* device = DeviceAt(pos)) return device->m_value;
  LogUnsupportedDeviceId(pos);
  return -1;
}

bool CDeviceTypeReader::IsResolutionEditable_Id(int pos) const {
  if (const CDeviceData* device = DeviceAt(pos)) return device->m_resolutionEditable;
  LogUnsupportedDeviceId(pos);
  return false;
}

bool CDeviceTypeReader::IsFrequencyEditable_Id(int pos) const {
  if (const CDeviceData* device = DeviceAt(pos)) return device->m_frequencyEditable;
  LogUnsupportedDeviceId(pos);
  return false;
}

CResolutionData* CDeviceTypeReader::ResolutionDefaultAt(int pos, bool xAxis) const {
  const CDeviceData* device = DeviceAt(pos);
  CResolutionData* entry = !device ? nullptr : xAxis ? device->m_defaultResolutionX : device->m_defaultResolutionY;
  // Covers a bad position and a device without a default for this axis alike.
  if (!entry) LogUnsupportedDeviceId(pos);
  return entry;
}

CResolutionData* CDeviceTypeReader::GetResolutionDefault_IdX(int pos) const { return ResolutionDefaultAt(pos, true); }
CResolutionData* CDeviceTypeReader::GetResolutionDefault_IdY(int pos) const { return ResolutionDefaultAt(pos, false); }

CFrequencyData* CDeviceTypeReader::GetFrequencyDefault_Id(int pos) const {
  const CDeviceData* device = DeviceAt(pos);
  if (device && device->m_defaultFrequency) return device->m_defaultFrequency;
  LogUnsupportedDeviceId(pos);
  return nullptr;
}

CResolutionData* CDeviceTypeReader::ResolutionNodeAt(int pos, int rpos, bool xAxis) const {
  const CDeviceData* device = DeviceAt(pos);
  CResolutionData* entry = !device ? nullptr : ItemAt(xAxis ? device->m_resolutionsX : device->m_resolutionsY, rpos);
  if (!entry) wxLogError("Unsupported resolution id %d for device id %d.", rpos, pos);
  return entry;
}

CResolutionData* CDeviceTypeReader::GetResolutionNode_IdX(int pos, int rpos) const { return ResolutionNodeAt(pos, rpos, true); }
CResolutionData* CDeviceTypeReader::GetResolutionNode_IdY(int pos, int rpos) const { return ResolutionNodeAt(pos, rpos, false); }

double CDeviceTypeReader::GetResolutionValue_IdX(int pos, int rpos) const {
  const CResolutionData* entry = ResolutionNodeAt(pos, rpos, true);
  // List entries are numbered by position, so the comparison holds for every entry found; -1 comes
  // from a position outside the list or an unknown device.
  return entry && entry->m_number == rpos ? entry->m_dpi : -1;
}

double CDeviceTypeReader::GetResolutionValue_IdY(int pos, int rpos) const {
  const CResolutionData* entry = ResolutionNodeAt(pos, rpos, false);
  return entry && entry->m_number == rpos ? entry->m_dpi : -1;
}

CFrequencyData* CDeviceTypeReader::GetFrequencyNode_Id(int pos, int fpos) const {
  const CDeviceData* device = DeviceAt(pos);
  CFrequencyData* entry = device ? ItemAt(device->m_frequencies, fpos) : nullptr;
  if (!entry) wxLogError("Unsupported frequency id %d for device id %d.", fpos, pos);
  return entry;
}

double CDeviceTypeReader::GetFrequencyValue_Id(int pos, int fpos) const {
  const CFrequencyData* entry = GetFrequencyNode_Id(pos, fpos);
  return entry && entry->m_index == fpos ? entry->m_lpi : -1;
}

// The same choice as ChosenFrequency_Val, by position: on an editable device fpos is ignored in
// favour of the default entry. A bad pos reads as not editable, so it ends in GetFrequencyNode_Id
// and gives null.
CFrequencyData* CDeviceTypeReader::ChosenFrequency_Id(int pos, int fpos) const {
  CFrequencyData* entry = IsFrequencyEditable_Id(pos) ? GetFrequencyDefault_Id(pos) : GetFrequencyNode_Id(pos, fpos);
  if (!entry) wxLogError("Unsupported frequency id %d for device id %d.", fpos, pos);
  return entry;
}

int CDeviceTypeReader::GetAnglesArray_Id(int pos, int fpos, wxArrayInt* degrees) const {
  const CFrequencyData* entry = ChosenFrequency_Id(pos, fpos);
  // Appends without clearing, as GetAnglesArray_Val does.
  if (entry && degrees)
    for (const CAngleData* angle : entry->m_angles) degrees->Add(angle->m_degrees);
  return 0;
}

int CDeviceTypeReader::GetAngleCount_Id(int pos, int fpos) const {
  const CFrequencyData* entry = ChosenFrequency_Id(pos, fpos);
  return entry ? int(entry->m_angles.GetCount()) : 0;
}

// Angles are numbered as they are appended, so apos equals the index of the angle found. Null
// covers a missing device, frequency or angle, and a single message names all three positions.
CAngleData* CDeviceTypeReader::GetAngleNode_Id(int pos, int fpos, int apos) const {
  const CFrequencyData* entry = ChosenFrequency_Id(pos, fpos);
  CAngleData* angle = entry ? ItemAt(entry->m_angles, apos) : nullptr;
  if (!angle) wxLogError("Unsupported angle id %d in frequency %d for device id %d.", apos, fpos, pos);
  return angle;
}
