// How the queue editor's page controls stand for the values of the private
// copy, without a window: lengths in the unit the user reads (inches or
// millimetres) and the texts that are no length; the device, media-size,
// media-type and rotation items; the frequency and resolutions a device
// offers, a value it does not offer moved to the nearest; and which
// separations the user may remove.
#pragma once
#include <optional>
#include <vector>

#include <wx/string.h>

#include "QueueChecks.h"

class CDeviceTypeReader;
class CMediaSize;
class CMediaSizeReader;
class CPrintSepertation;
class CQueueDocument;

class CQueueEditorForm {
 public:
  // The length fields, in the order the checks report them.
  enum class Length { kMediaWidth, kMediaHeight, kOffsetW, kOffsetH };
  static constexpr int kLengths = 4;
  // The media-size id of a size the user types.
  static constexpr int kCustomMediaSize = 0;
  // The line-feed adjustment a queue may hold (QueueChecks.h).
  static constexpr int kLineFeedMin = kQueueLineFeedMin;
  static constexpr int kLineFeedMax = kQueueLineFeedMax;

  // measureUnits: 0 inches, 1 millimetres.
  CQueueEditorForm(CQueueDocument& copy, const CDeviceTypeReader& devices, int measureUnits);

  // ---- lengths ----
  // A length as a field shows it: up to six places after the separator, so
  // that what is typed reads back as typed in either unit, while the noise
  // of the conversion to inches and back stays out of sight.
  static wxString ShownLength(double value);
  // Stores a length field's text (TypedNumber.h), read in the display unit,
  // as inches. A text that is no number stores nothing and answers false:
  // the checks before storing name the field instead. A text that shows the value the
  // field shows for the copy is no change; any other is stored exactly.
  // The sizes of a listed media size, which only the page writes, keep the
  // list's inches when they differ by less than a thousandth of an inch.
  bool StoreLength(Length field, const wxString& text);
  // What a length field shows for the copy's value, in the display unit. A
  // listed media size shown in millimetres is shown as the list has it.
  wxString LengthText(Length field, const CMediaSize* media) const;
  // The texts of the fields the user types numbers into. A field that
  // offers only the device's values (a list) is not typed into and has no
  // text here.
  struct TypedTexts {
    wxString lengths[kLengths];  // in the order of Length
    std::optional<wxString> frequency;
    std::optional<wxString> resolutionX, resolutionY;
  };
  // Why the fields' texts cannot be stored, one text per field that holds
  // no number (the resolutions: no whole number), in the order lengths,
  // frequency, horizontal and vertical resolution; empty when all hold
  // numbers.
  static wxString CheckTypedTexts(const TypedTexts& texts);
  // The size is typed only for a custom media size.
  bool IsSizeTyped() const;

  // ---- device ----
  // The item of the copy's device: its position among the descriptions,
  // found by the device value the queue stores; -1 when none has it.
  int DeviceItem() const;
  // The device of the item becomes the copy's; false, with nothing
  // changed, when the item is no device of the descriptions.
  bool ChooseDevice(int item);
  // Whether the copy's device has the capability.
  bool HasCapability(bool (CDeviceTypeReader::*capability)(int) const) const;
  // Screening styles with these device values work with trapping instead
  // of the media and output settings, and without a calibration curve.
  static bool IsTrappingDevice(int device);

  // ---- frequency and resolutions ----
  // The frequency the device shows for value. A device whose frequency is
  // not typed shows one of its own: a value it does not offer moves to the
  // nearest it offers, and the copy takes that one.
  double OfferedFrequency(int device, double value);
  // A typed or chosen frequency (TypedNumber.h), read whatever the user's
  // locale: the items are written in the locale's format, a typed value
  // may use either separator. A text that is no number stores nothing and
  // answers false: the checks before storing name the field.
  bool StoreFrequencyText(const wxString& text);
  // The resolution the device shows on one axis for the copy's; as the
  // frequency, one that is not typed moves to the nearest offered.
  int OfferedResolution(int device, bool horizontal);
  // A typed or chosen resolution: a whole number, else nothing is stored
  // and the answer is false, as for the frequency.
  bool StoreResolutionText(bool horizontal, const wxString& text);

  // ---- media ----
  // The sizes offered: those of the device connected now (its model id),
  // and every custom size.
  static bool OffersMediaSize(const CMediaSize& entry, int printerModel);
  // A media size chosen: the copy takes its id and, unless it is a custom
  // size (which keeps the size typed last), its size. True when the size
  // changed with it, so that the fields show the new one.
  bool ChooseMediaSize(const CMediaSize& entry);

  // ---- rotation ----
  // The item of the copy's rotation in a choice of count items ("0", "90",
  // "180", "270"); -1 for a rotation the choice does not offer (automatic,
  // or a hand-edited value), which stays stored as it is.
  int RotationItem(unsigned count) const;
  // The preview picture of negative, mirror and rotation; empty for a
  // rotation without one. Rotation 0 shows the automatic picture.
  wxString RotationImageName() const;

  // ---- separations ----
  // Process inks and the entry for the job's other colours belong to every
  // queue; only the user's own separations may be removed.
  static bool IsRemovable(const CPrintSepertation& separation);

 private:
  double Scale() const;
  double& StoredLength(Length field) const;

  CQueueDocument& m_copy;
  const CDeviceTypeReader& m_devices;
  int m_units;
};
