/* orvoprnremc <printer name> [<printer name> ...]
 *
 * Removes device print queues: deletes each CUPS printer and the printer's
 * entry in the printer list, in the order given. Runs as root (through
 * pkexec from the printer manager and the uninstaller, which removes every
 * printer in one run, so that the password is asked once). Only printers
 * of the printer list, or whose PPD runs our filter, are removed; any
 * other printer is left alone. The look-up and the change of each happen
 * under the printer list's lock.
 *
 * Exit status 0 when every printer named has gone; 255 when one is still
 * there (CUPS did not remove it or did not answer: its entry stays, so
 * that it can be removed later), when a name is none of ours (somebody
 * else's printer, or no printer at all) or the printer list could not be
 * rewritten, with one line on standard error for each. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "printerdesc.h"
#include "queuetools.h"

/* Removes one printer; the caller holds the list's lock. */
static int remove_printer(const char* list, const char* name) {
  char why[QUEUETOOLS_REASON_SIZE] = "";
  printerdesc_list entries;
  const int error = printerdesc_read(list, &entries);
  if (error) {
    queuetools_say("%s: the printer list %s cannot be read: %s", name, list, strerror(error));
    return 255;
  }
  const int listed = printerdesc_find(&entries, name) != NULL;
  printerdesc_free(&entries);
  if (!listed) {
    switch (queuetools_cups_printer(name, why, sizeof why)) {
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
  if (queuetools_remove_queue(list, name, why, sizeof why) != 0) {
    queuetools_say("%s: %s", name, why);
    return 255;
  }
  return 0;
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
