// The RIP-device descriptions of "Devices.xml": the screening styles a
// queue can choose, with their resolutions, screen frequencies, internal
// screen codes, recommended angles and the settings the user may edit.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

class wxXmlNode;

class CAngleData : public wxObject {
 public:
  wxString m_text;    // the value as written in the file
  int m_degrees = 0;  // whole degrees
  int m_index = 0;    // position within its frequency
};
WX_DECLARE_LIST(CAngleData, CAngleDataList);

class CFrequencyData : public wxObject {
 public:
  CFrequencyData();
  wxString m_text;     // the value as written; empty when it is not a number
  double m_lpi = 0;    // lines per inch
  int m_index = 0;     // position among the device's Frequency elements
  int m_internal = 0;  // screen code handed to the rasteriser
  int m_max = 0;       // limits of a typed frequency
  int m_min = 0;
  CAngleDataList m_angles;  // recommended screen angles, owned
};
WX_DECLARE_LIST(CFrequencyData, CFrequencyDataList);

class CResolutionData : public wxObject {
 public:
  wxString m_text;  // the value as written
  int m_dpi = 0;
  int m_number = 0;  // position in its own list; the id attribute for a default entry
  int m_max = 0;     // limits of a typed resolution
  int m_min = 0;
};
WX_DECLARE_LIST(CResolutionData, CResolutionDataList);

class CDeviceData : public wxObject {
 public:
  CDeviceData();
  ~CDeviceData() override;
  CDeviceData(const CDeviceData&) = delete;
  CDeviceData& operator=(const CDeviceData&) = delete;

  bool m_enableSeparations = false;        // the separation grid may be edited
  bool m_enableOverrideScreening = false;  // "override job screening" is offered
  bool m_frequencyEditable = false;        // any frequency within the default's limits
  bool m_resolutionEditable = false;       // any resolution within the defaults' limits
  wxString m_name;
  int m_value = 0;  // value code stored in queues, mapped to a rasteriser device
  int m_id = 0;     // position in the queue editor's device choice
  CFrequencyDataList m_frequencies;
  CFrequencyData* m_defaultFrequency = nullptr;  // owned, may be absent
  CResolutionDataList m_resolutionsX;
  CResolutionData* m_defaultResolutionX = nullptr;
  CResolutionDataList m_resolutionsY;
  CResolutionData* m_defaultResolutionY = nullptr;
};
WX_DECLARE_LIST(CDeviceData, CDeviceDataList);

// Loaded once at start-up and read-only afterwards, so any thread may read
// it without a lock. Every pointer it hands out stays owned by the reader.
// Lookups that find nothing log an error and give the failure result; but
// a device value that no device has is only told by CheckDevice_Val: the
// lookups by value give their failure result for it without a word, since
// the queue editor asks them for its controls many times a second.
class CDeviceTypeReader : public wxObject {
 public:
  CDeviceTypeReader();
  ~CDeviceTypeReader() override;
  CDeviceTypeReader(const CDeviceTypeReader&) = delete;
  CDeviceTypeReader& operator=(const CDeviceTypeReader&) = delete;

  // Replaces the descriptions with those of the file; the number of devices.
  int LoadFile(const wxString& path);
  bool IsOk() const { return m_state == 0; }
  int GetDeviceCount() const { return int(m_devices.GetCount()); }
  int GetDevicesArray(wxArrayInt* ids, wxArrayInt* values, wxArrayString* names) const;

  // By device value code.
  // Whether a device has the value code.
  bool HasDevice_Val(int value) const { return DeviceByValue(value) != nullptr; }
  // The same; when none has it, logs "Unsupported device value %d.". Asked
  // once for each load of a queue.
  bool CheckDevice_Val(int value) const;
  wxString GetDeviceName_Val(int value) const;
  // A device name of the descriptions as the user reads it (the queue
  // editor's choice, the log): the delivered devices' names in the
  // program's language, any other name as the file gives it.
  static wxString DisplayName(const wxString& name);
  int GetDeviceId_Val(int value) const;
  bool IsSeparationsEnabled_Val(int value) const;
  bool IsFrequencyEditable_Val(int value) const;
  bool IsResolutionEditable_Val(int value) const;
  bool IsOverrideJobScreeningEnabled_Val(int value) const;

  int GetResolutionsArray_ValX(int value, wxArrayInt* dpis) const;
  int GetResolutionsArray_ValY(int value, wxArrayInt* dpis) const;
  int GetResolutionCount_ValX(int value) const;
  int GetResolutionCount_ValY(int value) const;
  CResolutionData* GetResolutionDefault_ValX(int value) const;
  CResolutionData* GetResolutionDefault_ValY(int value) const;
  int GetResolutionEditableMax_ValX(int value, int dpi) const;
  int GetResolutionEditableMin_ValX(int value, int dpi) const;
  int GetResolutionEditableMax_ValY(int value, int dpi) const;
  int GetResolutionEditableMin_ValY(int value, int dpi) const;
  CResolutionData* GetResolutionNode_ValX(int value, int dpi) const;
  CResolutionData* GetResolutionNode_ValY(int value, int dpi) const;
  int GetResolutionId_ValX(int value, int dpi) const;
  int GetResolutionId_ValY(int value, int dpi) const;
  // The device's resolution equal or else nearest to dpi (the first of
  // equally near ones); 666 with number -1 when the device has none.
  double GetResolutionClosestValue_ValX(int value, int dpi, int* number = nullptr) const;
  double GetResolutionClosestValue_ValY(int value, int dpi, int* number = nullptr) const;

  int GetFrequencyCount_Val(int value) const;
  int GetFrequencysArray_Val(int value, wxArrayDouble* lpis) const;
  CFrequencyData* GetFrequencyDefault_Val(int value) const;
  CFrequencyData* GetFrequencyNode_Val(int value, double lpi) const;
  int GetFrequencyId_Val(int value, double lpi) const;
  // lpi itself when a frequency lies within 0.001 of it, else the whole
  // part of the nearest frequency (distances in whole lpi, the first of
  // equally near ones); 666 with index -1 when the device has none.
  double GetFrequencyClosestValue_Val(int value, double lpi, int* index = nullptr) const;
  // The internal screen code of the frequency within 0.001 of lpi, else of
  // the nearest one (lpiOut then gets its exact lpi); 0, index -1 and
  // lpiOut 666 when the device has no frequency.
  int GetFrequencyClosestInternal_Val(int value, double lpi, int* index = nullptr,
                                      double* lpiOut = nullptr) const;
  // Limits and angles come from the default frequency when the device's
  // frequency is editable, else from the frequency within 0.001 of lpi.
  int GetFrequencyEditableMin_Val(int value, double lpi) const;
  int GetFrequencyEditableMax_Val(int value, double lpi) const;
  int GetAnglesArray_Val(int value, double lpi, wxArrayInt* degrees) const;  // appends
  int GetAngleCount_Val(int value, double lpi) const;
  CAngleData* GetAngleNode_Val(int value, double lpi, int degrees) const;

  // By position of the device in the file (0 = first).
  int GetDeviceVal_Id(int pos) const;
  bool IsResolutionEditable_Id(int pos) const;
  bool IsFrequencyEditable_Id(int pos) const;
  CResolutionData* GetResolutionDefault_IdX(int pos) const;
  CResolutionData* GetResolutionDefault_IdY(int pos) const;
  CFrequencyData* GetFrequencyDefault_Id(int pos) const;
  CResolutionData* GetResolutionNode_IdX(int pos, int rpos) const;
  CResolutionData* GetResolutionNode_IdY(int pos, int rpos) const;
  double GetResolutionValue_IdX(int pos, int rpos) const;
  double GetResolutionValue_IdY(int pos, int rpos) const;
  CFrequencyData* GetFrequencyNode_Id(int pos, int fpos) const;
  double GetFrequencyValue_Id(int pos, int fpos) const;
  int GetAnglesArray_Id(int pos, int fpos, wxArrayInt* degrees) const;  // appends
  int GetAngleCount_Id(int pos, int fpos) const;
  CAngleData* GetAngleNode_Id(int pos, int fpos, int apos) const;

 private:
  CDeviceData* DeviceByValue(int value) const;  // null, without a word, when there is none
  CDeviceData* DeviceAt(int pos) const;         // logs when there is none
  CFrequencyData* ChosenFrequency_Val(int value, double lpi) const;
  CFrequencyData* ChosenFrequency_Id(int pos, int fpos) const;
  CResolutionData* ResolutionNode(int value, int dpi, bool xAxis) const;
  CResolutionData* ResolutionDefault(int value, bool xAxis) const;
  int ResolutionLimit(int value, int dpi, bool xAxis, bool maximum) const;
  double ResolutionClosest(int value, int dpi, bool xAxis, int* number) const;
  CResolutionData* ResolutionNodeAt(int pos, int rpos, bool xAxis) const;
  CResolutionData* ResolutionDefaultAt(int pos, bool xAxis) const;

  void ReadDevice(const wxXmlNode* element);
  void ReadResolution(CDeviceData* device, const wxXmlNode* element, bool xAxis, bool isDefault);
  void ReadFrequency(CDeviceData* device, const wxXmlNode* element, bool isDefault);

  int m_state;  // -1 not loaded or failed, 0 loaded
  CDeviceDataList m_devices;
};
