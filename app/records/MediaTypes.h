// The print media types of "MediaTypes.xml" with the code that the device
// print file carries.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

class CMediaTypeData : public wxObject {
 public:
  int m_id = 0;     // what queues store as their print media type
  wxString m_name;  // not translated
  int m_value = 0;  // media type code of the device print file
};
WX_DECLARE_LIST(CMediaTypeData, CMediaTypeDataList);

class CMediaTypes : public wxObject {
 public:
  CMediaTypes();
  CMediaTypes(const CMediaTypes&) = delete;
  CMediaTypes& operator=(const CMediaTypes&) = delete;

  // The number of media types read; -1 when the file is missing, not XML
  // or not to be read (xmlhelpers::LoadDocument).
  int LoadFile(const wxString& path);
  CMediaTypeData* GetItem(int position) const;
  int GetCount() const { return int(m_types.GetCount()); }

 private:
  CMediaTypeDataList m_types;
};
