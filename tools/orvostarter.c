/* orvostarter: the CUPS filter of the device print queues.
 *
 * CUPS runs it for each job: argv[0] the printer, argv[3] the title,
 * argv[6] the job file (absent when the data comes on standard input). It
 * writes the job, byte for byte, into the spool folder of the printer's
 * entry in the printer list, where the application's spool watcher finds
 * it. Exit status 0 when the job file is there; 255 otherwise, with
 * nothing left behind, so that CUPS stops the job as failed, and an
 * "ERROR:" line on standard error for each failure, which CUPS writes to
 * the job's log and shows as the printer's state message. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jobfile.h"
#include "printerdesc.h"

/* One line for CUPS: "ERROR: orvostarter: <reason>". */
static int fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
static int fail(const char* format, ...) {
  char reason[2048];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  for (char* at = reason; *at; ++at)
    if (*at == '\n' || *at == '\r') *at = ' ';
  fprintf(stderr, "ERROR: orvostarter: %s\n", reason);
  fflush(stderr);
  return 255;
}

/* A spool folder is for lp and the group of the queue editors only. One
 * that every user may enter is no spool folder of ours: a folder under /tmp,
 * say, that another user made again after a restart would receive every
 * job printed to the printer. */
static int closed_to_others(int fd, const char* folder, const char* printer) {
  struct stat info;
  if (fstat(fd, &info) != 0)
    return fail("the spool folder %s of the printer %s cannot be examined: %s", folder, printer,
                strerror(errno)),
           0;
  if ((info.st_mode & 0007) != 0)
    return fail("the spool folder %s of the printer %s is open to every user (mode %04o)", folder, printer,
                (unsigned)(info.st_mode & 07777)),
           0;
  return 1;
}

/* The printer's spool folder, open; -1 (said why) when the printer has no
 * entry or its folder is not an absolute path of a folder. */
static int open_spool_folder(const char* printer) {
  char* path = printerdesc_default_path();
  if (!path) return fail("out of memory"), -1;
  printerdesc_list list;
  const int error = printerdesc_read(path, &list);
  if (error) {
    fail("the printer list %s cannot be read: %s", path, strerror(error));
    free(path);
    return -1;
  }
  const printerdesc_entry* entry = printerdesc_find(&list, printer);
  int fd = -1;
  if (!entry)
    fail("the printer %s has no entry in the printer list %s", printer, path);
  else if (entry->folder[0] != '/')
    fail("the spool folder \"%s\" of the printer %s is no full path", entry->folder, printer);
  else if ((fd = open(entry->folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0)
    fail("the spool folder %s of the printer %s cannot be opened: %s", entry->folder, printer,
         errno == ELOOP || errno == ENOTDIR ? "it is a symbolic link or not a folder" : strerror(errno));
  if (fd >= 0 && !closed_to_others(fd, entry->folder, printer)) {
    close(fd);
    fd = -1;
  }
  printerdesc_free(&list);
  free(path);
  return fd;
}

/* Copies everything from input to output; 0 or an error number. */
static int copy_all(int input, int output) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(input, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(output, buffer + done, (size_t)(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
  }
}

/* Reads standard input to its end and throws it away. */
static void drain_input(void) {
  char buffer[65536];
  ssize_t got;
  while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0)
    if (got < 0 && errno != EINTR) return;
}

int main(int argc, char** argv) {
  const char* printer = argc > 0 ? argv[0] : "";
  const char* title = argc > 3 ? argv[3] : "";
  const char* file = argc > 6 ? argv[6] : NULL;

  const int folder = open_spool_folder(printer);
  if (folder < 0) return 255;
  const int input = file ? open(file, O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
  if (input < 0) return fail("the job file %s cannot be opened: %s", file, strerror(errno));

  char temporary[64];
  const int output = jobfile_create_temporary(folder, temporary);
  if (output < 0) return fail("no job file can be made in the spool folder: %s", strerror(errno));
  int error = copy_all(input, output);
  if (error) fail("the job cannot be copied into the spool folder: %s", strerror(error));
  if (file) {
    close(input);
    drain_input();
  }
  /* The desktop user reads the job; the folder lets it move and delete it. */
  if (!error && fchmod(output, 0644) != 0) {
    error = errno;
    fail("the job file cannot be opened to the RIP: %s", strerror(error));
  }
  if (close(output) != 0 && !error) {
    error = errno;
    fail("the job file cannot be written: %s", strerror(error));
  }

  char name[JOBFILE_NAME_SIZE];
  filter_name(title, name);
  if (!error) {
    error = jobfile_publish(folder, temporary, name);
    if (error) fail("the job cannot be given a name in the spool folder: %s", strerror(error));
  }
  if (error) {
    unlinkat(folder, temporary, 0);
    return 255;
  }
  return 0;
}
