#include "QueueFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "NoFollowPath.h"
#include "folderlisting.h"

namespace varnix::removal {

namespace {

const std::string kQueueExtension = ".ini";

// How deep below the Queues folder the removal goes: the application never
// made a folder there, so anything deeper was made to keep it busy.
constexpr int kDeepestFolder = 16;

bool HasQueueExtension(const std::string& name) {
  return name.size() > kQueueExtension.size() &&
         name.compare(name.size() - kQueueExtension.size(), kQueueExtension.size(), kQueueExtension) == 0;
}

bool IsQueueFile(int folder, const std::string& name) {
  if (!HasQueueExtension(name)) return false;
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The Queues folder opened without following a link made by somebody
// else; -1 with errno set when it cannot be.
int OpenQueues(const std::string& supportFolder) {
  const ParentFolder parent(QueuesFolder(supportFolder));
  if (parent.Error()) {
    errno = parent.Error();
    return -1;
  }
  const int folder = ::openat(parent.Descriptor(), parent.Name().c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info;
  if (folder < 0 && errno == ENOTDIR &&
      ::fstatat(parent.Descriptor(), parent.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode))
    errno = ELOOP;
  return folder;
}

std::vector<std::string> QueueFilesIn(int folder) {
  std::vector<std::string> names;
  for (const std::string& name : varnix::ListFolder(folder).names)
    if (IsQueueFile(folder, name)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Left(const std::string& path, const std::string& why) { return path + ": " + why; }

bool EmptyOfQueues(int folder, const std::string& path, int depth, std::vector<std::string>* left);

// Removes the entry name of the open folder (which path shows) when it is a
// queue file, or a folder that EmptyOfQueues empties; notes in left what
// may still hold a queue file. True when the entry is gone.
bool RemoveQueuesAt(int folder, const std::string& name, const std::string& path, int depth,
                    std::vector<std::string>* left) {
  const std::string entryPath = path + "/" + name;
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    left->push_back(Left(entryPath, std::strerror(errno)));
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    if (depth >= kDeepestFolder) {
      left->push_back(Left(entryPath, "a folder nested too deep, not entered"));
      return false;
    }
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) {
      left->push_back(Left(entryPath, std::strerror(errno)));
      return false;
    }
    const bool innerEmpty = EmptyOfQueues(inner, entryPath, depth + 1, left);
    ::close(inner);
    if (!innerEmpty) return false;
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      left->push_back(Left(entryPath, std::strerror(errno)));
      return false;
    }
    return true;
  }
  // Not a queue: not ours to remove.
  if (!HasQueueExtension(name) || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) return false;
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
    left->push_back(Left(entryPath, std::strerror(errno)));
    return false;
  }
  return true;
}

// Removes the queue files below the open folder (shown as path) and the
// folders that this leaves empty; notes in left what may still hold a
// queue file. True when the folder is empty afterwards. A folder that
// holds more entries than a listing looks at is gone through in rounds,
// each listing what the rounds before left, as long as a round removes
// something and leaves nothing it should have removed; else the folder is
// noted for the entries its listing did not reach.
bool EmptyOfQueues(int folder, const std::string& path, int depth, std::vector<std::string>* left) {
  for (;;) {
    varnix::FolderListing listing = varnix::ListFolder(folder);
    if (listing.error) {
      left->push_back(Left(path, std::strerror(listing.error)));
      return false;
    }
    std::sort(listing.names.begin(), listing.names.end());
    const size_t noted = left->size();
    bool empty = true;
    size_t removed = 0;
    for (const std::string& name : listing.names) {
      if (RemoveQueuesAt(folder, name, path, depth, left))
        ++removed;
      else
        empty = false;
    }
    if (!listing.cut) return empty;
    if (removed == 0 || left->size() != noted) {
      left->push_back(Left(path, "more than " + std::to_string(VARNIX_LISTING_MOST) +
                                     " entries, of which only the first were looked at"));
      return false;
    }
  }
}

}  // namespace

std::string QueuesFolder(const std::string& supportFolder) {
  std::string folder = supportFolder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "Queues";
}

std::vector<std::string> QueueFileNames(const std::string& supportFolder) {
  const int folder = OpenQueues(supportFolder);
  if (folder < 0) return {};
  std::vector<std::string> names = QueueFilesIn(folder);
  ::close(folder);
  return names;
}

std::vector<std::string> RemoveQueueFiles(const std::string& supportFolder) {
  const std::string path = QueuesFolder(supportFolder);
  const int folder = OpenQueues(supportFolder);
  if (folder < 0) {
    if (errno == ENOENT) return {};
    return {Left(path, errno == ELOOP ? "a symbolic link on the way, not followed" : std::strerror(errno))};
  }
  std::vector<std::string> left;
  EmptyOfQueues(folder, path, 0, &left);
  ::close(folder);
  return left;
}

}  // namespace varnix::removal
