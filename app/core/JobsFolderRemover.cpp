#include "JobsFolderRemover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filename.h>

namespace {

// The parts of an absolute path; false for a relative path or one with "..".
bool SplitAbsolute(const wxString& path, wxArrayString* parts) {
  if (path.empty() || path[0] != '/') return false;
  parts->clear();
  for (const wxString& part : wxSplit(path, '/', '\0')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    parts->Add(part);
  }
  return true;
}

std::string FileNameBytes(const wxString& text) {
  const wxCharBuffer bytes = text.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

// A file descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsFolder(int parent, const std::string& name) {
  struct stat info;
  return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

// Empties a folder from the inside out; answers whether all went.
bool RemoveContents(int folder, const wxString& path, wxArrayString* failedFiles,
                    wxArrayString* failedFolders) {
  bool all = true;
  for (const std::string& name : NamesIn(folder)) {
    const wxString entryPath = path + "/" + wxString(name.c_str(), *wxConvFileName);
    if (IsFolder(folder, name)) {
      Descriptor inner(::openat(folder, name.c_str(), kFolderFlags));
      bool emptied = inner.Get() >= 0 && RemoveContents(inner.Get(), entryPath, failedFiles,
                                                        failedFolders);
      inner.Reset(-1);
      if (!emptied || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
        if (failedFolders) failedFolders->Add(entryPath);
        all = false;
      }
    } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
      if (failedFiles) failedFiles->Add(entryPath);
      all = false;
    }
  }
  return all;
}

}  // namespace

// The folder that holds an entry inside the jobs folder, reached from the
// jobs folder one part at a time without following a link.
class CJobsFolderRemover::Entry {
 public:
  Entry(const wxArrayString& base, const wxArrayString& parts) {
    wxString basePath;
    for (const wxString& part : base) basePath += "/" + part;
    if (basePath.empty()) basePath = "/";
    // The jobs folder itself may be a link (to another disk, say); below
    // it nothing is followed.
    m_parent.Reset(::open(basePath.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = base.size(); m_parent.Get() >= 0 && i + 1 < parts.size(); ++i)
      m_parent.Reset(::openat(m_parent.Get(), FileNameBytes(parts[i]).c_str(), kFolderFlags));
    m_name = FileNameBytes(parts.Last());
  }
  bool IsOpen() const { return m_parent.Get() >= 0 && !m_name.empty(); }
  int Parent() const { return m_parent.Get(); }
  const std::string& Name() const { return m_name; }

 private:
  Descriptor m_parent;
  std::string m_name;
};

CJobsFolderRemover::CJobsFolderRemover(const wxString& jobsFolder) {
  if (jobsFolder.empty()) return;
  wxFileName folder = wxFileName::DirName(jobsFolder);
  folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  if (!SplitAbsolute(folder.GetPath(), &m_base)) m_base.clear();
}

bool CJobsFolderRemover::IsInside(const wxString& path) const {
  wxArrayString parts;
  if (m_base.empty() || !SplitAbsolute(path, &parts) || parts.size() <= m_base.size())
    return false;
  for (size_t i = 0; i < m_base.size(); ++i)
    if (parts[i] != m_base[i]) return false;
  return true;
}

bool CJobsFolderRemover::RemoveFile(const wxString& path) const {
  wxArrayString parts;
  if (!IsInside(path) || !SplitAbsolute(path, &parts)) return false;
  Entry entry(m_base, parts);
  if (!entry.IsOpen() || IsFolder(entry.Parent(), entry.Name())) return false;
  return ::unlinkat(entry.Parent(), entry.Name().c_str(), 0) == 0;
}

bool CJobsFolderRemover::RemoveFolder(const wxString& path, wxArrayString* failedFiles,
                                      wxArrayString* failedFolders) const {
  wxArrayString parts;
  if (!IsInside(path) || !SplitAbsolute(path, &parts)) return false;
  Entry entry(m_base, parts);
  if (!entry.IsOpen()) return false;
  Descriptor folder(::openat(entry.Parent(), entry.Name().c_str(), kFolderFlags));
  if (folder.Get() < 0) return false;
  wxString clean = path;
  while (clean.length() > 1 && clean.Last() == '/') clean.RemoveLast();
  const bool emptied = RemoveContents(folder.Get(), clean, failedFiles, failedFolders);
  folder.Reset(-1);
  return emptied && ::unlinkat(entry.Parent(), entry.Name().c_str(), AT_REMOVEDIR) == 0;
}
