// A job's walks through folders for a name pattern (filenameforall):
// - they close every folder they opened, however they end: left early with
//   exit, by an error or a stop of the job's own, by quit, or by a stop of
//   the caller while the job's procedure runs. The process's descriptors
//   are counted before and after a real run that ends 300 such walks;
// - a name is checked whole before any of it reaches the job's string.

#include <gtest/gtest.h>

#include <ierrors.h>

#include <filesystem>
#include <string>

#include "InterpreterRun.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

int openDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

struct WalkCase {
    const char* title;
    const char* pattern;     // below the walked folder
    const char* procedure;   // run for each name, with the name on the stack
    int scratchSize;         // of the string that takes each name
    bool caught;             // each walk runs inside stopped
    int result;
};

void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.title;
}

class FileWalkDescriptors : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FileWalkDescriptors, AreAllClosedAfterTheRun)
{
    const WalkCase& c = GetParam();
    ScratchHome scratch{"rasteriser"};
    // Folders three deep, so that a walk of every level holds a stack of
    // open folders when it is left.
    const std::string folder = scratch.File("walked");
    for (const char* file : {"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt", "sub/deeper/e.txt"})
        scratch.Write(std::string("walked/") + file, "x");

    std::string walk = "(" + folder + "/" + c.pattern + ") { " + c.procedure + " } " +
                       std::to_string(c.scratchSize) + " string filenameforall";
    if (c.caught)
        walk = "{ " + walk + " } stopped pop";
    InterpreterRun run;
    run.workingFolder = scratch.Path();
    run.outputFolder = scratch.File("out");
    run.readablePaths = {folder + "/*"};
    run.jobFile = scratch.Write("walk.ps", "%!PS\n0 1 299 { pop " + walk + " } for\n");
    const bool stopInProcedure = c.result == gs_error_interrupt;
    run.poll = [&] {
        return stopInProcedure && run.out.find("IN PROCEDURE") != std::string::npos ? 1 : 0;
    };

    const int before = openDescriptors();
    EXPECT_EQ(run.run(), c.result) << run.out << run.err;
    EXPECT_EQ(openDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileWalkDescriptors,
    ::testing::Values(
        WalkCase{"Exit", "*", "pop exit", 4096, false, 0},
        WalkCase{"ExitDeepInside", "*", "(deeper/) search { pop pop pop exit } { pop } ifelse",
                 4096, false, 0},
        WalkCase{"ExitInALevelPattern", "sub/*/*", "pop exit", 4096, false, 0},
        WalkCase{"ErrorCaught", "*", "pop nosuchname", 4096, true, 0},
        WalkCase{"StopCaught", "*", "pop stop", 4096, true, 0},
        WalkCase{"NameLongerThanTheScratch", "*", "pop", 10, true, 0},
        WalkCase{"Quit", "*", "pop quit", 4096, false, 0},
        WalkCase{"ErrorEndsTheJob", "*", "pop nosuchname", 4096, false, gs_error_Fatal},
        // the caller stops the run while the job's procedure runs
        WalkCase{"StopOfTheCaller", "*", "pop (IN PROCEDURE\\n) print flush { 1 pop } loop", 4096,
                 false, gs_error_interrupt}),
    [](const auto& info) { return std::string(info.param.title); });

class FileWalkNames : public ::testing::Test {
protected:
    ScratchHome scratch{"rasteriser"};
    std::string folder = scratch.File("walked");

    // Runs the job with the walked folder readable or not; what it printed.
    std::string run(const std::string& job, bool readable)
    {
        scratch.Write("walked/a-name-longer-than-ten-bytes.txt", "x");
        InterpreterRun run;
        run.workingFolder = scratch.Path();
        run.outputFolder = scratch.File("out");
        run.extraArgs = {"-q"};
        if (readable)
            run.readablePaths = {folder + "/*"};
        run.jobFile = scratch.Write("walk.ps", "%!PS\n" + job);
        EXPECT_EQ(run.run(), 0) << run.err;
        return run.out;
    }
};

TEST_F(FileWalkNames, NameLongerThanTheStringIsARangecheck)
{
    EXPECT_EQ(run("{ (" + folder + "/*) { pop } 10 string filenameforall } stopped\n"
                  "{ $error /errorname get =only } { (no error) print } ifelse\n",
                  true),
              "rangecheck");
}

TEST_F(FileWalkNames, NameTheJobMayNotReadLeavesNothingInItsString)
{
    EXPECT_EQ(run("/s 10 string def (" + folder + "/*) { pop (LISTED) print } s filenameforall\n"
                  "s { 0 ne { (PART OF A NAME) print exit } if } forall\n",
                  false),
              "");
}

}  // namespace
