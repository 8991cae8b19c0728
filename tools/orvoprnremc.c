/* orvoprnremc <printer name> [<printer name> ...]
 *
 * Removes device print queues: deletes each CUPS printer and the printer's
 * entry in the printer list, in the order given. Runs as root (through
 * pkexec from the printer manager and the uninstaller, which removes every
 * printer in one run, so that the password is asked once). Exit status 0,
 * also when there was no such printer; 255 when the printer list could not
 * be rewritten for a name (the list then keeps that entry). */
#include <stdio.h>

#include "queuetools.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    puts("orvoprnremc - remove Varnix printer");
    puts("Usage:");
    puts("orvoprnremc <printer name>");
    puts("printer name - printer name to remove");
    return 0;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i)
    if (queuetools_remove_queue(argv[i]) != 0) status = 255;
  return status;
}
