// What the interpreter library tells its caller while it runs: the page and
// line markers of the output device, the read position of the job file, and
// the poll that stops a run. Also the long prologue argument it accepts.

#include <gtest/gtest.h>

#include <iapi.h>
#include <ierrors.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"
#include "SmallDisk.h"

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
    size_t begin = run.markers.find(kBeginPage), end = run.markers.find(kEndPage);
    EXPECT_LT(begin, run.markers.find(kOutline));
    EXPECT_LT(run.markers.rfind(kOutline), end);
    EXPECT_EQ(run.err.find("%%"), std::string::npos) << "no marker is a line of the error output";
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

// The library's own command line and benchmarks set no sink: the markers
// are lines of the error output, as before there was a sink.
TEST_F(InterpreterReports, WithoutASinkTheMarkersAreLinesOfTheErrorOutput)
{
    InterpreterRun run = job("%!PS\n" + padding(3000) + "<< /PageSize [50 20] >> setpagedevice showpage\n");
    run.markerSink = false;
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_TRUE(run.markers.empty());
    EXPECT_EQ(run.markerNumbers(kReadPosition), (Numbers{0, 2048}));
    EXPECT_EQ(run.markerLines(kBeginPage), std::vector<std::string>{kBeginPage + "0 50 20"});
    EXPECT_EQ(run.markerNumbers(kOutline), (Numbers{0, 10, 20}));
    EXPECT_EQ(run.markerNumbers(kEndPage), Numbers{0});
}

// A job may write what it likes to its error output and its standard
// output: with a sink, no text of the job's becomes a marker.
TEST_F(InterpreterReports, AJobWritingMarkerTextMakesNoMarker)
{
    const std::string forged = "%%TWORVOBEGINPAGE: 41 10 10\\n%%TWORVOENDPAGE: 41\\n%%OTWGSFPS: 99\\n";
    InterpreterRun run = job("%!PS\n(%stderr) (w) file dup (" + forged + ") writestring flushfile\n"
                             "(" + forged + ") print flush\n"
                             "<< /PageSize [50 20] >> setpagedevice showpage\n");
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.markerLines(kBeginPage), std::vector<std::string>{kBeginPage + "0 50 20"});
    EXPECT_EQ(run.markerNumbers(kEndPage), Numbers{0});
    EXPECT_EQ(run.markerNumbers(kReadPosition), Numbers{0});
    EXPECT_NE(run.err.find("%%TWORVOBEGINPAGE: 41 10 10\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("%%TWORVOENDPAGE: 41\n"), std::string::npos) << run.out;
}

// An allocation refused for the memory limit (-K) is a marker too: the
// caller tells a job that needs more memory than it may have from one that
// failed otherwise.
TEST_F(InterpreterReports, AnAllocationRefusedForTheMemoryLimitIsAMarker)
{
    InterpreterRun fits = job("%!PS\n/a 4 array def 0 1 3 { a exch 1000000 string put } for\n");
    fits.extraArgs = {"-K65536"};
    ASSERT_EQ(fits.run(), 0) << fits.err;
    EXPECT_TRUE(fits.markerLines("%%MEMORYLIMIT:").empty()) << fits.markers;

    InterpreterRun greedy = job("%!PS\n/a 200 array def 0 1 199 { a exch 1000000 string put } for\n");
    greedy.extraArgs = {"-K65536"};
    EXPECT_NE(greedy.run(), 0);
    EXPECT_FALSE(greedy.markerLines("%%MEMORYLIMIT:").empty()) << greedy.markers;
}

// A band file that its folder takes no more of is a marker: the interpreter
// removes its band files as the error ends the page, so that afterwards
// nothing shows that the disk was full.
TEST_F(InterpreterReports, ABandFileThatItsFolderTakesNoMoreOfIsAMarker)
{
    SmallDisk disk(scratch.File("small"), 3072);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", scratch.File("small").c_str(), 1);
    InterpreterRun run = job("%!PS\n<< /PageSize [1000 1000] >> setpagedevice\n"
                             "/row 2000 string def 0 1 1999 { row exch dup 7 mul 256 mod put } for\n"
                             "gsave 1000 1000 scale 2000 2000 8 [2000 0 0 2000 0 0] { row } image grestore\n"
                             "showpage\n");
    run.resolution = "1200";
    EXPECT_NE(run.run(), 0);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(run.markerLines("%%NOROOM: " + std::to_string(ENOSPC)).empty()) << run.markers;
    EXPECT_TRUE(FilesBelow(scratch.File("small")).empty()) << "the band files went with the error";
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
