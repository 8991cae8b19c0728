#define _GNU_SOURCE
#include "queuetools.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "printerdesc.h"

extern char** environ;

int queuetools_run(const char* program, char* const argv[]) {
  pid_t child;
  if (posix_spawn(&child, program, NULL, NULL, argv, environ) != 0) return -1;
  int status;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int queuetools_remove_queue(const char* name) {
  char* lpadmin[] = {"lpadmin", "-x", (char*)name, NULL};
  queuetools_run(QUEUETOOLS_LPADMIN, lpadmin);
  char* list = printerdesc_default_path();
  if (!list) return ENOMEM;
  const int error = printerdesc_remove(list, name, NULL);
  free(list);
  return error;
}

/* A user id from the environment; -1 when the variable is unset or not a
 * plain decimal number. */
static long uid_from(const char* variable) {
  const char* text = getenv(variable);
  if (!text || !*text) return -1;
  char* end;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (errno || *end || value < 0 || text[0] < '0' || text[0] > '9') return -1;
  return value;
}

uid_t queuetools_desktop_user(void) {
  long uid = uid_from("PKEXEC_UID");
  if (uid < 0) uid = uid_from("SUDO_UID");
  return uid < 0 ? getuid() : (uid_t)uid;
}

/* ---- where a spool folder may be ---------------------------------------------- */

/* Whether normal is tree or lies below it (both normalised). */
static int within(const char* normal, const char* tree) {
  const size_t length = strlen(tree);
  return strncmp(normal, tree, length) == 0 && (normal[length] == '\0' || normal[length] == '/');
}

/* The path with single "/" separators and no final "/"; null when it is
 * not absolute or has "." or ".." parts. "/" stays "/". */
static char* normalise(const char* path) {
  if (!path || path[0] != '/') return NULL;
  char* normal = malloc(strlen(path) + 2);
  if (!normal) return NULL;
  size_t used = 0;
  const char* at = path;
  while (*at) {
    while (*at == '/') at++;
    if (!*at) break;
    const char* stop = strchrnul(at, '/');
    const size_t length = (size_t)(stop - at);
    if ((length == 1 && at[0] == '.') || (length == 2 && at[0] == '.' && at[1] == '.')) {
      free(normal);
      return NULL;
    }
    normal[used++] = '/';
    memcpy(normal + used, at, length);
    used += length;
    at = stop;
  }
  if (used == 0) normal[used++] = '/';
  normal[used] = '\0';
  return normal;
}

int queuetools_spool_folder_allowed(const char* path, const char* home) {
  static const char* const system_trees[] = {"/bin",  "/boot", "/dev",   "/etc",  "/home",
                                             "/lib",  "/lib32", "/lib64", "/libx32", "/proc",
                                             "/root", "/run",  "/sbin",  "/sys",  "/usr"};
  char* normal = normalise(path);
  if (!normal) return 0;
  int allowed = strchr(normal + 1, '/') != NULL;  /* not "/" and not a top-level folder */
  for (size_t i = 0; allowed && i < sizeof system_trees / sizeof *system_trees; ++i)
    if (within(normal, system_trees[i])) allowed = 0;
  if (allowed && within(normal, "/var") && !within(normal, "/var/spool/varnixrip")) allowed = 0;
  if (allowed && strcmp(normal, "/var/spool/varnixrip") == 0) allowed = 0;
  if (allowed && home) {
    char* home_normal = normalise(home);
    if (home_normal && strcmp(home_normal, "/") != 0 && within(normal, home_normal)) allowed = 0;
    free(home_normal);
  }
  char* support = varnix_support_path(NULL);
  char* support_normal = support ? normalise(support) : NULL;
  if (!support_normal || within(normal, support_normal) || within(support_normal, normal))
    allowed = 0;
  free(support_normal);
  free(support);
  free(normal);
  return allowed;
}

/* ---- making it ------------------------------------------------------------------ */

/* Opens (creating when missing) the folder part inside the folder at, never
 * following a link. */
static int open_part(int at, const char* part, mode_t mode) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(at, part, flags);
  if (fd < 0 && errno == ENOENT) {
    if (mkdirat(at, part, mode) != 0 && errno != EEXIST) return -1;
    fd = openat(at, part, flags);
  }
  if (fd < 0 && errno == ENOTDIR) {
    /* A link to a folder reports ENOTDIR under O_NOFOLLOW: tell it apart. */
    struct stat entry;
    if (fstatat(at, part, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
      errno = ELOOP;
    else
      errno = ENOTDIR;
  }
  return fd;
}

int queuetools_prepare_spool_folder(const char* path, uid_t owner, gid_t group) {
  char* normal = normalise(path);
  if (!normal || strcmp(normal, "/") == 0) {
    free(normal);
    return EINVAL;
  }
  int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = folder < 0 ? errno : 0;
  char* next = normal + 1;
  while (!error && next) {
    char* slash = strchr(next, '/');
    if (slash) *slash = '\0';
    const int part = open_part(folder, next, slash ? 0755 : 0770);
    if (part < 0) error = errno;
    close(folder);
    folder = part;
    next = slash ? slash + 1 : NULL;
  }
  if (!error && fchown(folder, owner, group) != 0) error = errno;
  if (!error && fchmod(folder, 0770) != 0) error = errno;
  if (folder >= 0) close(folder);
  free(normal);
  return error;
}
