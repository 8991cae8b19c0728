// The queue editor's checks that need no window: whether a queue's values
// may be stored, and which printers send their jobs to a queue.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

class CDeviceTypeReader;
class CMediaSizeReader;
class CQueueDocument;

// Why the queue's values cannot be stored: one text per failed check, in
// the order media width, media height, horizontal offset, vertical offset,
// frequency, horizontal resolution, vertical resolution, separation names
// (SeparationNames.h), calibration curve (CalibrationCurve.h); empty when
// every check passes. Limits are
// inclusive, but a media size must be above 0. The media size and the
// offsets are checked against the validation entry of the printer model;
// when it has none (no printer connected), the size against the largest
// maximum of all entries and the offsets against the widest range of all
// entries. They are reported in the reader's unit, and not checked without
// a reader or without any entry. The frequency only when the device lets
// it be typed.
wxString CheckQueueSettings(const CQueueDocument& queue, const CMediaSizeReader* mediaSizes,
                            const CDeviceTypeReader& devices, int printerModel);

// The printers of the printer list ("printerdesc") whose jobs go to the
// queue of that name; names compared without regard to case, as queue
// names are. Empty when the list is missing.
wxArrayString PrintersUsingQueue(const wxString& printerListFile, const wxString& queueName);
