/*
 * Gathers the queue's settings, the media files' data and the device's product id into one flat
 * set of values, then hands it to plateprint with the two paths. twPrintPlacement does the reading
 * and converting; twConvertPage looks up no settings, so the placement has to be filled first.
 * Trouble with a media file is logged and the placement still returned, while a path that cannot
 * be encoded ends the conversion with an error code.
 */
#include "PrintPlacement.h"

#include <wx/log.h>

#include "MediaTypes.h"
#include "QueueDocument.h"
#include "RipParams.h"
#include "plateprint.h"

namespace {
// Queue positioning types and rotation types.
const int kCentreBoth = 1, kCentreHorizontally = 2, kCentreVertically = 3;
const int kRotateAutomatic = 4;

// The media type code of the print media type, 0 when none matches.
unsigned char MediaTypeCode(const wxString& mediaTypesFile, int printMediaTypeId) {
  CMediaTypes types;
  if (types.LoadFile(mediaTypesFile) <= 0) {
    wxLogError("Unable to load file: %s", mediaTypesFile);
    return 0;
  }
  for (int i = 0; i < types.GetCount(); ++i) {
    const CMediaTypeData* type = types.GetItem(i);
    // The first entry with the id wins. The cast keeps the low eight bits, so a value of 256 would
    // come out as 0, the same as no match.
    if (type && type->m_id == printMediaTypeId) return static_cast<unsigned char>(type->m_value);
  }
  return 0;
}
}  // namespace

int twPlateprintModel(int productId) {
  switch (productId) {
    case 0x6104:
    case 0x6107:
      return PLATEPRINT_MODEL_VARNIX_100;
    case 0x5103:
      return PLATEPRINT_MODEL_VARNIX_200;
    default:
      return PLATEPRINT_MODEL_OTHER;
  }
}

TPrintPlacement twPrintPlacement(const CQueueDocument& queue, int productId, int units,
                                 const wxString& mediaSizesFile, const wxString& mediaTypesFile) {
  TPrintPlacement placement;
  placement.offsetX = static_cast<float>(queue.GetPositioningOffsetX());
  placement.offsetY = static_cast<float>(queue.GetPositioningOffsetY());
  placement.mediaWidth = static_cast<float>(queue.GetMediaSizeX());
  placement.mediaHeight = static_cast<float>(queue.GetMediaSizeY());

  TMediaMargins margins;
  if (!ReadMediaMargins(mediaSizesFile, units, queue.GetMediaType(), margins))
    wxLogError("Unable to load file: %s", mediaSizesFile);
  placement.marginLeft = static_cast<float>(margins.left);
  placement.marginRight = static_cast<float>(margins.right);
  placement.marginTop = static_cast<float>(margins.top);
  placement.marginBottom = static_cast<float>(margins.bottom);

  placement.lineFeed = static_cast<signed char>(queue.GetPrintMediaLineFeed());
  placement.mediaType = MediaTypeCode(mediaTypesFile, queue.GetPrintMediaTypeId());

  const int positioning = queue.GetPositioningType();
  // Type 1 sets both flags, 2 only centerX, 3 only centerY; other types set neither.
  placement.centerX = positioning == kCentreBoth || positioning == kCentreHorizontally;
  placement.centerY = positioning == kCentreBoth || positioning == kCentreVertically;
  const int rotation = queue.GetRotateType();
  // Automatic (4) reaches the writer as 0; other values pass unchanged, so 2 stays 2.
  placement.rotation = rotation == kRotateAutomatic ? 0 : rotation;
  placement.model = twPlateprintModel(productId);
  return placement;
}

int twConvertPage(const wxString& pageFile, const wxString& printFile,
                  const TPrintPlacement& placement, int* rasterStart, int* rowSize) {
  // Named buffers keep the converted paths alive for both the null check and the plateprint call.
  const wxCharBuffer page = pageFile.fn_str();
  const wxCharBuffer print = printFile.fn_str();
  // A path that has no form in the file-name encoding names no file.
  if (!page.data() || !print.data()) return PLATEPRINT_ERR_TIFF_OPEN;
  // Arguments match by position and many are floats, so two swapped ones would still compile.
  return plateprint(page.data(), print.data(), placement.offsetX, placement.offsetY,
                    placement.mediaWidth, placement.mediaHeight, placement.marginLeft,
                    placement.marginRight, placement.marginTop, placement.marginBottom,
                    placement.centerX, placement.centerY, placement.rotation, placement.mediaType,
                    placement.lineFeed, placement.model, rasterStart, rowSize);
}
