/* What orvoprnaddc and orvoprnremc share: saying why, starting lpadmin,
 * asking CUPS whether a printer is one of ours, removing a device print
 * queue, and the spool folder that orvoprnaddc makes for the CUPS filter
 * (user lp) and the group of the people who run the RIP. */
#ifndef VARNIX_QUEUETOOLS_H
#define VARNIX_QUEUETOOLS_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* CUPS's administration command, always by this path. */
#define QUEUETOOLS_LPADMIN "/usr/sbin/lpadmin"

/* The group whose members run the RIP and take the spooled jobs. */
#ifndef VARNIX_SHARED_GROUP
#define VARNIX_SHARED_GROUP "lpadmin"
#endif

/* Every spool folder is lp's and the shared group's, with this mode:
 * set-group-id, so that what is made in it stays in the group, and not
 * sticky, so that the group's members may take lp's files. */
#define QUEUETOOLS_SPOOL_OWNER "lp"
#define QUEUETOOLS_SPOOL_MODE 02770

/* Room for a reason. */
#define QUEUETOOLS_REASON_SIZE 1024

/* Prints one line on standard error: the program's name, ": " and the
 * formatted reason (line ends inside it become blanks). */
void queuetools_say(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Starts program (an absolute path) with the argument vector argv (argv[0]
 * included, ended by a null) and the process's environment, without a
 * shell, and waits for it. Its exit status, or -1 when it could not be
 * started or did not exit normally. Its standard error is kept: its last
 * line goes to errors (size bytes, may be null). */
int queuetools_run(const char* program, char* const argv[], char* errors, size_t size);

/* What CUPS says of a printer name. */
typedef enum queuetools_printer {
  QUEUETOOLS_NO_PRINTER,    /* CUPS has no printer of that name */
  QUEUETOOLS_OUR_PRINTER,   /* one whose PPD names our filter */
  QUEUETOOLS_OTHER_PRINTER, /* one of somebody else's */
  QUEUETOOLS_CUPS_UNKNOWN,  /* CUPS could not be asked: why says why */
} queuetools_printer;
queuetools_printer queuetools_cups_printer(const char* name, char* why, size_t size);

/* Takes the printer list's lock for a look-up and the changes after it:
 * the lock (for printerdesc_unlock) and the list's path in *list (free
 * it), or -1 after saying why. */
int queuetools_lock_list(char** list);

/* Deletes the CUPS printer of that name and removes its entry from the
 * printer list, whose lock the caller holds. A printer that CUPS keeps
 * (lpadmin failed and CUPS still has it, or does not answer) keeps its
 * entry: EBUSY. 0, or EBUSY, or the error number of the list's rewrite
 * (the list is then as it was); why says what failed. */
int queuetools_remove_queue(const char* list, const char* name, char* why, size_t size);

/* The desktop user for whom an administrator tool works: PKEXEC_UID when
 * started through pkexec, SUDO_UID through sudo, else the real user. Only
 * its home folder counts: no spool folder may lie there. */
uid_t queuetools_desktop_user(void);

/* Why path may not become a spool folder (a static text), or null when it
 * may: an absolute path without "." or ".." parts, below a top-level
 * folder, outside home folders (/home, /root, the desktop user's home),
 * outside the system's trees (/bin, /boot, /dev, /etc, /lib*, /proc, /run,
 * /sbin, /sys, /usr, /var except below /var/spool/varnixrip/) and neither
 * inside nor above the support folder, whose tools run as root. home may
 * be null. */
const char* queuetools_spool_folder_refusal(const char* path, const char* home);
int queuetools_spool_folder_allowed(const char* path, const char* home);

/* The folder a path names, to tell whether two paths name the same
 * folder however they are written (a final "/", "." and ".." parts,
 * links): the real path of the longest beginning of the path that exists,
 * followed by the rest of it tidied as text. A new string; null for a
 * path that is not absolute, or without memory. */
char* queuetools_folder_identity(const char* path);

/* How many jobs a spool folder holds that a RIP has still to finish: the
 * files waiting in it (the filter's unfinished ones included) and those in
 * its ".ripping". Reached without following a link in the folder's place;
 * 0 for a folder that cannot be reached. *more (may be null) becomes 1 when
 * one of the folders holds more entries than a listing looks at
 * (VARNIX_LISTING_MOST), among which more jobs may wait. */
size_t queuetools_jobs_waiting(const char* path, int* more);

/* Told each entry of a spool folder that a cleaning leaves: its path and
 * the error (ELOOP: nested more than NOFOLLOW_TREE_DEPTH folders deep;
 * VARNIX_LISTING_CUT: the spool folder itself, which holds more entries
 * than a listing looks at, beyond entries that stay). */
typedef void (*queuetools_left_fn)(void* context, const char* path, int error);

/* Removes from a spool folder what its printer's jobs left there, as CUPS
 * drops a deleted queue's jobs: the filter's job files ("*.ps") and its
 * unfinished ".orvostarter-*.tmp" files, and the RIP's ".ripping" and
 * ".failed" with all they hold; the folder and everything else in it stay.
 * The folder is reached without following a link on the way (ELOOP), and
 * nothing in it is followed. A folder that may not be a spool folder
 * (queuetools_spool_folder_refusal; home may be null) is not touched
 * (EPERM). A missing folder is nothing to do. 0, or the first error, with
 * left (may be null) told each path that stays. */
int queuetools_clean_spool_folder(const char* path, const char* home, queuetools_left_fn left, void* context);

/* The folders that queuetools_prepare_spool_folder made, to take them away
 * again when the add fails later. */
typedef struct queuetools_made {
  char* path;   /* the spool folder, normalised */
  size_t first; /* index of the first part made; the part count when none */
  size_t count; /* the path's part count */
} queuetools_made;

/* Makes the spool folder with its missing parents (0755), never following
 * a symbolic link on the way, and gives it to owner and group with
 * QUEUETOOLS_SPOOL_MODE. A folder that is there already is taken only
 * when it already is such a spool folder (that owner, group and mode)
 * and holds nothing but what a spool folder holds (the RIP's ".ripping"
 * and ".failed", the filter's jobs "*.ps" and its unfinished
 * ".orvostarter-*.tmp"); its owner and mode are never changed. 0, or an
 * error number with the reason in why (QUEUETOOLS_REASON_SIZE bytes):
 * ELOOP for a link on the way, ENOTDIR for a part that is not a folder,
 * EEXIST for a folder that is not to be taken. made (may be null) tells
 * what was made; free it with queuetools_made_free. */
int queuetools_prepare_spool_folder(const char* path, uid_t owner, gid_t group,
                                    queuetools_made* made, char* why);

/* Removes, innermost first, the folders that were made, each only while
 * it is empty. */
void queuetools_undo_spool_folder(const queuetools_made* made);
void queuetools_made_free(queuetools_made* made);

#ifdef __cplusplus
}
#endif

#endif
