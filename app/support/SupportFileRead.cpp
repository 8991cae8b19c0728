#include "SupportFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace {

// Links leading to links: as many as the system itself follows on a path.
constexpr int kMostLinksFollowed = 40;

bool IsTrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The text of the link open (O_PATH) as descriptor; empty when it cannot
// be read.
std::string LinkText(int link) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = readlinkat(link, "", text.data(), text.size());
  if (length <= 0 || size_t(length) >= text.size()) return std::string();
  return std::string(text.data(), size_t(length));
}

TSupportFileRead Failed(TSupportFileStatus status, int error = 0) {
  TSupportFileRead read;
  read.status = status;
  read.error = error;
  return read;
}

// Opens path for reading, following a link on its last part only when the
// process's user or root made it. The link itself is opened and its text
// read through that descriptor, so that a link swapped in meanwhile is not
// taken for the one looked at. -1 with the outcome filled in on failure.
int OpenFollowingTrustedLinks(const std::string& path, TSupportFileRead* outcome) {
  std::string current = path;
  for (int links = 0; links <= kMostLinksFollowed;) {
    // Non-blocking: a pipe put in a file's place must not hold the reader.
    const int fd = open(current.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ELOOP) {
      *outcome = Failed(errno == ENOENT ? TSupportFileStatus::Missing : TSupportFileStatus::Unreadable, errno);
      return -1;
    }
    const int link = open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (link < 0 || fstat(link, &info) != 0) {
      *outcome = Failed(TSupportFileStatus::Unreadable, errno);
      if (link >= 0) close(link);
      return -1;
    }
    if (!S_ISLNK(info.st_mode)) {  // replaced by a file meanwhile: open that
      close(link);
      continue;
    }
    if (!IsTrustedOwner(info.st_uid)) {
      close(link);
      *outcome = Failed(TSupportFileStatus::ForeignLink);
      outcome->linkOwner = info.st_uid;
      outcome->linkPath = current;
      return -1;
    }
    const std::string target = LinkText(link);
    close(link);
    if (target.empty()) {
      *outcome = Failed(TSupportFileStatus::Unreadable, EINVAL);
      return -1;
    }
    current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    ++links;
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
