/* orvoprnremc <printer name>
 *
 * Removes a device print queue: deletes the CUPS printer and the printer's
 * entry in the printer list. Runs as root (through pkexec from the printer
 * manager and the uninstaller). Exit status 0, also when there was no such
 * printer; 255 when the printer list could not be rewritten (it is then
 * left as it was). */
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
  return queuetools_remove_queue(argv[1]) == 0 ? 0 : 255;
}
