#include "RunFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "JobsFolderRemover.h"
#include "SharedRoutines.h"

namespace {

// "orvogs-" and the six characters that mkdtemp gives.
bool IsRunFolderName(const char* name) {
  static const char kPrefix[] = "orvogs-";
  return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0 && std::strlen(name) == sizeof kPrefix - 1 + 6;
}

// Whether the folder, in the place open as placeFd, is the user's own
// (itself, not a link) and no run holds it.
bool IsStale(int placeFd, const char* name) {
  struct stat info;
  if (fstatat(placeFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != geteuid())
    return false;
  const int fd = openat(placeFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  // A run holds the lock from right after making its folder to its end.
  const bool stale = fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino && opened.st_dev == info.st_dev &&
                     flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return stale;
}

}  // namespace

std::string RunFoldersPlace() {
  const char* folder = std::getenv("TMPDIR");
  struct stat info;
  if (folder && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode)) return folder;
  return "/tmp";
}

void RemoveStaleRunFolders(const std::string& place) {
  const int placeFd = open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (placeFd < 0) return;
  std::vector<std::string> stale;
  if (DIR* listing = fdopendir(dup(placeFd))) {
    while (const dirent* entry = readdir(listing))
      if (IsRunFolderName(entry->d_name) && IsStale(placeFd, entry->d_name)) stale.emplace_back(entry->d_name);
    closedir(listing);
  }
  close(placeFd);
  // Deleted as inside a jobs folder: without following any link below it.
  std::string base = place;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const CJobsFolderRemover remover(wxString::FromUTF8(base));
  for (const std::string& name : stale) {
    const wxString folder = wxString::FromUTF8(base + "/" + name);
    if (remover.RemoveFolder(folder, nullptr, nullptr))
      wxLogMessage(_("The temporary folder <%s> of an interpreter run that did not end was removed."),
                   EscapeForLog(folder));
  }
}
