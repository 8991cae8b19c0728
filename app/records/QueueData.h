// The settings record of one queue.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include "CurvePoint.h"
#include "PrintSepertation.h"

// Every setting of a queue except its description and separations, kept
// together so that a queue's values are copied in one step.
struct TQueueSettings {
  static constexpr int kCurvePoints = TCurvePoint::kCount;

  double frequencyLPI = 0;           // screen frequency, lines per inch
  bool overrideJobScreening = false;  // the queue's screens replace the job's
  int mediaType = 0;                  // Id of a media size entry; 0 = custom size
  double mediaSizeX = 0;              // inches
  double mediaSizeY = 0;              // inches
  int positioningType = 0;  // 0 by the offsets, 1 centred, 2 centred horizontally, 3 vertically
  double positioningOffsetX = 0;  // inches
  double positioningOffsetY = 0;  // inches
  bool overprintBlack = false;
  int printMediaTypeId = 0;  // Id of a media type entry
  int resolutionX = 0;       // dpi
  int resolutionY = 0;       // dpi
  bool negate = false;
  bool mirror = false;
  int rotateType = 0;  // 0 none, 1 90°, 2 180°, 3 270°, 4 automatic
  int outputType = 0;
  int namingType = 0;
  bool ripAndHold = false;
  bool deleteAfter = false;  // delete the raster files after a successful print
  int numberOfCopies = 0;
  int device = 0;  // value code of a device of the device descriptions
  int screeningAlgorithm = 0;
  int printMediaLineFeed = 0;  // line-feed adjustment for the print-file writer
  TCurvePoint curve[kCurvePoints];
  wxString trapSetFilename;
  int trappingBatchMode = 0;  // 0 automatic, 1 interactive, 2 interactive with the trapping program
  wxString trappingOutPlugin;
};

class CQueueData : public wxObject {
 public:
  CQueueData();
  ~CQueueData() override;
  CQueueData(const CQueueData&) = delete;
  CQueueData& operator=(const CQueueData&) = delete;

  wxString m_description;                // equals the queue name after a load or save
  CPrintSepertationList* m_separations;  // owned, with its entries
  TQueueSettings m_settings;
};
