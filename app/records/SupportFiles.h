// Reading the files of the support folder, with the log lines of what is
// passed over. The read itself is SupportFileRead.h's (app/support); a
// folder is listed one level deep, within a bound, without entering a link.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "SupportFileRead.h"

// The most entries of a folder looked at; the real folders hold a few
// dozen.
constexpr std::size_t kMaxSupportFolderEntries = 10000;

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
  OwnAndRoots,     // listed when the process's user or root made it and it leads to a file
};

// The files directly in folder whose names end in suffix (any name when
// empty; hidden ones too), as full paths in name order: regular files of
// at most kMaxSupportFileBytes and, as links says, links to such files. No
// subfolder is entered and no link followed into a folder. Whatever is
// passed over (a subfolder, a link, a file too large) is logged as a
// message naming it, as is a folder with more than kMaxSupportFolderEntries
// entries, of which only the first are looked at. Empty when the folder
// cannot be read.
wxArrayString twListSupportFolder(const wxString& folder, const wxString& suffix, TFolderLinks links);
