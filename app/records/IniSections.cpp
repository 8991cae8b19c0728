#include "IniSections.h"

#include <set>

#include <wx/confbase.h>
#include <wx/crt.h>
#include <wx/convauto.h>
#include <wx/mstream.h>
#include <wx/arrstr.h>
#include <wx/textbuf.h>

namespace {

// The name inside a section header line, escapes undone, as the file
// configuration takes it; false for a line that is no header.
bool SectionName(const wxString& line, wxString* name) {
  wxString::const_iterator c = line.begin();
  while (c != line.end() && wxIsspace(*c)) ++c;
  if (c == line.end() || *c != '[') return false;
  name->clear();
  for (++c; c != line.end(); ++c) {
    if (*c == ']') return true;
    if (*c == '\\' && ++c == line.end()) break;
    *name += *c;
  }
  return false;  // no closing bracket: the configuration skips the line
}

// The section's place in the tree of sections, compared without case.
wxString SectionKey(const wxString& name) {
  wxArrayString parts;
  wxSplitPath(parts, "/" + name);
  wxString key;
  for (const wxString& part : parts) key << "/" << part;
  return key.Lower();
}

}  // namespace

wxString twReadIniText(wxInputStream& stream) {
  wxMemoryOutputStream bytes;
  stream.Read(bytes);
  if (bytes.GetLength() == 0) return wxString();
  const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
  const wxString text(static_cast<const char*>(buffer->GetBufferStart()), wxConvAuto(),
                      bytes.GetLength());
  return wxTextBuffer::Translate(text, wxTextFileType_Unix);
}

wxString twDropRepeatedSections(const wxString& text, std::vector<TRepeatedSection>* dropped) {
  std::set<wxString> seen;
  wxArrayString kept;
  bool dropping = false;
  size_t number = 0;
  for (const wxString& line : wxSplit(text, '\n', '\0')) {
    ++number;
    wxString name;
    if (SectionName(line, &name)) {
      const wxString key = SectionKey(name);
      // The root may be named any number of times.
      dropping = !key.empty() && !seen.insert(key).second;
      if (dropping && dropped) dropped->push_back({line.Strip(wxString::both), number});
    }
    if (!dropping) kept.Add(line);
  }
  return wxJoin(kept, '\n', '\0');
}
