// Line collection of the interpreter's standard output and error: line
// ends, runs of CR and LF, long lines and unfinished lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamCallbacks.h"
#include "StreamRecorder.h"

using varnix_test::Record;

namespace {

using Chunks = std::vector<std::string>;
using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    Chunks chunks;
    Lines lines;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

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
    void SetUp() override {
        varnix_test::ResetRecord();
        stdio_ = varnix_test::RecordingStdio();
        orvogs::SetStdioCallbacks(&stdio_);
        orvogs::SetProcessCallbacks(nullptr);
        orvogs::ClearLineBuffers();
    }

    stdio_callbacks stdio_{};
};

TEST_P(LineCollection, HandsOnLines) {
    const LineCase& c = std::get<0>(GetParam());
    const bool is_stderr = std::get<1>(GetParam());
    for (const std::string& chunk : c.chunks) {
        const int length = static_cast<int>(chunk.size());
        const int taken = is_stderr ? orvogs::gsdll_stderr(nullptr, chunk.data(), length)
                                    : orvogs::gsdll_stdout(nullptr, chunk.data(), length);
        EXPECT_EQ(taken, length);
    }
    EXPECT_EQ(is_stderr ? Record().stderr_lines : Record().stdout_lines, c.lines);
    EXPECT_TRUE((is_stderr ? Record().stdout_lines : Record().stderr_lines).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LineCollection,
                         testing::Combine(testing::ValuesIn(LineCases()), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_stderr" : "_stdout");
                         });

TEST(LineCollection, UnfinishedLineIsDroppedWhenTheNextRunStarts) {
    varnix_test::ResetRecord();
    stdio_callbacks stdio = varnix_test::RecordingStdio();
    orvogs::SetStdioCallbacks(&stdio);
    const std::string first = "half a line";
    orvogs::gsdll_stdout(nullptr, first.data(), static_cast<int>(first.size()));
    orvogs::ClearLineBuffers();
    const std::string second = "next run\n";
    orvogs::gsdll_stdout(nullptr, second.data(), static_cast<int>(second.size()));
    EXPECT_EQ(Record().stdout_lines, Lines{"next run"});
}

}  // namespace
