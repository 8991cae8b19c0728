#include "JobsFolderRemover.h"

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

bool IsFolder(int parent, const std::string& name) {
  struct stat info;
  return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Where a removal notes what stays: the path of the folder that holds the
// removed entry, and the lists of the caller (either may be null).
struct LeftBehind {
  wxString parent;
  std::string top;
  wxArrayString* files;
  wxArrayString* folders;
};

void NoteLeft(void* context, const char* relative, int isFolder, int) {
  auto* left = static_cast<LeftBehind*>(context);
  // The folder itself: the caller's answer says that it stayed.
  if (relative == left->top) return;
  wxArrayString* list = isFolder ? left->folders : left->files;
  if (list) list->Add(left->parent + "/" + wxString(relative, *wxConvFileName));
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
  // A link in the folder's place, or a file, is no folder to remove.
  if (!entry.IsOpen() || !IsFolder(entry.Parent(), entry.Name())) return false;
  wxString clean = path;
  while (clean.length() > 1 && clean.Last() == '/') clean.RemoveLast();
  LeftBehind left{clean.BeforeLast('/'), entry.Name(), failedFiles, failedFolders};
  return nofollow_remove_tree(entry.Parent(), entry.Name().c_str(), NoteLeft, &left) == 0;
}
