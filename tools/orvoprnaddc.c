/* orvoprnaddc <printer name> <printer model> <queue name> <folder name>
 *
 * Creates a device print queue: a CUPS printer with the model's PPD, whose
 * filter drops every job into the spool folder, and its entry in the
 * printer list. Runs as root (through pkexec from the printer manager).
 * A printer of that name is replaced only when it is one of ours (in the
 * printer list, or its PPD runs our filter). The spool folder is made for
 * lp and the shared group, or taken when it already is such a folder.
 * A spool folder belongs to one printer, and a printer moves to another
 * folder only while no job waits in its old one.
 * The look-up and every change happen under the printer list's lock, so
 * that concurrent runs do one after the other.
 *
 * Exit status 0 when the printer and its entry exist, 255 otherwise, with
 * one line on standard error saying why and no spool folder of its own
 * making left behind. */
#define _GNU_SOURCE
#include <ctype.h>
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "folderlisting.h"
#include "printerdesc.h"
#include "queuetools.h"

static const char* const ppds[PRINTERDESC_MODEL_COUNT] = {"varnix100.ppd", "varnix100i.ppd",
                                                           "varnix200.ppd"};

static int usage(void) {
  puts("orvoprnaddc - adding new Varnix printer");
  puts("Usage:");
  puts("orvoprnaddc <printer name> <printer model> <queue name> <folder name>");
  puts("printer name - printer name to create");
  puts("printer model - 0 - Varnix100, 1 - Varnix100i, 2 - Varnix200");
  puts("queue name - name of queue assotiated with printer");
  puts("folder name - folder where to place generated ps file (made when missing)");
  fflush(stdout);
  return 255;
}

/* The model as a decimal number written with digits alone (leading zeros
 * allowed); -1 for anything else, a blank, a sign or a letter included,
 * so that a model the caller did not mean is never taken. */
static int read_model(const char* text) {
  if (!*text) return -1;
  long value = 0;
  for (; *text; ++text) {
    if (!isdigit((unsigned char)*text) || value >= 1000) return -1;
    value = value * 10 + (*text - '0');
  }
  return (int)value;
}

/* Why the arguments are refused; null when they are not. */
static const char* refusal(const char* name, const char* queue, const char* folder) {
  if (!printerdesc_valid_name(name))
    return "the printer name must be 1 to 127 bytes of UTF-8 without blanks, control characters "
           "or any of / \\ ? ' \" # @";
  if (!*queue || !printerdesc_valid_text(queue, PRINTERDESC_QUEUE_MAX))
    return "the queue name must be 1 to 255 bytes of UTF-8 without control characters";
  if (!printerdesc_valid_text(folder, PRINTERDESC_FOLDER_MAX))
    return "the folder must be at most 1023 bytes of UTF-8 without control characters";
  const struct passwd* user = getpwuid(queuetools_desktop_user());
  return queuetools_spool_folder_refusal(folder, user ? user->pw_dir : NULL);
}

static int create_printer(const char* name, int model, char* why) {
  char* ppd_name = NULL;
  if (asprintf(&ppd_name, "PPDs/%s", ppds[model]) < 0) return -1;
  char* ppd = varnix_support_path(ppd_name);
  free(ppd_name);
  if (!ppd) return -1;
  char* lpadmin[] = {"lpadmin", "-p", (char*)name, "-E", "-v", "file:///dev/null", "-P", ppd, NULL};
  char said[QUEUETOOLS_REASON_SIZE];
  const int status = queuetools_run(QUEUETOOLS_LPADMIN, lpadmin, said, sizeof said);
  if (status != 0)
    snprintf(why, QUEUETOOLS_REASON_SIZE, "CUPS did not create the printer %s (lpadmin: status %d%s%.600s)",
             name, status, said[0] ? "; " : "", said);
  free(ppd);
  return status;
}

/* Whether a printer of that name may be replaced: ours or none. */
static int may_replace(const printerdesc_list* entries, const char* name, char* why) {
  if (printerdesc_find(entries, name)) return 1;
  switch (queuetools_cups_printer(name, why, QUEUETOOLS_REASON_SIZE)) {
    case QUEUETOOLS_NO_PRINTER:
    case QUEUETOOLS_OUR_PRINTER:
      return 1;
    case QUEUETOOLS_OTHER_PRINTER:
      snprintf(why, QUEUETOOLS_REASON_SIZE,
               "CUPS has a printer %s that is no device print queue of VarnixRIP; it is left as it is",
               name);
      return 0;
    default:
      return 0;
  }
}

/* Whether the folder is free for this printer: a spool folder belongs to
 * one printer, or the RIP would take one printer's jobs under the other's
 * job queue. The printer's own entry, which is replaced, does not count. */
static int folder_is_free(const printerdesc_list* entries, const char* name, const char* folder,
                          char* why) {
  char* wanted = queuetools_folder_identity(folder);
  int free_folder = wanted != NULL;
  for (size_t i = 0; free_folder && i < entries->count; ++i) {
    const printerdesc_entry* entry = &entries->entries[i];
    if (printerdesc_same_name(entry->name, name)) continue;
    char* used = queuetools_folder_identity(entry->folder);
    if (used && strcmp(used, wanted) == 0) {
      snprintf(why, QUEUETOOLS_REASON_SIZE,
               "%s is the spool folder of the printer %s already (written as %s); each printer needs a "
               "folder of its own",
               folder, entry->name, entry->folder);
      free_folder = 0;
    }
    free(used);
  }
  if (!wanted) snprintf(why, QUEUETOOLS_REASON_SIZE, "%s: %s", folder, strerror(ENOMEM));
  free(wanted);
  return free_folder;
}

/* Whether the printer may leave its old spool folder for this one: not
 * while jobs wait there, which nobody would take any more. */
static int leaves_no_jobs(const printerdesc_list* entries, const char* name, const char* folder,
                          char* why) {
  const printerdesc_entry* old = printerdesc_find(entries, name);
  if (!old) return 1;
  char* before = queuetools_folder_identity(old->folder);
  char* after = queuetools_folder_identity(folder);
  const int moves = !before || !after || strcmp(before, after) != 0;
  free(before);
  free(after);
  int more = 0;
  const size_t jobs = moves ? queuetools_jobs_waiting(old->folder, &more) : 0;
  if (jobs == 0 && !more) return 1;
  if (more)
    snprintf(why, QUEUETOOLS_REASON_SIZE,
             "the printer %s may have jobs waiting in its spool folder %s, which holds more than %d entries and "
             "which nobody would take once it moves to %s: let the RIP take them (or remove them), then add the "
             "printer again",
             old->name, old->folder, VARNIX_LISTING_MOST, folder);
  else
    snprintf(why, QUEUETOOLS_REASON_SIZE,
             "the printer %s has %zu %s waiting in its spool folder %s, which nobody would take once it "
             "moves to %s: let the RIP take them (or remove them), then add the printer again",
             old->name, jobs, jobs == 1 ? "job" : "jobs", old->folder, folder);
  return 0;
}

/* The printer and its entry, replacing those of the same name; the spool
 * folder made or taken. */
static int replace(const char* list, const char* name, int model, const char* queue,
                   const char* folder, uid_t lp, gid_t group, char* why) {
  queuetools_made made;
  if (queuetools_prepare_spool_folder(folder, lp, group, &made, why) != 0) return 255;

  int status = 255;
  if (queuetools_remove_queue(list, name, why, QUEUETOOLS_REASON_SIZE) == 0 &&
      create_printer(name, model, why) == 0) {
    const printerdesc_entry entry = {(char*)name, model, (char*)queue, (char*)folder};
    const int error = printerdesc_append_locked(list, &entry);
    if (error == 0) {
      status = 0;
    } else {
      snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be written: %s", list, strerror(error));
      /* A printer without an entry would fail every job: take it away. */
      char* lpadmin[] = {"lpadmin", "-x", (char*)name, NULL};
      queuetools_run(QUEUETOOLS_LPADMIN, lpadmin, NULL, 0);
    }
  }
  if (status != 0) queuetools_undo_spool_folder(&made);
  queuetools_made_free(&made);
  return status;
}

/* Everything after the checks of the arguments, under the list's lock. */
static int add(const char* list, const char* name, int model, const char* queue, const char* folder,
               uid_t lp, gid_t group, char* why) {
  printerdesc_list entries;
  const int error = printerdesc_read(list, &entries);
  if (error) {
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be read: %s", list, strerror(error));
    return 255;
  }
  int status = 255;
  if (may_replace(&entries, name, why) && folder_is_free(&entries, name, folder, why) &&
      leaves_no_jobs(&entries, name, folder, why))
    status = replace(list, name, model, queue, folder, lp, group, why);
  printerdesc_free(&entries);
  return status;
}

int main(int argc, char** argv) {
  umask(022);  /* folders made on the way must stay open to lp */
  if (argc < 5) {
    usage();
    queuetools_say("4 arguments are needed, %d given", argc - 1);
    return 255;
  }
  const char* name = argv[1];
  const int model = read_model(argv[2]);
  const char* queue = argv[3];
  const char* folder = argv[4];
  if (model < 0 || model >= PRINTERDESC_MODEL_COUNT) {
    usage();
    queuetools_say("the printer model must be 0, 1 or 2, not \"%s\"", argv[2]);
    return 255;
  }
  const char* refused = refusal(name, queue, folder);
  if (refused) {
    queuetools_say("%s", refused);
    return 255;
  }

  /* The filter runs as lp; the people who run the RIP are the shared group. */
  const struct passwd* lp = getpwnam(QUEUETOOLS_SPOOL_OWNER);
  const struct group* group = getgrnam(VARNIX_SHARED_GROUP);
  if (!lp || !group) {
    queuetools_say("the %s %s does not exist on this system", lp ? "group" : "user",
                   lp ? VARNIX_SHARED_GROUP : QUEUETOOLS_SPOOL_OWNER);
    return 255;
  }
  const uid_t lp_uid = lp->pw_uid;
  const gid_t group_gid = group->gr_gid;

  char* list = NULL;
  const int lock = queuetools_lock_list(&list);
  if (lock < 0) return 255;
  char why[QUEUETOOLS_REASON_SIZE] = "";
  const int status = add(list, name, model, queue, folder, lp_uid, group_gid, why);
  printerdesc_unlock(lock);
  free(list);
  if (status != 0) queuetools_say("%s", why[0] ? why : "the printer could not be added");
  return status;
}
