/* Reaching a folder by its path without being led elsewhere by a symbolic
 * link. The queue tools and the removal programs run as root, and the RIP
 * deletes in its jobs folder, by paths that others may have changed on the
 * way (a folder renamed away, a link put in its place); so every path is
 * walked one part at a time, each folder opened inside the one before with
 * O_NOFOLLOW, and the caller acts on the last part through the descriptor
 * of the folder that holds it (openat, unlinkat, mkdirat).
 *
 * One walk for the queue tools, the removal programs and the jobs folder;
 * plain C, below every other library. */
#ifndef VARNIX_NOFOLLOWPATH_H
#define VARNIX_NOFOLLOWPATH_H

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct nofollow_parts {
  char** part;  /* the names, in order */
  size_t count;
} nofollow_parts;

/* Splits an absolute path into its parts; empty parts ("//", a final "/")
 * are none. EINVAL for a path that is not absolute and for a "." or ".."
 * part: such a path may name another place than it shows, so it is refused
 * rather than tidied. 0, or an error number. Free with
 * nofollow_parts_free (also after a failure). */
int nofollow_split(const char* path, nofollow_parts* parts);
void nofollow_parts_free(nofollow_parts* parts);

/* The path of the parts [0, count) as "/a/b"; "/" for none. A new string,
 * null without memory. */
char* nofollow_join(const nofollow_parts* parts, size_t count);

/* The one rule for following a symbolic link, for every program and
 * library: a link is followed only when root or the running user made it
 * and it lies in a folder that one of them owns and that no group or other
 * user may write. Anybody else's link may lead anywhere, and in a folder
 * that others may write even one's own link may have been replaced by
 * theirs between the look at it and its use. folder and link as fstat and
 * lstat give them. */
int nofollow_may_follow_link(const struct stat* folder, const struct stat* link);

/* Opens the folder name inside the open folder folder. A symbolic link in
 * its place is followed only when follow_system_link is set and
 * nofollow_may_follow_link allows it (as the system's own links, /lib ->
 * usr/lib); otherwise ELOOP. Something else than a folder: ENOTDIR. With
 * create_mode not 0, a missing folder is made with that mode (less the
 * umask) and *created (may be null) is set to 1, else left alone. The new
 * descriptor, or -1 with errno set. */
int nofollow_open_folder(int folder, const char* name, int follow_system_link, mode_t create_mode,
                         int* created);

/* Walks the parts [first, last) from the open folder start, which stays
 * open: the descriptor of the folder reached (a new one, also when there
 * is nothing to walk), or -1 with errno set and *stopped (may be null) the
 * index of the part that could not be opened. Links are followed as in
 * nofollow_open_folder for the parts with an index below linked_until,
 * never for the others. With create_mode not 0 missing folders are made,
 * and created (may be null; last - first flags) marks those made here. */
int nofollow_walk(int start, const nofollow_parts* parts, size_t first, size_t last,
                  size_t linked_until, mode_t create_mode, unsigned char* created,
                  size_t* stopped);

/* The folder that holds the last part, walked from "/" with links as
 * nofollow_walk. EINVAL for "/" (no part). */
int nofollow_open_parent(const nofollow_parts* parts, size_t linked_until, size_t* stopped);

/* How deep nofollow_remove_tree goes below the entry it removes. */
#define NOFOLLOW_TREE_DEPTH 64

/* Told each entry that stays: its path relative to the folder the removal
 * started in ("a/b/c"), whether it is a folder, and the error (ELOOP: a
 * folder nested deeper than NOFOLLOW_TREE_DEPTH). */
typedef void (*nofollow_left_fn)(void* context, const char* relative, int is_folder, int error);

/* Removes the entry name of the open folder folder: a folder with all it
 * holds, from the inside out, anything else itself (a link goes as a link:
 * nothing is ever followed). left (may be null) is told each entry that
 * stays. 0 when everything went (also when there was nothing), else the
 * first error. */
int nofollow_remove_tree(int folder, const char* name, nofollow_left_fn left, void* context);

#ifdef __cplusplus
}

#include <unistd.h>

#include <string>

namespace varnix {

// The parts of an absolute path as nofollow_split gives them, freed when
// the object goes.
class PathParts {
public:
  explicit PathParts(const std::string& path) : error_(nofollow_split(path.c_str(), &parts_)) {}
  ~PathParts() { nofollow_parts_free(&parts_); }
  PathParts(const PathParts&) = delete;
  PathParts& operator=(const PathParts&) = delete;

  // 0, or why nofollow_split refused the path.
  int Error() const { return error_; }
  const nofollow_parts* Get() const { return &parts_; }
  size_t Count() const { return parts_.count; }
  std::string operator[](size_t i) const { return parts_.part[i]; }

private:
  nofollow_parts parts_{};
  int error_;
};

// A file descriptor, closed when the object goes or takes another.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

}  // namespace varnix
#endif

#endif
