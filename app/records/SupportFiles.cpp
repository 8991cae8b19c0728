#include "SupportFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "SharedRoutines.h"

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

// Opens path as OpenFollowingTrustedLinks does and checks the opened file:
// a regular file of at most kMaxSupportFileBytes. -1 with the outcome
// filled in otherwise.
int OpenSupportFile(const std::string& path, TSupportFileRead* outcome) {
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

wxString UserName(uid_t uid) {
  if (const struct passwd* user = getpwuid(uid)) return wxString::FromUTF8(user->pw_name);
  return wxString::Format("%lu", static_cast<unsigned long>(uid));
}

wxString WithSeparator(const wxString& folder) {
  return folder.empty() || folder.Last() == '/' ? folder : folder + "/";
}

// What a listing makes of one entry of the folder; logs why it passes over
// one that looks like a file of the listing.
bool IsListed(int folder, const wxString& path, const std::string& name, bool nameMatches,
              TFolderLinks links) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    wxLogMessage(_("The folder <%s> is not read: only the files directly in its parent folder are."),
                 EscapeForLog(path));
    return false;
  }
  if (!nameMatches) return false;
  TSupportFileRead problem;
  if (S_ISLNK(info.st_mode)) {
    if (links == TFolderLinks::Skip) {
      wxLogMessage(_("The file <%s> is skipped: it is a symbolic link, and only files are read here."),
                   EscapeForLog(path));
      return false;
    }
    // Followed as a read follows it, and what it leads to checked alike.
    const int fd = OpenSupportFile(std::string(path.fn_str()), &problem);
    if (fd >= 0) close(fd);
    if (fd < 0 && problem.status != TSupportFileStatus::Missing)  // a link that leads nowhere is passed over
      wxLogMessage("%s", twSupportFileProblem(path, problem));
    return fd >= 0;
  }
  problem.size = static_cast<unsigned long long>(info.st_size);
  if (!S_ISREG(info.st_mode))
    problem.status = TSupportFileStatus::NotAFile;
  else if (static_cast<unsigned long long>(info.st_size) > kMaxSupportFileBytes)
    problem.status = TSupportFileStatus::TooLarge;
  else
    return true;
  wxLogMessage("%s", twSupportFileProblem(path, problem));
  return false;
}

bool EndsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TSupportFileRead twReadSupportFile(const std::string& path) {
  TSupportFileRead read;
  const int fd = OpenSupportFile(path, &read);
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

wxString twSupportFileProblem(const wxString& file, const TSupportFileRead& read) {
  // Any member of the group may choose the names in the shared folders.
  const wxString path = EscapeForLog(file);
  switch (read.status) {
    case TSupportFileStatus::Read:
      return wxString();
    case TSupportFileStatus::NotAFile:
      return wxString::Format(_("The file <%s> is skipped: it is not a regular file."), path);
    case TSupportFileStatus::ForeignLink:
      return wxString::Format(_("The file <%s> is skipped: <%s> is a symbolic link made by the user %s."), path,
                              EscapeForLog(wxString::FromUTF8(read.linkPath)), UserName(read.linkOwner));
    case TSupportFileStatus::TooLarge:
      return wxString::Format(_("The file <%s> is skipped: it holds %llu bytes, more than such a file "
                                "ever holds (at most %llu)."),
                              path, read.size, static_cast<unsigned long long>(kMaxSupportFileBytes));
    case TSupportFileStatus::Missing:
    case TSupportFileStatus::Unreadable:
      break;
  }
  return wxString::Format(_("Unable to read the file <%s>: %s."), path, wxString(std::strerror(read.error)));
}

void twLogSupportFileProblem(const wxString& path, const TSupportFileRead& read) {
  if (read.status == TSupportFileStatus::Missing || read.status == TSupportFileStatus::Unreadable)
    wxLogError("%s", twSupportFileProblem(path, read));
  else if (read.status != TSupportFileStatus::Read)
    wxLogMessage("%s", twSupportFileProblem(path, read));
}

bool twLoadSupportFile(const wxString& path, std::string* bytes) {
  TSupportFileRead read = twReadSupportFile(std::string(path.fn_str()));
  if (read.status == TSupportFileStatus::Read) {
    *bytes = std::move(read.bytes);
    return true;
  }
  twLogSupportFileProblem(path, read);
  return false;
}

wxArrayString twListSupportFolder(const wxString& folder, const wxString& suffix, TFolderLinks links) {
  wxArrayString files;
  const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!listing) {
    if (fd >= 0) close(fd);
    return files;
  }
  const std::string wanted(suffix.fn_str());
  const wxString prefix = WithSeparator(folder);
  size_t seen = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (++seen > kMaxSupportFolderEntries) {
      wxLogMessage(_("The folder <%s> holds more than %zu entries: only the first %zu are read."), EscapeForLog(folder),
                   kMaxSupportFolderEntries, kMaxSupportFolderEntries);
      break;
    }
    const wxString path = prefix + wxString(name.c_str(), *wxConvFileName);
    if (IsListed(dirfd(listing), path, name, EndsWith(name, wanted), links)) files.Add(path);
  }
  closedir(listing);
  files.Sort();
  return files;
}
