#include "WriteProbe.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvogs {
namespace {

// A file in the folder that nobody else can see or reach; -1 with errno
// set when none can be made.
int OpenUnnamedFile(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  // A file system without unnamed files: a named one (made new, never
  // through a link), gone at once.
  std::string name = folder + "/.writeprobe-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

}  // namespace

std::string WhyFolderTakesNoData(const std::string& folder) {
  const int fd = OpenUnnamedFile(folder);
  if (fd < 0) return std::strerror(errno);
  struct statvfs volume;
  const std::size_t block = fstatvfs(fd, &volume) == 0 && volume.f_bsize > 0 ? volume.f_bsize : 4096;
  const std::vector<char> zeros(block, 0);
  errno = 0;
  int error = 0;
  if (write(fd, zeros.data(), zeros.size()) != static_cast<ssize_t>(zeros.size()))
    error = errno != 0 ? errno : ENOSPC;  // a short write: no room for the rest
  else if (fsync(fd) != 0)
    error = errno;
  close(fd);
  return error == 0 ? std::string() : std::strerror(error);
}

}  // namespace orvogs
