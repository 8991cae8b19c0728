#include "JobsFolderCheck.h"

#include <filesystem>
#include <system_error>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace fs = std::filesystem;

namespace {

// Trees of the operating system and of installed software.
const char* const kSystemTrees[] = {"/bin", "/boot", "/dev",  "/etc", "/lib", "/lib32",
                                    "/lib64", "/libx32", "/opt", "/proc", "/run", "/sbin",
                                    "/srv", "/sys",  "/usr", "/var"};

// The folder as the system resolves it: links followed as far as the path
// exists, dots removed, no trailing separator (except for the root).
std::string Resolved(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::path(path), error);
  if (error) resolved = fs::path(path).lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether inner is outer or lies inside it (both resolved).
bool IsAtOrBelow(const std::string& inner, const std::string& outer) {
  if (outer == "/") return true;
  return inner == outer || inner.compare(0, outer.size() + 1, outer + "/") == 0;
}

std::string Bytes(const wxString& text) {
  const wxCharBuffer bytes = text.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

}  // namespace

CJobsFolderCheck::CJobsFolderCheck(const wxString& homeFolder, const wxString& supportFolder)
    : m_home(Resolved(Bytes(homeFolder))), m_support(Resolved(Bytes(supportFolder))) {}

wxString CJobsFolderCheck::Refusal(const wxString& path) const {
  const std::string bytes = Bytes(path);
  if (bytes.empty() || bytes[0] != '/')
    return _("The jobs folder must be a full path, beginning with \"/\":\n<%s>");
  const std::string folder = Resolved(bytes);
  if (folder == "/" || IsAtOrBelow(m_home, folder))
    return _("The jobs folder cannot be the root folder, your home folder or a folder above "
             "it:\n<%s>");
  if (!m_support.empty() && (IsAtOrBelow(folder, m_support) || IsAtOrBelow(m_support, folder)))
    return _("The jobs folder cannot be the RIP's support folder, a folder in it or a folder "
             "above it:\n<%s>");
  for (const char* tree : kSystemTrees)
    if (IsAtOrBelow(folder, tree)) return _("The jobs folder cannot lie in a system folder:\n<%s>");
  return wxString();
}

wxString CJobsFolderCheck::Accept(const wxString& typed, wxString* folder) const {
  // Job folders are named by joining texts, and deleting judges paths on
  // their text, so the folder is kept without "." or ".." parts.
  std::string normal = fs::path(Bytes(typed)).lexically_normal().string();
  if (!normal.empty() && normal.back() != '/') normal += '/';
  const wxString kept(normal.c_str(), *wxConvFileName);
  const wxString refusal = Refusal(typed.StartsWith("/") ? kept : typed);
  if (!refusal.empty()) return wxString::Format(refusal, typed);
  if (!wxFileName::DirExists(kept)) {
    bool made;
    {
      wxLogNull quiet;  // the reason goes to the user
      made = wxFileName::Mkdir(kept, 0777, wxPATH_MKDIR_FULL);
    }
    if (!made) return wxString::Format(_("Unable to create the jobs folder:\n<%s>"), typed);
  }
  *folder = kept;
  return wxString();
}
