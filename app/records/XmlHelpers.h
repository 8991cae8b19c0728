// Small helpers shared by the readers of the XML description files.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

namespace xmlhelpers {

// The attribute's text, or absent when the element has no such attribute.
inline wxString Attribute(const wxXmlNode* node, const wxString& name, const wxString& absent = wxString()) {
  wxString text;
  return node->GetAttribute(name, &text) ? text : absent;
}

// Calls visit(child) for every child element of parent, in document order.
template <typename Visit>
void ForEachElement(const wxXmlNode* parent, Visit visit) {
  for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE) visit(child);
}

// The first child element named exactly name, or null.
inline wxXmlNode* FirstChildNamed(const wxXmlNode* parent, const wxString& name) {
  for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
  return nullptr;
}

// Parses the description file at path (read as twLoadSupportFile reads
// it: a file too large, not a file, or behind another user's link is
// logged and not parsed). False when there is no document with a root
// element; the toolkit logs why a parse fails.
bool LoadDocument(wxXmlDocument& document, const wxString& path);

// An optional sign and decimal digits, nothing else, within int range;
// any other text gives 0.
int StrictInt(const wxString& text);

// Like the C library's atoi: leading blanks, a sign and the digits that
// follow; reading stops at the first other character; no digits give 0.
int LeadingInt(const wxString& text);

}  // namespace xmlhelpers
