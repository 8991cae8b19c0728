/*
 * Gives a run a private temporary folder for the lifetime of one object: the constructor makes and
 * locks it, the destructor empties and removes it. When it cannot be made, the path stays empty,
 * the errno value is kept, and the destructor does nothing.
 */
#include "RunFolder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvogs {
namespace {

std::string TemporaryFolderOfTheProcess() {
    // A relative TMPDIR would depend on the working directory, so it is ignored, as is one that
    // names no folder.
    const char* folder = std::getenv("TMPDIR");
    struct stat info;
    if (folder && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
        return folder;
    return "/tmp";
}

// Removes everything inside the folder open as fd, never following a
// symbolic link: a link is removed itself.
void EmptyFolder(int fd) {
    DIR* listing = fdopendir(fd);
    if (!listing) {
        close(fd);
        return;
    }
    // The names are collected first, because deleting entries during readdir may disturb the
    // listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const std::string& name : names) {
        // EISDIR or EPERM can mean a folder, which is emptied first; an entry failing for another
        // reason is left, and the rmdir of its parent then fails too.
        if (unlinkat(fd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        EmptyFolder(inner);
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    closedir(listing);  // closes fd
}

}  // namespace

RunFolder::RunFolder() {
    std::string pattern = TemporaryFolderOfTheProcess();
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "orvogs-XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name no one else has.
    if (!mkdtemp(pattern.data())) {
        error_ = errno;
        return;
    }
    path_ = pattern;
    lock_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0)
        flock(lock_, LOCK_EX);
}

RunFolder::~RunFolder() {
    if (path_.empty())
        return;
    // A second descriptor, because EmptyFolder closes the one it gets, while the lock has to last
    // until the folder is gone.
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        EmptyFolder(fd);
    rmdir(path_.c_str());
    if (lock_ >= 0)
        close(lock_);
}

// Doubles each percent sign, so that a name read as a format yields the real path: /tmp/a%b
// becomes /tmp/a%%b.
std::string RunFolder::NominalOutputFile() const {
    std::string escaped;
    for (const char c : path_ + "/lll") {
        if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

}  // namespace orvogs
