// What the interpreter library tells its caller while it runs: the page and
// line markers of the output device, the read position of the job file, and
// the poll that stops a run. Also the long prologue argument it accepts.

#include <gtest/gtest.h>

#include <iapi.h>
#include <ierrors.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using Numbers = std::vector<long>;

const std::string kBeginPage = "%%TWORVOBEGINPAGE: ";
const std::string kOutline = "%%TWORVOOUTLINE: ";
const std::string kEndPage = "%%TWORVOENDPAGE: ";
const std::string kReadPosition = "%%OTWGSFPS: ";

class InterpreterReports : public ::testing::Test {
protected:
    ScratchHome scratch{"rasteriser"};

    InterpreterRun job(const std::string& postscript)
    {
        InterpreterRun run;
        run.workingFolder = scratch.Path();
        run.outputFolder = scratch.File("job");
        run.jobFile = scratch.Write("job.ps", postscript);
        return run;
    }
};

// A comment line that pads a job file to a size, without drawing anything.
std::string padding(size_t bytes)
{
    return "%" + std::string(bytes - 2, 'x') + "\n";
}

struct MarkerCase {
    const char* title;
    int widthPt;
    Numbers outlines;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.title;
}

class PageMarkers : public InterpreterReports, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(PageMarkers, BeginOutlinesEndInOrder)
{
    const MarkerCase& c = GetParam();
    InterpreterRun run = job("%!PS\n<< /PageSize [" + std::to_string(c.widthPt) +
                             " 100] >> setpagedevice showpage\n");
    ASSERT_EQ(run.run(), 0) << run.err;

    EXPECT_EQ(run.markerLines(kBeginPage),
              std::vector<std::string>{kBeginPage + "0 " + std::to_string(c.widthPt) + " 100"});
    EXPECT_EQ(run.markerNumbers(kOutline), c.outlines);
    EXPECT_EQ(run.markerNumbers(kEndPage), Numbers{0});
    size_t begin = run.err.find(kBeginPage), end = run.err.find(kEndPage);
    EXPECT_LT(begin, run.err.find(kOutline));
    EXPECT_LT(run.err.rfind(kOutline), end);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageMarkers,
    ::testing::Values(
        // 200 pixels are 25 bytes a row: the 100 rows make one strip.
        MarkerCase{"OneStrip", 200, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // 6552 pixels are 819 bytes a row: strips of 40 rows end at 40 and
        // 80, which are reported again as the next line goes out.
        MarkerCase{"StripsOfForty", 6552, {0, 10, 20, 30, 40, 40, 50, 60, 70, 80, 80, 90, 100}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(InterpreterReports, EveryPageIsCountedFromZero)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [50 20] >> setpagedevice showpage showpage showpage\n");
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.markerLines(kBeginPage).size(), 3u);
    EXPECT_EQ(run.markerLines(kBeginPage)[2], kBeginPage + "2 50 20");
    EXPECT_EQ(run.markerNumbers(kEndPage), (Numbers{0, 1, 2}));
}

TEST_F(InterpreterReports, JobFileReadPositionsOneBufferApart)
{
    InterpreterRun run = job("%!PS\n" + padding(7000) + "<< /PageSize [50 20] >> setpagedevice showpage\n");
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.markerNumbers(kReadPosition), (Numbers{0, 2048, 4096, 6144}));
}

TEST_F(InterpreterReports, OtherFilesReportNoReadPositions)
{
    std::string other = scratch.Write("other.ps", "%!PS\n" + padding(9000) + "/fromOther 1 def\n");
    InterpreterRun run = job("%!PS\n(" + other + ") run\n" + padding(3000) +
                             "fromOther 1 eq { << /PageSize [50 20] >> setpagedevice showpage } if\n");
    run.readablePaths = {other};
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.markerNumbers(kReadPosition), (Numbers{0, 2048}));
    EXPECT_EQ(run.markerLines(kEndPage).size(), 1u);
}

TEST_F(InterpreterReports, PdfJobReportsWhereItReads)
{
    PdfPage page;
    page.content = "0 0 0 1 k 10 10 20 20 re f %" + std::string(5000, 'x');
    InterpreterRun run = job("");
    run.jobFile = scratch.Write("job.pdf", makePdf({page}));
    ASSERT_EQ(run.run(), 0) << run.err;
    Numbers positions = run.markerNumbers(kReadPosition);
    ASSERT_FALSE(positions.empty());
    for (long position : positions) {
        EXPECT_GE(position, 0);
        EXPECT_LT(position, long(fs::file_size(run.jobFile)));
    }
}

TEST_F(InterpreterReports, PollStopsARunWithInterrupt)
{
    InterpreterRun run = job("%!PS\n{ 1 pop } loop\n");
    int polls = 0;
    run.poll = [&polls] { return ++polls > 100 ? 1 : 0; };
    EXPECT_EQ(run.run(), gs_error_interrupt);
    EXPECT_GT(polls, 100);
}

// A stop asked at the first poll, while the interpreter starts: the start
// fails, and the run ends as stopped, not as failed.
TEST_F(InterpreterReports, StopWhileStartingEndsTheRunWithInterrupt)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [50 20] >> setpagedevice showpage\n");
    run.poll = [] { return 1; };
    EXPECT_EQ(run.run(), gs_error_interrupt);
    EXPECT_TRUE(run.markerLines(kBeginPage).empty());
}

TEST_F(InterpreterReports, AcceptsAPrologueOf30000Bytes)
{
    InterpreterRun run = job("%!PS\nprologueRan { << /PageSize [50 20] >> setpagedevice showpage } if\n");
    std::string prologue;
    while (prologue.size() < 30000)
        prologue += "1 pop ";
    run.prologue = prologue + "/prologueRan true def";
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.markerLines(kEndPage).size(), 1u);
}

}  // namespace
