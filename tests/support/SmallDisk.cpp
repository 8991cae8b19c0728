/*
 * Mounts a tmpfs of a given size on a folder so that a test can run out of space. Fill uses up the
 * room with a filler file, Free deletes it, and the destructor unmounts; without a successful
 * mount all three do nothing.
 */
#include "SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {
const char kFiller[] = "/.filler";
}

SmallDisk::SmallDisk(const std::string& folder, int kilobytes) : m_folder(folder) {
  // A folder that exists already is accepted as the mount point.
  if (mkdir(m_folder.c_str(), 0755) != 0 && errno != EEXIST) {
    m_why = "mkdir " + m_folder + ": " + std::strerror(errno);
    return;
  }
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
  if (mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_why = "cannot mount a small file system on " + m_folder + ": " + std::strerror(errno);
    return;
  }
  m_mounted = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the mount away even while files on it are still open.
  if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallDisk::Fill() {
  if (!m_mounted) return false;
  const int fd = open((m_folder + kFiller).c_str(), O_CREAT | O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'x');
  // Whole blocks first, then byte by byte into the last one.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  // Tells a full disk from another write error; read before close, which may change errno.
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

void SmallDisk::Free() {
  if (m_mounted) unlink((m_folder + kFiller).c_str());
}
