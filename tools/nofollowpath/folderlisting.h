/* Listing a folder within a bound: the one listing of every program and
 * library. Many folders the programs list may hold whatever others put
 * there (the spool folders, the shared folders of the support folder,
 * /tmp), so a listing looks at no more than a bounded number of entries
 * and tells its caller when the folder held more: a folder planted with
 * names by the million costs no more time or memory than one of ten
 * thousand, and the caller says once what it passed over. Plain C, below
 * every other library. */
#ifndef VARNIX_FOLDERLISTING_H
#define VARNIX_FOLDERLISTING_H

#include <errno.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most entries one listing looks at; the real folders hold a few
 * dozen. */
#define VARNIX_LISTING_MOST 10000

/* The error number by which a caller tells that it left a folder because
 * the folder holds more entries than a listing looks at. */
#define VARNIX_LISTING_CUT E2BIG

/* Told each entry of a listing: the folder being listed (the caller's
 * descriptor) and the entry's name. A nonzero return ends the listing. */
typedef int (*varnix_listing_fn)(void* context, int folder, const char* name);

/* Tells each entry of the open folder but "." and ".." to each, in the
 * order the folder gives them, at most most of them. The folder stays
 * open and keeps its own position (the listing reads through a descriptor
 * of its own), and each may remove the entry it is told. *cut (may be
 * null) becomes 1 when the folder held more than most entries, of which
 * the rest were not read, else 0. 0, or the error number that kept the
 * folder from being read, whole or to its end. */
int varnix_list_folder(int folder, size_t most, varnix_listing_fn each, void* context, int* cut);

#ifdef __cplusplus
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace varnix {

// The names of one listing (at most as many as it looks at), whether the
// folder held more, and the error that kept it from being read.
struct FolderListing {
  std::vector<std::string> names;
  bool cut = false;
  int error = 0;
};

// varnix_list_folder for C++ callers: the names of the open folder.
inline FolderListing ListFolder(int folder, std::size_t most = VARNIX_LISTING_MOST) {
  FolderListing listing;
  int cut = 0;
  listing.error = varnix_list_folder(
      folder, most,
      [](void* names, int, const char* name) {
        static_cast<std::vector<std::string>*>(names)->emplace_back(name);
        return 0;
      },
      &listing.names, &cut);
  listing.cut = cut != 0;
  return listing;
}

// The same for the folder at path (a link there is followed, as the system
// opens a folder).
inline FolderListing ListFolderAt(const std::string& path, std::size_t most = VARNIX_LISTING_MOST) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    FolderListing none;
    none.error = errno;
    return none;
  }
  FolderListing listing = ListFolder(folder, most);
  close(folder);
  return listing;
}

}  // namespace varnix
#endif

#endif
