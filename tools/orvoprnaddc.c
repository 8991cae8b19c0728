/* orvoprnaddc <printer name> <printer model> <queue name> <folder name>
 *
 * Creates a device print queue: a CUPS printer with the model's PPD, whose
 * filter drops every job into the spool folder, and its entry in the
 * printer list. Runs as root (through pkexec from the printer manager).
 * A printer of that name is replaced only when it is one of ours (in the
 * printer list, or its PPD runs our filter). The spool folder is made for
 * lp and the shared group, or taken when it already is such a folder.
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

/* Leading blanks, a sign, then digits up to the first other character; no
 * digit reads as 0. Values far out of range read as -1. */
static int read_model(const char* text) {
  while (isspace((unsigned char)*text)) text++;
  int negative = 0;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long value = 0;
  while (isdigit((unsigned char)*text) && value < 1000) value = value * 10 + (*text++ - '0');
  return negative ? (int)-value : (value >= 1000 ? -1 : (int)value);
}

/* Why the arguments are refused; null when they are not. */
static const char* refusal(const char* name, const char* queue, const char* folder) {
  if (!printerdesc_valid_name(name))
    return "the printer name must be 1 to 127 bytes of UTF-8 without blanks, control characters "
           "or any of / \\ ? ' \" # @";
  if (!printerdesc_valid_text(queue, PRINTERDESC_QUEUE_MAX))
    return "the queue name must be at most 255 bytes of UTF-8 without control characters";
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
static int may_replace(const char* list, const char* name, char* why) {
  printerdesc_list entries;
  const int error = printerdesc_read(list, &entries);
  if (error) {
    snprintf(why, QUEUETOOLS_REASON_SIZE, "%s cannot be read: %s", list, strerror(error));
    return 0;
  }
  const int listed = printerdesc_find(&entries, name) != NULL;
  printerdesc_free(&entries);
  if (listed) return 1;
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

/* Everything after the checks, under the list's lock. */
static int add(const char* list, const char* name, int model, const char* queue, const char* folder,
               uid_t lp, gid_t group, char* why) {
  if (!may_replace(list, name, why)) return 255;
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
