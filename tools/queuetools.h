/* What orvoprnaddc and orvoprnremc share: starting lpadmin, removing a
 * device print queue, and the spool folder that orvoprnaddc hands to the
 * desktop user and the CUPS filter. */
#ifndef VARNIX_QUEUETOOLS_H
#define VARNIX_QUEUETOOLS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* CUPS's administration command, always by this path. */
#define QUEUETOOLS_LPADMIN "/usr/sbin/lpadmin"

/* Starts program (an absolute path) with the argument vector argv (argv[0]
 * included, ended by a null) and the process's environment, without a
 * shell, and waits for it. Its exit status, or -1 when it could not be
 * started or did not exit normally. */
int queuetools_run(const char* program, char* const argv[]);

/* Deletes the CUPS printer of that name (a failure, such as no printer of
 * that name, does not count) and removes its entry from the printer list.
 * 0, or the error number of the list's rewrite (the list is then as it
 * was). */
int queuetools_remove_queue(const char* name);

/* The desktop user for whom an administrator tool works: PKEXEC_UID when
 * started through pkexec, SUDO_UID through sudo, else the real user. */
uid_t queuetools_desktop_user(void);

/* Whether path may become a spool folder: an absolute path without "." or
 * ".." parts, below a top-level folder, outside home folders (/home,
 * /root, the desktop user's home), outside the system's trees (/bin,
 * /boot, /dev, /etc, /lib*, /proc, /run, /sbin, /sys, /usr, /var except
 * below /var/spool/varnixrip/) and neither inside nor above the support
 * folder, whose tools run as root. home may be null. */
int queuetools_spool_folder_allowed(const char* path, const char* home);

/* Creates the spool folder with its missing parents (0755), never
 * following a symbolic link on the way, and gives it to owner and group
 * with mode 0770. 0, or an error number: ELOOP for a link, ENOTDIR for a
 * part that is not a folder. */
int queuetools_prepare_spool_folder(const char* path, uid_t owner, gid_t group);

#ifdef __cplusplus
}
#endif

#endif
