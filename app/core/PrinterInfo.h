// One device printer: a record of "printerdesc", or a printer share of the
// Samba configuration.
#pragma once

struct PrinterInfo {
  char name[256];     // print-queue name, NUL-terminated, cut to fit
  int model;          // 0 "Varnix 100", 1 "Varnix 100i", 2 "Varnix 200"
  char folder[1024];  // spool folder
  char queue[256];    // job queue name of the application
};
