/* How orvostarter hands a printed job to the spool folder: a hidden
 * temporary file that only it can have made, renamed to a free name made
 * from the job's title once it is complete. */
#ifndef VARNIX_JOBFILE_H
#define VARNIX_JOBFILE_H

#include <limits.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest file name the file systems take, in bytes (NAME_MAX). A job
 * file's name, with its ".ps" and any "_N_" before it, stays within it. */
#define JOBFILE_NAME_MAX NAME_MAX
/* Room for a name made from a title: what is left beside ".ps". */
#define JOBFILE_NAME_SIZE (JOBFILE_NAME_MAX - 3 + 1)

/* Turns a job title (UTF-8) into a file name without extension: ":", "/"
 * and control characters become "_", as does a "." in the first place; an
 * invalid sequence ends the name; the name is cut at a character boundary
 * to at most JOBFILE_NAME_SIZE - 1 bytes, so that with ".ps" it is a file
 * name the file system takes; an empty name is "Unknown". name has
 * JOBFILE_NAME_SIZE bytes. */
void filter_name(const char* title, char* name);

/* Creates a hidden temporary file in the folder open as folder_fd,
 * exclusively and without following a link, readable and writable by its
 * owner alone. Its name goes to temporary (64 bytes). The descriptor, or
 * -1 with errno set. */
int jobfile_create_temporary(int folder_fd, char* temporary);

/* Renames from (in the folder open as from_fd) to to (in the folder open as
 * to_fd) unless to exists: renameat2 where the file system knows it, else
 * a hard link and the removal of the old name. 0 or an error number,
 * EEXIST when to is taken. */
int jobfile_move_without_replacing(int from_fd, const char* from, int to_fd, const char* to);

/* Gives the temporary file the first free name of "<name>.ps",
 * "<name>_1_.ps", "<name>_2_.ps" ... without ever replacing a file; the
 * name is cut (at a character boundary) where the number would make the
 * file name longer than JOBFILE_NAME_MAX bytes. When
 * the name cannot be made (too long for the file system, for instance),
 * the same with "Untitled" in its place, unless name already begins with
 * "Untitled". 0, or the error number of the last attempt. */
int jobfile_publish(int folder_fd, const char* temporary, const char* name);

#ifdef __cplusplus
}
#endif

#endif
