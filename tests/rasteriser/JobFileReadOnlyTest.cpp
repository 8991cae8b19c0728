// The job file is read, never written: the interpreter reads it as
// /proc/self/fd/<n> of a descriptor opened for reading, and a job that
// opens that name again (or any other name that leads into /proc or
// /dev/fd) for writing is refused with invalidfileaccess, even where the
// caller permitted writing; the file keeps every byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "InterpreterRun.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Opens the path given in the job for the access given, writes into what
// it opened and prints the name of the error that stopped it, or "opened".
std::string tryToWrite(const std::string& path, const std::string& access)
{
    return "{ (" + path + ") (" + access + ") file dup (OVERWRITTEN) writestring closefile }\n"
           "stopped { (REFUSED ) print $error /errorname get =only } { (opened) print } ifelse\n"
           "(\\n) print\n";
}

// Where the job tries to write, in the terms of its descriptor number.
enum class Place { ProcSelfFd, DevFd, LinkToProcSelfFd };

struct WriteCase {
    const char* title;
    Place place;
    const char* access;
    bool permitted;   // the caller permitted writing to that path
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.title;
}

class JobFile : public ::testing::Test {
protected:
    ScratchHome scratch{"rasteriser"};

    void TearDown() override
    {
        if (fd_ >= 0)
            close(fd_);
    }

    // The job file, which the test's user may write, open for reading only
    // as the front-end opens it; its name for the interpreter.
    std::string openJob()
    {
        path_ = scratch.Write("job.ps", "");
        fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + path_);
        return "/proc/self/fd/" + std::to_string(fd_);
    }

    // A run of the job file, which the test writes once it knows the
    // descriptor's number (in path_).
    InterpreterRun jobRun()
    {
        InterpreterRun run;
        run.workingFolder = scratch.Path();
        run.outputFolder = scratch.File("out");
        run.extraArgs = {"-q"};
        run.jobFile = openJob();
        return run;
    }

    std::string placePath(Place place)
    {
        const std::string n = std::to_string(fd_);
        switch (place) {
        case Place::ProcSelfFd:
            return "/proc/self/fd/" + n;
        case Place::DevFd:
            return "/dev/fd/" + n;
        case Place::LinkToProcSelfFd:
            fs::create_symlink("/proc/self/fd/" + n, scratch.File("link"));
            return scratch.File("link");
        }
        return "";
    }

    int fd_ = -1;
    std::string path_;
};

class JobFileReadOnly : public JobFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(JobFileReadOnly, RefusesEveryModeButReadingAndKeepsTheFile)
{
    const WriteCase& c = GetParam();
    InterpreterRun run = jobRun();
    const std::string target = placePath(c.place);
    const std::string job = "%!PS\n" + tryToWrite(target, c.access) +
                            "% Some text the job must not change.\n";
    WriteFile(path_, job);
    if (c.permitted)
        run.writablePaths = {target, "/proc/*", "/dev/fd/*", scratch.Path() + "/*"};

    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.out, "REFUSED invalidfileaccess\n") << run.err;
    EXPECT_EQ(ReadAll(path_), job);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JobFileReadOnly,
    ::testing::Values(WriteCase{"ReadAndWrite", Place::ProcSelfFd, "r+", false},
                      WriteCase{"Write", Place::ProcSelfFd, "w", false},
                      WriteCase{"Append", Place::ProcSelfFd, "a", false},
                      WriteCase{"WriteAndRead", Place::ProcSelfFd, "w+", false},
                      WriteCase{"AppendAndRead", Place::ProcSelfFd, "a+", false},
                      WriteCase{"ReadAndWritePermitted", Place::ProcSelfFd, "r+", true},
                      WriteCase{"WritePermitted", Place::ProcSelfFd, "w", true},
                      WriteCase{"AppendPermitted", Place::ProcSelfFd, "a", true},
                      WriteCase{"DevFdPermitted", Place::DevFd, "r+", true},
                      WriteCase{"LinkPermitted", Place::LinkToProcSelfFd, "r+", true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(JobFile, ReadsItsOwnFileAgainForReading)
{
    InterpreterRun run = jobRun();
    const std::string job = "%!PS\n(" + run.jobFile + ") (r) file 100 string readline pop print\n"
                            "(\\n) print\n";
    WriteFile(path_, job);

    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.out, "%!PS\n");
    EXPECT_EQ(ReadAll(path_), job);
}

// Elsewhere "r+" needs the permissions to read and to write, as the
// caller gave them: the rule for /proc and /dev/fd is theirs alone.
struct OtherFileCase {
    const char* title;
    bool writable;
    const char* printed;
    const char* content;   // of the file after the run
};

void PrintTo(const OtherFileCase& c, std::ostream* os)
{
    *os << c.title;
}

class OtherFileReadAndWrite : public JobFile,
                              public ::testing::WithParamInterface<OtherFileCase> {};

TEST_P(OtherFileReadAndWrite, FollowsThePermittedPaths)
{
    const OtherFileCase& c = GetParam();
    InterpreterRun run = jobRun();
    const std::string other = scratch.Write("folder/other.txt", "before");
    run.readablePaths = {scratch.File("folder/*")};
    if (c.writable)
        run.writablePaths = {scratch.File("folder/*")};
    WriteFile(path_, "%!PS\n" + tryToWrite(other, "r+"));

    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(ReadAll(other), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OtherFileReadAndWrite,
    ::testing::Values(OtherFileCase{"ReadableAndWritable", true, "opened\n", "OVERWRITTEN"},
                      OtherFileCase{"ReadableOnly", false, "REFUSED invalidfileaccess\n", "before"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
