#include "QueueChecks.h"

#include <wx/intl.h>

#include "CalibrationCurve.h"
#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "QueueDocument.h"
#include "SeparationNames.h"
#include "SharedRoutines.h"

namespace {

// One length and the part of the limits that holds it.
struct LengthRule {
  double inches;
  double TMediaLimits::*minimum;
  double TMediaLimits::*maximum;
  bool positive;  // a media size; an offset may be negative
  wxString format;
};

// The text when the length lies outside its limits, with the limits in
// the reader's unit.
wxString CheckLength(const LengthRule& rule, const TMediaLimits& inches, const TMediaLimits& shown,
                     const wxString& unit) {
  const bool inside = rule.inches >= inches.*rule.minimum && rule.inches <= inches.*rule.maximum &&
                      (!rule.positive || rule.inches > 0);
  if (inside) return wxString();
  return wxString::Format(rule.format, shown.*rule.minimum, unit, shown.*rule.maximum, unit);
}

// The media size and the offsets, against the limits of the printer model.
// A queue made with no printer connected (or for a model the file does not
// know) must still be one the rasteriser can run and some model can print:
// a size above 0 that the largest model takes, offsets that some model
// takes.
wxString CheckLengths(const CQueueDocument& queue, const CMediaSizeReader& sizes, int model) {
  TMediaLimits shown, inches;
  if (!sizes.GetLimits(model, &shown, &inches)) {
    if (!sizes.GetWidestLimits(&shown, &inches)) return wxString();
    shown.minWidth = shown.minHeight = inches.minWidth = inches.minHeight = 0;
  }
  const LengthRule rules[] = {
      {queue.GetMediaSizeX(), &TMediaLimits::minWidth, &TMediaLimits::maxWidth, true,
       _("Media Width value must be between %.2f %s and %.2f %s.\n\n")},
      {queue.GetMediaSizeY(), &TMediaLimits::minHeight, &TMediaLimits::maxHeight, true,
       _("Media Height value must be between %.2f %s and %.2f %s.\n\n")},
      // The offsets too, so that no queue places its image off the plate.
      {queue.GetPositioningOffsetX(), &TMediaLimits::minOffsetX, &TMediaLimits::maxOffsetX, false,
       _("Offset W value must be between %.2f %s and %.2f %s.\n\n")},
      {queue.GetPositioningOffsetY(), &TMediaLimits::minOffsetY, &TMediaLimits::maxOffsetY, false,
       _("Offset H value must be between %.2f %s and %.2f %s.\n\n")}};
  const wxString unit = sizes.GetUnitsType() == kUnitMm ? _("mm") : _("inch(es)");
  wxString message;
  for (const LengthRule& rule : rules) message += CheckLength(rule, inches, shown, unit);
  return message;
}

// The frequency and resolutions against the limits of the queue's
// screening style.
wxString CheckScreening(const CQueueDocument& queue, const CDeviceTypeReader& devices) {
  const int device = queue.GetDevice();
  // A screening style the descriptions lack has no limits to name.
  if (!devices.HasDevice_Val(device)) return _("Please choose a screening style.\n\n");
  wxString message;
  if (devices.IsFrequencyEditable_Val(device)) {
    const double frequency = queue.GetFrequencyLPI();
    const int minimum = devices.GetFrequencyEditableMin_Val(device, frequency);
    const int maximum = devices.GetFrequencyEditableMax_Val(device, frequency);
    if (frequency < minimum || frequency > maximum)
      message += wxString::Format(_("Frequency value must be between %d and %d.\n\n"), minimum, maximum);
  }

  const int dpiX = queue.GetResolutionX();
  const int minimumX = devices.GetResolutionEditableMin_ValX(device, dpiX);
  const int maximumX = devices.GetResolutionEditableMax_ValX(device, dpiX);
  if (dpiX < minimumX || dpiX > maximumX)
    message += wxString::Format(_("Resolution W value must be between %d and %d.\n\n"), minimumX, maximumX);

  const int dpiY = queue.GetResolutionY();
  const int minimumY = devices.GetResolutionEditableMin_ValY(device, dpiY);
  const int maximumY = devices.GetResolutionEditableMax_ValY(device, dpiY);
  if (dpiY < minimumY || dpiY > maximumY)
    message += wxString::Format(_("Resolution H value must be between %d and %d.\n\n"), minimumY, maximumY);
  return message;
}

}  // namespace

wxString CheckQueueSettings(const CQueueDocument& queue, const CMediaSizeReader* mediaSizes,
                            const CDeviceTypeReader& devices, int printerModel) {
  wxString message;
  if (mediaSizes) message += CheckLengths(queue, *mediaSizes, printerModel);

  message += CheckScreening(queue, devices);
  const int lineFeed = queue.GetPrintMediaLineFeed();
  if (lineFeed < kQueueLineFeedMin || lineFeed > kQueueLineFeedMax)
    message += wxString::Format(_("Line Feed Adjustment must be between %d and %d.\n\n"), kQueueLineFeedMin,
                                kQueueLineFeedMax);
  if (const CPrintSepertationList* separations = queue.GetSeparations())
    message += CheckSeparationNames(*separations);
  message += CCalibrationCurve::Check(queue);
  return message;
}

wxString QueueCheckLine(const wxString& checks) {
  wxString line;
  // Each text ends in an empty line; a name inside one may hold any
  // character, which the escape shows.
  for (size_t start = 0; start < checks.length();) {
    size_t end = checks.find("\n\n", start);
    if (end == wxString::npos) end = checks.length();
    wxString text = checks.Mid(start, end - start);
    start = end + 2;
    text.Trim(true).Trim(false);
    if (text.EndsWith(".")) text.RemoveLast();
    if (text.empty()) continue;
    if (!line.empty()) line += "; ";
    line += EscapeForLog(text);
  }
  return line;
}
