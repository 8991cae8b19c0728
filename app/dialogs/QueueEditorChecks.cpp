/*
 * Tests a queue's settings against the limits of the printer model and the screening style, and
 * names the printers that use a queue. CheckQueueSettings joins the complaints of all its checks
 * into one text, so the user sees them together; an empty text means that no check objected. Media
 * lengths are compared in inches but reported in the user's unit. PrintersUsingQueue works apart
 * from this and reads the printer list file on each call.
 */
#include "QueueEditorChecks.h"

#include <wx/intl.h>

#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "QueueDocument.h"
#include "SeparationNames.h"
#include "SpoolManager.h"

namespace {

using LimitReader = bool (CMediaSizeReader::*)(int, double*, double*) const;

// A media length against the model's limits: the text when it lies outside.
wxString CheckMediaLength(const CMediaSizeReader& sizes, int model, double inches,
                          LimitReader limitsInInches, LimitReader limitsShown, const wxString& format) {
  // The readers fill the maximum first and the minimum second. If the inch limits cannot be read,
  // the length passes without a check.
  double maximum = 0, minimum = 0;
  if (!(sizes.*limitsInInches)(model, &maximum, &minimum)) return wxString();
  // Both limits are allowed values: with 10 to 20 inches, 20 passes and 20.01 is refused.
  if (inches >= minimum && inches <= maximum) return wxString();
  double shownMaximum = maximum, shownMinimum = minimum;
  (sizes.*limitsShown)(model, &shownMaximum, &shownMinimum);
  const wxString unit = sizes.GetUnitsType() == kUnitMm ? _("mm") : _("inch(es)");
  // Translations of the format must keep this order of values: minimum, unit, maximum, unit.
  return wxString::Format(format, shownMinimum, unit, shownMaximum, unit);
}

// The frequency and resolutions against the limits of the queue's
// screening style.
wxString CheckScreening(const CQueueDocument& queue, const CDeviceTypeReader& devices) {
  const int device = queue.GetDevice();
  // A screening style the descriptions lack has no limits to name.
  if (!devices.HasDevice_Val(device)) return _("Please choose a screening style.\n\n");
  wxString message;
  // The frequency is checked only where the style lets it be edited, while the resolutions are
  // checked for each known style. The limits are whole numbers but the frequency is not: with a
  // maximum of 150, 150.5 is refused.
  if (devices.IsFrequencyEditable_Val(device)) {
    const double frequency = queue.GetFrequencyLPI();
    const int minimum = devices.GetFrequencyEditableMin_Val(device, frequency);
    const int maximum = devices.GetFrequencyEditableMax_Val(device, frequency);
    if (frequency < minimum || frequency > maximum)
      message += wxString::Format(_("Frequency value must be between %d and %d.\n\n"), minimum, maximum);
  }

  // The current value goes into the limit calls, so the range may depend on it. Width and height
  // are tested separately and can both be reported.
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
  // Without a media size reader the four length checks are left out; the screening and separation
  // checks still run.
  if (mediaSizes) {
    message += CheckMediaLength(*mediaSizes, printerModel, queue.GetMediaSizeX(),
                                &CMediaSizeReader::GetMinMaxWidth_Inch, &CMediaSizeReader::GetMinMaxWidth,
                                _("Media Width value must be between %.2f %s and %.2f %s.\n\n"));
    message += CheckMediaLength(*mediaSizes, printerModel, queue.GetMediaSizeY(),
                                &CMediaSizeReader::GetMinMaxHeight_Inch, &CMediaSizeReader::GetMinMaxHeight,
                                _("Media Height value must be between %.2f %s and %.2f %s.\n\n"));
    // The offsets too, so that no queue places its image off the plate.
    message += CheckMediaLength(*mediaSizes, printerModel, queue.GetPositioningOffsetX(),
                                &CMediaSizeReader::GetMinMaxX_Inch, &CMediaSizeReader::GetMinMaxX,
                                _("Offset W value must be between %.2f %s and %.2f %s.\n\n"));
    message += CheckMediaLength(*mediaSizes, printerModel, queue.GetPositioningOffsetY(),
                                &CMediaSizeReader::GetMinMaxY_Inch, &CMediaSizeReader::GetMinMaxY,
                                _("Offset H value must be between %.2f %s and %.2f %s.\n\n"));
  }

  message += CheckScreening(queue, devices);
  // A queue without a separation list has no names to check.
  if (const CPrintSepertationList* separations = queue.GetSeparations())
    message += CheckSeparationNames(*separations);
  return message;
}

wxArrayString PrintersUsingQueue(const wxString& printerListFile, const wxString& queueName) {
  wxArrayString printers;
  if (printerListFile.empty()) return printers;
  for (const PrinterInfo& printer : CSpoolManager::ReadPrinterList(printerListFile)) {
    const wxString queue(printer.queue, *wxConvCurrent);
    // Case is ignored, so a printer listed under "PLATES" counts as using the queue "Plates".
    if (queue.IsSameAs(queueName, false)) printers.Add(wxString(printer.name, *wxConvCurrent));
  }
  return printers;
}
