// rmprog <its own path>
//
// Removes the installed program: exactly the files that `cmake --install`
// wrote, as its manifest in the support folder lists them, then the
// printer list with its lock file when it names no printer (the printers
// went before, through orvoprnremc), then the folders that the install
// made, each only when it is empty. Runs as root (the uninstaller starts
// it through pkexec). Above the installed tree only links of root are
// followed on the way; inside the folders the install made no link is
// followed at all: a link that stands where an installed file or folder
// was is removed itself, and what lies behind it is never touched,
// whoever made it. The argument is not used. While the printer list
// still names a printer (one that CUPS kept), nothing is removed: that
// printer needs the filter and the tools, to print and to be removed.
//
// Exit status: 0 when every listed file is gone (the manifest and the
// folder list with them); 1 when some stay (both lists are then kept, so
// that the uninstaller can name what stayed and a second run can finish);
// 2 when there is no manifest that may be trusted (nothing is removed);
// 3 while printers remain (nothing is removed; one line on standard
// error names them).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "InstallManifest.h"
#include "NoFollowPath.h"
#include "SupportFolder.h"
#include "printerdesc.h"

namespace removal = varnix::removal;

namespace {

// How many parts of an installed path (with the stage before it) lie above
// the folders that the install made: only there may a link be followed.
size_t PartsAboveTheInstall(const removal::Installation& installation, const std::string& entry,
                            const std::set<std::string>& made) {
  std::vector<std::string> stage, parts;
  removal::SplitAbsolutePath(installation.stage.empty() ? "/" : installation.stage, &stage);
  removal::SplitAbsolutePath(entry, &parts);
  std::string path;
  for (size_t i = 0; i < parts.size(); ++i) {
    path += "/" + parts[i];
    if (made.count(path)) return stage.size() + i;
  }
  return stage.size() + parts.size();
}

// Removes an installed file (or a link in its place). A link on the way
// inside the installed tree means the file is not there any more: what
// lies behind the link is not ours. 0 when nothing of ours stays.
int RemoveInstalledFile(const removal::Installation& installation, const std::string& entry,
                        const std::set<std::string>& made) {
  const size_t linked = PartsAboveTheInstall(installation, entry, made);
  size_t linkIndex = 0;
  const int error = removal::RemoveFileOrLink(installation.Where(entry), linked, &linkIndex);
  if (error == ENOENT || (error == ELOOP && linkIndex >= linked)) return 0;
  return error;
}

// Removes a folder the install made when it is empty, or a link that
// stands in its place.
void RemoveMadeFolder(const removal::Installation& installation, const std::string& entry,
                      const std::set<std::string>& made) {
  const std::string path = installation.Where(entry);
  const size_t linked = PartsAboveTheInstall(installation, entry, made);
  const removal::ParentFolder parent(path, linked);
  if (parent.Error()) return;
  struct stat info;
  if (::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISLNK(info.st_mode))
    removal::RemoveFileOrLink(path, linked);
  else
    removal::RemoveEmptyFolder(path, linked);
}

// Why the program must stay: the printers the list still names; empty
// when it names none.
std::string PrintersLeft(const std::string& list) {
  printerdesc_list entries;
  const int error = printerdesc_read(list.c_str(), &entries);
  if (error) return "the printer list " + list + " cannot be read (" + std::strerror(error) + ")";
  std::string names;
  for (size_t i = 0; i < entries.count; ++i) names += (names.empty() ? "" : ", ") + std::string(entries.entries[i].name);
  printerdesc_free(&entries);
  return names.empty() ? names : "these printers remain: " + names + "; remove them first";
}

}  // namespace

int main() {
  removal::Installation installation;
  const std::string support = varnix::SupportFolder();
  const std::string list = support + "printerdesc";
  const std::string printersLeft = PrintersLeft(list);
  if (!printersLeft.empty()) {
    std::fprintf(stderr, "rmprog: the program stays, as the printers need it: %s\n", printersLeft.c_str());
    return 3;
  }
  if (removal::ReadInstallation(support, true, &installation) != 0) return 2;
  const std::set<std::string> made(installation.folders.begin(), installation.folders.end());

  bool allGone = installation.refused.empty();
  for (const std::string& file : installation.files)
    if (RemoveInstalledFile(installation, file, made) != 0) allGone = false;
  if (!allGone) return 1;

  RemoveInstalledFile(installation, installation.foldersEntry, made);
  RemoveInstalledFile(installation, installation.manifestEntry, made);
  // The tools made the printer list; with no printer left it goes too.
  printerdesc_delete_when_empty(list.c_str(), nullptr);
  // A folder that holds anything else (queues the users made, say) stays.
  for (const std::string& folder : installation.folders) RemoveMadeFolder(installation, folder, made);
  return 0;
}
