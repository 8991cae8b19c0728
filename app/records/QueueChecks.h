// The rules a queue's values follow: the queue editor stores no queue that
// breaks them, and the job road runs no job with one (a member may write a
// queue file by hand). One routine for both.
#pragma once
#include <wx/string.h>

class CDeviceTypeReader;
class CMediaSizeReader;
class CQueueDocument;

// The line-feed adjustment the print file carries: a signed byte, of which
// the printer takes -127 to 127.
constexpr int kQueueLineFeedMin = -127;
constexpr int kQueueLineFeedMax = 127;

// Why the queue's values cannot be stored: one text per failed check, in
// the order media width, media height, horizontal offset, vertical offset,
// frequency, horizontal resolution, vertical resolution, line feed,
// separation names (SeparationNames.h), calibration curve
// (CalibrationCurve.h); each ends with an empty line; empty when every
// check passes. Limits are
// inclusive, but a media size must be above 0. The media size and the
// offsets are checked against the validation entry of the printer model;
// when it has none (no printer connected), the size against the largest
// maximum of all entries and the offsets against the widest range of all
// entries. They are reported in the reader's unit, and not checked without
// a reader or without any entry. The frequency only when the device lets
// it be typed.
wxString CheckQueueSettings(const CQueueDocument& queue, const CMediaSizeReader* mediaSizes,
                            const CDeviceTypeReader& devices, int printerModel);

// The texts of CheckQueueSettings as one line for the log: each without
// its closing full stop and escaped (EscapeForLog), joined by "; ".
wxString QueueCheckLine(const wxString& checks);
