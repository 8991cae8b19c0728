// Reading the files of the support folder. The members of the shared group
// write its Queues, Calibration and Thresholds folders for each other, so
// whatever lies there may have been planted by another user: a read never
// waits on a pipe or device, never takes more than any real file of the
// RIP holds, never follows a symbolic link that another user made, and a
// folder is listed one level deep, within a bound, without entering a link.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

// The largest file of the support folder that is read or listed: queue
// files and description files hold a few kB, a threshold array of 2048 by
// 2048 cells 4 MiB. Anything larger is not one of ours.
constexpr std::size_t kMaxSupportFileBytes = std::size_t(4) << 20;

// The most entries of a folder looked at; the real folders hold a few
// dozen.
constexpr std::size_t kMaxSupportFolderEntries = 10000;

enum class TSupportFileStatus {
  Read,
  Missing,      // nothing by that name
  NotAFile,     // a folder, a pipe, a device...
  ForeignLink,  // a symbolic link made by another user than the process's or root
  TooLarge,     // more than kMaxSupportFileBytes
  Unreadable,   // the system refused (error says why)
};

struct TSupportFileRead {
  TSupportFileStatus status = TSupportFileStatus::Unreadable;
  int error = 0;          // the error number, for Missing and Unreadable
  uid_t linkOwner = 0;    // who made the link, for ForeignLink
  std::string linkPath;   // the link not followed, for ForeignLink
  unsigned long long size = 0;  // the file's size, for TooLarge
  std::string bytes;      // the contents, for Read
};

// The whole file at path when it is a regular file of at most
// kMaxSupportFileBytes. A symbolic link on the last part of the path (and
// of each link's target) is followed only when the process's user or root
// made it. The size is taken from the opened file, and no more than the
// limit is read even when the file grows meanwhile.
TSupportFileRead twReadSupportFile(const std::string& path);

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
