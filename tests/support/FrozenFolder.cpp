/*
 * Freezes a folder on construction and undoes that on destruction, through the immutable flag for
 * effective user root and through the mode for others; m_immutable remembers which way to undo.
 */
#include "FrozenFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Changes one bit of the flags just read, so the folder's other flags survive the write back.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

}  // namespace

FrozenFolder::FrozenFolder(const std::string& path) : m_path(path) {
  if (geteuid() == 0) {
    m_immutable = m_frozen = SetImmutable(m_path, true);
  } else {
    m_frozen = chmod(m_path.c_str(), 0555) == 0;
  }
}

FrozenFolder::~FrozenFolder() {
  if (!m_frozen) return;
  if (m_immutable)
    SetImmutable(m_path, false);
  else
    chmod(m_path.c_str(), 0755);
}
