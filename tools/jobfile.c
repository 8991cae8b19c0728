/*
 * Builds file names from job titles and puts finished files under the first free one. The
 * temporary file is created first and published last, within the same folder descriptor. A taken
 * name shows up as EEXIST from the creating, renaming or linking call itself, so no earlier check
 * can go stale.
 */
#define _GNU_SOURCE
#include "jobfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "utf8.h"

void filter_name(const char* title, char* name) {
  const char* at = title ? title : "";
  size_t used = 0;
  for (int first = 1;; first = 0) {
    unsigned long code;
    const size_t length = varnix_utf8_next(at, &code);
    if (length == 0) break;
    const int replaced = varnix_utf8_is_control(code) || code == ':' || code == '/' || (first && code == '.');
    /* The byte kept back is for the terminator: with NAME_MAX 255 the limit is 252, so at 250 a
       three-byte character ends the name. */
    if (used + (replaced ? 1 : length) > JOBFILE_NAME_SIZE - 1) break;
    if (replaced) {
      name[used++] = '_';
    } else {
      memcpy(name + used, at, length);
      used += length;
    }
    at += length;
  }
  if (used == 0) {
    strcpy(name, "Unknown");
    return;
  }
  name[used] = '\0';
}

int jobfile_create_temporary(int folder_fd, char* temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    snprintf(temporary, 64, ".orvostarter-%ld-%d.tmp", (long)getpid(), attempt);
    const int fd = openat(folder_fd, temporary,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int jobfile_move_without_replacing(int from_fd, const char* from, int to_fd, const char* to) {
  if (renameat2(from_fd, from, to_fd, to, RENAME_NOREPLACE) == 0) return 0;
  /* These can mean the flag is unsupported; linkat also fails on a taken name, so the fallback
     replaces nothing either. */
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(from_fd, from, to_fd, to, 0) != 0) return errno;
  unlinkat(from_fd, from, 0);
  return 0;
}

int jobfile_publish(int folder_fd, const char* temporary, const char* name) {
  char candidate[JOBFILE_NAME_MAX + 1];
  const char* base = name;
  for (;;) {
    int error = EEXIST;
    for (unsigned n = 0; error == EEXIST && n < 100000; ++n) {
      char suffix[32];
      if (n == 0)
        snprintf(suffix, sizeof suffix, ".ps");
      else
        snprintf(suffix, sizeof suffix, "_%u_.ps", n);
      /* The cut is redone from base for each suffix: "_12_.ps" takes 7 bytes, leaving 248 of 255. */
      const size_t kept = varnix_utf8_cut(base, strlen(base), JOBFILE_NAME_MAX - strlen(suffix));
      snprintf(candidate, sizeof candidate, "%.*s%s", (int)kept, base, suffix);
      error = jobfile_move_without_replacing(folder_fd, temporary, folder_fd, candidate);
    }
    /* Since the fallback base matches this test itself, a second pass is the last. */
    if (error == 0 || strncmp(base, "Untitled", 8) == 0) return error;
    base = "Untitled";
  }
}
