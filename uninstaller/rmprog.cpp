// rmprog <its own path>
//
// Removes the installed program: exactly the files that `cmake --install`
// wrote, as its manifest in the support folder lists them, then the
// folders that the install made, each only when it is empty. Runs as root
// (the uninstaller starts it through pkexec); nothing is followed through
// a link that somebody other than root made. The argument is not used.
//
// Exit status: 0 when every listed file is gone (the manifest and the
// folder list with them); 1 when some stay (both lists are then kept, so
// that the uninstaller can name what stayed and a second run can finish);
// 2 when there is no manifest that may be trusted (nothing is removed).
#include <cerrno>
#include <string>

#include "InstallManifest.h"
#include "NoFollowPath.h"
#include "SupportFolder.h"

namespace removal = varnix::removal;

int main() {
  removal::Installation installation;
  if (removal::ReadInstallation(varnix::SupportFolder(), true, &installation) != 0) return 2;

  bool allGone = installation.refused.empty();
  for (const std::string& file : installation.files) {
    const int error = removal::RemoveFileOrLink(installation.Where(file));
    if (error != 0 && error != ENOENT) allGone = false;
  }
  if (!allGone) return 1;

  removal::RemoveFileOrLink(installation.Where(installation.foldersEntry));
  removal::RemoveFileOrLink(installation.Where(installation.manifestEntry));
  // A folder that holds anything else (queues the users made, say) stays.
  for (const std::string& folder : installation.folders)
    removal::RemoveEmptyFolder(installation.Where(folder));
  return 0;
}
