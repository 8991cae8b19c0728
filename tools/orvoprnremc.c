/* orvoprnremc <printer name> [<printer name> ...]
 *
 * Removes device print queues: deletes each CUPS printer and the printer's
 * entry in the printer list, in the order given, and then the jobs left in
 * its spool folder (as CUPS drops a deleted queue's jobs), so that none is
 * taken again should the folder serve a printer later; the folder stays. Runs as root (through
 * pkexec from the printer manager and the uninstaller, which removes every
 * printer in one run, so that the password is asked once). Only printers
 * of the printer list, or whose PPD runs our filter, are removed; any
 * other printer is left alone. The look-up and the change of each happen
 * under the printer list's lock.
 *
 * Exit status 0 when every printer named has gone with its jobs; 255 when
 * one is still there (CUPS did not remove it or did not answer: its entry
 * stays, so that it can be removed later), when a name is none of ours
 * (somebody else's printer, or no printer at all), the printer list could
 * not be rewritten or jobs stayed in a spool folder, with one line on
 * standard error for each. */
#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "folderlisting.h"
#include "nofollowpath.h"
#include "printerdesc.h"
#include "queuetools.h"

/* The first path a cleaning left, and why. */
typedef struct first_left {
  char path[QUEUETOOLS_REASON_SIZE];
  int error;
} first_left;

static void note_left(void* context, const char* path, int error) {
  first_left* first = context;
  if (first->path[0]) return;
  snprintf(first->path, sizeof first->path, "%s", path);
  first->error = error;
}

/* Whether a printer still in the list uses the folder. */
static int folder_in_use(const char* list, const char* folder) {
  printerdesc_list entries;
  if (printerdesc_read(list, &entries) != 0) return 1; /* unknown: it may be */
  char* wanted = queuetools_folder_identity(folder);
  int used = wanted == NULL;
  for (size_t i = 0; !used && i < entries.count; ++i) {
    char* other = queuetools_folder_identity(entries.entries[i].folder);
    used = other && strcmp(other, wanted) == 0;
    free(other);
  }
  free(wanted);
  printerdesc_free(&entries);
  return used;
}

/* Removes the jobs left in the spool folder of a printer that has gone,
 * unless a printer still listed uses the folder too. */
static int remove_jobs(const char* list, const char* name, const char* folder) {
  if (folder_in_use(list, folder)) return 0;
  const struct passwd* user = getpwuid(queuetools_desktop_user());
  first_left first = {"", 0};
  const int error = queuetools_clean_spool_folder(folder, user ? user->pw_dir : NULL, note_left, &first);
  if (!error) return 0;
  if (first.path[0] && first.error == ELOOP)
    queuetools_say("%s was removed, but not every job in its spool folder: %s is nested more than %d folders deep",
                   name, first.path, NOFOLLOW_TREE_DEPTH);
  else if (first.path[0] && first.error == VARNIX_LISTING_CUT)
    queuetools_say("%s was removed, but not every job in its spool folder: %s holds more than %d entries",
                   name, first.path, VARNIX_LISTING_MOST);
  else if (first.path[0])
    queuetools_say("%s was removed, but not every job in its spool folder: %s: %s", name, first.path,
                   strerror(first.error));
  else if (error == EPERM)
    queuetools_say("%s was removed; its folder %s is no spool folder that may be cleaned, so what it holds stays",
                   name, folder);
  else if (error == ELOOP)
    queuetools_say("%s was removed; its spool folder %s is reached through a symbolic link, so what it holds stays",
                   name, folder);
  else
    queuetools_say("%s was removed, but its spool folder %s could not be cleaned: %s", name, folder, strerror(error));
  return 255;
}

/* Removes the printer and its entry; listed: it has one. */
static int remove_listed(const char* list, const char* name, int listed, char* why) {
  if (!listed) {
    switch (queuetools_cups_printer(name, why, QUEUETOOLS_REASON_SIZE)) {
      case QUEUETOOLS_NO_PRINTER:
        queuetools_say("%s is no device print queue of VarnixRIP: there is no printer of that name", name);
        return 255;
      case QUEUETOOLS_OUR_PRINTER:
        break;
      case QUEUETOOLS_OTHER_PRINTER:
        queuetools_say("%s is no device print queue of VarnixRIP; it is left as it is", name);
        return 255;
      default:
        queuetools_say("%s: %s", name, why);
        return 255;
    }
  }
  if (queuetools_remove_queue(list, name, why, QUEUETOOLS_REASON_SIZE) != 0) {
    queuetools_say("%s: %s", name, why);
    return 255;
  }
  return 0;
}

/* Removes one printer; the caller holds the list's lock. */
static int remove_printer(const char* list, const char* name) {
  char why[QUEUETOOLS_REASON_SIZE] = "";
  printerdesc_list entries;
  const int error = printerdesc_read(list, &entries);
  if (error) {
    queuetools_say("%s: the printer list %s cannot be read: %s", name, list, strerror(error));
    return 255;
  }
  const printerdesc_entry* entry = printerdesc_find(&entries, name);
  const int listed = entry != NULL;
  char* folder = entry ? strdup(entry->folder) : NULL;
  printerdesc_free(&entries);
  if (listed && !folder) {
    queuetools_say("%s: %s", name, strerror(ENOMEM));
    return 255;
  }
  const int status = remove_listed(list, name, listed, why);
  const int cleaned = status == 0 && folder ? remove_jobs(list, name, folder) : 0;
  free(folder);
  return status ? status : cleaned;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    puts("orvoprnremc - remove Varnix printer");
    puts("Usage:");
    puts("orvoprnremc <printer name>");
    puts("printer name - printer name to remove");
    return 0;
  }
  char* list = NULL;
  const int lock = queuetools_lock_list(&list);
  if (lock < 0) return 255;
  int status = 0;
  for (int i = 1; i < argc; ++i)
    if (remove_printer(list, argv[i]) != 0) status = 255;
  printerdesc_unlock(lock);
  free(list);
  return status;
}
