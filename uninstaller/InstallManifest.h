// What `cmake --install` wrote, as it is kept in the support folder:
// "install_manifest.txt" lists every installed file (one absolute path a
// line, itself and the folder list included), "install_folders.txt" the
// folders that the install made. An installation staged with DESTDIR lists
// the paths its files will have once in place; they lie below the stage,
// which shows in where the manifest lies and the path it lists for itself.
// Plain C++ without the toolkit.
#pragma once
#include <string>
#include <vector>

namespace varnix::removal {

extern const char* const kManifestName;
extern const char* const kFoldersName;

struct Installation {
  std::string stage;                 // empty for an installation in place
  std::string manifestEntry;         // the manifest's own line
  std::string foldersEntry;          // the folder list's line
  std::vector<std::string> files;    // every other file, as listed
  std::vector<std::string> folders;  // as listed, inner folders first
  std::vector<std::string> refused;  // lines that are no absolute plain path

  // Where a listed path lies now.
  std::string Where(const std::string& entry) const { return stage + entry; }
};

// Reads the manifest and the folder list (which may be missing) from the
// support folder. With trusted, each must be a regular file of root or of
// the running user that nobody else may write, as a list that a program
// running as root deletes by must be. 0, or the error number: ENOENT
// without a manifest, EPERM for a list that is not trusted, EINVAL for a
// manifest that does not list itself where it lies.
int ReadInstallation(const std::string& supportFolder, bool trusted, Installation* installation);

// The listed files that are still there, in the order of the list.
std::vector<std::string> FilesLeft(const Installation& installation);

}  // namespace varnix::removal
