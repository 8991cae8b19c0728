// Reading the files of the support folder, with the log lines of what is
// passed over. The read itself is SupportFileRead.h's (app/support); a
// folder is listed one level deep, within the bound of one listing
// (folderlisting.h), without entering a link.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "SupportFileRead.h"

// Why a read other than Read failed, for the log; names the file.
wxString twSupportFileProblem(const wxString& path, const TSupportFileRead& read);

// Logs why a read failed, naming the file: as an error when the system
// refused it (as the toolkit's own readers did), else as a message.
void twLogSupportFileProblem(const wxString& path, const TSupportFileRead& read);

// Reads as twReadSupportFile; on a failure logs why (as above). Answers
// whether bytes were read.
bool twLoadSupportFile(const wxString& path, std::string* bytes);

// How a listing treats a symbolic link in the folder.
enum class TFolderLinks {
  Skip,            // never listed
  OwnAndRoots,     // listed when the one rule of links follows it (TrustedLinks.h) to a file
};

// The files directly in folder whose names end in suffix (any name when
// empty; hidden ones too), as full paths in name order: regular files of
// at most kMaxSupportFileBytes and, as links says, links to such files. No
// subfolder is entered and no link followed into a folder. Of a folder
// with more entries than one listing looks at (VARNIX_LISTING_MOST), only
// the first are. What is passed over (subfolders, links, files too large)
// and a listing cut short are told in one message for the listing, which
// says how many entries were passed over and why, naming the first of each
// kind. Empty when the folder cannot be read.
wxArrayString twListSupportFolder(const wxString& folder, const wxString& suffix, TFolderLinks links);
