/*
 * Reads media type entries from an XML file into a list that owns them. Each load empties the list
 * before opening the file, so a failed load leaves none, and pointers from GetItem hold only until
 * the next load.
 */
#include "MediaTypes.h"

#include <wx/listimpl.cpp>
#include <wx/xml/xml.h>

#include "XmlHelpers.h"

WX_DEFINE_LIST(CMediaTypeDataList);

using xmlhelpers::Attribute;

CMediaTypes::CMediaTypes() { m_types.DeleteContents(true); }

int CMediaTypes::LoadFile(const wxString& path) {
  m_types.Clear();
  wxXmlDocument document;
  if (!xmlhelpers::LoadDocument(document, path)) return -1;  // logged
  // A readable document with another root counts as an empty file, 0, not as a failure, -1.
  if (document.GetRoot()->GetName() != "MediaTypes") return 0;
  xmlhelpers::ForEachElement(document.GetRoot(), [this](const wxXmlNode* element) {
    if (element->GetName() != "Media") return;
    const wxString id = Attribute(element, "Id"), name = Attribute(element, "Name"),
                   value = Attribute(element, "Value");
    if (id.empty() || name.empty() || value.empty()) return;
    auto* type = new CMediaTypeData;
    type->m_id = xmlhelpers::LeadingInt(id);
    type->m_name = name;
    type->m_value = xmlhelpers::LeadingInt(value);
    m_types.Append(type);
  });
  return GetCount();
}

CMediaTypeData* CMediaTypes::GetItem(int position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return m_types.Item(position)->GetData();
}
