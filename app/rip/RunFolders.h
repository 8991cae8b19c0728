// The temporary folders of interpreter runs ("orvogs-XXXXXX" in $TMPDIR or
// /tmp, see orvogs.h). A run removes its own as it ends; one that a killed
// or crashed program left is removed by the next start.
#pragma once
#include <string>

// Where the interpreter makes its runs' temporary folders: $TMPDIR when it
// names a folder, else /tmp.
std::string RunFoldersPlace();

// Removes the run folders in place that belong to the user and that no
// running interpreter run holds (each run holds a lock on its own; see
// orvogs.h), with a log line each. Links, other users' folders and other
// names are left alone, and nothing is followed on the way.
void RemoveStaleRunFolders(const std::string& place = RunFoldersPlace());
