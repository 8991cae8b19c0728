/* orvoprnaddc <printer name> <printer model> <queue name> <folder name>
 *
 * Creates a device print queue: a CUPS printer with the model's PPD, whose
 * filter drops every job into the spool folder, and its entry in the
 * printer list. Runs as root (through pkexec from the printer manager).
 * Exit status 0 when the printer and its entry exist, 255 otherwise. */
#define _GNU_SOURCE
#include <ctype.h>
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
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
  puts("folder name - folder where to place generated ps file (MUST EXIST)");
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

static int create_printer(const char* name, int model) {
  char* ppd_name = NULL;
  if (asprintf(&ppd_name, "PPDs/%s", ppds[model]) < 0) return -1;
  char* ppd = varnix_support_path(ppd_name);
  free(ppd_name);
  if (!ppd) return -1;
  char* lpadmin[] = {"lpadmin", "-p", (char*)name, "-E", "-v", "file:///dev/null", "-P", ppd, NULL};
  const int status = queuetools_run(QUEUETOOLS_LPADMIN, lpadmin);
  free(ppd);
  return status;
}

int main(int argc, char** argv) {
  umask(022);  /* folders made on the way must stay open to lp */
  if (argc < 5) return usage();
  const char* name = argv[1];
  const int model = read_model(argv[2]);
  const char* queue = argv[3];
  const char* folder = argv[4];
  const uid_t desktop_user = queuetools_desktop_user();
  const struct passwd* user = getpwuid(desktop_user);
  if (model < 0 || model >= PRINTERDESC_MODEL_COUNT || !printerdesc_valid_name(name) ||
      !printerdesc_valid_text(queue, PRINTERDESC_QUEUE_MAX) ||
      !printerdesc_valid_text(folder, PRINTERDESC_FOLDER_MAX) ||
      !queuetools_spool_folder_allowed(folder, user ? user->pw_dir : NULL))
    return usage();

  /* The filter runs as lp: the group lp may write into the folder. */
  const struct group* lp = getgrnam("lp");
  if (!lp) return 255;
  const int folder_error = queuetools_prepare_spool_folder(folder, desktop_user, lp->gr_gid);
  if (folder_error == ELOOP || folder_error == ENOTDIR) return usage();
  if (folder_error) return 255;

  if (queuetools_remove_queue(name) != 0) return 255;
  if (create_printer(name, model) != 0) return 255;

  char* list = printerdesc_default_path();
  const printerdesc_entry entry = {(char*)name, model, (char*)queue, (char*)folder};
  if (!list || printerdesc_append(list, &entry) != 0) {
    /* A printer without an entry would fail every job: take it away. */
    char* lpadmin[] = {"lpadmin", "-x", (char*)name, NULL};
    queuetools_run(QUEUETOOLS_LPADMIN, lpadmin);
    free(list);
    return 255;
  }
  free(list);
  return 0;
}
