#include "OwnFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>

#include "JobsFolderCheck.h"
#include "FolderTreeRemover.h"
#include "NoFollowPath.h"
#include "folderlisting.h"
#include "nofollowpath.h"

namespace {

std::string Bytes(const wxString& text) {
  const wxCharBuffer bytes = text.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

wxString Text(const std::string& bytes) { return wxString(bytes.c_str(), *wxConvFileName); }

wxString Reason(const wxString& path, int error) {
  return wxString::Format("%s (%s)", path, wxString(std::strerror(error)));
}

mode_t KindOf(int folder, const std::string& name) {
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode & S_IFMT : 0;
}

// The interpreter's nominal output file, which the RIP opens in the jobs
// folder for every job.
const char* const kNominalOutput = "lll";

// Where the RIP's IPC socket lies when there is no runtime folder.
const char* const kIpcFolder = ".VarnixRIP-ipc";
const char* const kIpcSocket = "vRIP_Spool_Client";

}  // namespace

bool twIsJobFolderName(const wxString& name) {
  // "<file name>[<queue name>]", both parts not empty; either may hold
  // brackets of its own.
  if (name.length() < 4 || name.Last() != ']') return false;
  const size_t open = name.find('[', 1);
  return open != wxString::npos && open + 2 < name.length();
}

void twRemoveJobFolders(const wxString& jobsFolder, const CJobsFolderCheck& check,
                        wxArrayString* notRemoved) {
  if (jobsFolder.empty() || !wxFileName::DirExists(jobsFolder)) return;
  const wxString refusal = check.Refusal(jobsFolder);
  if (!refusal.empty()) {
    notRemoved->Add(wxString::Format(refusal, jobsFolder));
    return;
  }
  wxString folder = jobsFolder;
  while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
  // The jobs folder itself may be a link (to another disk, say); nothing
  // below it is followed.
  const int fd = ::open(Bytes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    notRemoved->Add(Reason(folder, errno));
    return;
  }
  const CFolderTreeRemover remover(folder);
  bool othersStay = false;
  // A jobs folder that holds more entries than a listing looks at is gone
  // through in rounds, as long as each removes something and fails nowhere.
  for (;;) {
    const varnix::FolderListing listing = varnix::ListFolder(fd);
    const size_t noted = notRemoved->size();
    size_t removed = 0;
    for (const std::string& name : listing.names) {
      const wxString path = folder + "/" + Text(name);
      if (name == kNominalOutput && KindOf(fd, name) == S_IFREG) {
        if (::unlinkat(fd, name.c_str(), 0) == 0)
          ++removed;
        else if (errno != ENOENT)
          notRemoved->Add(Reason(path, errno));
      } else if (!twIsJobFolderName(Text(name)) || KindOf(fd, name) != S_IFDIR) {
        othersStay = true;
      } else if (!remover.RemoveFolder(path, nullptr, nullptr)) {
        notRemoved->Add(path);
      } else {
        ++removed;
      }
    }
    if (!listing.cut || removed == 0 || notRemoved->size() != noted) break;
  }
  const bool empty = varnix::ListFolder(fd, 1).names.empty();
  ::close(fd);
  if (othersStay) {
    notRemoved->Add(wxString::Format(_("%s (holds files that VarnixRIP did not make)"), folder));
  } else if (empty) {
    struct stat info;
    // A link stays a link: the folder it leads to was not made for us.
    if (::lstat(Bytes(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        ::rmdir(Bytes(folder).c_str()) != 0)
      notRemoved->Add(Reason(folder, errno));
  }
}

void twRemoveIpcFolder(const std::string& home, wxArrayString* notRemoved) {
  const std::string path = home + (home.empty() || home.back() != '/' ? "/" : "") + kIpcFolder;
  const int homeFd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (homeFd < 0) return;
  const int folder = nofollow_open_folder(homeFd, kIpcFolder, 0, 0, nullptr);
  const int error = errno;
  struct stat info;
  if (folder < 0) {
    if (error == ELOOP) notRemoved->Add(wxString::Format(_("%s (reached through a link)"), Text(path)));
    else if (error != ENOENT) notRemoved->Add(Reason(Text(path), error));
  } else if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid()) {
    notRemoved->Add(wxString::Format(_("%s (not the user's own)"), Text(path)));
  } else {
    if (KindOf(folder, kIpcSocket) == S_IFSOCK && ::unlinkat(folder, kIpcSocket, 0) != 0 && errno != ENOENT)
      notRemoved->Add(Reason(Text(path + "/" + kIpcSocket), errno));
    if (varnix::ListFolder(folder, 1).names.empty()) {
      if (::unlinkat(homeFd, kIpcFolder, AT_REMOVEDIR) != 0 && errno != ENOENT)
        notRemoved->Add(Reason(Text(path), errno));
    } else {
      notRemoved->Add(wxString::Format(_("%s (holds files that VarnixRIP did not make)"), Text(path)));
    }
  }
  if (folder >= 0) ::close(folder);
  ::close(homeFd);
}

void twRemovePlainFile(const wxString& path, wxArrayString* notRemoved) {
  if (path.empty()) return;
  struct stat info;
  if (::lstat(Bytes(path).c_str(), &info) != 0) {
    if (errno != ENOENT) notRemoved->Add(Reason(path, errno));
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    notRemoved->Add(wxString::Format(_("%s (not a plain file)"), path));
    return;
  }
  if (::unlink(Bytes(path).c_str()) != 0 && errno != ENOENT) notRemoved->Add(Reason(path, errno));
}

