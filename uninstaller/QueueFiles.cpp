#include "QueueFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "NoFollowPath.h"

namespace varnix::removal {

namespace {

const std::string kQueueExtension = ".ini";

bool IsQueueFile(int folder, const std::string& name) {
  if (name.size() <= kQueueExtension.size() ||
      name.compare(name.size() - kQueueExtension.size(), kQueueExtension.size(), kQueueExtension) != 0)
    return false;
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The Queues folder opened without following a link made by somebody
// else; -1 when it cannot be.
int OpenQueues(const std::string& supportFolder) {
  const ParentFolder parent(QueuesFolder(supportFolder));
  if (parent.Error()) return -1;
  return ::openat(parent.Descriptor(), parent.Name().c_str(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> QueueFilesIn(int folder) {
  std::vector<std::string> names;
  for (const std::string& name : FolderNames(folder))
    if (IsQueueFile(folder, name)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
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
  const int folder = OpenQueues(supportFolder);
  if (folder < 0) return {};
  std::vector<std::string> left;
  for (const std::string& name : QueueFilesIn(folder))
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) left.push_back(name);
  ::close(folder);
  return left;
}

}  // namespace varnix::removal
