// What the print step passes to the print-file writer besides the two
// paths: the placement of the page on the media, the media codes and the
// device model, bound from the job queue, the media descriptions and the
// connected device.
#pragma once
#include <wx/string.h>

class CQueueDocument;

struct TPrintPlacement {
  // Lengths in inches.
  float offsetX = 0, offsetY = 0;
  float mediaWidth = 0, mediaHeight = 0;
  float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  int centerX = 0, centerY = 0;
  int rotation = 0;
  unsigned char mediaType = 0;
  signed char lineFeed = 0;
  int model = 0;
};

// The print-file writer's model number for a USB product id: 0 for the
// "Varnix 100" (0x6104, 0x6107), 1 for the "Varnix 200" (0x5103), 2 for any
// other device.
int twPlateprintModel(int productId);

// Binds the placement. A media-size or media-type file that yields no entry
// is logged ("Unable to load file: %s") and gives zero margins or media
// type code; printing goes on.
TPrintPlacement twPrintPlacement(const CQueueDocument& queue, int productId, int units,
                                 const wxString& mediaSizesFile, const wxString& mediaTypesFile);

// Converts the page TIFF into the print file (plateprint). Answers the
// writer's result (0 or more: success) and, on success, where the raster
// rows start and the size of one row record.
int twConvertPage(const wxString& pageFile, const wxString& printFile,
                  const TPrintPlacement& placement, int* rasterStart, int* rowSize);
