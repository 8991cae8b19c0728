#include "FolderTreeRemover.h"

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

// The parts of a path as the walk takes them.
class Parts : public varnix::PathParts {
 public:
  explicit Parts(const wxString& path) : PathParts(FileNameBytes(path)) {}
  bool Valid() const { return Error() == 0; }
};

using varnix::Descriptor;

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

// The folder that holds an entry inside the top folder, reached from the
// top folder one part at a time without following a link.
class CFolderTreeRemover::Entry {
 public:
  Entry(const std::vector<std::string>& base, const Parts& parts) {
    std::string basePath;
    for (const std::string& part : base) basePath += "/" + part;
    // The top folder itself may be a link (the jobs folder on another
    // disk, say); below it nothing is followed.
    const Descriptor top(::open(basePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.Get() < 0) return;
    m_parent.Reset(nofollow_walk(top.Get(), parts.Get(), base.size(), parts.Count() - 1, 0, 0,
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

CFolderTreeRemover::CFolderTreeRemover(const wxString& top) {
  if (top.empty()) return;
  wxFileName folder = wxFileName::DirName(top);
  folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  const Parts parts(folder.GetPath());
  if (!parts.Valid() || parts.Count() == 0) return;
  for (size_t i = 0; i < parts.Count(); ++i) m_base.push_back(parts[i]);
}

bool CFolderTreeRemover::IsInside(const wxString& path) const {
  const Parts parts(path);
  if (m_base.empty() || !parts.Valid() || parts.Count() <= m_base.size()) return false;
  for (size_t i = 0; i < m_base.size(); ++i)
    if (parts[i] != m_base[i]) return false;
  return true;
}

bool CFolderTreeRemover::RemoveFile(const wxString& path) const {
  if (!IsInside(path)) return false;
  const Entry entry(m_base, Parts(path));
  if (!entry.IsOpen() || IsFolder(entry.Parent(), entry.Name())) return false;
  return ::unlinkat(entry.Parent(), entry.Name().c_str(), 0) == 0;
}

bool CFolderTreeRemover::RemoveFolder(const wxString& path, wxArrayString* failedFiles,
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
