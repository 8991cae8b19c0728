#include "QueueFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "NoFollowPath.h"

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
  for (const std::string& name : FolderNames(folder))
    if (IsQueueFile(folder, name)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> SortedNames(int folder) {
  std::vector<std::string> names = FolderNames(folder);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Left(const std::string& path, const std::string& why) { return path + ": " + why; }

// Removes the queue files below the open folder (shown as path) and the
// folders that this leaves empty; notes in left what may still hold a
// queue file. True when the folder is empty afterwards.
bool EmptyOfQueues(int folder, const std::string& path, int depth, std::vector<std::string>* left) {
  bool empty = true;
  for (const std::string& name : SortedNames(folder)) {
    const std::string entryPath = path + "/" + name;
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) left->push_back(Left(entryPath, std::strerror(errno)));
      empty = empty && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (depth >= kDeepestFolder) {
        left->push_back(Left(entryPath, "a folder nested too deep, not entered"));
        empty = false;
        continue;
      }
      const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) {
        left->push_back(Left(entryPath, std::strerror(errno)));
        empty = false;
        continue;
      }
      const bool innerEmpty = EmptyOfQueues(inner, entryPath, depth + 1, left);
      ::close(inner);
      if (innerEmpty && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        left->push_back(Left(entryPath, std::strerror(errno)));
        empty = false;
      } else if (!innerEmpty) {
        empty = false;
      }
      continue;
    }
    if (!HasQueueExtension(name) || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
      empty = false;  // not a queue: not ours to remove
      continue;
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      left->push_back(Left(entryPath, std::strerror(errno)));
      empty = false;
    }
  }
  return empty;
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
