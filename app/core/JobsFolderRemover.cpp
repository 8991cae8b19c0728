#include "JobsFolderRemover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "nofollowpath.h"

namespace {

std::string FileNameBytes(const wxString& text) {
  const wxCharBuffer bytes = text.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

// The parts of an absolute path as the walk takes them; freed when it goes.
class Parts {
 public:
  explicit Parts(const wxString& path)
      : m_error(nofollow_split(FileNameBytes(path).c_str(), &m_parts)) {}
  ~Parts() { nofollow_parts_free(&m_parts); }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  bool Valid() const { return m_error == 0; }
  const nofollow_parts* Get() const { return &m_parts; }
  size_t Count() const { return m_parts.count; }
  std::string operator[](size_t i) const { return m_parts.part[i]; }

 private:
  nofollow_parts m_parts{};
  int m_error;
};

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
  Entry(const std::vector<std::string>& base, const Parts& parts) {
    std::string basePath;
    for (const std::string& part : base) basePath += "/" + part;
    // The jobs folder itself may be a link (to another disk, say); below
    // it nothing is followed.
    const Descriptor jobsFolder(::open(basePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (jobsFolder.Get() < 0) return;
    m_parent.Reset(nofollow_walk(jobsFolder.Get(), parts.Get(), base.size(), parts.Count() - 1, 0, 0,
                                 nullptr, nullptr));
    m_name = parts[parts.Count() - 1];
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
  const Parts parts(folder.GetPath());
  if (!parts.Valid() || parts.Count() == 0) return;
  for (size_t i = 0; i < parts.Count(); ++i) m_base.push_back(parts[i]);
}

bool CJobsFolderRemover::IsInside(const wxString& path) const {
  const Parts parts(path);
  if (m_base.empty() || !parts.Valid() || parts.Count() <= m_base.size()) return false;
  for (size_t i = 0; i < m_base.size(); ++i)
    if (parts[i] != m_base[i]) return false;
  return true;
}

bool CJobsFolderRemover::RemoveFile(const wxString& path) const {
  if (!IsInside(path)) return false;
  const Entry entry(m_base, Parts(path));
  if (!entry.IsOpen() || IsFolder(entry.Parent(), entry.Name())) return false;
  return ::unlinkat(entry.Parent(), entry.Name().c_str(), 0) == 0;
}

bool CJobsFolderRemover::RemoveFolder(const wxString& path, wxArrayString* failedFiles,
                                      wxArrayString* failedFolders) const {
  if (!IsInside(path)) return false;
  const Entry entry(m_base, Parts(path));
  if (!entry.IsOpen()) return false;
  Descriptor folder(::openat(entry.Parent(), entry.Name().c_str(), kFolderFlags));
  if (folder.Get() < 0) return false;
  wxString clean = path;
  while (clean.length() > 1 && clean.Last() == '/') clean.RemoveLast();
  const bool emptied = RemoveContents(folder.Get(), clean, failedFiles, failedFolders);
  folder.Reset(-1);
  return emptied && ::unlinkat(entry.Parent(), entry.Name().c_str(), AT_REMOVEDIR) == 0;
}
