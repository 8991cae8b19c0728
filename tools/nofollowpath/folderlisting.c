/*
 * Reads a folder through its own descriptor and hands names to a callback until the folder ends,
 * the bound is reached or the callback stops it.
 */
#define _GNU_SOURCE
#include "folderlisting.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int varnix_list_folder(int folder, size_t most, varnix_listing_fn each, void* context, int* cut) {
  if (cut) *cut = 0;
  /* An open of its own, not a copy of the caller's descriptor, which
   * would share its position. */
  const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = own >= 0 ? fdopendir(own) : NULL;
  if (!listing) {
    const int error = errno;
    if (own >= 0) close(own);
    return error;
  }
  int error = 0;
  for (size_t told = 0;;) {
    /* readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
       them apart. */
    errno = 0;
    const struct dirent* entry = readdir(listing);
    if (!entry) {
      error = errno;
      break;
    }
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    /* Tested before counting, so exactly most entries leave cut at 0. */
    if (told == most) {
      if (cut) *cut = 1;
      break;
    }
    told++;
    if (each(context, folder, entry->d_name)) break;
  }
  closedir(listing);
  return error;
}
