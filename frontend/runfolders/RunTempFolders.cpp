#include "RunTempFolders.h"

#include "folderlisting.h"
#include "nofollowpath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvogs {
namespace {

constexpr char kRunPrefix[] = "orvogs-";
// A folder a run is making: it takes the run's name once its lock is held.
constexpr char kMakingPrefix[] = ".orvogs-";
// The characters mkdtemp puts in place of "XXXXXX".
constexpr size_t kUniqueLength = 6;
// Folders lost to another program's start-up before they could be held.
constexpr int kMostAttempts = 100;

bool HasPrefixAndUniquePart(const std::string& name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return name.size() == length + kUniqueLength && name.compare(0, length, prefix) == 0;
}

bool IsRunFolderName(const std::string& name) {
    return HasPrefixAndUniquePart(name, kRunPrefix) || HasPrefixAndUniquePart(name, kMakingPrefix);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? folder + name : folder + "/" + name;
}

// Whether name in the folder open as place is (still) the folder open as
// fd, itself and not a link.
bool StillNames(int place, const std::string& name, int fd) {
    struct stat named, held;
    return fstatat(place, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes the folder name of place when it is the user's own and nobody
// holds it, while holding it.
bool RemoveIfStale(int place, const std::string& name) {
    struct stat info;
    if (fstatat(place, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid())
        return false;
    const int fd = openat(place, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Held: a run uses it. Renamed or replaced since it was looked at: not
    // the folder that was.
    const bool removed = flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNames(place, name, fd) &&
                         nofollow_remove_tree(place, name.c_str(), nullptr, nullptr) == 0;
    close(fd);
    return removed;
}

}  // namespace

std::string RunTempFolderPlace() {
    const char* folder = std::getenv("TMPDIR");
    struct stat info;
    if (folder && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
        return folder;
    return "/tmp";
}

RunTempFolder::RunTempFolder() {
    const std::string place = WithoutTrailingSlashes(RunTempFolderPlace());
    for (int attempt = 0; attempt < kMostAttempts && path_.empty() && error_ == 0; ++attempt)
        MakeOnce(place);
    if (path_.empty() && error_ == 0)
        error_ = EAGAIN;
}

// Makes the folder under the name of one being made, locks it, and only
// then gives it the run's name. False with error_ still 0 when another
// program's start-up removed it before it was held: the caller tries again.
bool RunTempFolder::MakeOnce(const std::string& place) {
    const int place_fd = open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place_fd < 0) {
        error_ = errno;
        return false;
    }
    std::string making = Join(place, kMakingPrefix + std::string("XXXXXX"));
    // mkdtemp makes the folder with mode 0700 under a name no one else has.
    if (!mkdtemp(making.data())) {
        error_ = errno;
        close(place_fd);
        return false;
    }
    const std::string unique = making.substr(making.size() - kUniqueLength);
    const std::string making_name = kMakingPrefix + unique;
    const std::string name = kRunPrefix + unique;
    const int fd = openat(place_fd, making_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool held = fd >= 0 && flock(fd, LOCK_EX) == 0 && StillNames(place_fd, making_name, fd);
    if (held && renameat2(place_fd, making_name.c_str(), place_fd, name.c_str(), RENAME_NOREPLACE) == 0 &&
        StillNames(place_fd, name, fd)) {
        path_ = Join(place, name);
        place_ = place;
        name_ = name;
        lock_ = fd;
        close(place_fd);
        return true;
    }
    // Another's folder took the name: ours goes, and a new name is tried.
    if (held && StillNames(place_fd, making_name, fd))
        unlinkat(place_fd, making_name.c_str(), AT_REMOVEDIR);
    if (fd >= 0)
        close(fd);
    close(place_fd);
    return false;
}

RunTempFolder::~RunTempFolder() {
    if (path_.empty())
        return;
    // Removed while it is still held, as a start-up removes one.
    const int place = open(place_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place >= 0 && StillNames(place, name_, lock_))
        nofollow_remove_tree(place, name_.c_str(), nullptr, nullptr);
    if (place >= 0)
        close(place);
    close(lock_);
}

std::string RunTempFolder::NominalOutputFile() const {
    std::string escaped;
    for (const char c : path_ + "/lll") {
        if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

std::vector<std::string> RemoveStaleRunTempFolders(const std::string& place) {
    std::vector<std::string> removed;
    const std::string base = WithoutTrailingSlashes(place);
    const int place_fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place_fd < 0)
        return removed;
    // A killed program leaves one or two; names planted by the thousand in a
    // shared /tmp cost no more than a listing looks at.
    for (const std::string& name : varnix::ListFolder(place_fd).names) {
        if (IsRunFolderName(name) && RemoveIfStale(place_fd, name))
            removed.push_back(Join(base, name));
    }
    close(place_fd);
    return removed;
}

}  // namespace orvogs
