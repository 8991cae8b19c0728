// One queue: its INI file, its name, its settings record and a modified flag.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

#include "QueueData.h"

class CQueueDocument : public wxObject {
 public:
  // The interpreter handles at most this many colour components, so a
  // queue never holds more separations (a corrupt count in a file included).
  static constexpr int kMaxSeparations = 64;

  CQueueDocument();
  ~CQueueDocument() override;
  CQueueDocument(const CQueueDocument&) = delete;
  CQueueDocument& operator=(const CQueueDocument&) = delete;

  // Reads the queue file at path as twReadSupportFile reads it. False, with
  // the modified flag cleared and nothing else changed, when there is no
  // readable file there; why is logged unless nothing is there at all.
  bool LoadQueue(const wxString& path);
  // Writes the queue to its path through a temporary file renamed over the
  // old one. False, with nothing changed, when the file cannot be written.
  bool Save();
  // Saves to path, which becomes the document's path when the save succeeds.
  bool SaveAs(const wxString& path);
  // Fills the document with the default queue; writes nothing.
  bool CreateNewQueue();
  // Makes this queue's settings and separations a copy of source's; path,
  // name and description stay. False, with nothing changed, without a source.
  bool CopyValuesFromDocument(const CQueueDocument* source);

  const wxString& GetPath() const { return m_path; }
  const wxString& GetName() const { return m_name; }
  CQueueData* GetQueueData() const { return m_data; }
  CPrintSepertationList* GetSeparations() const { return m_data ? m_data->m_separations : nullptr; }

  // Value accessors. A setter raises the modified flag only when it changes
  // the stored value; the decimal setters ignore changes below 0.001.
  double GetFrequencyLPI() const { return m_data->m_settings.frequencyLPI; }
  void SetFrequencyLPI(double value) { StoreDecimal(m_data->m_settings.frequencyLPI, value); }
  bool GetOverrideJobScreening() const { return m_data->m_settings.overrideJobScreening; }
  void SetOverrideJobScreening(bool value) { Store(m_data->m_settings.overrideJobScreening, value); }
  int GetMediaType() const { return m_data->m_settings.mediaType; }
  void SetMediaType(int value) { Store(m_data->m_settings.mediaType, value); }
  double GetMediaSizeX() const { return m_data->m_settings.mediaSizeX; }
  void SetMediaSizeX(double value) { StoreDecimal(m_data->m_settings.mediaSizeX, value); }
  double GetMediaSizeY() const { return m_data->m_settings.mediaSizeY; }
  void SetMediaSizeY(double value) { StoreDecimal(m_data->m_settings.mediaSizeY, value); }
  int GetPositioningType() const { return m_data->m_settings.positioningType; }
  void SetPositioningType(int value) { Store(m_data->m_settings.positioningType, value); }
  double GetPositioningOffsetX() const { return m_data->m_settings.positioningOffsetX; }
  void SetPositioningOffsetX(double value) { StoreDecimal(m_data->m_settings.positioningOffsetX, value); }
  double GetPositioningOffsetY() const { return m_data->m_settings.positioningOffsetY; }
  void SetPositioningOffsetY(double value) { StoreDecimal(m_data->m_settings.positioningOffsetY, value); }
  bool GetOverprintBlack() const { return m_data->m_settings.overprintBlack; }
  void SetOverprintBlack(bool value) { Store(m_data->m_settings.overprintBlack, value); }
  int GetPrintMediaTypeId() const { return m_data->m_settings.printMediaTypeId; }
  void SetPrintMediaTypeId(int value) { Store(m_data->m_settings.printMediaTypeId, value); }
  int GetResolutionX() const { return m_data->m_settings.resolutionX; }
  void SetResolutionX(int value) { Store(m_data->m_settings.resolutionX, value); }
  int GetResolutionY() const { return m_data->m_settings.resolutionY; }
  void SetResolutionY(int value) { Store(m_data->m_settings.resolutionY, value); }
  bool GetNegate() const { return m_data->m_settings.negate; }
  void SetNegate(bool value) { Store(m_data->m_settings.negate, value); }
  bool GetMirror() const { return m_data->m_settings.mirror; }
  void SetMirror(bool value) { Store(m_data->m_settings.mirror, value); }
  int GetRotateType() const { return m_data->m_settings.rotateType; }
  void SetRotateType(int value) { Store(m_data->m_settings.rotateType, value); }
  int GetOutputType() const { return m_data->m_settings.outputType; }
  void SetOutputType(int value) { Store(m_data->m_settings.outputType, value); }
  int GetNamingType() const { return m_data->m_settings.namingType; }
  void SetNamingType(int value) { Store(m_data->m_settings.namingType, value); }
  bool GetRipAndHold() const { return m_data->m_settings.ripAndHold; }
  void SetRipAndHold(bool value) { Store(m_data->m_settings.ripAndHold, value); }
  bool GetDeleteAfter() const { return m_data->m_settings.deleteAfter; }
  void SetDeleteAfter(bool value) { Store(m_data->m_settings.deleteAfter, value); }
  int GetNumberOfCopies() const { return m_data->m_settings.numberOfCopies; }
  void SetNumberOfCopies(int value) { Store(m_data->m_settings.numberOfCopies, value); }
  int GetDevice() const { return m_data->m_settings.device; }
  void SetDevice(int value) { Store(m_data->m_settings.device, value); }
  int GetScreeningAlghorithm() const { return m_data->m_settings.screeningAlgorithm; }
  void SetScreeningAlghorithm(int value) { Store(m_data->m_settings.screeningAlgorithm, value); }
  int GetPrintMediaLineFeed() const { return m_data->m_settings.printMediaLineFeed; }
  void SetPrintMediaLineFeed(int value) { Store(m_data->m_settings.printMediaLineFeed, value); }
  wxString GetTrapSetFilename() const { return m_data->m_settings.trapSetFilename; }
  void SetTrapSetFilename(const wxString& value) { Store(m_data->m_settings.trapSetFilename, value); }
  int GetTrappingBatchMode() const { return m_data->m_settings.trappingBatchMode; }
  void SetTrappingBatchMode(int value) { Store(m_data->m_settings.trappingBatchMode, value); }
  wxString GetTrappingOutPlugin() const { return m_data->m_settings.trappingOutPlugin; }
  void SetTrappingOutPlugin(const wxString& value) { Store(m_data->m_settings.trappingOutPlugin, value); }

  // Calibration curve, points 0..20; other indices read 0 / false and are
  // ignored when written. Values compare exactly; whether a change counts as
  // a modification is the caller's choice.
  double GetCurveValueY(long index) const;
  bool IsCurveControlPoint(long index) const;
  void SetCurveValueY(long index, double value, bool markModified);
  void SetCurveControlPoint(long index, bool control, bool markModified);

  // Separations by list position; an invalid position gives 0 or "".
  int GetInksCount() const;
  wxString GetInkNameStr(int position) const;  // "" for the other-colours entry
  double GetInkAngle(int position) const;
  // The rasteriser's output mode: 1 always, 0 never, 2 only when inked.
  int GetInkPrintType(int position) const;
  int GetInkCellWidth(int position) const;
  int GetInkCellHeight(int position) const;
  wxString GetInkThreshold(int position) const;
  void SetInkThreshold(int position, const wxString& threshold);  // not a modification
  // Appends a separation numbered with the current count. False, with
  // nothing changed, once the queue holds kMaxSeparations.
  bool AppendSepearion(const wxString& name, long printType, double angle, long kind, double cyan,
                       double magenta, double yellow, double black, int cellWidth, int cellHeight,
                       const wxString& threshold);

  // Whether the queue has changes that are not in its file yet. Loading,
  // saving and copying values clear it; a setter that changes a stored
  // value raises it.
  bool IsModified() const { return m_modified; }
  // For changes that pass no setter (a separation removed, a grid cell
  // edited) and for values taken as they stand (a queue just loaded into
  // the editor, a store that failed and was rolled back).
  void SetModified(bool modified) { m_modified = modified; }

 private:
  template <typename T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    m_modified = true;
  }
  void StoreDecimal(double& field, double value);
  const CPrintSepertation* InkAt(int position) const;
  TCurvePoint* CurvePoint(long index) const;
  void SetNameFromPath();

  bool m_modified;  // unsaved changes
  wxString m_path;  // full path of the queue file
  wxString m_name;  // file name without folder and extension
  CQueueData* m_data;
};

// The application's queues in order, keyed by queue file path.
WX_DECLARE_LIST(CQueueDocument, CQueueDocumentList);
