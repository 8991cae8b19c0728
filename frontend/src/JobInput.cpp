#include "JobInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RunChannel.h"

namespace orvogs {

JobInput::JobInput(const char* job_file) {
    if (!job_file) {
        error_ = ENOENT;
        return;
    }
    fd_ = open(job_file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        state_ = kNotAFile;
        return;
    }
    // Reading a regular file never blocks; the flag only kept the open
    // from waiting on a FIFO.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    state_ = kOpen;
}

std::string JobInput::InterpreterName() { return "/proc/self/fd/" + std::to_string(kJobDescriptor); }

JobInput::~JobInput() {
    if (fd_ >= 0)
        close(fd_);
}

}  // namespace orvogs
