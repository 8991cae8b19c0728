/*
 * Translates between a working copy of a queue, which holds lengths in inches, and the texts and
 * choice items of an editor that may show millimetres. Nothing is cached: each answer comes from
 * the copy and the device tables, so a change made by one method is seen by the next. The Store
 * methods return false and leave the copy alone when a text cannot be read. The Offered methods
 * may write as well: they replace a value the device does not list by the closest one.
 */
#include "QueueEditorForm.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/intl.h>

#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "PrintSepertation.h"
#include "QueueDocument.h"
#include "TypedNumber.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

// Both the copy and the device tables are held by reference and must outlive the form.
CQueueEditorForm::CQueueEditorForm(CQueueDocument& copy, const CDeviceTypeReader& devices,
                                   int measureUnits)
    : m_copy(copy), m_devices(devices), m_units(measureUnits) {}

// Multiply a stored length by this to show it, divide a typed one by it to store it: 8.5 inches
// show as 215.9 mm.
double CQueueEditorForm::Scale() const { return m_units == kUnitMm ? kMillimetresPerInch : 1.0; }

// ---- lengths -----------------------------------------------------------------------------

wxString CQueueEditorForm::ShownLength(double value) {
  // 215.9 becomes "215.900000" and then "215.9"; 210 becomes "210.000000", "210." and then "210".
  wxString text = wxString::Format("%.6f", value);
  // Six places always follow the separator: drop the zeros among them,
  // and the separator when nothing is left after it.
  size_t end = text.length();
  while (end > 0 && text[end - 1] == '0') --end;
  // The separator follows the locale, so a comma is dropped as well as a point.
  if (end > 0 && (text[end - 1] == '.' || text[end - 1] == ',')) --end;
  text.Truncate(end);
  // A tiny negative value such as -0.0000001 rounds to "-0.000000" and is cut down to "-0".
  return text == "-0" ? wxString("0") : text;
}

// Gives a reference into the copy's own settings. Writing through it goes past the copy's setters,
// so the writer has to mark the copy as modified itself.
double& CQueueEditorForm::StoredLength(Length field) const {
  TQueueSettings& settings = m_copy.GetQueueData()->m_settings;
  switch (field) {
    case Length::kMediaWidth: return settings.mediaSizeX;
    case Length::kMediaHeight: return settings.mediaSizeY;
    case Length::kOffsetW: return settings.positioningOffsetX;
    case Length::kOffsetH: break;
  }
  return settings.positioningOffsetY;
}

bool CQueueEditorForm::StoreLength(Length field, const wxString& text) {
  double value = 0;
  if (!ReadTypedNumber(text, &value)) return false;
  double& stored = StoredLength(field);
  // The user compares what the field showed with what is typed: the shown
  // value retyped is no change, any other is, however close.
  if (ShownLength(value) == ShownLength(stored * Scale())) return true;
  const bool listedSize =
      !IsSizeTyped() && (field == Length::kMediaWidth || field == Length::kMediaHeight);
  if (listedSize) {
    // Only the page writes a listed size, in the list's own digits: the
    // copy keeps the list's inches unless the two differ noticeably.
    if (field == Length::kMediaWidth)
      m_copy.SetMediaSizeX(value / Scale());
    else
      m_copy.SetMediaSizeY(value / Scale());
    return true;
  }
  // Written directly, hence the explicit modified mark on the next line.
  stored = value / Scale();
  m_copy.SetModified(true);
  return true;
}

// For a listed size in millimetres the list's own figures are shown, since converted inches could
// look odd: 8.27 inches would read 210.058 instead of 210. Without a media entry the copy's inches
// are converted after all.
wxString CQueueEditorForm::LengthText(Length field, const CMediaSize* media) const {
  const bool listedInMillimetres =
      m_units == kUnitMm && m_copy.GetMediaType() != kCustomMediaSize && media;
  if (listedInMillimetres && field == Length::kMediaWidth) return ShownLength(media->m_size.width);
  if (listedInMillimetres && field == Length::kMediaHeight) return ShownLength(media->m_size.height);
  return ShownLength(StoredLength(field) * Scale());
}

wxString CQueueEditorForm::CheckTypedTexts(const TypedTexts& texts) {
  const wxString lengthRefusals[kLengths] = {_("Media Width value must be a number.\n\n"),
                                             _("Media Height value must be a number.\n\n"),
                                             _("Offset W value must be a number.\n\n"),
                                             _("Offset H value must be a number.\n\n")};
  // Refusals are collected rather than stopping at the first, so the user sees all of them at
  // once. An empty result means that every text given could be read; nothing is stored here.
  wxString message;
  double value = 0;
  for (int i = 0; i < kLengths; ++i)
    if (!ReadTypedNumber(texts.lengths[i], &value)) message += lengthRefusals[i];
  // The frequency and the resolutions are optional: one that is not given is skipped, not refused.
  if (texts.frequency && !ReadTypedNumber(*texts.frequency, &value))
    message += _("Frequency value must be a number.\n\n");
  int dpi = 0;
  if (texts.resolutionX && !ReadTypedWholeNumber(*texts.resolutionX, &dpi))
    message += _("Resolution W value must be a whole number.\n\n");
  if (texts.resolutionY && !ReadTypedWholeNumber(*texts.resolutionY, &dpi))
    message += _("Resolution H value must be a whole number.\n\n");
  return message;
}

bool CQueueEditorForm::IsSizeTyped() const { return m_copy.GetMediaType() == kCustomMediaSize; }

// ---- device ------------------------------------------------------------------------------

int CQueueEditorForm::DeviceItem() const {
  wxArrayInt values;
  m_devices.GetDevicesArray(nullptr, &values, nullptr);
  // The item is the position in the device list, not the device number; -1 when the copy's device
  // is not listed.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == m_copy.GetDevice()) return int(i);
  return -1;
}

bool CQueueEditorForm::ChooseDevice(int item) {
  const int device = m_devices.GetDeviceVal_Id(item);
  // An item without a device leaves the copy's device as it was.
  if (device == -1) return false;
  m_copy.SetDevice(device);
  return true;
}

// The caller names the question as a member function of the device tables; it is put for the
// device the copy holds now.
bool CQueueEditorForm::HasCapability(bool (CDeviceTypeReader::*capability)(int) const) const {
  return (m_devices.*capability)(m_copy.GetDevice());
}

// Both ends belong to the range: 100 and 199 are in, 99 and 200 are out.
bool CQueueEditorForm::IsTrappingDevice(int device) { return device >= 100 && device <= 199; }

// ---- frequency and resolutions --------------------------------------------------------------

double CQueueEditorForm::OfferedFrequency(int device, double value) {
  // A device with free entry accepts the value as it stands, so no list is consulted.
  if (m_devices.IsFrequencyEditable_Val(device)) return value;
  wxArrayDouble frequencies;
  m_devices.GetFrequencysArray_Val(device, &frequencies);
  // An exact match returns without writing to the copy; only a replaced value is stored.
  for (double frequency : frequencies)
    if (frequency == value) return value;
  int index = -1;
  const double closest = m_devices.GetFrequencyClosestValue_Val(device, value, &index);
  // The index stays negative when no closest entry was found, and the value is then kept rather
  // than replaced by a meaningless one.
  if (index < 0) return value;
  m_copy.SetFrequencyLPI(closest);
  return closest;
}

// Only the number's form is checked here; whether the device offers it is left to
// OfferedFrequency.
bool CQueueEditorForm::StoreFrequencyText(const wxString& text) {
  double value = 0;
  if (!ReadTypedNumber(text, &value)) return false;
  m_copy.SetFrequencyLPI(value);
  return true;
}

// Follows the same steps as OfferedFrequency, but for one axis at a time and starting from the
// copy's own value.
int CQueueEditorForm::OfferedResolution(int device, bool horizontal) {
  const int dpi = horizontal ? m_copy.GetResolutionX() : m_copy.GetResolutionY();
  if (m_devices.IsResolutionEditable_Val(device)) return dpi;
  wxArrayInt values;
  if (horizontal)
    m_devices.GetResolutionsArray_ValX(device, &values);
  else
    m_devices.GetResolutionsArray_ValY(device, &values);
  if (values.Index(dpi) != wxNOT_FOUND) return dpi;
  int number = -1;
  const double nearest = horizontal ? m_devices.GetResolutionClosestValue_ValX(device, dpi, &number)
                                    : m_devices.GetResolutionClosestValue_ValY(device, dpi, &number);
  if (number == -1) return dpi;
  if (horizontal)
    m_copy.SetResolutionX(int(nearest));
  else
    m_copy.SetResolutionY(int(nearest));
  // The closest value comes as a double; the same cut to a whole number is stored and returned, so
  // field and copy agree.
  return int(nearest);
}

bool CQueueEditorForm::StoreResolutionText(bool horizontal, const wxString& text) {
  int dpi = 0;
  if (!ReadTypedWholeNumber(text, &dpi)) return false;
  if (horizontal)
    m_copy.SetResolutionX(dpi);
  else
    m_copy.SetResolutionY(dpi);
  return true;
}

// ---- media -------------------------------------------------------------------------------

bool CQueueEditorForm::OffersMediaSize(const CMediaSize& entry, int printerModel) {
  // The custom entry belongs to no single model and is offered for each of them.
  return entry.m_printerId == printerModel || entry.m_id == kCustomMediaSize;
}

bool CQueueEditorForm::ChooseMediaSize(const CMediaSize& entry) {
  m_copy.SetMediaType(entry.m_id);
  // A custom size keeps the width and height already in the copy as a starting point for typing.
  // The answer tells whether the entry has set the two sizes.
  if (entry.m_id == kCustomMediaSize) return false;
  m_copy.SetMediaSizeX(entry.m_inches.width);
  m_copy.SetMediaSizeY(entry.m_inches.height);
  return true;
}

// ---- rotation ----------------------------------------------------------------------------

int CQueueEditorForm::RotationItem(unsigned count) const {
  const int rotation = m_copy.GetRotateType();
  // The rotation doubles as the item's position; one beyond the count of items selects nothing.
  return rotation >= 0 && unsigned(rotation) < count ? rotation : -1;
}

wxString CQueueEditorForm::RotationImageName() const {
  const char* const rotations[] = {"auto", "90", "180", "270", "auto"};
  const int rotation = m_copy.GetRotateType();
  // The bound is the last index of the table above and must grow with it.
  if (rotation < 0 || rotation > 4) return wxString();
  // Rotation 1, mirrored and not negated, gives "Images/Misc/positive_mirror_90.png"; 0 and 4
  // share the "auto" image.
  return wxString("Images/Misc/") + (m_copy.GetNegate() ? "negate" : "positive") +
         (m_copy.GetMirror() ? "_mirror" : "") + "_" + rotations[rotation] + ".png";
}

// ---- separations -------------------------------------------------------------------------

bool CQueueEditorForm::IsRemovable(const CPrintSepertation& separation) {
  // Separations of these two kinds must stay; one of any other kind may be removed.
  return separation.m_kind != kSepKindProcess && separation.m_kind != kSepKindOtherColors;
}
