/*
 * Splits absolute paths, and removes or opens what their last part names. The removing and opening
 * functions each build a ParentFolder, which holds the containing folder open until they return.
 * Their later calls take that descriptor and the bare last name, so the folders on the way are not
 * looked up a second time.
 */
#include "NoFollowPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "nofollowpath.h"

namespace varnix::removal {

using Parts = varnix::PathParts;

bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts) {
  // Cleared first, so a refused path leaves an empty list.
  parts->clear();
  if (path.empty()) return false;
  const Parts split(path);
  if (split.Error()) return false;
  for (size_t i = 0; i < split.Get()->count; ++i) parts->push_back(split.Get()->part[i]);
  return true;
}

ParentFolder::ParentFolder(const std::string& path, size_t linkedParts) {
  const Parts parts(path);
  if (parts.Error() || parts.Get()->count == 0) {
    m_error = EINVAL;
    return;
  }
  size_t stopped = 0;
  m_fd = nofollow_open_parent(parts.Get(), linkedParts, &stopped);
  if (m_fd < 0) {
    // Saved at once, as the calls below may change errno.
    m_error = errno;
    if (m_error == ELOOP) {
      m_linkIndex = stopped;
      // An index becomes a count: a stop at index 1 of /a/b/c joins two parts, /a/b.
      char* link = nofollow_join(parts.Get(), stopped + 1);
      if (link) m_link = link;
      free(link);
    }
    return;
  }
  m_name = parts.Get()->part[parts.Get()->count - 1];
}

ParentFolder::~ParentFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

int RemoveFileOrLink(const std::string& path, size_t linkedParts, size_t* linkIndex) {
  const ParentFolder parent(path, linkedParts);
  if (parent.Error() == ELOOP && linkIndex) *linkIndex = parent.LinkIndex();
  if (parent.Error()) return parent.Error();
  struct stat info;
  if (::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  // The link itself was examined, so a link to a folder passes here and is unlinked.
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return ::unlinkat(parent.Descriptor(), parent.Name().c_str(), 0) == 0 ? 0 : errno;
}

int RemoveEmptyFolder(const std::string& path, size_t linkedParts) {
  const ParentFolder parent(path, linkedParts);
  if (parent.Error()) return parent.Error();
  struct stat info;
  if (::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::unlinkat(parent.Descriptor(), parent.Name().c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int OpenFileForReading(const std::string& path) {
  const ParentFolder parent(path);
  if (parent.Error()) {
    errno = parent.Error();
    return -1;
  }
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; fstat then refuses it,
  // judging the very file opened.
  const int fd = ::openat(parent.Descriptor(), parent.Name().c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace varnix::removal
