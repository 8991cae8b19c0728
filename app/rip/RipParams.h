// The parameter record of one rasterising run, filled from a queue.
#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "orvogs.h"

class CQueueDocument;
class CPrintSepertation;
class CDeviceTypeReader;

// Unprintable margins of a media size, in inches.
struct TMediaMargins {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

// The largest page a job may ask for, in inches; 0 for no limit.
struct TPageLimit {
  double width = 0;
  double height = 0;
};

// The largest plate of any printer of the family (the Varnix 200's largest
// media): the page limit when the media-size file gives none.
constexpr TPageLimit kLargestPlate{14, 22};

// The largest media of the printer model (its maximum media size in the
// media-size file); for a model the file does not describe, or none (0),
// the largest of every model, and without any model limits the largest
// media size listed. False, with no limit, when the file cannot be loaded
// or gives no size.
bool ReadPageLimit(const wxString& mediaSizesFile, int printerModel, TPageLimit& limit);

// Reads the margins of the media size whose id is mediaType from the
// media-size file. False when the file cannot be loaded or lists no size;
// zero margins when no entry has that id.
bool ReadMediaMargins(const wxString& mediaSizesFile, int units, int mediaType,
                      TMediaMargins& margins);

// Owns a rip_params record and everything it points to (the inks, their
// threshold paths and curve points), so that nothing leaks whatever path the
// run takes.
class CRipParams {
public:
  // The page limit is never below the queue's own media size, so that
  // the queue's page always passes. A page is compared short side with
  // short side and long with long: the record's max_page_width is the
  // limit's short side, max_page_height its long one, each the larger of
  // the printer's and the queue's (which the rasteriser's check either way
  // round then holds to exactly), so that a landscape queue widens
  // nothing.
  CRipParams(const CQueueDocument& queue, const CDeviceTypeReader& devices,
             const TMediaMargins& margins, const TPageLimit& limit = TPageLimit{});
  CRipParams(const CRipParams&) = delete;
  CRipParams& operator=(const CRipParams&) = delete;

  rip_params* Get() { return &m_params; }

  // The rasteriser's name for a queue ink: empty for the other-colours
  // entry, the English name of a process ink (whichever shipped language
  // the queue was made in, see CProcessInkNames), else the name in UTF-8,
  // cut to 255 bytes at a character boundary.
  static std::string InkName(const CPrintSepertation& ink);

private:
  void FillInks(const CQueueDocument& queue);

  rip_params m_params{};
  std::vector<rip_ink> m_inks;
  std::vector<std::string> m_thresholdFiles;
  std::vector<rip_curve_point> m_curve;
};
