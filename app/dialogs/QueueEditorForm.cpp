/*
 * Translates between a working copy of a queue and the texts and list positions a form shows for
 * it. Lengths are held in inches and scaled to millimetres only on the way in or out. The list
 * functions look the stored value up in the device descriptions and answer a position or a value
 * to show. OfferedFrequency and OfferedResolution may also write to the copy, replacing a value
 * the device does not list by the closest one, so calling them is not a mere query. Texts are best
 * passed through CheckLengthTexts first, since StoreLength handles one field at a time.
 */
#include "QueueEditorForm.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/intl.h>

#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "PrintSepertation.h"
#include "QueueDocument.h"
#include "SharedRoutines.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

CQueueEditorForm::CQueueEditorForm(CQueueDocument& copy, const CDeviceTypeReader& devices,
                                   int measureUnits)
    : m_copy(copy), m_devices(devices), m_units(measureUnits) {}

// Factor from stored inches to the shown unit: texts are multiplied by it when shown and divided
// by it when stored. With millimetres chosen, a typed 254 is stored as 254 / 25.4 = 10 inches.
double CQueueEditorForm::Scale() const { return m_units == kUnitMm ? kMillimetresPerInch : 1.0; }

// ---- lengths -----------------------------------------------------------------------------

bool CQueueEditorForm::ReadLength(const wxString& text, double* value) {
  // Looks past leading blanks, one sign and one decimal separator for a digit before twDouble sees
  // the text. "-,5" gets through to the parser, while "abc", "-" and "- 5" are refused here and
  // leave *value untouched.
  wxString rest = text;
  rest.Trim(false);
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.erase(0, 1);
  if (!rest.empty() && (rest[0] == '.' || rest[0] == ',')) rest.erase(0, 1);
  return !rest.empty() && wxIsdigit(rest[0]) && twDouble(text, value);
}

bool CQueueEditorForm::StoreLength(Length field, const wxString& text) {
  double value = 0;
  // Returning before the switch keeps the stored length as it was when the text is no number.
  if (!ReadLength(text, &value)) return false;
  value /= Scale();
  switch (field) {
    case Length::kMediaWidth: m_copy.SetMediaSizeX(value); break;
    case Length::kMediaHeight: m_copy.SetMediaSizeY(value); break;
    case Length::kOffsetW: m_copy.SetPositioningOffsetX(value); break;
    case Length::kOffsetH: m_copy.SetPositioningOffsetY(value); break;
  }
  return true;
}

wxString CQueueEditorForm::LengthText(Length field, const CMediaSize* media) const {
  // A listed size is shown from the list's own millimetres, because converting its inches back
  // could show a rounding remainder: 8.27 inches would become 210.058 instead of 210. Custom
  // sizes, a null media and inch display use the stored inches.
  const bool listedInMillimetres =
      m_units == kUnitMm && m_copy.GetMediaType() != kCustomMediaSize && media;
  double value = 0;
  switch (field) {
    case Length::kMediaWidth:
      value = listedInMillimetres ? media->m_size.width : m_copy.GetMediaSizeX() * Scale();
      break;
    case Length::kMediaHeight:
      value = listedInMillimetres ? media->m_size.height : m_copy.GetMediaSizeY() * Scale();
      break;
    case Length::kOffsetW: value = m_copy.GetPositioningOffsetX() * Scale(); break;
    case Length::kOffsetH: value = m_copy.GetPositioningOffsetY() * Scale(); break;
  }
  // "%g" keeps six significant digits and drops trailing zeros, so 8.50 is shown as "8.5".
  return wxString::Format("%g", value);
}

wxString CQueueEditorForm::CheckLengthTexts(const wxString (&texts)[kLengths]) {
  const wxString refusals[kLengths] = {_("Media Width value must be a number.\n\n"),
                                       _("Media Height value must be a number.\n\n"),
                                       _("Offset W value must be a number.\n\n"),
                                       _("Offset H value must be a number.\n\n")};
  wxString message;
  double value = 0;
  // Collects a refusal for each bad text instead of stopping at the first, so one message can name
  // them together. The texts must come in the order of the refusals above; an empty result means
  // that all can be read.
  for (int i = 0; i < kLengths; ++i)
    if (!ReadLength(texts[i], &value)) message += refusals[i];
  return message;
}

bool CQueueEditorForm::IsSizeTyped() const { return m_copy.GetMediaType() == kCustomMediaSize; }

// ---- device ------------------------------------------------------------------------------

int CQueueEditorForm::DeviceItem() const {
  wxArrayInt values;
  m_devices.GetDevicesArray(nullptr, &values, nullptr);
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == m_copy.GetDevice()) return int(i);
  // The stored device is not among the described ones, so no item is to be selected.
  return -1;
}

bool CQueueEditorForm::ChooseDevice(int item) {
  const int device = m_devices.GetDeviceVal_Id(item);
  // An item without a device leaves the copy's device unchanged.
  if (device == -1) return false;
  m_copy.SetDevice(device);
  return true;
}

bool CQueueEditorForm::HasCapability(bool (CDeviceTypeReader::*capability)(int) const) const {
  // The caller picks the query by member pointer; it is asked about the copy's current device, so
  // the answer can change after ChooseDevice.
  return (m_devices.*capability)(m_copy.GetDevice());
}

bool CQueueEditorForm::IsTrappingDevice(int device) { return device >= 100 && device <= 199; }

// ---- frequency and resolutions --------------------------------------------------------------

double CQueueEditorForm::OfferedFrequency(int device, double value) {
  // A device with free frequencies accepts the value as it is; the list is consulted only for the
  // others.
  if (m_devices.IsFrequencyEditable_Val(device)) return value;
  wxArrayDouble frequencies;
  m_devices.GetFrequencysArray_Val(device, &frequencies);
  for (double frequency : frequencies)
    if (frequency == value) return value;
  int index = -1;
  const double closest = m_devices.GetFrequencyClosestValue_Val(device, value, &index);
  // With no closest entry to offer, the value is returned and the copy is not written.
  if (index < 0) return value;
  // The substitute is stored as well as returned, so that the copy agrees with what the form
  // shows.
  m_copy.SetFrequencyLPI(closest);
  return closest;
}

void CQueueEditorForm::StoreFrequencyText(const wxString& text) {
  double value = 0;
  // Unlike a length, an unreadable frequency is not refused: it is stored as 0.
  if (!twDouble(text, &value)) value = 0;
  m_copy.SetFrequencyLPI(value);
}

int CQueueEditorForm::OfferedResolution(int device, bool horizontal) {
  const int dpi = horizontal ? m_copy.GetResolutionX() : m_copy.GetResolutionY();
  if (m_devices.IsResolutionEditable_Val(device)) return dpi;
  wxArrayInt values;
  if (horizontal)
    m_devices.GetResolutionsArray_ValX(device, &values);
  else
    m_devices.GetResolutionsArray_ValY(device, &values);
  // A listed resolution is kept; otherwise the nearest one of the same axis replaces it in the
  // copy. The other axis is not touched.
  if (values.Index(dpi) != wxNOT_FOUND) return dpi;
  int number = -1;
  const double nearest = horizontal ? m_devices.GetResolutionClosestValue_ValX(device, dpi, &number)
                                    : m_devices.GetResolutionClosestValue_ValY(device, dpi, &number);
  if (number == -1) return dpi;
  if (horizontal)
    m_copy.SetResolutionX(int(nearest));
  else
    m_copy.SetResolutionY(int(nearest));
  return int(nearest);
}

// ---- media -------------------------------------------------------------------------------

bool CQueueEditorForm::OffersMediaSize(const CMediaSize& entry, int printerModel) {
  // The custom entry belongs to no particular printer and is offered for each model.
  return entry.m_printerId == printerModel || entry.m_id == kCustomMediaSize;
}

bool CQueueEditorForm::ChooseMediaSize(const CMediaSize& entry) {
  m_copy.SetMediaType(entry.m_id);
  // For the custom entry only the media type changes; the former width and height stay as the
  // starting values for typing. False tells the caller that no size was taken from the entry.
  if (entry.m_id == kCustomMediaSize) return false;
  m_copy.SetMediaSizeX(entry.m_inches.width);
  m_copy.SetMediaSizeY(entry.m_inches.height);
  return true;
}

// ---- rotation ----------------------------------------------------------------------------

int CQueueEditorForm::RotationItem(unsigned count) const {
  const int rotation = m_copy.GetRotateType();
  // The sign is tested before the cast, since a negative rotation would turn into a huge unsigned
  // number. A rotation at or beyond count selects nothing.
  return rotation >= 0 && unsigned(rotation) < count ? rotation : -1;
}

wxString CQueueEditorForm::RotationImageName() const {
  // Indexed by the stored rotation; 0 and 4 share the "auto" picture. Rotation 1 with negate and
  // mirror set gives "Images/Misc/negate_mirror_90.png".
  const char* const rotations[] = {"auto", "90", "180", "270", "auto"};
  const int rotation = m_copy.GetRotateType();
  if (rotation < 0 || rotation > 4) return wxString();
  return wxString("Images/Misc/") + (m_copy.GetNegate() ? "negate" : "positive") +
         (m_copy.GetMirror() ? "_mirror" : "") + "_" + rotations[rotation] + ".png";
}

// ---- separations -------------------------------------------------------------------------

bool CQueueEditorForm::IsRemovable(const CPrintSepertation& separation) {
  return separation.m_kind != kSepKindProcess && separation.m_kind != kSepKindOtherColors;
}
