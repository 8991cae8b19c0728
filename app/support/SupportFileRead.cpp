#include "SupportFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "TrustedLinks.h"

namespace {

// Rounds of the walk: a link put in place of the file between the walk and
// the open sends the read round again.
constexpr int kOpenRounds = 4;

TSupportFileRead Failed(TSupportFileStatus status, int error = 0) {
  TSupportFileRead read;
  read.status = status;
  read.error = error;
  return read;
}

TSupportFileStatus StatusOf(int error) {
  return error == ENOENT ? TSupportFileStatus::Missing : TSupportFileStatus::Unreadable;
}

// Opens path for reading, following the links at its end as the one rule
// allows (TrustedLinks.h), the last step without following anything. -1
// with the outcome filled in on failure.
int OpenFollowingTrustedLinks(const std::string& path, TSupportFileRead* outcome) {
  for (int round = 0; round < kOpenRounds; ++round) {
    const TLinkEnd end = twFollowTrustedLinks(path);
    if (end.stop == TLinkEnd::Stop::Untrusted) {
      *outcome = Failed(end.othersWriteItsFolder ? TSupportFileStatus::LinkWhereOthersWrite
                                                 : TSupportFileStatus::ForeignLink);
      outcome->linkOwner = end.linkOwner;
      outcome->linkPath = end.path;
      return -1;
    }
    if (end.stop != TLinkEnd::Stop::End) {
      *outcome = Failed(StatusOf(end.error), end.error);
      return -1;
    }
    // Non-blocking: a pipe put in a file's place must not hold the reader.
    const int fd = open(end.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ELOOP) {
      *outcome = Failed(StatusOf(errno), errno);
      return -1;
    }
  }
  *outcome = Failed(TSupportFileStatus::Unreadable, ELOOP);
  return -1;
}

}  // namespace

int twOpenSupportFile(const std::string& path, TSupportFileRead* outcome) {
  const int fd = OpenFollowingTrustedLinks(path, outcome);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *outcome = Failed(TSupportFileStatus::Unreadable, errno);
  } else if (!S_ISREG(info.st_mode)) {
    *outcome = Failed(TSupportFileStatus::NotAFile);
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxSupportFileBytes) {
    *outcome = Failed(TSupportFileStatus::TooLarge);
    outcome->size = static_cast<unsigned long long>(info.st_size);
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

namespace {

// At most kMaxSupportFileBytes + 1 bytes of the open file: one more than
// the limit tells a file that grew past it.
bool ReadBounded(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  while (bytes->size() <= kMaxSupportFileBytes) {
    const size_t wanted = std::min(sizeof buffer, kMaxSupportFileBytes + 1 - bytes->size());
    const ssize_t got = read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    bytes->append(buffer, size_t(got));
  }
  return true;
}

}  // namespace

TSupportFileRead twReadSupportFile(const std::string& path) {
  TSupportFileRead read;
  const int fd = twOpenSupportFile(path, &read);
  if (fd < 0) return read;
  if (!ReadBounded(fd, &read.bytes)) {
    read = Failed(TSupportFileStatus::Unreadable, errno);
  } else if (read.bytes.size() > kMaxSupportFileBytes) {
    read = Failed(TSupportFileStatus::TooLarge);
    read.size = kMaxSupportFileBytes + 1;
  } else {
    read.status = TSupportFileStatus::Read;
  }
  close(fd);
  return read;
}
