// Reading a file of the support folder as another member of the shared
// group may have left it. The members write its Queues, Calibration and
// Thresholds folders for each other, so whatever lies there may have been
// planted by another user: a read never waits on a pipe or device, never
// takes more than any real file of the RIP holds and never follows a
// symbolic link that another user made. Plain C++, for every program and
// for libOrvoGS, which reads the threshold files a caller names so.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// The largest file of the support folder that is read or listed: queue
// files and description files hold a few kB, a threshold array of 2048 by
// 2048 cells 4 MiB. Anything larger is not one of ours.
constexpr std::size_t kMaxSupportFileBytes = std::size_t(4) << 20;

enum class TSupportFileStatus {
  Read,
  Missing,      // nothing by that name
  NotAFile,     // a folder, a pipe, a device...
  ForeignLink,  // a symbolic link made by another user than the process's or root
  LinkWhereOthersWrite,  // a symbolic link in a folder that others may write
  TooLarge,     // more than kMaxSupportFileBytes
  Unreadable,   // the system refused (error says why)
};

struct TSupportFileRead {
  TSupportFileStatus status = TSupportFileStatus::Unreadable;
  int error = 0;          // the error number, for Missing and Unreadable
  uid_t linkOwner = 0;    // who made the link, for ForeignLink
  std::string linkPath;   // the link not followed, for ForeignLink and LinkWhereOthersWrite
  unsigned long long size = 0;  // the file's size, for TooLarge
  std::string bytes;      // the contents, for Read
};

// The whole file at path when it is a regular file of at most
// kMaxSupportFileBytes. A symbolic link on the last part of the path (and
// of each link's target) is followed only as the one rule allows
// (TrustedLinks.h): made by the process's user or root, in a folder that
// no one else may write. The size is taken from the opened file, and no more than the
// limit is read even when the file grows meanwhile.
TSupportFileRead twReadSupportFile(const std::string& path);

// Opens path for reading as twReadSupportFile does and checks what it
// opened: the descriptor, or -1 with the outcome filled in.
int twOpenSupportFile(const std::string& path, TSupportFileRead* outcome);
