#include "SpoolFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <wx/intl.h>
#include <wx/string.h>

#include "SharedRoutines.h"
#include "folderlisting.h"
#include "jobfile.h"
#include "utf8.h"

namespace {

std::string Text(const wxString& text) { return text.utf8_string(); }

std::string ErrorText(int error) { return std::strerror(error); }

// Why a folder could not be opened; found: what is there (null when
// nothing could be looked at).
std::string OpenError(int error, const struct stat* found) {
  // A link opened as a folder without following it fails as "not a folder".
  if (found && S_ISLNK(found->st_mode)) return Text(_("it is a symbolic link"));
  switch (error) {
    case ENOENT:
      return Text(_("it does not exist"));
    case ELOOP:
      return Text(_("it is a symbolic link"));
    case ENOTDIR:
      return Text(_("it is not a folder"));
    default:
      break;
  }
  if (error == EACCES && found) {
    const struct stat& info = *found;
    return Text(wxString::Format(_("the user %s may not read and write in it (owner %s, group %s, mode %04o)"),
                                 UserName(geteuid()), UserName(info.st_uid), GroupName(info.st_gid),
                                 static_cast<unsigned>(info.st_mode & 07777)));
  }
  return ErrorText(error);
}

// What the path names, itself (null when nothing).
const struct stat* LookAt(int folderFd, const std::string& name, struct stat& info) {
  return fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? &info : nullptr;
}

}  // namespace

pid_t FlockHolder(dev_t device, ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, kind, advisory, access, file;
    long pid = 0;
    if (!(fields >> number >> kind >> advisory >> access >> pid >> file) || kind != "FLOCK") continue;
    unsigned deviceMajor = 0, deviceMinor = 0;
    unsigned long long fileInode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &fileInode) == 3 &&
        deviceMajor == major(device) && deviceMinor == minor(device) && fileInode == inode)
      return static_cast<pid_t>(pid);
  }
  return 0;
}

bool IsLackOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

CSpoolFolder::CSpoolFolder(const std::string& path) : m_path(path) {
  while (m_path.size() > 1 && m_path.back() == '/') m_path.pop_back();
  m_fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_fd < 0) {
    const int error = errno;
    struct stat info;
    Fail(OpenError(error, LookAt(AT_FDCWD, m_path, info)), error);
    return;
  }
}

void CSpoolFolder::Fail(const std::string& why, int error) {
  m_why = why;
  m_lackedResources = IsLackOfResources(error);
}

bool CSpoolFolder::CheckWritable() {
  // Taking a file out of the folder needs the right to write in it.
  if (m_fd < 0) return false;
  if (faccessat(m_fd, ".", R_OK | W_OK | X_OK, AT_EACCESS) == 0) return true;
  struct stat info;
  Fail(OpenError(EACCES, fstat(m_fd, &info) == 0 ? &info : nullptr));
  return false;
}

CSpoolFolder::~CSpoolFolder() {
  for (int fd : {m_failed, m_ripping, m_fd})
    if (fd >= 0) close(fd);
}

bool CSpoolFolder::OpenRipping(bool create) {
  if (m_ripping < 0 && m_fd >= 0) m_ripping = OpenOwnFolder(".ripping", create, false);
  return m_ripping >= 0;
}

bool CSpoolFolder::OpenFailed() {
  if (m_failed < 0 && m_fd >= 0) m_failed = OpenOwnFolder(".failed", true, true);
  return m_failed >= 0;
}

int CSpoolFolder::OpenOwnFolder(const char* name, bool create, bool shared) {
  m_replaced.clear();
  // A few rounds: a folder made or removed here may be changed meanwhile
  // by whoever else writes in the spool folder.
  for (int round = 0; round < 4; ++round) {
    const int fd = openat(m_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    struct stat info;
    if (fd >= 0) {
      if (fstat(fd, &info) != 0) {
        Fail(ErrorText(errno), errno);
        close(fd);
        return -1;
      }
      if (info.st_uid == geteuid() ? SetOwnFolderRights(fd, info, shared)
                                   : shared && IsSharedWithUs(fd, info))
        return fd;
      close(fd);
      if (info.st_uid == geteuid()) return -1;
    } else if (error == ENOENT) {
      if (!create) {
        Fail(OpenError(error, nullptr));
        return -1;
      }
      // Made for the user alone; shared with the group, when it is to be,
      // once it is open.
      if (mkdirat(m_fd, name, 0700) != 0 && errno != EEXIST) {
        const int made = errno;
        Fail(Text(wxString::Format(_("it cannot be made: %s"), ErrorText(made))), made);
        return -1;
      }
      continue;
    } else if (error == ELOOP || error == ENOTDIR) {
      Fail(OpenError(error, LookAt(m_fd, name, info)), error);
      return -1;
    } else if (!LookAt(m_fd, name, info) || info.st_uid == geteuid() || !S_ISDIR(info.st_mode)) {
      Fail(OpenError(error, LookAt(m_fd, name, info)), error);
      return -1;
    }
    // Another user's folder that will not do (a run as root leaves one
    // that only root may enter): an empty one goes, so that the user's own
    // takes its place; one that holds anything is that user's to clear.
    if (!create) {
      Fail(Text(wxString::Format(_("it belongs to %s"), UserName(info.st_uid))));
      return -1;
    }
    if (!RemoveForeignFolder(name, info)) return -1;
  }
  Fail(Text(_("it keeps being changed by another user")));
  return -1;
}

bool CSpoolFolder::SetOwnFolderRights(int fd, const struct stat& info, bool shared) {
  // The ripping folder is the user's alone: nobody else may put a link or
  // another file in place of a job. The failed folder is the spool
  // folder's group's, as the spool folder is; when the user may not give
  // it that group, it is shared with nobody.
  mode_t mode = 0700;
  struct stat spool;
  if (shared && fstat(m_fd, &spool) == 0 &&
      (info.st_gid == spool.st_gid || fchown(fd, static_cast<uid_t>(-1), spool.st_gid) == 0))
    mode = 02770;
  if ((info.st_mode & 07777) == mode) return true;
  // Without the group's membership the set-group-id bit is dropped without
  // a word; what matters is that nobody else may enter.
  if (fchmod(fd, mode) == 0) return true;
  Fail(ErrorText(errno));
  return false;
}

bool CSpoolFolder::IsSharedWithUs(int fd, const struct stat& info) const {
  // Another member's failed folder: taken when it is the spool folder's
  // group's, closed to everybody else, and the user may put files into it.
  struct stat spool;
  return fstat(m_fd, &spool) == 0 && info.st_gid == spool.st_gid && (info.st_mode & 0070) == 0070 &&
         (info.st_mode & 0007) == 0 && faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool CSpoolFolder::RemoveForeignFolder(const char* name, const struct stat& info) {
  const std::string owner = UserName(info.st_uid);
  if (unlinkat(m_fd, name, AT_REMOVEDIR) != 0) {
    const int removal = errno;
    Fail(Text(removal == ENOTEMPTY || removal == EEXIST
                  ? wxString::Format(_("it belongs to %s and is not empty"), owner)
                  : wxString::Format(_("it belongs to %s and cannot be removed: %s"), owner,
                                     ErrorText(removal))));
    return false;
  }
  m_replaced = owner;
  return true;
}

std::vector<std::string> ListSpooledNames(int folderFd, bool* cut) {
  std::vector<std::string> names;
  const varnix::FolderListing listing = varnix::ListFolder(folderFd);
  for (const std::string& name : listing.names) {
    struct stat info;
    if (name[0] != '.' && fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      names.push_back(name);
  }
  if (cut) *cut = listing.cut;
  return names;
}

bool LooksTheSame(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string ValidUtf8Name(const std::string& name) {
  std::string valid;
  for (std::size_t at = 0; at < name.size();) {
    unsigned long code;
    // The reading stops at the NUL that ends c_str(): a sequence cut short
    // at the end of the name is no character.
    const std::size_t length = varnix_utf8_next(name.c_str() + at, &code);
    if (length == 0) {
      valid += '_';
      ++at;
    } else {
      valid.append(name, at, length);
      at += length;
    }
  }
  return valid;
}

std::string MoveUnderFreeNameAt(int fromFd, const std::string& from, int toFd,
                                const std::string& name, int* error) {
  int dummy;
  if (!error) error = &dummy;
  // The extension stays last, so that the job keeps its kind.
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  for (int n = 0; n < 10000; ++n) {
    std::string candidate = name;
    if (n > 0) {
      // The number must fit beside the name: the stem gives way.
      const std::string suffix = "_" + std::to_string(n) + "_" + extension;
      const std::size_t room = suffix.size() < NAME_MAX ? NAME_MAX - suffix.size() : 0;
      candidate = varnix::CutUtf8(stem, room) + suffix;
    }
    *error = jobfile_move_without_replacing(fromFd, from.c_str(), toFd, candidate.c_str());
    if (*error == 0) return candidate;
    if (*error != EEXIST) return std::string();
  }
  return std::string();
}

RippingFileName SplitRippingFile(const std::string& path) {
  RippingFileName file;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return file;
  file.name = path.substr(slash + 1);
  std::string folder = path.substr(0, slash);
  static const std::string kRipping = "/.ripping";
  if (folder.size() <= kRipping.size() ||
      folder.compare(folder.size() - kRipping.size(), kRipping.size(), kRipping) != 0)
    return file;
  file.spool = folder.substr(0, folder.size() - kRipping.size());
  file.valid = file.name != "." && file.name != "..";
  return file;
}

std::string FolderProblem(const CSpoolFolder& spool) {
  const std::string folder = spool.IsOpen() ? spool.RippingPath() : spool.Path();
  return Text(wxString::Format(_("the folder <%s> cannot be used: %s"), wxString::FromUTF8(folder),
                               wxString::FromUTF8(spool.Why())));
}

CSpooledInput::CSpooledInput(const std::string& path)
    : m_folder(SplitRippingFile(path).valid ? SplitRippingFile(path).spool : std::string()) {
  const RippingFileName file = SplitRippingFile(path);
  if (!file.valid) {
    m_readPath = path;
    return;
  }
  if (!m_folder.OpenRipping(false)) {
    m_why = FolderProblem(m_folder);
    return;
  }
  m_readPath = "/proc/self/fd/" + std::to_string(m_folder.RippingFd()) + "/" + file.name;
}

CSpoolLock::Taking CSpoolLock::Take(const CSpoolFolder& folder) {
  Release();
  m_error = 0;
  if (!folder.IsOpen()) {
    m_error = EBADF;
    return Taking::kFailed;
  }
  // A descriptor of its own: the lock lasts as long as it is open, however
  // the folder's other descriptors come and go.
  const int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    m_error = errno;
    if (fd >= 0) close(fd);
    return Taking::kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    m_error = EWOULDBLOCK;
    return Taking::kHeldElsewhere;
  }
  // Taken, or a file system that has no locks: there the folder is used as
  // before there were any.
  m_fd = fd;
  m_device = info.st_dev;
  m_inode = info.st_ino;
  return Taking::kTaken;
}

bool CSpoolLock::Holds(const CSpoolFolder& folder) const {
  struct stat info;
  return m_fd >= 0 && folder.IsOpen() && fstat(folder.Fd(), &info) == 0 && info.st_dev == m_device &&
         info.st_ino == m_inode;
}

void CSpoolLock::Release() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

std::string CSpoolLock::Holder(const CSpoolFolder& folder) {
  struct stat info;
  if (!folder.IsOpen() || fstat(folder.Fd(), &info) != 0) return Text(_("another RIP"));
  const pid_t pid = FlockHolder(info.st_dev, info.st_ino);
  if (pid == getpid()) return Text(_("another printer of this RIP"));
  struct stat process;
  if (pid > 0 && stat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0)
    return Text(wxString::Format(_("the RIP of the user %s"), UserName(process.st_uid)));
  // Not listed (another namespace): the holder has its ripping folder there.
  struct stat ripping;
  if (fstatat(folder.Fd(), ".ripping", &ripping, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(ripping.st_mode) &&
      ripping.st_uid != geteuid())
    return Text(wxString::Format(_("the RIP of the user %s"), UserName(ripping.st_uid)));
  return Text(_("another RIP"));
}
