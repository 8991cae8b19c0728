/*
 * Turns a queue's settings into the parameter record of a rasterising run, with lengths converted
 * from inches to points (72 to the inch). Two free functions read the media-size file for margins
 * and a page limit, in the form the constructor takes them. The constructor fills the plain
 * values, then has FillInks build the linked list of inks. The record points into the object's own
 * vectors, so it must not be used after the object is gone.
 */
#include "RipParams.h"

#include <algorithm>
#include <cstring>

#include <wx/intl.h>

#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "PrintSepertation.h"
#include "ProcessInkNames.h"
#include "QueueDocument.h"
#include "utf8.h"

namespace {

const int kCurvePoints = 21;  // input tones 0, 5, ..., 100 percent

}  // namespace

// The margins come from the inch values whatever units the reader was made with, because the
// constructor multiplies them by 72. They are zeroed first, so a failed load leaves no old values
// behind. The first entry with the id wins.
bool ReadMediaMargins(const wxString& mediaSizesFile, int units, int mediaType,
                      TMediaMargins& margins) {
  margins = TMediaMargins{};
  CMediaSizeReader reader(units);
  if (reader.LoadFile(mediaSizesFile) <= 0) return false;
  for (int i = 0; i < reader.GetMediaCount(); ++i) {
    const CMediaSize* media = reader.GetMediaItem(i);
    if (media && media->m_id == mediaType) {
      margins.left = media->m_inches.marginLeft;
      margins.right = media->m_inches.marginRight;
      margins.top = media->m_inches.marginTop;
      margins.bottom = media->m_inches.marginBottom;
      break;
    }
  }
  return true;
}

bool ReadPageLimit(const wxString& mediaSizesFile, int printerModel, TPageLimit& limit) {
  limit = TPageLimit{};
  CMediaSizeReader reader(kUnitInch);
  if (reader.LoadFile(mediaSizesFile) <= 0) return false;
  TMediaLimits shown, inches;
  // A model of 0 skips its own lookup and goes straight to the widest limits of the file.
  if ((printerModel > 0 && reader.GetLimits(printerModel, &shown, &inches)) ||
      reader.GetWidestLimits(&shown, &inches)) {
    limit = {inches.maxWidth, inches.maxHeight};
  } else {
    // Width and height are maximised separately, so they may come from different media: 10 x 20
    // and 14 x 12 give 14 x 20.
    for (int i = 0; i < reader.GetMediaCount(); ++i) {
      const TMediaLengths& media = reader.GetMediaItem(i)->m_inches;
      limit.width = std::max(limit.width, media.width);
      limit.height = std::max(limit.height, media.height);
    }
  }
  return limit.width > 0 && limit.height > 0;
}

std::string CRipParams::InkName(const CPrintSepertation& ink) {
  if (ink.m_kind == kSepKindOtherColors || ink.m_name.empty()) return std::string();
  const std::string process = CProcessInkNames::Shipped().Find(ink);
  if (!process.empty()) return process;
  // The record's field holds 255 bytes and a NUL.
  return varnix::CutUtf8(ink.m_name.utf8_str().data(), sizeof(rip_ink::name) - 1);
}

CRipParams::CRipParams(const CQueueDocument& queue, const CDeviceTypeReader& devices,
                       const TMediaMargins& margins, const TPageLimit& limit) {
  rip_params& p = m_params;
  p.device = queue.GetDevice();
  p.resolution_x = queue.GetResolutionX();
  p.resolution_y = queue.GetResolutionY();
  p.override_screening = queue.GetOverrideJobScreening() ? 1 : 0;
  p.screening_mode = RIP_SCREENING_SPOT;
  p.frequency_lpi = queue.GetFrequencyLPI();
  // Looked up from the device and frequency stored just above, so those two must be set first.
  p.screen_code = devices.GetFrequencyClosestInternal_Val(p.device, p.frequency_lpi);
  p.mirror = queue.GetMirror() ? 1 : 0;
  p.negative = queue.GetNegate() ? 1 : 0;
  const int rotation = queue.GetRotateType();
  // A rotation outside 1 to 4 becomes 0.
  p.rotation = (rotation >= 1 && rotation <= 4) ? rotation : 0;
  p.reserved = 0;

  p.printable_width = (queue.GetMediaSizeX() - margins.left - margins.right) * 72.0;
  p.printable_height = (queue.GetMediaSizeY() - margins.top - margins.bottom) * 72.0;
  p.page_width = p.printable_width;
  p.page_height = p.printable_height;

  const int positioning = queue.GetPositioningType();
  // Positioning 1 centres both ways, 2 across only, 3 down only. A centred direction ignores the
  // queue's offset.
  p.center_x = (positioning == 1 || positioning == 2) ? 1 : 0;
  p.center_y = (positioning == 1 || positioning == 3) ? 1 : 0;
  p.offset_x = p.center_x ? 0.0 : queue.GetPositioningOffsetX() * 72.0;
  p.offset_y = p.center_y ? 0.0 : queue.GetPositioningOffsetY() * 72.0;

  if (limit.width > 0 && limit.height > 0) {
    // For a 14 x 22 printer and a 30 x 10 queue, the short side is max(14, 10) = 14 and the long
    // one max(22, 30) = 30, giving 1008 by 2160 points. Without a limit both fields stay 0.
    const auto [printerShort, printerLong] = std::minmax({limit.width, limit.height});
    const auto [queueShort, queueLong] = std::minmax({queue.GetMediaSizeX(), queue.GetMediaSizeY()});
    p.max_page_width = std::max(printerShort, queueShort) * 72.0;
    p.max_page_height = std::max(printerLong, queueLong) * 72.0;
  }

  FillInks(queue);
}

void CRipParams::FillInks(const CQueueDocument& queue) {
  // The curve is complete before its address goes into the inks below, since a later push_back
  // could move it. Only control points are taken: k = 3 stands for a tone of 15 percent.
  for (int k = 0; k < kCurvePoints; ++k)
    if (queue.IsCurveControlPoint(k)) m_curve.push_back({5.0 * k, queue.GetCurveValueY(k)});

  const int count = queue.GetInksCount();
  // Both vectors get their final size before the loop, because the inks keep pointers into them
  // and growth would leave those dangling. A count of zero or less gives no inks and a null list.
  m_inks.assign(count > 0 ? count : 0, rip_ink{});
  m_thresholdFiles.resize(m_inks.size());
  for (std::size_t i = 0; i < m_inks.size(); ++i) {
    const int position = static_cast<int>(i);
    rip_ink& ink = m_inks[i];
    const std::string name = InkName(*queue.GetSeparations()->Item(i)->GetData());
    std::memcpy(ink.name, name.c_str(), name.size() + 1);
    ink.angle = queue.GetInkAngle(position);
    ink.print_mode = queue.GetInkPrintType(position);
    m_thresholdFiles[i] = queue.GetInkThreshold(position).utf8_str().data();
    ink.threshold_file = m_thresholdFiles[i].data();
    ink.cell_width = queue.GetInkCellWidth(position);
    ink.cell_height = queue.GetInkCellHeight(position);
    // Every ink gets the same curve; the rasteriser only reads it.
    ink.point_count = static_cast<int32_t>(m_curve.size());
    ink.points = m_curve.empty() ? nullptr : m_curve.data();
    ink.next = i + 1 < m_inks.size() ? &m_inks[i + 1] : nullptr;
  }
  m_params.inks = m_inks.empty() ? nullptr : m_inks.data();
}
