/*
 * Writes the data into a newly created sibling file, gives it the old file's mode, flushes and
 * closes it, then renames it over the target. The order matters: the data must be on disk before
 * the rename puts it under the target's name. A step that fails before that ends in Fail, which
 * closes and removes what exists so far and logs the error.
 */
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

namespace {

std::atomic<unsigned> temporaryCounter{0};

// Opens a new file next to target with a name no one else uses. The mode
// 0666 lets the process's umask decide, as for any newly created file.
int CreateTemporaryNextTo(const std::string& target, std::string* temporaryPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporaryPath = target + ".tmp" + std::to_string(getpid()) + "-" +
                     std::to_string(temporaryCounter.fetch_add(1));
    // O_EXCL refuses a name that already exists, such as a leftover file; only that failure tries
    // the next number.
    const int fd = open(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked: if 4096 of 10000 are accepted, the next pass starts
    // 4096 further on with 5904 left.
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Makes the rename itself durable.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "/tmp/a.txt" gives "/tmp".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The error is passed by value because close and unlink may overwrite errno before it is logged.
bool Fail(const wxString& path, const std::string& temporaryPath, int fd, int error) {
  if (fd >= 0) close(fd);
  if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
  wxLogError("Unable to write file %s: %s", path, wxString(std::strerror(error)));
  return false;
}

}  // namespace

bool twWriteFileAtomically(const wxString& path, const void* data, size_t size) {
  const std::string target = static_cast<const char*>(path.fn_str());
  if (target.empty()) return Fail(path, std::string(), -1, ENOENT);
  std::string temporaryPath;
  const int fd = CreateTemporaryNextTo(target, &temporaryPath);
  if (fd < 0) return Fail(path, std::string(), -1, errno);

  struct stat old;
  if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0)
    return Fail(path, temporaryPath, fd, errno);
  if (!WriteAll(fd, static_cast<const char*>(data), size) || fsync(fd) != 0)
    return Fail(path, temporaryPath, fd, errno);
  // The descriptor is given up here even on failure, so Fail gets -1 and does not close it twice.
  if (close(fd) != 0) return Fail(path, temporaryPath, -1, errno);
  if (rename(temporaryPath.c_str(), target.c_str()) != 0) return Fail(path, temporaryPath, -1, errno);
  SyncFolderOf(target);
  return true;
}
