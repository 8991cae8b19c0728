#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "PathNames.h"
#include "SharedRoutines.h"
#include "TrustedLinks.h"
#include "utf8.h"

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The file a save replaces: the end of the links the one rule follows
// (TrustedLinks.h), which is a link itself when the rule stops at one (the
// link is then replaced), or nothing yet. 0, or why there is none (ELOOP:
// too many links).
int FileToReplace(const std::string& path, std::string* target) {
  const TLinkEnd end = twFollowTrustedLinks(path);
  *target = end.path;
  return end.stop == TLinkEnd::Stop::End || end.stop == TLinkEnd::Stop::Untrusted ? 0 : end.error;
}

// target with the suffix added to its name, the name cut (at a UTF-8
// character boundary) so that the whole stays within the name limit: a
// file whose own name is near the limit can still be saved.
std::string WithSuffix(const std::string& target, const std::string& suffix) {
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t kept =
      varnix_utf8_cut(target.data() + nameStart, target.size() - nameStart, NAME_MAX - suffix.size());
  return target.substr(0, nameStart + kept) + suffix;
}

// Opens a new file next to target with a name no one else uses. The mode
// 0666 lets the process's umask decide, as for any newly created file.
int CreateTemporaryNextTo(const std::string& target, std::string* temporaryPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporaryPath = WithSuffix(target, ".tmp" + std::to_string(getpid()) + "-" +
                                            std::to_string(temporaryCounter.fetch_add(1)));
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
    data += written;
    size -= size_t(written);
  }
  return true;
}

// The old file's permissions; its owner and group when they differ from
// ours and the process may set them (root), else the new file stays ours.
bool TakeOverAttributes(int fd, const struct stat& old) {
  if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) return true;  // not allowed: stays ours
    // A change of owner clears the set-id bits.
    if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  }
  return true;
}

// A folder its group shares: set-group-id and writable by the group, as the
// install makes the support folder's Queues, Calibration and Thresholds.
bool IsSharedFolder(const std::string& folder) {
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISGID) && (info.st_mode & S_IWGRP);
}

// In a shared folder whatever one member saves, the next must be able to
// save again: the file is readable and writable by the group, whatever the
// umask. A file its owner made read-only stays so.
bool LetTheGroupWrite(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if (!(info.st_mode & S_IWUSR)) return true;
  return fchmod(fd, (info.st_mode & 07777) | S_IRGRP | S_IWGRP) == 0;
}

// Makes the rename itself durable.
void SyncFolderOf(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

int Fail(const std::string& temporaryPath, int fd, int error) {
  if (fd >= 0) close(fd);
  if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
  return error ? error : EIO;
}

}  // namespace

int twReplaceFile(const std::string& path, const void* data, size_t size) {
  if (path.empty()) return ENOENT;
  std::string target;
  if (const int error = FileToReplace(path, &target)) return error;
  // A link that stays in place is replaced: nothing of what it leads to is
  // taken over or written.
  struct stat old;
  const bool exists = lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  std::string temporaryPath;
  const int fd = CreateTemporaryNextTo(target, &temporaryPath);
  if (fd < 0) return errno;
  if (exists && !TakeOverAttributes(fd, old)) return Fail(temporaryPath, fd, errno);
  if (IsSharedFolder(FolderOf(target)) && !LetTheGroupWrite(fd)) return Fail(temporaryPath, fd, errno);
  if (!WriteAll(fd, static_cast<const char*>(data), size) || fsync(fd) != 0)
    return Fail(temporaryPath, fd, errno);
  if (close(fd) != 0) return Fail(temporaryPath, -1, errno);
  if (rename(temporaryPath.c_str(), target.c_str()) != 0) return Fail(temporaryPath, -1, errno);
  SyncFolderOf(target);
  return 0;
}

bool twSaveWouldReplaceSomething(const std::string& path) {
  struct stat there;
  std::string target;
  return !path.empty() && FileToReplace(path, &target) == 0 && lstat(target.c_str(), &there) == 0 &&
         !S_ISLNK(there.st_mode);
}

bool twWriteFileAtomically(const wxString& path, const void* data, size_t size) {
  const int error = twReplaceFile(static_cast<const char*>(path.fn_str()), data, size);
  if (error == 0) return true;
  // A member of the group may choose the names in the shared folders.
  wxLogError("Unable to write file %s: %s", EscapeForLog(path), wxString(std::strerror(error)));
  return false;
}
