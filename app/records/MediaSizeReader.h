// The media sizes of "MediaSizes.xml": named plate sizes with their
// unprintable margins, and per printer model the allowed range of the media
// size and placement offsets. Every length is held in the reader's display
// unit and in inches.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

// Display units of a reader.
enum TMeasureUnit { kUnitInch = 0, kUnitMm = 1 };

// A media size in one unit; -1 marks a size the file does not give.
struct TMediaLengths {
  double width = -1, height = -1;
  double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
};

// A model's limits in one unit. Without values the range (max -1, min 1)
// lets no value pass.
struct TMediaLimits {
  double maxWidth = -1, maxHeight = -1, minWidth = 1, minHeight = 1;
  double maxOffsetX = -1, maxOffsetY = -1, minOffsetX = 1, minOffsetY = 1;
};

class CMediaSize : public wxObject {
 public:
  int m_id = -1;        // what queues store as their media size; 0 = custom size
  int m_printerId = 0;  // the printer model (USB product id) the entry belongs to
  int m_code = 0;       // kept, not used
  int m_unit = kUnitInch;
  TMediaLengths m_size;    // in the display unit
  TMediaLengths m_inches;  // the same in inches
  wxString m_name;         // translated
};
WX_DECLARE_LIST(CMediaSize, CMediaSizeList);

class CMediaValid : public wxObject {
 public:
  int m_id = -1;
  int m_printerId = 0;
  int m_code = 0;
  int m_unit = kUnitInch;
  TMediaLimits m_limits;  // in the display unit
  TMediaLimits m_inches;  // the same in inches
  wxString m_name;
};
WX_DECLARE_LIST(CMediaValid, CMediaValidList);

// Created for each use; the entries it hands out live as long as it does
// and until the next load.
class CMediaSizeReader : public wxObject {
 public:
  explicit CMediaSizeReader(int unit);  // 0 inches, 1 millimetres
  ~CMediaSizeReader() override;
  CMediaSizeReader(const CMediaSizeReader&) = delete;
  CMediaSizeReader& operator=(const CMediaSizeReader&) = delete;

  // The number of media sizes read; -1 when the file is missing, not XML
  // or not to be read (xmlhelpers::LoadDocument).
  int LoadFile(const wxString& path);
  CMediaSize* GetMediaItem(int position) const;
  int GetMediaCount() const { return int(m_sizes.GetCount()); }
  int GetUnitsType() const { return m_unit; }

  // Limits of the first validation entry of the printer model: maximum into
  // the first output, minimum into the second. False, with nothing written,
  // without such an entry or an output.
  bool GetMinMaxWidth(int printerId, double* max, double* min) const;
  bool GetMinMaxWidth_Inch(int printerId, double* max, double* min) const;
  bool GetMinMaxHeight(int printerId, double* max, double* min) const;
  bool GetMinMaxHeight_Inch(int printerId, double* max, double* min) const;
  bool GetMinMaxX(int printerId, double* max, double* min) const;
  bool GetMinMaxX_Inch(int printerId, double* max, double* min) const;
  bool GetMinMaxY(int printerId, double* max, double* min) const;
  bool GetMinMaxY_Inch(int printerId, double* max, double* min) const;

  // All limits of the printer model's first validation entry, in the
  // reader's unit and in inches. False, with nothing written, without one.
  bool GetLimits(int printerId, TMediaLimits* shown, TMediaLimits* inches) const;
  // The widest range of all validation entries: the largest maximum and
  // the smallest minimum of each length. False, with nothing written, when
  // the file has none.
  bool GetWidestLimits(TMediaLimits* shown, TMediaLimits* inches) const;

 private:
  const CMediaValid* ValidationFor(int printerId) const;
  bool Limits(int printerId, bool inches, double TMediaLimits::*maxField, double TMediaLimits::*minField,
              double* max, double* min) const;

  CMediaSizeList m_sizes;
  CMediaValidList m_validations;
  int m_unit;
};
