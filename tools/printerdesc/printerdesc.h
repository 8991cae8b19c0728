/* The printer list "printerdesc" in the support folder: four lines for each
 * device print queue (print-queue name, model number, job queue name, spool
 * folder), UTF-8 with "\n" line ends.
 *
 * One module for every program that touches the list: the queue tools, the
 * CUPS filter, the application and the uninstaller. Readers take any line
 * end and ignore a trailing incomplete entry. Writers hold an exclusive
 * flock on "printerdesc.lock" beside the list while they read, change and
 * replace it, and replace it by renaming a finished temporary file over it:
 * a reader never sees half a list, and a failed write leaves the old list
 * as it was. Names compare without regard to (ASCII) case, as CUPS compares
 * queue names. */
#ifndef VARNIX_PRINTERDESC_H
#define VARNIX_PRINTERDESC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest values the writers accept, in bytes. Queue names are CUPS's own
 * limit; the others are what the readers' records hold. */
#define PRINTERDESC_NAME_MAX 127
#define PRINTERDESC_QUEUE_MAX 255
#define PRINTERDESC_FOLDER_MAX 1023

/* The device models, the number stored on an entry's second line. */
enum { PRINTERDESC_MODEL_COUNT = 3 };

typedef struct printerdesc_entry {
  char* name;   /* print-queue (CUPS printer) name */
  int model;    /* 0 "Varnix 100", 1 "Varnix 100i", 2 "Varnix 200" */
  char* queue;  /* job queue of the application */
  char* folder; /* spool folder the filter writes the jobs into */
} printerdesc_entry;

typedef struct printerdesc_list {
  printerdesc_entry* entries;
  size_t count;
} printerdesc_list;

/* The support folder, ending in "/": VARNIXRIP_SUPPORT_DIR from the
 * environment when set, else the folder fixed at build time. Followed by
 * relative when that is not null. A new string (free it), null without
 * memory. */
char* varnix_support_path(const char* relative);

/* "printerdesc" in the support folder; a new string. */
char* printerdesc_default_path(void);

/* Reads the list. A missing file gives an empty list. Lines end at "\n",
 * "\r\n" or "\r"; the model line reads like atoi. Returns 0, or the error
 * number when the file exists and cannot be read (the list is then empty).
 * Free the list with printerdesc_free. */
int printerdesc_read(const char* path, printerdesc_list* list);
void printerdesc_free(printerdesc_list* list);

/* The first entry of that name, case aside; null when there is none. */
const printerdesc_entry* printerdesc_find(const printerdesc_list* list, const char* name);

/* Whether two print-queue names are the same to CUPS (ASCII case aside). */
int printerdesc_same_name(const char* a, const char* b);

/* Whether a value may be written: valid UTF-8 of at most max bytes without
 * control characters. */
int printerdesc_valid_text(const char* text, size_t max);

/* Whether CUPS accepts this as a queue name: 1 to 127 bytes of valid
 * UTF-8 without blanks, control characters, "/", "\", "?", "'", "\"", "#"
 * and "@" (which lpadmin would take as a server name). */
int printerdesc_valid_name(const char* name);

/* Appends an entry at the end of the list (created, mode 0644, when
 * missing). EINVAL for a value that may not be written or a model other
 * than 0 to 2. Returns 0 or an error number; on error the list is as it
 * was. */
int printerdesc_append(const char* path, const printerdesc_entry* entry);

/* Removes the first entry of that name (case aside), keeping every other
 * byte of the list. *removed (may be null) tells whether one was found; a
 * list without such an entry is not rewritten. Returns 0 or an error
 * number; on error the list is as it was. */
int printerdesc_remove(const char* path, const char* name, int* removed);

/* The writers' lock: a program that looks at the list and then changes it
 * (the queue tools: is the printer ours, then remove or add it) takes it
 * once for both, so that no other writer comes between, and changes the
 * list with the _locked calls, which do not take it again. The descriptor,
 * or -1 with errno set. The lock file "printerdesc.lock" is made (0644)
 * beside the list when missing. */
int printerdesc_lock(const char* path);
void printerdesc_unlock(int lock);
/* The readers' side of that lock, for a reader that acts on an entry it
 * has read (the RIP takes a printer's jobs only while it is listed): held,
 * no writer changes the list. Never waits: EWOULDBLOCK while a writer
 * holds the lock (ask again later), ENOENT when no writer ever made the
 * lock file. The descriptor (for printerdesc_unlock), or -1 with errno
 * set. */
int printerdesc_lock_shared(const char* path);
int printerdesc_append_locked(const char* path, const printerdesc_entry* entry);
int printerdesc_remove_locked(const char* path, const char* name, int* removed);

/* Deletes the list and its lock file when the list names no printer (the
 * uninstall, once every printer has gone). *deleted (may be null) tells
 * whether it did. 0, or an error number; a missing list is no error. */
int printerdesc_delete_when_empty(const char* path, int* deleted);

#ifdef __cplusplus
}
#endif

#endif
