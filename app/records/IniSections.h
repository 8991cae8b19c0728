// INI files as the toolkit's file configuration reads them, without the
// repeats it cannot take: a section header that names a section again makes
// it raise an assertion and merge the two sections' keys.
#pragma once
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

// A section header left out, as the file wrote it, and its line (from 1).
struct TRepeatedSection {
  wxString header;
  size_t line;
};

// The whole stream as text, decoded as the file configuration decodes it
// (UTF-8 with or without a byte order mark, else Latin-1), with "\n" ends
// of line.
wxString twReadIniText(wxInputStream& stream);

// The text without every section whose header names a section that came
// before, so the first section of a name holds; the lines up to the next
// header go with it. Names compare as the file configuration compares
// them: escapes undone, "/" separated parts with empty ones and ".." taken
// out, case ignored. The lines left out are listed in dropped.
wxString twDropRepeatedSections(const wxString& text, std::vector<TRepeatedSection>* dropped);
