/*
 * Keeps the printer list, a text file with four lines per entry: name, model, queue and folder.
 * Reading loads the whole file, cuts it into lines and copies them into entries that
 * printerdesc_free releases. Append and remove work on the raw bytes under a lock, so the other
 * complete entries stay as they were, and swap the result in through a temporary file and a
 * rename. A reader that takes no lock therefore sees the old list or the new one, not a
 * half-written one. Most failures come back as an errno value; the lock functions return -1 and
 * set errno.
 */
#define _GNU_SOURCE
#include "printerdesc.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utf8.h"

#ifndef VARNIXRIP_DEFAULT_SUPPORT_DIR
#define VARNIXRIP_DEFAULT_SUPPORT_DIR "/Library/Application Support/VarnixRIP/"
#endif

/* ---- small helpers -------------------------------------------------------- */

static char* concat3(const char* a, const char* b, const char* c) {
  const size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
  char* text = malloc(la + lb + lc + 1);
  if (!text) return NULL;
  memcpy(text, a, la);
  memcpy(text + la, b, lb);
  memcpy(text + la + lb, c, lc);
  text[la + lb + lc] = '\0';
  return text;
}

/* A length of 0 gives an empty string, so null means out of memory and nothing else. */
static char* copy_bytes(const char* bytes, size_t length) {
  char* text = malloc(length + 1);
  if (!text) return NULL;
  memcpy(text, bytes, length);
  text[length] = '\0';
  return text;
}

/* A non-empty environment variable wins over the built-in folder. The slash is added when it is
   missing: "/srv/rip" and "printerdesc" give "/srv/rip/printerdesc". The caller frees the result,
   which is null when memory runs out. */
char* varnix_support_path(const char* relative) {
  const char* env = getenv("VARNIXRIP_SUPPORT_DIR");
  const char* folder = (env && *env) ? env : VARNIXRIP_DEFAULT_SUPPORT_DIR;
  const size_t length = strlen(folder);
  const char* separator = (length > 0 && folder[length - 1] == '/') ? "" : "/";
  return concat3(folder, separator, relative ? relative : "");
}

char* printerdesc_default_path(void) { return varnix_support_path("printerdesc"); }

/* Reads a whole file. ENOENT when it does not exist. */
static int read_file(const char* path, char** data, size_t* size) {
  *data = NULL;
  *size = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  size_t capacity = 0, used = 0;
  char* buffer = NULL;
  int error = 0;
  for (;;) {
    /* Growing before the buffer is full to the last byte keeps the count passed to read above 0; a
       read of 0 bytes would return 0 and pass for the end of the file. A file of exactly 4096
       bytes thus grows the buffer to 8192 before its end is seen. */
    if (used == capacity) {
      const size_t grown = capacity ? capacity * 2 : 4096;
      char* bigger = realloc(buffer, grown);
      if (!bigger) {
        error = ENOMEM;
        break;
      }
      buffer = bigger;
      capacity = grown;
    }
    const ssize_t got = read(fd, buffer + used, capacity - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    used += (size_t)got;
  }
  close(fd);
  if (error) {
    free(buffer);
    return error;
  }
  *data = buffer;
  *size = used;
  return 0;
}

/* ---- lines ------------------------------------------------------------------ */

typedef struct line {
  size_t start;  /* first byte */
  size_t length; /* bytes before the line end */
  size_t end;    /* first byte after the line end */
} line;

/* Splits at "\n", "\r\n" or "\r"; a last line without a line end counts. */
static int split_lines(const char* data, size_t size, line** lines, size_t* count) {
  *lines = NULL;
  *count = 0;
  size_t capacity = 0;
  size_t position = 0;
  while (position < size) {
    size_t stop = position;
    while (stop < size && data[stop] != '\n' && data[stop] != '\r') stop++;
    size_t end = stop;
    /* For "a\r\nb" the first line stops at 1 and ends at 3, so the pair counts as one line end. A
       "\r" as the very last byte ends its line alone. */
    if (end < size) end += (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
    if (*count == capacity) {
      capacity = capacity ? capacity * 2 : 64;
      line* bigger = realloc(*lines, capacity * sizeof **lines);
      if (!bigger) {
        /* With the pointer and count reset as well, callers can free the lines whether or not this
           succeeded. */
        free(*lines);
        *lines = NULL;
        *count = 0;
        return ENOMEM;
      }
      *lines = bigger;
    }
    (*lines)[*count].start = position;
    (*lines)[*count].length = stop - position;
    (*lines)[*count].end = end;
    ++*count;
    position = end;
  }
  return 0;
}

/* ---- reading --------------------------------------------------------------- */

void printerdesc_free(printerdesc_list* list) {
  /* Resetting the list at the end makes a second call harmless, and printerdesc_read leaves the
     list in that same empty state when it fails. */
  if (!list) return;
  for (size_t i = 0; i < list->count; ++i) {
    free(list->entries[i].name);
    free(list->entries[i].queue);
    free(list->entries[i].folder);
  }
  free(list->entries);
  list->entries = NULL;
  list->count = 0;
}

static int parse_entries(const char* data, const line* lines, size_t line_count,
                         printerdesc_list* list) {
  /* The division drops an incomplete entry at the end: 11 lines give 2 entries, and the last 3
     lines are ignored. */
  const size_t count = line_count / 4;
  if (count == 0) return 0;
  list->entries = calloc(count, sizeof *list->entries);
  if (!list->entries) return ENOMEM;
  for (size_t i = 0; i < count; ++i) {
    const line* first = lines + 4 * i;
    printerdesc_entry* entry = list->entries + i;
    /* Counted before its fields are filled, so that printerdesc_free also releases an entry cut
       short by lack of memory; calloc has made the fields not yet reached null. */
    list->count = i + 1;
    entry->name = copy_bytes(data + first[0].start, first[0].length);
    char* model = copy_bytes(data + first[1].start, first[1].length);
    entry->queue = copy_bytes(data + first[2].start, first[2].length);
    entry->folder = copy_bytes(data + first[3].start, first[3].length);
    if (!entry->name || !model || !entry->queue || !entry->folder) {
      free(model);
      return ENOMEM;
    }
    /* A line that does not start with a number gives 0. The range is checked when an entry is
       appended, not here. */
    entry->model = atoi(model);
    free(model);
  }
  return 0;
}

/* A missing file is an empty list, not an error. No lock is taken: a caller that reads in order to
   decide on a change must hold the writers' lock from before this call until the change is done. */
int printerdesc_read(const char* path, printerdesc_list* list) {
  list->entries = NULL;
  list->count = 0;
  char* data;
  size_t size;
  int error = read_file(path, &data, &size);
  if (error) return error == ENOENT ? 0 : error;
  line* lines;
  size_t line_count;
  error = split_lines(data, size, &lines, &line_count);
  if (!error) error = parse_entries(data, lines, line_count, list);
  if (error) printerdesc_free(list);
  free(lines);
  free(data);
  return error;
}

/* Independent of the locale and limited to ASCII: "Office" equals "OFFICE", while the bytes of
   letters outside ASCII must match exactly. */
static int ascii_lower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

/* The first name has a length instead of a terminator because remove_entry passes bytes straight
   from the file. Comparing lengths first keeps the loop inside both names. */
static int same_name_bytes(const char* a, size_t la, const char* b) {
  if (strlen(b) != la) return 0;
  for (size_t i = 0; i < la; ++i)
    if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i])) return 0;
  return 1;
}

int printerdesc_same_name(const char* a, const char* b) {
  return same_name_bytes(a, strlen(a), b);
}

/* The first match wins. The result points into the list and dies with printerdesc_free, so copy
   what is needed longer. */
const printerdesc_entry* printerdesc_find(const printerdesc_list* list, const char* name) {
  for (size_t i = 0; i < list->count; ++i)
    if (printerdesc_same_name(list->entries[i].name, name)) return list->entries + i;
  return NULL;
}

/* ---- checking values --------------------------------------------------------- */

int printerdesc_valid_text(const char* text, size_t max) {
  /* The limit counts bytes, not characters, and the empty text passes. Control characters are
     refused because a line end inside a value would put all later lines out of step. */
  if (!text || strlen(text) > max) return 0;
  while (*text) {
    unsigned long code;
    const size_t length = varnix_utf8_next(text, &code);
    if (length == 0 || varnix_utf8_is_control(code)) return 0;
    text += length;
  }
  return 1;
}

/* The empty name needs its own test, as the text check accepts it. Searching byte by byte is sound
   in UTF-8, where ASCII values do not occur inside longer sequences. */
int printerdesc_valid_name(const char* name) {
  if (!name || !*name || !printerdesc_valid_text(name, PRINTERDESC_NAME_MAX)) return 0;
  return strpbrk(name, " /\\?'\"#@") == NULL;
}

/* ---- writing ------------------------------------------------------------------- */

static int write_all(int fd, const char* data, size_t size) {
  /* write may take fewer bytes than asked, so the rest is offered again until nothing is left. */
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    size -= (size_t)done;
  }
  return 0;
}

/* The folder part of a path ("." when it has none). */
static char* folder_of(const char* path) {
  /* "list" gives ".", "/list" gives "/" and "/a/b/list" gives "/a/b". */
  const char* slash = strrchr(path, '/');
  if (!slash) return copy_bytes(".", 1);
  if (slash == path) return copy_bytes("/", 1);
  return copy_bytes(path, (size_t)(slash - path));
}

/* Writes data to a hidden temporary file beside path and renames it over
 * path. The new file keeps the mode (and, where allowed, owner) of the old
 * one; a new list is 0644. */
static int replace_file(const char* path, const char* data, size_t size) {
  char* folder = folder_of(path);
  const char* base = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
  char* prefix = folder ? concat3(folder, "/.", base) : NULL;
  /* For "/a/list" the pattern is "/a/.list.XXXXXX". It lies in the same folder because rename
     cannot cross file systems. */
  char* temporary = prefix ? concat3(prefix, ".XXXXXX", "") : NULL;
  free(prefix);
  if (!folder || !temporary) {
    free(folder);
    free(temporary);
    return ENOMEM;
  }
  int error = 0;
  const int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    free(folder);
    free(temporary);
    return error;
  }
  struct stat old;
  mode_t mode = 0644;
  if (stat(path, &old) == 0) {
    mode = old.st_mode & 07777;
    /* Where the owner is not ours to give, the file stays ours. */
    const int kept_owner = fchown(fd, old.st_uid, old.st_gid);
    (void)kept_owner;
  }
  error = write_all(fd, data, size);
  /* The mode is set after the owner, since a change of owner may clear mode bits. Until here the
     file has the 0600 of mkostemp; fchmod is not subject to the umask. */
  if (!error && fchmod(fd, mode) != 0) error = errno;
  /* The data must be on disk before the rename, or a crash could leave the list's name on an empty
     or partial file. */
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary, path) != 0) error = errno;
  if (error) {
    unlink(temporary);
  } else {
    /* The rename itself survives a crash only once the folder is on disk. */
    const int folder_fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    /* A failure from here on is not reported: the new list is already in place, and an error would
       tell the caller that nothing had changed. */
    if (folder_fd >= 0) {
      fsync(folder_fd);
      close(folder_fd);
    }
  }
  free(folder);
  free(temporary);
  return error;
}

/* The lock needs a file of its own: replace_file puts a new file under the list's name, and a lock
   on the old one would no longer hold anybody back. */
static char* lock_path_of(const char* path) { return concat3(path, ".lock", ""); }

/* Waits until the lock is free. The descriptor returned is the lock and goes to
   printerdesc_unlock. */
int printerdesc_lock(const char* path) {
  char* lock_path = lock_path_of(path);
  if (!lock_path) {
    errno = ENOMEM;
    return -1;
  }
  for (;;) {
    /* Close-on-exec matters here: a child program that inherited the descriptor would keep the
       lock alive after this process closed it. */
    const int fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) break;
    int error = 0;
    while (flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) {
        error = errno;
        break;
      }
    /* The lock file may have been deleted (printerdesc_delete_when_empty)
     * while this process waited for it: a lock on a file that is no longer
     * there locks nobody out. */
    struct stat held, named;
    /* Say B waits on file 10 while A deletes it, and C then creates and locks file 11. B gets its
       lock on 10, sees that the name now means 11, and starts over to wait behind C. */
    if (!error && fstat(fd, &held) == 0 && lstat(lock_path, &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      free(lock_path);
      return fd;
    }
    close(fd);
    if (error) {
      errno = error;
      break;
    }
  }
  const int error = errno;
  free(lock_path);
  errno = error;
  return -1;
}

/* Does not wait: it fails with EWOULDBLOCK while a writer holds the lock, and with ENOENT when
   there is no lock file. */
int printerdesc_lock_shared(const char* path) {
  char* lock_path = lock_path_of(path);
  if (!lock_path) {
    errno = ENOMEM;
    return -1;
  }
  /* Read only and never made: a reader may not write the support folder. */
  const int fd = open(lock_path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  int error = fd < 0 ? errno : 0;
  free(lock_path);
  if (fd >= 0) {
    while (flock(fd, LOCK_SH | LOCK_NB) != 0)
      if (errno != EINTR) {
        error = errno;
        break;
      }
    if (error) close(fd);
  }
  errno = error;
  return error ? -1 : fd;
}

/* Closing the descriptor releases the lock; the lock file stays. A negative value is ignored,
   which change_list relies on when its caller holds the lock. */
void printerdesc_unlock(int lock) {
  if (lock >= 0) close(lock);
}

/* The list as it stands: its bytes (null and 0 when there is none) and
 * lines. */
typedef struct list_text {
  char* data;
  size_t size;
  line* lines;
  size_t count;
} list_text;

/* Runs change on the list, under the writers' lock unless the caller
 * holds it (locked). change writes the new list itself (replace_file) or
 * leaves it; its result is returned. */
static int change_list(const char* path, int locked,
                       int (*change)(const char*, list_text*, const void*), const void* argument) {
  /* A caller that holds the lock must say so: flock treats a second open of the lock file as a
     rival, and the process would wait for itself forever. */
  const int lock = locked ? -1 : printerdesc_lock(path);
  if (!locked && lock < 0) return errno;
  list_text list = {NULL, 0, NULL, 0};
  int error = read_file(path, &list.data, &list.size);
  /* Without a file the change starts from an empty list, so the first append creates it. */
  if (error == ENOENT) error = 0;
  if (!error) error = split_lines(list.data, list.size, &list.lines, &list.count);
  if (!error) error = change(path, &list, argument);
  free(list.lines);
  free(list.data);
  printerdesc_unlock(lock);
  return error;
}

static int entry_valid(const printerdesc_entry* entry) {
  return entry && printerdesc_valid_name(entry->name) && entry->model >= 0 &&
         entry->model < PRINTERDESC_MODEL_COUNT &&
         printerdesc_valid_text(entry->queue, PRINTERDESC_QUEUE_MAX) &&
         printerdesc_valid_text(entry->folder, PRINTERDESC_FOLDER_MAX);
}

/* Does not look for an entry of the same name; a caller that replaces a printer removes the old
   entry first. */
static int append_entry(const char* path, list_text* list, const void* argument) {
  const printerdesc_entry* entry = argument;
  /* Lines of a trailing incomplete entry, which every reader ignores, would
   * shift the new entry out of step: the new entry takes their place. */
  const size_t keep = list->count >= 4 ? list->lines[list->count / 4 * 4 - 1].end : 0;
  const char last = keep ? list->data[keep - 1] : '\n';
  const int needs_line_end = last != '\n' && last != '\r';
  char model[16];
  snprintf(model, sizeof model, "%d", entry->model);
  /* The 4 stands for the line ends after the four values. The terminating null gets the extra byte
     of the allocation and is not written to the file. */
  const size_t added = strlen(entry->name) + strlen(model) + strlen(entry->queue) +
                       strlen(entry->folder) + 4 + (size_t)needs_line_end;
  char* updated = malloc(keep + added + 1);
  if (!updated) return ENOMEM;
  if (keep) memcpy(updated, list->data, keep);
  snprintf(updated + keep, added + 1, "%s%s\n%s\n%s\n%s\n", needs_line_end ? "\n" : "",
           entry->name, model, entry->queue, entry->folder);
  const int error = replace_file(path, updated, keep + added);
  free(updated);
  return error;
}

int printerdesc_append(const char* path, const printerdesc_entry* entry) {
  if (!entry_valid(entry)) return EINVAL;
  return change_list(path, 0, append_entry, entry);
}

int printerdesc_append_locked(const char* path, const printerdesc_entry* entry) {
  if (!entry_valid(entry)) return EINVAL;
  return change_list(path, 1, append_entry, entry);
}

/* The argument reaches the callback as const, so the outcome travels through a pointer to the
   caller's variable. */
typedef struct removal {
  const char* name;
  int* removed;
} removal;

static int remove_entry(const char* path, list_text* list, const void* argument) {
  const removal* wanted = argument;
  /* Steps by whole entries, so a queue or folder that reads like the name is not matched, and an
     incomplete entry at the end is passed over. */
  for (size_t i = 0; i + 4 <= list->count; i += 4) {
    if (!same_name_bytes(list->data + list->lines[i].start, list->lines[i].length, wanted->name))
      continue;
    const size_t from = list->lines[i].start, to = list->lines[i + 3].end;
    /* In a file of 160 bytes with the entry at 40 to 100, the last 60 bytes move to 40 and 100
       bytes are written. The ranges may overlap, hence memmove. */
    memmove(list->data + from, list->data + to, list->size - to);
    const int error = replace_file(path, list->data, list->size - (to - from));
    /* Set once the new file is in place. A name that is not found also returns 0, so this flag
       alone tells the two apart. */
    if (!error) *wanted->removed = 1;
    return error;
  }
  return 0;
}

static int remove_named(const char* path, int locked, const char* name, int* removed) {
  int found = 0;
  const removal wanted = {name, &found};
  const int error = change_list(path, locked, remove_entry, &wanted);
  if (removed) *removed = found;
  return error;
}

int printerdesc_remove(const char* path, const char* name, int* removed) {
  return remove_named(path, 0, name, removed);
}

/* For callers that already hold the lock of this same path, such as one that looks up and changes
   in one go. */
int printerdesc_remove_locked(const char* path, const char* name, int* removed) {
  return remove_named(path, 1, name, removed);
}

int printerdesc_delete_when_empty(const char* path, int* deleted) {
  if (deleted) *deleted = 0;
  const int lock = printerdesc_lock(path);
  /* ENOENT means that the folder itself is missing, so there is nothing to delete. */
  if (lock < 0) return errno == ENOENT ? 0 : errno;
  printerdesc_list list;
  int error = printerdesc_read(path, &list);
  /* A file with fewer than four lines counts as empty too, and is deleted. */
  if (!error && list.count == 0) {
    char* lock_path = lock_path_of(path);
    if (!lock_path) error = ENOMEM;
    /* The list goes before the lock file, while the lock still keeps other writers out. A list
       that does not exist is fine and still reports deleted as 1. */
    if (!error && unlink(path) != 0 && errno != ENOENT) error = errno;
    /* Whoever waits for the lock now sees it gone and takes a new one. */
    if (!error && unlink(lock_path) != 0 && errno != ENOENT) error = errno;
    if (!error && deleted) *deleted = 1;
    free(lock_path);
  }
  printerdesc_free(&list);
  printerdesc_unlock(lock);
  return error;
}
