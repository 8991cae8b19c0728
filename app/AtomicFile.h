// Replacing a file so that readers see either the old or the new contents,
// never a half-written file, whatever fails on the way.
#pragma once

#include <cstddef>
#include <wx/string.h>

// Writes data to a new file in the folder of path, flushes it to disk and
// renames it over path (keeping the old file's permissions). On any failure
// the old file stays untouched, the temporary file is removed, an error is
// logged and the result is false.
bool twWriteFileAtomically(const wxString& path, const void* data, size_t size);
