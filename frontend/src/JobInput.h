// The job file as the interpreter reads it.
#pragma once
#include <string>

namespace orvogs {

// Opens the job file for the run, for reading only, and holds it open while
// it lives. The interpreter's process gets the descriptor as its own
// descriptor 4 and is handed the job under that name, "/proc/self/fd/4",
// never under the job's own name: the interpreter lets a job read the file
// it was started on, and reads that permission as a pattern ("*" matches
// any name), so a job named "*.ps" would be allowed to read every other job
// in its folder. The descriptor name is digits only and reaches nothing
// but this one file.
class JobInput {
public:
    enum State { kOpen, kNotAFile, kUnreadable };

    // Opens job_file without blocking (a FIFO would block the run where no
    // stop reaches it) and takes it only when it is a regular file.
    explicit JobInput(const char* job_file);
    ~JobInput();
    JobInput(const JobInput&) = delete;
    JobInput& operator=(const JobInput&) = delete;

    State GetState() const { return state_; }
    // The errno of a failed open, for kUnreadable.
    int Error() const { return error_; }
    // The open job file, for kOpen.
    int Fd() const { return fd_; }
    // The name under which the interpreter reads the job.
    static std::string InterpreterName();

private:
    int fd_ = -1;
    State state_ = kUnreadable;
    int error_ = 0;
};

}  // namespace orvogs
