// The entries of a folder of the jobs folder, for the job road's listings
// and deletions: each with whether it is a folder (not a link to one), as
// far as one listing looks (folderlisting.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

struct TFolderEntries {
  std::vector<std::pair<std::string, bool>> entries;  // name, and whether it is a folder
  bool cut = false;  // the folder held more entries than one listing looks at
};

// Empty when the folder cannot be read.
TFolderEntries twFolderEntries(const wxString& folder);
