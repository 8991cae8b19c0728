// What the interpreter's process reports, handed to the caller: markers by
// their frame kind only (a job's text that looks like a marker stays the
// job's text), the pass-through to the process's own streams, the job's
// reads of its standard input, a stop and a refused page.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunChannel.h"
#include "RunReports.h"
#include "StreamRecorder.h"

using orvogs::Frame;
using orvogs::FrameKind;
using varnix_test::Record;

namespace {

using Strings = std::vector<std::string>;

Frame Text(FrameKind kind, const std::string& text) { return Frame{kind, text}; }

Frame Numbers(FrameKind kind, const std::vector<int64_t>& numbers) {
    Frame frame{kind, std::string(numbers.size() * sizeof(int64_t), '\0')};
    std::copy_n(reinterpret_cast<const char*>(numbers.data()), frame.payload.size(), frame.payload.data());
    return frame;
}

class RunReportsTest : public testing::Test {
protected:
    void SetUp() override {
        varnix_test::ResetRecord();
        stdio_ = varnix_test::RecordingStdio();
        callbacks_ = varnix_test::RecordingCallbacks();
    }

    // Frames that wait for no answer.
    void Take(orvogs::RunReports& reports, const std::vector<Frame>& frames) {
        for (const Frame& frame : frames)
            EXPECT_FALSE(reports.Take(frame).has_value());
    }

    // The answer to a frame that waits for one, of the kind expected.
    static std::string Answer(orvogs::RunReports& reports, const Frame& question, FrameKind kind) {
        const std::optional<Frame> answer = reports.Take(question);
        EXPECT_TRUE(answer.has_value());
        if (!answer)
            return "(none)";
        EXPECT_EQ(answer->kind, kind);
        return answer->payload;
    }
    static std::string Stdin(orvogs::RunReports& reports, int64_t wanted) {
        return Answer(reports, Numbers(FrameKind::kStdinRequest, {wanted}), FrameKind::kStdinData);
    }
    // Whether the answer to a page's start is to stop.
    static bool StopsAtPage(orvogs::RunReports& reports, int page) {
        const std::string answer = Answer(reports, Numbers(FrameKind::kPageBegin, {page, 10, 10}), FrameKind::kCarryOn);
        const std::vector<int64_t> stop = orvogs::FrameNumbers(Frame{FrameKind::kCarryOn, answer});
        return !stop.empty() && stop[0] == 1;
    }

    stdio_callbacks stdio_{};
    process_callbacks callbacks_{};
};

struct FrameCase {
    const char* name;
    std::vector<Frame> frames;
    Strings events;
    Strings stderr_lines;
};

class FrameDispatch : public RunReportsTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameDispatch, ReportsMarkersByTheirKindAndPassesText) {
    orvogs::RunReports reports(&callbacks_, &stdio_);
    for (const Frame& frame : GetParam().frames)
        EXPECT_EQ(reports.Take(frame).has_value(), frame.kind == FrameKind::kPageBegin);
    EXPECT_EQ(Record().events, GetParam().events);
    EXPECT_EQ(Record().stderr_lines, GetParam().stderr_lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDispatch,
    testing::Values(
        FrameCase{"PageBegin", {Numbers(FrameKind::kPageBegin, {2, 9600, 13200})}, {"begin 2 9600 13200"}, {}},
        FrameCase{"ReadPosition", {Numbers(FrameKind::kReadPosition, {123456})}, {"read 123456"}, {}},
        FrameCase{"ReadPositionBeyondFourGigabytes",
                  {Numbers(FrameKind::kReadPosition, {5000000000})},
                  {"read 5000000000"},
                  {}},
        FrameCase{"LineWritten", {Numbers(FrameKind::kLineWritten, {40})}, {"outline 40"}, {}},
        FrameCase{"PageEnd", {Numbers(FrameKind::kPageEnd, {3})}, {"end 3"}, {}},
        FrameCase{"PageRefused", {Numbers(FrameKind::kPageRefused, {100000, 7200})}, {"refused 100000 7200"}, {}},
        FrameCase{"PageRefusedBeyondAnInt",
                  {Numbers(FrameKind::kPageRefused, {99999999999, 1})},
                  {"refused 2147483647 1"},
                  {}},
        FrameCase{"MissingNumbersCountAsZero", {Numbers(FrameKind::kPageBegin, {7})}, {"begin 7 0 0"}, {}},
        // A job writing marker text to its error output or its standard
        // output makes no marker: it stays the job's line.
        FrameCase{"MarkerTextOfTheJobIsText",
                  {Text(FrameKind::kStderr, "%%TWORVOBEGINPAGE: 41 10 10\n%%TWORVOENDPAGE: 41\n"),
                   Text(FrameKind::kStdout, "%%OTWGSFPS: 99\n")},
                  {},
                  {"%%TWORVOBEGINPAGE: 41 10 10", "%%TWORVOENDPAGE: 41"}},
        FrameCase{"TextAndMarkersKeepTheirOrder",
                  {Text(FrameKind::kStderr, "Error: "), Numbers(FrameKind::kLineWritten, {10}),
                   Text(FrameKind::kStderr, "undefined\n")},
                  {"outline 10"},
                  {"Error: undefined"}},
        FrameCase{"WholePage",
                  {Numbers(FrameKind::kReadPosition, {0}), Numbers(FrameKind::kPageBegin, {0, 100, 20}),
                   Numbers(FrameKind::kLineWritten, {0}), Numbers(FrameKind::kLineWritten, {10}),
                   Numbers(FrameKind::kLineWritten, {20}), Numbers(FrameKind::kPageEnd, {0})},
                  {"read 0", "begin 0 100 20", "outline 0", "outline 10", "outline 20", "end 0"},
                  {}},
        FrameCase{"UnknownKindIsDropped", {Text(static_cast<FrameKind>(99), "x\n")}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunReportsTest, MarkerWithoutItsCallbackIsDropped) {
    callbacks_.endpage_cb = nullptr;
    orvogs::RunReports reports(&callbacks_, &stdio_);
    Take(reports, {Numbers(FrameKind::kPageEnd, {3})});
    orvogs::RunReports without_tables(nullptr, &stdio_);
    EXPECT_FALSE(StopsAtPage(without_tables, 0));
    EXPECT_TRUE(Record().events.empty());
    EXPECT_TRUE(Record().stderr_lines.empty());
}

// Redirects one of the process's file descriptors into a temporary file
// for the lifetime of the object.
class RedirectedDescriptor {
public:
    RedirectedDescriptor(int fd, const std::string& initial_content) : fd_(fd) {
        std::string path = std::string(VARNIX_TEST_SCRATCH_DIR) + "/stream-XXXXXX";
        file_ = mkstemp(path.data());
        unlink(path.c_str());
        if (!initial_content.empty())
            EXPECT_EQ(write(file_, initial_content.data(), initial_content.size()),
                      static_cast<ssize_t>(initial_content.size()));
        lseek(file_, 0, SEEK_SET);
        saved_ = dup(fd_);
        dup2(file_, fd_);
    }
    ~RedirectedDescriptor() {
        dup2(saved_, fd_);
        close(saved_);
        close(file_);
    }
    std::string Content() const {
        std::string text;
        char buffer[256];
        for (off_t at = 0;;) {
            const ssize_t count = pread(file_, buffer, sizeof buffer, at);
            if (count <= 0)
                return text;
            text.append(buffer, static_cast<size_t>(count));
            at += count;
        }
    }

private:
    int fd_;
    int file_ = -1;
    int saved_ = -1;
};

TEST_F(RunReportsTest, WithoutStderrCallbackTextGoesToProcessStderrPieceByPiece) {
    stdio_.stderr_cb = nullptr;
    orvogs::RunReports reports(&callbacks_, &stdio_);
    RedirectedDescriptor redirected(STDERR_FILENO, "");
    Take(reports, {Text(FrameKind::kStderr, "no line end yet")});
    EXPECT_EQ(redirected.Content(), "no line end yet");
    Take(reports, {Numbers(FrameKind::kLineWritten, {30}), Text(FrameKind::kStderr, " and more\n")});
    EXPECT_EQ(redirected.Content(), "no line end yet and more\n");
    EXPECT_EQ(Record().events, Strings{"outline 30"});
}

TEST_F(RunReportsTest, WithoutStdoutCallbackTextGoesToProcessStdout) {
    orvogs::RunReports reports(&callbacks_, nullptr);
    RedirectedDescriptor redirected(STDOUT_FILENO, "");
    Take(reports, {Text(FrameKind::kStdout, "page 1\r\n")});
    EXPECT_EQ(redirected.Content(), "page 1\r\n");
}

// The job reads its standard input through the interpreter's process: the
// answer to send back comes from the callback, else from the process.
TEST_F(RunReportsTest, StdinComesFromTheCallbackOrTheProcess) {
    Record().stdin_text = "from callback";
    orvogs::RunReports reports(&callbacks_, &stdio_);
    EXPECT_EQ(Stdin(reports, 4), "from");
    EXPECT_EQ(Stdin(reports, 100), " callback");
    EXPECT_EQ(Stdin(reports, 100), "");

    stdio_.stdin_cb = nullptr;
    orvogs::RunReports from_process(&callbacks_, &stdio_);
    RedirectedDescriptor redirected(STDIN_FILENO, "from process");
    EXPECT_EQ(Stdin(from_process, 64), "from process");
}

// A stop asked for holds for the rest of the run; the caller is asked again
// only as long as it has not asked to stop.
TEST_F(RunReportsTest, StopIsAskedOfTheCallerAndHolds) {
    orvogs::RunReports reports(&callbacks_, &stdio_);
    EXPECT_FALSE(reports.CallerAsksToStop());
    Record().stop_requested = true;
    EXPECT_TRUE(reports.CallerAsksToStop());
    Record().stop_requested = false;
    EXPECT_TRUE(reports.CallerAsksToStop());
    EXPECT_TRUE(reports.StopAsked());
    EXPECT_EQ(Record().polls, 2);

    callbacks_.check_interrupts = []() { return -3; };
    EXPECT_TRUE(orvogs::RunReports(&callbacks_, &stdio_).CallerAsksToStop()) << "any nonzero answer stops";
    callbacks_.check_interrupts = nullptr;
    EXPECT_FALSE(orvogs::RunReports(&callbacks_, &stdio_).CallerAsksToStop());
    EXPECT_FALSE(orvogs::RunReports(nullptr, &stdio_).CallerAsksToStop());
}

// What the interpreter writes after a stop is its report of the interrupt
// it raised; the caller asked for the stop and reports it itself. Before
// the stop everything passes. A read of standard input gets no answer.
TEST_F(RunReportsTest, OutputAfterAStopIsNotPassedOn) {
    orvogs::RunReports reports(&callbacks_, &stdio_);
    Take(reports, {Text(FrameKind::kStdout, "Error: /undefined in x\n"), Text(FrameKind::kStderr, "warning\n")});
    Record().stop_requested = true;
    ASSERT_TRUE(reports.CallerAsksToStop());
    const std::string dump = "\nUnexpected interpreter error -6.\nOperand stack:\n0x5591: 0x03 file\n";
    Take(reports, {Text(FrameKind::kStdout, dump), Text(FrameKind::kStderr, dump),
                   Numbers(FrameKind::kLineWritten, {10})});
    EXPECT_TRUE(StopsAtPage(reports, 1)) << "a page begun after the stop is answered all the same";
    Record().stdin_text = "input";
    EXPECT_EQ(Stdin(reports, 10), "");
    EXPECT_EQ(Record().stdout_lines, Strings{"Error: /undefined in x"});
    EXPECT_EQ(Record().stderr_lines, Strings{"warning"});
    EXPECT_TRUE(Record().events.empty());
}

// After a refused page the interpreter reports the error the refusal
// raised; the caller reports the refusal itself. Markers still arrive.
TEST_F(RunReportsTest, OutputAfterARefusedPageIsNotPassedOn) {
    orvogs::RunReports reports(&callbacks_, &stdio_);
    Take(reports, {Text(FrameKind::kStderr, "warning\n"), Numbers(FrameKind::kPageRefused, {100000, 100000}),
                   Text(FrameKind::kStdout, "Error: /undefined in --setpagedevice--\nOperand stack:\n"),
                   Text(FrameKind::kStderr, "GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1\n"),
                   Numbers(FrameKind::kPageRefused, {100000, 100000})});
    EXPECT_TRUE(Record().stdout_lines.empty());
    EXPECT_EQ(Record().stderr_lines, Strings{"warning"});
    EXPECT_EQ(Record().events, (Strings{"refused 100000 100000", "refused 100000 100000"}));
    // The next run passes its output on again.
    orvogs::RunReports next(&callbacks_, &stdio_);
    Take(next, {Text(FrameKind::kStderr, "next\n")});
    EXPECT_EQ(Record().stderr_lines, (Strings{"warning", "next"}));
}

// Each page's start waits for the caller: a stop it asks for there keeps
// the page from being rendered.
TEST_F(RunReportsTest, APageStartsOnlyOnceTheCallerHasBeenAsked) {
    callbacks_ = varnix_test::RecordingCallbacks();
    Record().stop_on_page_start = true;
    orvogs::RunReports reports(&callbacks_, &stdio_);
    EXPECT_TRUE(StopsAtPage(reports, 0));
    EXPECT_EQ(Record().events, Strings{"begin 0 10 10"});
    EXPECT_EQ(Record().polls, 1);

    varnix_test::ResetRecord();
    orvogs::RunReports going_on(&callbacks_, &stdio_);
    EXPECT_FALSE(StopsAtPage(going_on, 0));
    EXPECT_FALSE(StopsAtPage(going_on, 1));
    EXPECT_EQ(Record().events, (Strings{"begin 0 10 10", "begin 1 10 10"}));
}

TEST_F(RunReportsTest, KeepsTheOutcomeAndWhatRanOut) {
    orvogs::RunReports reports(&callbacks_, &stdio_);
    EXPECT_FALSE(reports.HasResult());
    EXPECT_FALSE(reports.MemoryLimitReached());
    EXPECT_EQ(reports.NoRoomError(), 0);
    Take(reports, {Text(FrameKind::kMemoryLimitReached, ""), Numbers(FrameKind::kNoRoom, {28}),
                   Numbers(FrameKind::kResult, {-100})});
    EXPECT_TRUE(reports.HasResult());
    EXPECT_EQ(reports.Result(), -100);
    EXPECT_TRUE(reports.MemoryLimitReached());
    EXPECT_EQ(reports.NoRoomError(), 28);
    EXPECT_TRUE(Record().events.empty());
    EXPECT_TRUE(Record().stderr_lines.empty());
}

}  // namespace
