// Replacing a file so that readers see either the old or the new contents,
// never a half-written file, whatever fails on the way.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// Writes data to a new file in the folder of the file that path names,
// flushes it to disk and renames it over that file.
// - A symbolic link is followed, its target replaced and the link kept,
//   only as the one rule of links allows (TrustedLinks.h): made by the
//   process's user or root, in a folder that is one of theirs and that no
//   group or other user may write. Any other link (in the shared queue and
//   calibration folders, in /tmp, or another user's) is itself replaced by
//   the file, and what it leads to is neither written nor looked at. More
//   than kMostLinksFollowed links fail with ELOOP.
// - An existing file keeps its permissions, and its owner and group where
//   the process may set them.
// - In a folder its group shares (set-group-id and group-writable, as the
//   shared queue and calibration folders are), the file is made readable
//   and writable by the group, so that every member may save it again
//   (unless its owner made it read-only).
// - An existing file that the process may not write is left alone:
//   replacing it through its folder would get round the read-only mark its
//   owner set.
// On any failure the old file stays untouched and the temporary file is
// removed. Returns 0, or the error number of the step that failed; logs
// nothing.
int twReplaceFile(const std::string& path, const void* data, size_t size);

// Whether a save to path (twReplaceFile) would take the place of something
// that lies there: a file, a folder, a pipe..., at the end of the links the
// save follows. A link that the save replaces itself does not count:
// nothing it leads to is kept, written or lost.
bool twSaveWouldReplaceSomething(const std::string& path);

// The same for the program's own files; a failure is logged as an error.
bool twWriteFileAtomically(const wxString& path, const void* data, size_t size);
