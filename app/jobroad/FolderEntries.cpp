/*
 * Opens the folder once and, through that one descriptor, both lists its names and checks each
 * entry's type.
 */
#include "FolderEntries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "folderlisting.h"

TFolderEntries twFolderEntries(const wxString& folder) {
  TFolderEntries listed;
  const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return listed;
  const varnix::FolderListing listing = varnix::ListFolder(fd);
  for (const std::string& name : listing.names) {
    struct stat info;
    // A name whose lookup fails, such as one deleted since the listing, is dropped without setting
    // cut.
    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
      listed.entries.emplace_back(name, S_ISDIR(info.st_mode));
  }
  listed.cut = listing.cut;
  close(fd);
  return listed;
}
