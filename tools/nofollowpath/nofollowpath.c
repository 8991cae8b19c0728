#define _GNU_SOURCE
#include "nofollowpath.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "folderlisting.h"

static const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void nofollow_parts_free(nofollow_parts* parts) {
  if (!parts) return;
  for (size_t i = 0; i < parts->count; ++i) free(parts->part[i]);
  free(parts->part);
  parts->part = NULL;
  parts->count = 0;
}

static int add_part(nofollow_parts* parts, const char* name, size_t length) {
  char** grown = realloc(parts->part, (parts->count + 1) * sizeof *parts->part);
  if (!grown) return ENOMEM;
  parts->part = grown;
  char* copy = malloc(length + 1);
  if (!copy) return ENOMEM;
  memcpy(copy, name, length);
  copy[length] = '\0';
  parts->part[parts->count++] = copy;
  return 0;
}

int nofollow_split(const char* path, nofollow_parts* parts) {
  parts->part = NULL;
  parts->count = 0;
  if (!path || path[0] != '/') return EINVAL;
  const char* at = path;
  while (*at) {
    while (*at == '/') at++;
    if (!*at) break;
    const char* stop = strchrnul(at, '/');
    const size_t length = (size_t)(stop - at);
    if ((length == 1 && at[0] == '.') || (length == 2 && at[0] == '.' && at[1] == '.'))
      return EINVAL;
    const int error = add_part(parts, at, length);
    if (error) return error;
    at = stop;
  }
  return 0;
}

char* nofollow_join(const nofollow_parts* parts, size_t count) {
  size_t length = 2;
  for (size_t i = 0; i < count; ++i) length += strlen(parts->part[i]) + 1;
  char* path = malloc(length);
  if (!path) return NULL;
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    path[used++] = '/';
    const size_t part = strlen(parts->part[i]);
    memcpy(path + used, parts->part[i], part);
    used += part;
  }
  if (used == 0) path[used++] = '/';
  path[used] = '\0';
  return path;
}

int nofollow_may_follow_link(const struct stat* folder, const struct stat* link) {
  const uid_t user = geteuid();
  return (link->st_uid == 0 || link->st_uid == user) && (folder->st_uid == 0 || folder->st_uid == user) &&
         !(folder->st_mode & (S_IWGRP | S_IWOTH));
}

/* Whether name in folder is a symbolic link that may be followed. errno is
 * set for the caller: ELOOP for a link that may not be, else the error it
 * had. */
static int may_follow(int folder, const char* name, int follow_system_link, int error) {
  struct stat entry, holder;
  if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode)) {
    errno = error;
    return 0;
  }
  if (follow_system_link && fstat(folder, &holder) == 0 && nofollow_may_follow_link(&holder, &entry)) return 1;
  errno = ELOOP;
  return 0;
}

int nofollow_open_folder(int folder, const char* name, int follow_system_link, mode_t create_mode,
                         int* created) {
  int fd = openat(folder, name, kFolderFlags);
  if (fd < 0 && errno == ENOENT && create_mode != 0) {
    if (mkdirat(folder, name, create_mode) == 0) {
      if (created) *created = 1;
    } else if (errno != EEXIST) {
      return -1;
    }
    fd = openat(folder, name, kFolderFlags);
  }
  /* A link reports ELOOP, or ENOTDIR when it leads to a folder. */
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
    if (!may_follow(folder, name, follow_system_link, errno)) return -1;
    fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  return fd;
}

int nofollow_walk(int start, const nofollow_parts* parts, size_t first, size_t last,
                  size_t linked_until, mode_t create_mode, unsigned char* created,
                  size_t* stopped) {
  int fd = fcntl(start, F_DUPFD_CLOEXEC, 0);
  if (fd < 0 && stopped) *stopped = first;
  for (size_t i = first; fd >= 0 && i < last; ++i) {
    int made = 0;
    const int next = nofollow_open_folder(fd, parts->part[i], i < linked_until, create_mode, &made);
    const int error = errno;
    close(fd);
    if (created) created[i - first] = (unsigned char)made;
    if (next < 0) {
      if (stopped) *stopped = i;
      errno = error;
      return -1;
    }
    fd = next;
  }
  return fd;
}

int nofollow_open_parent(const nofollow_parts* parts, size_t linked_until, size_t* stopped) {
  if (parts->count == 0) {
    errno = EINVAL;
    return -1;
  }
  const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return -1;
  const int fd = nofollow_walk(root, parts, 0, parts->count - 1, linked_until, 0, NULL, stopped);
  const int error = errno;
  close(root);
  errno = error;
  return fd;
}

/* ---- removing a tree ------------------------------------------------------------ */

typedef struct removal {
  nofollow_left_fn left;
  void* context;
  int error;    /* the first */
  size_t noted; /* how many entries stay */
} removal;

static void note_left(removal* how, const char* relative, int is_folder, int error) {
  if (!how->error) how->error = error;
  how->noted++;
  if (how->left) how->left(how->context, relative, is_folder, error);
}

static void remove_entry(int folder, const char* name, const char* relative, size_t depth, removal* how);

/* One round of emptying a folder: what a listing of it tells. */
typedef struct emptying {
  const char* relative; /* the folder */
  size_t depth;
  removal* how;
} emptying;

/* Names are removed as they are told: the listing goes on over the rest. */
static int remove_told(void* context, int folder, const char* name) {
  const emptying* round = context;
  char* inner = NULL;
  if (asprintf(&inner, "%s/%s", round->relative, name) < 0) {
    note_left(round->how, round->relative, 1, ENOMEM);
    return 1;
  }
  remove_entry(folder, name, inner, round->depth + 1, round->how);
  free(inner);
  return 0;
}

/* Empties the open folder fd (the entry relative), from the inside out. A
 * folder that holds more than a listing looks at is emptied in rounds, each
 * listing what the rounds before left; a round that leaves something of
 * what it was told ends them, and the folder stays with what is left. */
static void empty_folder(int fd, const char* relative, size_t depth, removal* how) {
  emptying round = {relative, depth, how};
  for (;;) {
    const size_t noted = how->noted;
    int cut = 0;
    const int error = varnix_list_folder(fd, VARNIX_LISTING_MOST, remove_told, &round, &cut);
    if (error) note_left(how, relative, 1, error);
    if (error || !cut || how->noted != noted) return;
  }
}

static void remove_entry(int folder, const char* name, const char* relative, size_t depth, removal* how) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) note_left(how, relative, 0, errno);
    return;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (unlinkat(folder, name, 0) != 0 && errno != ENOENT) note_left(how, relative, 0, errno);
    return;
  }
  if (depth > NOFOLLOW_TREE_DEPTH) {
    note_left(how, relative, 1, ELOOP);
    return;
  }
  const int fd = openat(folder, name, kFolderFlags);
  if (fd < 0) {
    note_left(how, relative, 1, errno);
    return;
  }
  empty_folder(fd, relative, depth, how);
  close(fd);
  if (unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT) note_left(how, relative, 1, errno);
}

int nofollow_remove_tree(int folder, const char* name, nofollow_left_fn left, void* context) {
  removal how = {left, context, 0, 0};
  remove_entry(folder, name, name, 0, &how);
  return how.error;
}
