/*
 * Backs the queue tools: starts lpadmin, asks CUPS whether a printer runs our filter, removes
 * queues together with their list entries, and judges, makes, empties and undoes spool folders.
 * Removing a queue goes to CUPS first and to the printer list second, under the list lock that the
 * caller has taken. Making a spool folder walks down the path without following links and records
 * which parts are new, so that a failure, or a later undo, takes away only those. One rule about
 * what a spool folder may hold decides both which existing folders are accepted and which entries
 * cleaning deletes.
 */
#define _GNU_SOURCE
#include "queuetools.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "folderlisting.h"
#include "nofollowpath.h"
#include "printerdesc.h"

extern char** environ;

/* ---- saying why ------------------------------------------------------------------ */

void queuetools_say(const char* format, ...) {
  /* Twice the size of a reason, so that a full reason still fits with the words a caller puts
     around it; vsnprintf cuts anything longer. */
  char reason[QUEUETOOLS_REASON_SIZE * 2];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  /* Messages can carry text from CUPS or file names; with line ends turned into blanks, one call
     gives exactly one line on stderr. */
  for (char* at = reason; *at; ++at)
    if (*at == '\n' || *at == '\r') *at = ' ';
  fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason);
  fflush(stderr);
}

/* ---- starting lpadmin ---------------------------------------------------------------- */

/* The last line of text that is not blank, into errors. */
static void keep_last_line(const char* text, size_t length, char* errors, size_t size) {
  /* Line ends and blanks at the end go first, otherwise the last line would often be empty: "a\nb
     \n" gives "b". Text of nothing but these gives an empty string. */
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
    length--;
  size_t start = length;
  while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') start--;
  snprintf(errors, size, "%.*s", (int)(length - start), text + start);
}

/* Runs program (a path, as posix_spawn does not search PATH) and waits for it. Returns its exit
   status, or -1 when it could not be started, could not be waited for or was ended by a signal.
   errors may be null; otherwise it receives the last line the program wrote to stderr, or why it
   did not start. */
int queuetools_run(const char* program, char* const argv[], char* errors, size_t size) {
  if (errors && size) errors[0] = '\0';
  int pipe_fds[2];
  /* Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on its stderr
     does not inherit that flag and stays open. */
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  pid_t child;
  const int spawned = posix_spawn(&child, program, &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  /* The parent has to give up its own write end, or the read below would never see the end of the
     pipe. */
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    if (errors && size) snprintf(errors, size, "%s cannot be started: %s", program, strerror(spawned));
    return -1;
  }
  /* What lpadmin says; the end of a long text is what matters. */
  char text[8192];
  size_t used = 0;
  /* The pipe is emptied before waitpid: a child with more to say than a pipe holds would block in
     write, and waiting for it first would never end. */
  for (;;) {
    char buffer[4096];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      /* When the 8192 bytes are full, the later half moves to the front and reading goes on behind
         it, so at least the last 4096 bytes are kept however much arrives. */
      if (used == sizeof text) {
        memmove(text, text + sizeof text / 2, sizeof text / 2);
        used = sizeof text / 2;
      }
      text[used++] = buffer[i];
    }
  }
  close(pipe_fds[0]);
  int status;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (errors && size) keep_last_line(text, used, errors, size);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* ---- is it ours? ------------------------------------------------------------------------ */

/* Whether a PPD line "*cupsFilter: ..." or "*cupsFilter2: ..." runs our
 * filter: its program, the last word in the quotes, is orvostarter. */
static int line_runs_our_filter(const char* line, size_t length) {
  /* The colon belongs to each key, so "*cupsFilter2:" does not match the first one. */
  static const char* const keys[] = {"*cupsFilter:", "*cupsFilter2:"};
  int filter_line = 0;
  for (size_t i = 0; i < 2; ++i)
    if (strncmp(line, keys[i], strlen(keys[i])) == 0) filter_line = 1;
  if (!filter_line) return 0;
  /* The line is not NUL-terminated at its end, so the search for the closing quote goes backwards
     within length. In *cupsFilter: "application/vnd.cups-postscript 0 orvostarter" the word found
     runs from the last blank to that quote. A "/" also starts a word, so a filter given with its
     full path matches too. */
  const char* close_quote = memrchr(line, '"', length);
  if (!close_quote || close_quote == line) return 0;
  const char* word_end = close_quote;
  while (word_end > line && word_end[-1] == ' ') word_end--;
  const char* word = word_end;
  while (word > line && word[-1] != ' ' && word[-1] != '"' && word[-1] != '/') word--;
  /* The lengths are compared as well, so that a longer name such as "orvostarter2" does not count. */
  return (size_t)(word_end - word) == strlen("orvostarter") &&
         strncmp(word, "orvostarter", strlen("orvostarter")) == 0;
}

static int ppd_runs_our_filter(const char* text, size_t size) {
  size_t start = 0;
  while (start < size) {
    const char* end = memchr(text + start, '\n', size - start);
    /* A last line without a line end reaches to the end of the text; start then passes size and
       the loop stops. */
    const size_t length = end ? (size_t)(end - (text + start)) : size - start;
    if (line_runs_our_filter(text + start, length)) return 1;
    start += length + 1;
  }
  return 0;
}

/* The resource of a printer's PPD, its name percent-encoded. */
static void ppd_resource(const char* name, char* resource, size_t size) {
  size_t used = (size_t)snprintf(resource, size, "/printers/");
  /* Eight bytes stay in reserve: one character takes up to three ("%C3"), and ".ppd" with its NUL
     takes five. A name too long for the buffer is cut but still ends in ".ppd". "Büro" in UTF-8
     becomes "/printers/B%C3%BCro.ppd". */
  for (const unsigned char* at = (const unsigned char*)name; *at && used + 8 < size; ++at) {
    if ((*at >= 'A' && *at <= 'Z') || (*at >= 'a' && *at <= 'z') || (*at >= '0' && *at <= '9') ||
        *at == '-' || *at == '_' || *at == '.' || *at == '~')
      resource[used++] = (char)*at;
    else
      used += (size_t)snprintf(resource + used, size - used, "%%%02X", *at);
  }
  snprintf(resource + used, size - used, ".ppd");
}

/* Whether CUPS knows the printer: 1, 0, or -1 when it does not answer. */
static int cups_has_printer(http_t* http, const char* name, char* why, size_t size) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", NULL, "localhost", 0,
                   "/printers/%s", name);
  /* Asks for a single attribute, as only the status of the answer matters. cupsDoRequest frees the
     request itself; the response is ours to delete. */
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", NULL,
               "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  const ipp_status_t status = cupsLastError();
  ippDelete(response);
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return 0;
  /* The successful IPP statuses sort below the errors, up to this one, so success with remarks
     also means that the printer exists. */
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return 1;
  snprintf(why, size, "CUPS does not answer: %s", cupsLastErrorString());
  return -1;
}

/* Sorts a printer into ours, another's, none or unknown. Unknown means that CUPS or the PPD could
   not be asked, and why then holds the reason; callers must not take it for "no such printer". why
   must have room for at least the NUL. */
queuetools_printer queuetools_cups_printer(const char* name, char* why, size_t size) {
  why[0] = '\0';
  http_t* http = httpConnect2(cupsServer(), ippPort(), NULL, AF_UNSPEC, cupsEncryption(), 1,
                              30000, NULL);
  if (!http) {
    snprintf(why, size, "CUPS (%s) does not answer: %s", cupsServer(), cupsLastErrorString());
    return QUEUETOOLS_CUPS_UNKNOWN;
  }
  queuetools_printer answer = QUEUETOOLS_CUPS_UNKNOWN;
  const int known = cups_has_printer(http, name, why, size);
  if (known == 0) answer = QUEUETOOLS_NO_PRINTER;
  if (known == 1) {
    /* A printer without a PPD (a raw queue, say) is not ours either. */
    FILE* ppd = tmpfile();
    char resource[1024];
    ppd_resource(name, resource, sizeof resource);
    /* The printer exists from here on, so it counts as another's until its PPD proves that it runs
       our filter. */
    answer = QUEUETOOLS_OTHER_PRINTER;
    if (!ppd) {
      snprintf(why, size, "the printer's PPD cannot be read: %s", strerror(errno));
      answer = QUEUETOOLS_CUPS_UNKNOWN;
    } else if (cupsGetFd(http, resource, fileno(ppd)) == HTTP_STATUS_OK) {
      /* The download leaves the file offset at the end; pread with offset 0 reads from the start
         without moving it back. */
      const off_t length = lseek(fileno(ppd), 0, SEEK_END);
      char* text = length > 0 ? malloc((size_t)length) : NULL;
      if (text && pread(fileno(ppd), text, (size_t)length, 0) == length &&
          ppd_runs_our_filter(text, (size_t)length))
        answer = QUEUETOOLS_OUR_PRINTER;
      free(text);
    }
    if (ppd) fclose(ppd);
  }
  httpClose(http);
  return answer;
}

/* ---- the printer list ----------------------------------------------------------------------- */

int queuetools_lock_list(char** list) {
  *list = printerdesc_default_path();
  const int lock = *list ? printerdesc_lock(*list) : -1;
  /* Without a path no lock was tried and errno says nothing, hence ENOMEM in that case. On success
     the caller owns both the path in *list and the descriptor, and changes the list with the
     _locked calls while it holds them. */
  if (lock < 0) {
    queuetools_say("the printer list %s cannot be locked: %s", *list ? *list : "printerdesc",
                   strerror(*list ? errno : ENOMEM));
    free(*list);
    *list = NULL;
  }
  return lock;
}

/* ---- removing a queue --------------------------------------------------------------------- */

int queuetools_remove_queue(const char* list, const char* name, char* why, size_t size) {
  /* The caller must hold the lock from queuetools_lock_list, because the entry is removed with the
     _locked call. CUPS comes first: were the entry removed first and lpadmin then failed, a living
     printer would be missing from the list. */
  char* lpadmin[] = {"lpadmin", "-x", (char*)name, NULL};
  char said[QUEUETOOLS_REASON_SIZE];
  const int status = queuetools_run(QUEUETOOLS_LPADMIN, lpadmin, said, sizeof said);
  if (status != 0) {
    /* lpadmin fails too for a printer that CUPS does not have, and then
     * the entry goes all the same. One that CUPS keeps, or a CUPS that
     * does not answer, keeps the entry: the printer is still there and
     * must stay removable. */
    char asked[QUEUETOOLS_REASON_SIZE];
    /* An unknown answer counts like a printer that is still there. Only a clear "not found" lets
       the entry go: if someone already deleted the queue in CUPS, lpadmin fails, but the entry is
       still removed and the result is 0. */
    if (queuetools_cups_printer(name, asked, sizeof asked) != QUEUETOOLS_NO_PRINTER) {
      snprintf(why, size, "CUPS did not remove the printer %s (lpadmin: status %d%s%.600s); it stays in the printer list",
               name, status, said[0] ? "; " : "", said);
      return EBUSY;
    }
  }
  /* No pointer for "removed" is passed, since a list that has no such entry is no error here. */
  const int error = printerdesc_remove_locked(list, name, NULL);
  if (error) snprintf(why, size, "%s cannot be rewritten: %s", list, strerror(error));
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
  /* strtol skips leading blanks and takes a sign, so the first character has to be a digit: "1000"
     gives 1000, while "+5", " 5" and "5x" give -1. */
  if (errno || *end || value < 0 || text[0] < '0' || text[0] > '9') return -1;
  return value;
}

/* The user behind the tool rather than the root it may run as: pkexec and sudo each leave the
   caller's id in their variable. With neither set to a usable number, it is the real user id of
   this process. */
uid_t queuetools_desktop_user(void) {
  long uid = uid_from("PKEXEC_UID");
  if (uid < 0) uid = uid_from("SUDO_UID");
  return uid < 0 ? getuid() : (uid_t)uid;
}

/* ---- where a spool folder may be ---------------------------------------------- */

/* Whether normal is tree or lies below it (both normalised). */
static int within(const char* normal, const char* tree) {
  /* The character after the prefix decides: "/home/a" lies within "/home", "/homework" does not. A
     tree of "/" matches only "/" itself, as no second slash follows it. */
  const size_t length = strlen(tree);
  return strncmp(normal, tree, length) == 0 && (normal[length] == '\0' || normal[length] == '/');
}

/* The path with single "/" separators and no final "/"; null when it is
 * not absolute or has "." or ".." parts. "/" stays "/". */
static char* normalise(const char* path) {
  nofollow_parts parts;
  char* normal = nofollow_split(path, &parts) == 0 ? nofollow_join(&parts, parts.count) : NULL;
  nofollow_parts_free(&parts);
  return normal;
}

/* Returns a fixed sentence, not to be freed, for the first rule that the path breaks, or null when
   it may be used. home may be null, which leaves out the rule about the user's home. The path is
   compared as text, in normalised form, so "/srv//jobs/" is judged as "/srv/jobs". */
const char* queuetools_spool_folder_refusal(const char* path, const char* home) {
  static const char* const system_trees[] = {"/bin",  "/boot", "/dev",   "/etc",  "/home",
                                             "/lib",  "/lib32", "/lib64", "/libx32", "/proc",
                                             "/root", "/run",  "/sbin",  "/sys",  "/usr"};
  char* normal = normalise(path);
  if (!normal) return "the folder must be a full path (beginning with \"/\") without \".\" or \"..\" parts";
  const char* refusal = NULL;
  /* No second slash means "/" or one part, such as "/opt"; at least two parts are needed. */
  if (!strchr(normal + 1, '/')) refusal = "the folder may not be \"/\" or a folder directly in it";
  for (size_t i = 0; !refusal && i < sizeof system_trees / sizeof *system_trees; ++i)
    if (within(normal, system_trees[i]))
      refusal = "the folder may not lie in a home folder or in a folder of the system";
  if (!refusal && within(normal, "/var") && !within(normal, "/var/spool/varnixrip"))
    refusal = "the folder may not lie in /var, except below /var/spool/varnixrip/";
  if (!refusal && strcmp(normal, "/var/spool/varnixrip") == 0)
    refusal = "the folder must be a folder below /var/spool/varnixrip/, not that folder itself";
  if (!refusal && home) {
    /* A home of "/" is passed over, as it names no folder of a user's own. */
    char* home_normal = normalise(home);
    if (home_normal && strcmp(home_normal, "/") != 0 && within(normal, home_normal))
      refusal = "the folder may not lie in the user's home folder, which lp cannot enter";
    free(home_normal);
  }
  if (!refusal) {
    /* Checked both ways, since a spool folder above the support folder would contain it. When the
       support folder cannot be named or normalised, the path is refused. */
    char* support = varnix_support_path(NULL);
    char* support_normal = support ? normalise(support) : NULL;
    if (!support_normal || within(normal, support_normal) || within(support_normal, normal))
      refusal = "the folder may not lie in the support folder of VarnixRIP or above it";
    free(support_normal);
    free(support);
  }
  free(normal);
  return refusal;
}

int queuetools_spool_folder_allowed(const char* path, const char* home) {
  return queuetools_spool_folder_refusal(path, home) == NULL;
}

/* ---- telling folders apart ------------------------------------------------------ */

/* The parts of an absolute path as written, "." and ".." included. */
static int split_as_written(const char* path, nofollow_parts* parts) {
  /* Set before anything can fail, so that the caller can free parts after an error too; on ENOMEM
     they hold the names split so far. */
  parts->part = NULL;
  parts->count = 0;
  char* copy = strdup(path);
  if (!copy) return ENOMEM;
  int error = 0;
  char* state = NULL;
  for (char* part = strtok_r(copy, "/", &state); part && !error; part = strtok_r(NULL, "/", &state)) {
    char** grown = realloc(parts->part, (parts->count + 1) * sizeof *parts->part);
    char* name = strdup(part);
    /* A successful realloc has already released the old array, so the new one must be kept even
       when the copy of the name failed. */
    if (grown) parts->part = grown;
    if (!grown || !name) {
      free(name);
      error = ENOMEM;
    } else {
      parts->part[parts->count++] = name;
    }
  }
  free(copy);
  return error;
}

/* Appends name to the absolute path in text (a new string): "." changes
 * nothing, ".." takes the last part away. */
static char* tidy_append(char* text, const char* name) {
  /* Takes over text: the result is the same string or a new one in its place, and null, with text
     freed, when memory runs out. A null text passes through. */
  if (!text || strcmp(name, ".") == 0) return text;
  if (strcmp(name, "..") == 0) {
    char* slash = strrchr(text, '/');
    /* The root keeps its slash: "/a/b" becomes "/a", "/a" becomes "/", and "/" stays. */
    if (slash) slash[slash == text ? 1 : 0] = '\0';
    return text;
  }
  char* longer = NULL;
  const int length = asprintf(&longer, "%s%s%s", text, strcmp(text, "/") == 0 ? "" : "/", name);
  free(text);
  return length < 0 ? NULL : longer;
}

/* A path in one form for comparing two folders that may not exist yet; a new string, or null for a
   path that is not absolute or cannot be resolved. If "/srv" links to "/data" and holds no "jobs",
   "/srv/jobs/new" gives "/data/jobs/new". The ".." parts stay in until realpath has seen them,
   because after a link they lead to the parent of its target. */
char* queuetools_folder_identity(const char* path) {
  if (!path || path[0] != '/') return NULL;
  nofollow_parts parts;
  if (split_as_written(path, &parts) != 0) {
    nofollow_parts_free(&parts);
    return NULL;
  }
  /* The longest beginning that exists, resolved by the system. */
  char* identity = NULL;
  /* Starts one too high because the loop condition counts down before each try: the whole path
     comes first, then one part less each time. After a hit, existing is the number of parts
     resolved, and the rest is appended as text. */
  size_t existing = parts.count + 1;
  while (!identity && existing-- > 0) {
    char* written = nofollow_join(&parts, existing);
    if (!written) break;
    identity = realpath(written, NULL);
    free(written);
  }
  for (size_t i = existing; identity && i < parts.count; ++i) identity = tidy_append(identity, parts.part[i]);
  nofollow_parts_free(&parts);
  return identity;
}

/* ---- jobs in a spool folder ----------------------------------------------------- */

typedef struct job_count {
  int all;
  size_t count;
} job_count;

static int count_job(void* context, int folder, const char* name) {
  job_count* jobs = context;
  struct stat info;
  /* Links are not followed and do not count, nor does a file that vanished since the listing read
     its name. */
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return 0;
  if (jobs->all || name[0] != '.' || strncmp(name, ".orvostarter-", 13) == 0) jobs->count++;
  return 0;
}

/* The regular files in the open folder whose names the filter or the RIP
 * gives jobs: every name that is not hidden, and the filter's unfinished
 * ".orvostarter-" files; with all, every regular file. *more becomes 1 when
 * the folder holds more entries than a listing looks at. */
static size_t count_jobs(int folder, int all, int* more) {
  /* The caller's *more is only ever raised to 1 here, so one flag can gather the results of
     several folders. */
  job_count jobs = {all, 0};
  int cut = 0;
  varnix_list_folder(folder, VARNIX_LISTING_MOST, count_job, &jobs, &cut);
  if (cut) *more = 1;
  return jobs.count;
}

/* The jobs directly in the folder plus those in ".ripping". Three waiting files and one being
   ripped give 4. A folder that is missing or cannot be opened gives 0. With *more at 1 the number
   is a lower bound. */
size_t queuetools_jobs_waiting(const char* path, int* more) {
  nofollow_parts parts;
  size_t count = 0;
  int ignored = 0;
  if (!more) more = &ignored;
  *more = 0;
  if (nofollow_split(path, &parts) == 0 && parts.count > 0) {
    const int parent = nofollow_open_parent(&parts, parts.count - 1, NULL);
    const int folder = parent >= 0 ? nofollow_open_folder(parent, parts.part[parts.count - 1], 0, 0, NULL) : -1;
    if (folder >= 0) {
      count = count_jobs(folder, 0, more);
      /* Everything regular in here counts, hidden or not, hence all is 1; the first count passes
         over ".ripping" itself because it is a folder. */
      const int ripping = nofollow_open_folder(folder, ".ripping", 0, 0, NULL);
      if (ripping >= 0) {
        count += count_jobs(ripping, 1, more);
        close(ripping);
      }
      close(folder);
    }
    if (parent >= 0) close(parent);
  }
  nofollow_parts_free(&parts);
  return count;
}

/* ---- making it ------------------------------------------------------------------ */

static int ends_with(const char* text, const char* end) {
  const size_t length = strlen(text), end_length = strlen(end);
  /* Something has to stand before the ending, so a name that is just the ending does not match. */
  return length > end_length && strcmp(text + length - end_length, end) == 0;
}

/* Whether an entry of a spool folder is one that a spool folder holds. */
static int spool_entry(int folder, const char* name) {
  struct stat info;
  /* Two folders, ".ripping" and ".failed", and two kinds of regular file belong here: visible
     names ending in ".ps" and hidden ".orvostarter-….tmp" ones. "a.ps" passes; a link or a folder
     of that name does not. Widening this rule also widens what clean_told deletes. */
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (strcmp(name, ".ripping") == 0 || strcmp(name, ".failed") == 0) return S_ISDIR(info.st_mode);
  if (!S_ISREG(info.st_mode)) return 0;
  if (name[0] == '.') return strncmp(name, ".orvostarter-", 13) == 0 && ends_with(name, ".tmp");
  return ends_with(name, ".ps");
}

/* ---- cleaning it ------------------------------------------------------------------ */

typedef struct cleaning {
  /* The normalised path, put before the relative names when something is reported; it must outlive
     the cleaning. */
  const char* folder;
  queuetools_left_fn left;
  void* context;
} cleaning;

static void tell_left(void* context, const char* relative, int is_folder, int error) {
  (void)is_folder;
  const cleaning* how = context;
  if (!how->left) return;
  char* path = NULL;
  /* The joined path lives only for the call, so a callback that wants to keep it has to copy it. */
  if (asprintf(&path, "%s/%s", how->folder, relative) < 0) return;
  how->left(how->context, path, error);
  free(path);
}

/* One round of cleaning: what a listing of the spool folder tells. */
typedef struct cleaning_round {
  const cleaning* how;
  int error; /* the first */
  /* Shows whether a round made headway; without any, another round would list the same entries
     again. */
  size_t removed;
} cleaning_round;

static int clean_told(void* context, int folder, const char* name) {
  cleaning_round* round = context;
  if (!spool_entry(folder, name)) return 0;
  /* A failed removal is noted, but the listing goes on, so one stubborn job does not keep the
     others from being removed. Entries that are no spool entries were passed over above. */
  const int removal = nofollow_remove_tree(folder, name, tell_left, (void*)round->how);
  if (!round->error) round->error = removal;
  if (!removal) round->removed++;
  return 0;
}

/* Cleans the open spool folder in rounds, each listing what the rounds
 * before left, until a listing takes in the whole folder. A round that
 * leaves a job, or removes nothing, ends them: what lies beyond its listing
 * stays, and the folder is told as left (VARNIX_LISTING_CUT). 0, or the
 * first error. */
static int clean_folder(int folder, const cleaning* how) {
  /* If a listing took in 100 entries, 250 jobs would go in rounds of 100, 100 and 50, the last one
     not cut. A further round follows only one that removed something without an error, which
     bounds the loop while nothing new arrives. */
  for (;;) {
    cleaning_round round = {how, 0, 0};
    int cut = 0;
    const int listed = varnix_list_folder(folder, VARNIX_LISTING_MOST, clean_told, &round, &cut);
    if (listed) return listed;
    if (!cut) return round.error;
    if (round.error || round.removed == 0) {
      if (how->left) how->left(how->context, how->folder, VARNIX_LISTING_CUT);
      return round.error ? round.error : VARNIX_LISTING_CUT;
    }
  }
}

/* Empties the spool folder but leaves the folder itself. EPERM for a path that the folder rules
   refuse, 0 when the folder does not exist. left may be null; otherwise it hears of what stayed,
   together with context. */
int queuetools_clean_spool_folder(const char* path, const char* home, queuetools_left_fn left, void* context) {
  if (!queuetools_spool_folder_allowed(path, home)) return EPERM;
  nofollow_parts parts;
  int error = nofollow_split(path, &parts);
  char* normal = error ? NULL : nofollow_join(&parts, parts.count);
  int folder = -1;
  if (!error && (parts.count == 0 || !normal)) error = parts.count == 0 ? EINVAL : ENOMEM;
  if (!error) {
    const int parent = nofollow_open_parent(&parts, 0, NULL);
    folder = parent >= 0 ? nofollow_open_folder(parent, parts.part[parts.count - 1], 0, 0, NULL) : -1;
    /* errno is read before parent is closed, as close may change it. A missing folder, or a
       missing parent, has nothing to clean and is no error. */
    if (folder < 0) error = errno == ENOENT ? 0 : errno;
    if (parent >= 0) close(parent);
  }
  if (folder >= 0) {
    const cleaning how = {normal, left, context};
    error = clean_folder(folder, &how);
    close(folder);
  }
  free(normal);
  nofollow_parts_free(&parts);
  return error;
}

typedef struct foreign_look {
  const char* path;
  char* why;
  int found;
} foreign_look;

/* Stops the listing at the first foreign entry by returning 1; that one name is enough for the
   refusal. */
static int look_for_foreign(void* context, int folder, const char* name) {
  foreign_look* look = context;
  if (spool_entry(folder, name)) return 0;
  snprintf(look->why, QUEUETOOLS_REASON_SIZE,
           "%s is not taken as a spool folder: it holds \"%s\", which is no spooled job", look->path, name);
  look->found = 1;
  return 1;
}

/* The first entry of the open folder that no spool folder holds, into
 * why; 0 when there is none. A folder that holds more entries than a
 * listing looks at cannot be told to hold none. */
static int foreign_entry(int folder, const char* path, char* why) {
  foreign_look look = {path, why, 0};
  int cut = 0;
  const int error = varnix_list_folder(folder, VARNIX_LISTING_MOST, look_for_foreign, &look, &cut);
  if (error) {
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be read: %s", path, strerror(error));
    return error;
  }
  if (!look.found && cut)
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s is not taken as a spool folder: it holds more than %d entries",
             path, VARNIX_LISTING_MOST);
  /* A cut listing refuses the folder even when nothing foreign was seen, because the entries
     beyond it are unknown. */
  return look.found || cut ? EEXIST : 0;
}

static void describe_owner(const struct stat* info, char* text, size_t size) {
  const struct passwd* user = getpwuid(info->st_uid);
  const struct group* group = getgrgid(info->st_gid);
  char uid[32], gid[32];
  snprintf(uid, sizeof uid, "%u", (unsigned)info->st_uid);
  snprintf(gid, sizeof gid, "%u", (unsigned)info->st_gid);
  /* The mask drops the file type and keeps the permissions with set-user-id, set-group-id and
     sticky, so a set-group-id folder shows as, say, 2770. An id without a name is shown as its
     number. */
  snprintf(text, size, "owner %s, group %s, mode %04o", user ? user->pw_name : uid,
           group ? group->gr_name : gid, (unsigned)(info->st_mode & 07777));
}

/* Takes a folder that was there: only a spool folder as this tool makes
 * them, with nothing foreign in it. */
static int accept_existing(int folder, const char* path, uid_t owner, gid_t group, char* why) {
  struct stat info;
  if (fstat(folder, &info) != 0) {
    const int error = errno;
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s: %s", path, strerror(error));
    return error;
  }
  /* Owner, group and every mode bit must match exactly. The folder is only looked at, never
     adjusted, so a refusal leaves it as it was. */
  if (info.st_uid != owner || info.st_gid != group ||
      (info.st_mode & 07777) != QUEUETOOLS_SPOOL_MODE) {
    char has[256];
    /* Written out before the next getgrgid, whose result may overwrite the group record used here. */
    describe_owner(&info, has, sizeof has);
    const struct group* shared = getgrgid(group);
    snprintf(why, QUEUETOOLS_REASON_SIZE,
             "%s exists and is not a spool folder (owner %s, group %s, mode %04o; it has %s): "
             "name a folder that does not exist yet",
             path, QUEUETOOLS_SPOOL_OWNER, shared ? shared->gr_name : VARNIX_SHARED_GROUP,
             QUEUETOOLS_SPOOL_MODE, has);
    return EEXIST;
  }
  return foreign_entry(folder, path, why);
}

/* The reason for a walk that stopped at the part index stopped. */
static void walk_failure(const nofollow_parts* parts, size_t stopped, int error, char* why) {
  /* stopped is an index while the join takes a count, hence the 1: for "/a/b/c" stopped at 1, the
     message names "/a/b". */
  char* at = nofollow_join(parts, stopped + 1);
  const char* where = at ? at : "a folder on the way";
  if (error == ELOOP)
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s is a symbolic link, which is not followed", where);
  else if (error == ENOTDIR)
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s is not a folder", where);
  else
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be made or opened: %s", where, strerror(error));
  free(at);
}

/* Makes the folder with its missing parents, or accepts one already made this way. Returns 0 or an
   error number, with the reason in why (null, or QUEUETOOLS_REASON_SIZE bytes). On success *made
   tells what was created, for queuetools_undo_spool_folder, and is freed with
   queuetools_made_free; on error the new folders are taken away again and *made is empty. */
int queuetools_prepare_spool_folder(const char* path, uid_t owner, gid_t group,
                                    queuetools_made* made, char* why) {
  char ignored[QUEUETOOLS_REASON_SIZE];
  if (!why) why = ignored;
  why[0] = '\0';
  queuetools_made record = {NULL, 0, 0};
  nofollow_parts parts;
  int error = nofollow_split(path, &parts);
  if (!error && parts.count == 0) error = EINVAL;
  if (error) {
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s is no full path of a folder", path);
    nofollow_parts_free(&parts);
    return error;
  }
  record.path = nofollow_join(&parts, parts.count);
  /* first equal to count means that nothing was created, so the undo has nothing to do until the
     flags below say otherwise. */
  record.count = record.first = parts.count;
  unsigned char* created = calloc(parts.count, 1);
  const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int folder = -1;
  if (!created || !record.path || root < 0) {
    /* errno belongs to the open of "/" and counts only when both allocations succeeded. */
    error = created && record.path ? errno : ENOMEM;
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s: %s", path, strerror(error));
  } else {
    /* Parents open to lp, the spool folder itself for nobody until it has
     * its owner and mode. */
    size_t stopped = 0;
    const int parent = nofollow_walk(root, &parts, 0, parts.count - 1, 0, 0755, created, &stopped);
    if (parent < 0) {
      error = errno;
      walk_failure(&parts, stopped, error, why);
    } else {
      int made_last = 0;
      folder = nofollow_open_folder(parent, parts.part[parts.count - 1], 0, 0700, &made_last);
      if (folder < 0) {
        error = errno;
        walk_failure(&parts, parts.count - 1, error, why);
      }
      /* Noted even when the folder could not be opened, since the undo works from these flags. */
      created[parts.count - 1] = (unsigned char)made_last;
      close(parent);
    }
    /* The lowest new part is enough, as everything below a new folder is new too. For "/srv/a/b"
       with only "/srv" there, the flags are 0, 1, 1 and first becomes 1. */
    for (size_t i = 0; i < parts.count; ++i)
      if (created[i] && record.first == parts.count) record.first = i;
  }
  /* Only a folder made in this call is given its owner and mode; one that was there goes to
     accept_existing, which changes nothing. */
  if (!error && created[parts.count - 1]) {
    /* Group first: changing the owner clears set-group-id. */
    if (fchown(folder, owner, group) != 0 || fchmod(folder, QUEUETOOLS_SPOOL_MODE) != 0) {
      error = errno;
      snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be given to its owner: %s", record.path,
               strerror(error));
    }
  } else if (!error) {
    error = accept_existing(folder, record.path, owner, group, why);
  }
  if (folder >= 0) close(folder);
  if (root >= 0) close(root);
  free(created);
  nofollow_parts_free(&parts);
  if (error) queuetools_undo_spool_folder(&record);
  /* The path in record passes to the caller on success, and is freed here when there was an error
     or nobody asked for it. */
  if (made && !error)
    *made = record;
  else
    queuetools_made_free(&record);
  if (made && error) *made = (queuetools_made){NULL, 0, 0};
  return error;
}

/* Removes the folders from made->first on, deepest first: with "/srv/a/b" and first 1, "b" goes,
   then "a", and "/srv" stays. Does nothing for an empty record. It does not free the record. */
void queuetools_undo_spool_folder(const queuetools_made* made) {
  if (!made || !made->path || made->first >= made->count) return;
  nofollow_parts parts;
  if (nofollow_split(made->path, &parts) == 0 && parts.count == made->count) {
    for (size_t i = parts.count; i-- > made->first;) {
      /* Borrows the array of parts with a smaller count and must not be freed on its own. */
      nofollow_parts upto = {parts.part, i + 1};
      const int parent = nofollow_open_parent(&upto, 0, NULL);
      if (parent < 0) break;
      /* AT_REMOVEDIR removes only an empty folder. One that something was put into stays, and the
         loop ends there, since its parents cannot be empty either. */
      const int removed = unlinkat(parent, parts.part[i], AT_REMOVEDIR);
      close(parent);
      if (removed != 0) break;
    }
  }
  nofollow_parts_free(&parts);
}

void queuetools_made_free(queuetools_made* made) {
  if (!made) return;
  free(made->path);
  /* The struct itself belongs to the caller; with path at null, a second call or an undo
     afterwards does nothing. */
  made->path = NULL;
}
