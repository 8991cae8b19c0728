// A stop asked for while a large page is written: the run ends as stopped
// a few bands later, long before the page's end, and leaves no file of the
// page being written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <ierrors.h>

#include "InterpreterRun.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// One page of 100 x 100 inches: 15,000 lines at 150 dpi already, far
// more than the few bands a stop lets through.
const char* const kLargePageJob = R"(%!PS
<< /PageSize [7200 7200] >> setpagedevice
0.2 0.4 0 0 setcmykcolor 100 100 7000 7000 rectfill
0 0 0 1 setcmykcolor 300 300 moveto 6900 6900 lineto 40 setlinewidth stroke
showpage
)";

struct StopCase {
    const char* title;
    const char* device;
    const char* resolution;
    int threads;
    const char* pageFiles;   // the folder of the page's files, below the output folder
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.title;
}

class StopDuringOutput : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDuringOutput, EndsTheRunAsStoppedSoonAndLeavesNoFileOfThePage)
{
    const StopCase& c = GetParam();
    ScratchHome scratch{"rasteriser"};
    const std::string folder = scratch.File("jobs/big.ps[Default]");
    fs::create_directories(scratch.File("jobs"));
    InterpreterRun run;
    run.device = c.device;
    run.resolution = c.resolution;
    run.workingFolder = scratch.File("jobs");
    run.outputFolder = folder;
    run.writablePaths = {folder + "/*"};
    run.jobFile = scratch.Write("big.ps", kLargePageJob);
    run.extraArgs = {"-dNumRenderingThreads=" + std::to_string(c.threads)};
    // Stop once the page's first lines are out.
    bool asked = false;
    run.poll = [&] {
        asked = asked || run.hasMarker("%%TWORVOOUTLINE: 10\n");
        return asked ? 1 : 0;
    };

    EXPECT_EQ(run.run(), gs_error_interrupt) << run.err;
    ASSERT_TRUE(asked) << "the page was never written";
    // Measured in lines, not seconds: the page is written band by band in
    // page order and the stop is looked at after each band.
    const long pageLines = 100L * std::stol(c.resolution);
    const std::vector<long> written = run.markerNumbers("%%TWORVOOUTLINE:");
    ASSERT_FALSE(written.empty());
    EXPECT_LT(written.back(), pageLines / 8) << "the stop took effect only after " << written.back()
                                             << " of " << pageLines << " lines";
    EXPECT_TRUE(run.markerLines("%%TWORVOENDPAGE").empty());
    EXPECT_TRUE(fs::is_directory(folder + "/" + c.pageFiles));
    EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StopDuringOutput,
    ::testing::Values(StopCase{"SeparationsOnThreads", "tiffsep1", "1200", 4, "Page_0001"},
                      StopCase{"SeparationsOnOneThread", "tiffsep1", "1200", 0, "Page_0001"},
                      StopCase{"GrayScreened", "tiffsep1k", "1200", 2, "Pages"},
                      // 1-bit at 150 dpi: a page in memory, written in pieces
                      StopCase{"GrayInMemory", "tiffsep1g", "150", 0, "Pages"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
