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
    const int fd = twOpenSupportFile(std::string(path.fn_str()), &problem);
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
    case TSupportFileStatus::LinkWhereOthersWrite:
      return wxString::Format(_("The file <%s> is skipped: <%s> is a symbolic link in a folder that other users "
                                "may write."),
                              path, EscapeForLog(wxString::FromUTF8(read.linkPath)));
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
