// Line collection of the job's standard output and error as the
// interpreter's process sends them: line ends, runs of CR and LF, long
// lines and unfinished lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunChannel.h"
#include "RunReports.h"
#include "StreamRecorder.h"

using varnix_test::Record;

namespace {

using Chunks = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Each chunk arrives as one frame, in order; where the text is cut matters to the expected lines.
struct LineCase {
    const char* name;
    Chunks chunks;
    Lines lines;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// A run of CR and LF counts as one line end only within a chunk. Cut between "\r" and "\n", the
// second chunk opens with a line end of its own and yields an empty line. Lines break at 10000
// characters, counted across chunks: 6000 and 6000 give 10000 and 2000. A line of exactly 10000 is
// not followed by an empty one.
std::vector<LineCase> LineCases() {
    return {
        {"CrLfEndsLineAndRestWaits", {"abc\r\ndef"}, {"abc"}},
        {"LineEndOpeningNextChunkGivesEmptyLine", {"abc\r", "\ndef\n"}, {"abc", "", "def"}},
        {"RunOfLineEndsInOneChunkIsOneEnd", {"a\n\n\r\n\rb\n"}, {"a", "b"}},
        {"LeadingLineEndGivesEmptyLine", {"\n"}, {""}},
        {"ByteByByte", {"a", "b", "\r", "\n", "c", "\n"}, {"ab", "", "c"}},
        {"LongLineIsSplitAtTheLimit", {Repeat('x', 10005) + "\n"}, {Repeat('x', 10000), Repeat('x', 5)}},
        {"LineOfExactlyTheLimit", {Repeat('y', 10000) + "\n"}, {Repeat('y', 10000)}},
        {"LongLineAcrossChunks",
         {Repeat('z', 6000), Repeat('z', 6000), "\n"},
         {Repeat('z', 10000), Repeat('z', 2000)}},
        {"NoLineEndNoLine", {"pending"}, {}},
    };
}

class LineCollection : public testing::TestWithParam<std::tuple<LineCase, bool>> {
protected:
    // The record is shared by all tests of the program, so it is cleared before each case.
    void SetUp() override {
        varnix_test::ResetRecord();
        stdio_ = varnix_test::RecordingStdio();
    }

    stdio_callbacks stdio_{};
};

TEST_P(LineCollection, HandsOnLines) {
    const LineCase& c = std::get<0>(GetParam());
    const bool is_stderr = std::get<1>(GetParam());
    // One object takes all chunks of a case, since it keeps the unfinished line between calls.
    orvogs::RunReports reports(nullptr, &stdio_);
    for (const std::string& chunk : c.chunks)
        reports.Take(orvogs::Frame{is_stderr ? orvogs::FrameKind::kStderr : orvogs::FrameKind::kStdout, chunk});
    EXPECT_EQ(is_stderr ? Record().stderr_lines : Record().stdout_lines, c.lines);
    // The other stream must stay silent, which catches text handed to the wrong callback.
    EXPECT_TRUE((is_stderr ? Record().stdout_lines : Record().stderr_lines).empty());
}

// Nine cases on two streams make 18 tests; the flag is true for stderr.
INSTANTIATE_TEST_SUITE_P(Cases, LineCollection,
                         testing::Combine(testing::ValuesIn(LineCases()), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_stderr" : "_stdout");
                         });

TEST(LineCollection, UnfinishedLineIsDroppedWhenTheNextRunStarts) {
    varnix_test::ResetRecord();
    stdio_callbacks stdio = varnix_test::RecordingStdio();
    // The temporary object ends with this statement and takes its half line along without
    // reporting it, so the next one starts empty and the text is not joined to "next run".
    orvogs::RunReports(nullptr, &stdio).Take(orvogs::Frame{orvogs::FrameKind::kStdout, "half a line"});
    orvogs::RunReports(nullptr, &stdio).Take(orvogs::Frame{orvogs::FrameKind::kStdout, "next run\n"});
    EXPECT_EQ(Record().stdout_lines, Lines{"next run"});
}

}  // namespace
