#include "NoFollowPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varnix::removal {

namespace {

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsLink(int folder, const std::string& name, struct stat* info) {
  return ::fstatat(folder, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info->st_mode);
}

// Opens the folder part inside folder; -1 with errno set.
int OpenPart(int folder, const std::string& part, bool systemLinks) {
  const int fd = ::openat(folder, part.c_str(), kFolderFlags);
  // A link reports ELOOP, or ENOTDIR when it names a folder.
  if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
  const int error = errno;
  struct stat link;
  if (!IsLink(folder, part, &link)) {
    errno = error;
    return -1;
  }
  if (!systemLinks || (link.st_uid != 0 && link.st_uid != ::geteuid())) {
    errno = ELOOP;
    return -1;
  }
  return ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts) {
  parts->clear();
  if (path.empty() || path[0] != '/') return false;
  std::string::size_type start = 0;
  while (start < path.size()) {
    const std::string::size_type end = path.find('/', start);
    const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    if (part == "." || part == "..") return false;
    if (!part.empty()) parts->push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

ParentFolder::ParentFolder(const std::string& path, bool systemLinks) {
  std::vector<std::string> parts;
  if (!SplitAbsolutePath(path, &parts) || parts.empty()) {
    m_error = EINVAL;
    return;
  }
  m_fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; m_fd >= 0 && i + 1 < parts.size(); ++i) {
    const int next = OpenPart(m_fd, parts[i], systemLinks);
    const int error = errno;
    ::close(m_fd);
    m_fd = next;
    errno = error;
  }
  if (m_fd < 0) {
    m_error = errno;
    return;
  }
  m_name = parts.back();
}

ParentFolder::~ParentFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

int RemoveFileOrLink(const std::string& path) {
  const ParentFolder parent(path);
  if (parent.Error()) return parent.Error();
  struct stat info;
  if (::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return ::unlinkat(parent.Descriptor(), parent.Name().c_str(), 0) == 0 ? 0 : errno;
}

int RemoveEmptyFolder(const std::string& path) {
  const ParentFolder parent(path);
  if (parent.Error()) return parent.Error();
  struct stat info;
  if (::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::unlinkat(parent.Descriptor(), parent.Name().c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

std::vector<std::string> FolderNames(int folder) {
  std::vector<std::string> names;
  const int copy = ::dup(folder);
  DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!listing) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

int OpenFileForReading(const std::string& path) {
  const ParentFolder parent(path);
  if (parent.Error()) {
    errno = parent.Error();
    return -1;
  }
  const int fd = ::openat(parent.Descriptor(), parent.Name().c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace varnix::removal
