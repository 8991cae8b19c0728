// Progress markers on the interpreter's standard error, the pass-through to
// the process's own streams, and the poll routine.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StreamCallbacks.h"
#include "StreamRecorder.h"

using varnix_test::Record;

namespace {

using Strings = std::vector<std::string>;

void SendStderr(const std::string& chunk) {
    EXPECT_EQ(orvogs::gsdll_stderr(nullptr, chunk.data(), static_cast<int>(chunk.size())),
              static_cast<int>(chunk.size()));
}

class MarkerTest : public testing::Test {
protected:
    void SetUp() override {
        varnix_test::ResetRecord();
        stdio_ = varnix_test::RecordingStdio();
        callbacks_ = varnix_test::RecordingCallbacks();
        orvogs::SetStdioCallbacks(&stdio_);
        orvogs::SetProcessCallbacks(&callbacks_);
        orvogs::ClearLineBuffers();
    }

    stdio_callbacks stdio_{};
    process_callbacks callbacks_{};
};

struct MarkerCase {
    const char* name;
    Strings chunks;
    Strings events;
    Strings stderr_lines;
};

class MarkerDispatch : public MarkerTest, public testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerDispatch, ReportsMarkersAndPassesOtherText) {
    for (const std::string& chunk : GetParam().chunks)
        SendStderr(chunk);
    EXPECT_EQ(Record().events, GetParam().events);
    EXPECT_EQ(Record().stderr_lines, GetParam().stderr_lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerDispatch,
    testing::Values(
        MarkerCase{"BeginPage", {"%%TWORVOBEGINPAGE: 2 9600 13200\n"}, {"begin 2 9600 13200"}, {}},
        MarkerCase{"ReadPosition", {"%%OTWGSFPS: 123456\n"}, {"read 123456"}, {}},
        MarkerCase{"LargeReadPosition", {"%%OTWGSFPS: 5000000000\n"}, {"read 5000000000"}, {}},
        MarkerCase{"Outline", {"%%TWORVOOUTLINE: 40\n"}, {"outline 40"}, {}},
        MarkerCase{"EndPage", {"%%TWORVOENDPAGE: 3\n"}, {"end 3"}, {}},
        MarkerCase{"PageRefused", {"%%TWORVOPAGEREFUSED: 100000 7200\n"}, {"refused 100000 7200"}, {}},
        MarkerCase{"PageRefusedBeyondAnInt", {"%%TWORVOPAGEREFUSED: 99999999999 1\n"},
                   {"refused 2147483647 1"}, {}},
        MarkerCase{"WithoutLineFeed", {"%%TWORVOENDPAGE: 4"}, {"end 4"}, {}},
        MarkerCase{"MissingNumbersCountAsZero", {"%%TWORVOBEGINPAGE: 7\n"}, {"begin 7 0 0"}, {}},
        MarkerCase{"UnreadableNumberCountsAsZero", {"%%OTWGSFPS: abc\n"}, {"read 0"}, {}},
        MarkerCase{"TagNotAtChunkStartIsText",
                   {"xx%%TWORVOENDPAGE: 3\n"}, {}, {"xx%%TWORVOENDPAGE: 3"}},
        MarkerCase{"MarkerSplitAcrossChunksIsText",
                   {"%%TWORVOEN", "DPAGE: 3\n"}, {}, {"%%TWORVOENDPAGE: 3"}},
        MarkerCase{"ShortChunkIsText", {"%%TWO", "\n"}, {}, {"%%TWO"}},
        MarkerCase{"MarkerBetweenPiecesOfALine",
                   {"Error: ", "%%TWORVOOUTLINE: 10\n", "undefined\n"},
                   {"outline 10"},
                   {"Error: undefined"}},
        MarkerCase{"SequenceOfAPage",
                   {"%%OTWGSFPS: 0\n", "%%TWORVOBEGINPAGE: 0 100 20\n", "%%TWORVOOUTLINE: 0\n",
                    "%%TWORVOOUTLINE: 10\n", "%%TWORVOOUTLINE: 20\n", "%%TWORVOENDPAGE: 0\n"},
                   {"read 0", "begin 0 100 20", "outline 0", "outline 10", "outline 20", "end 0"},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkerTest, NumbersAreReadWithinTheChunkLength) {
    const std::string text = "%%TWORVOENDPAGE: 12345\n";
    const int length = static_cast<int>(std::string("%%TWORVOENDPAGE: 12").size());
    orvogs::gsdll_stderr(nullptr, text.data(), length);
    EXPECT_EQ(Record().events, Strings{"end 12"});
}

TEST_F(MarkerTest, MarkerWithoutItsCallbackIsDropped) {
    callbacks_.endpage_cb = nullptr;
    SendStderr("%%TWORVOENDPAGE: 3\n");
    orvogs::SetProcessCallbacks(nullptr);
    SendStderr("%%TWORVOBEGINPAGE: 0 1 1\n");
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

TEST_F(MarkerTest, WithoutStderrCallbackTextGoesToProcessStderrChunkByChunk) {
    stdio_.stderr_cb = nullptr;
    RedirectedDescriptor redirected(STDERR_FILENO, "");
    SendStderr("no line end yet");
    EXPECT_EQ(redirected.Content(), "no line end yet");
    SendStderr("%%TWORVOOUTLINE: 30\n");
    SendStderr(" and more\n");
    EXPECT_EQ(redirected.Content(), "no line end yet and more\n");
    EXPECT_EQ(Record().events, Strings{"outline 30"});
}

TEST_F(MarkerTest, WithoutStdoutCallbackTextGoesToProcessStdout) {
    orvogs::SetStdioCallbacks(nullptr);
    RedirectedDescriptor redirected(STDOUT_FILENO, "");
    const std::string text = "page 1\r\n";
    EXPECT_EQ(orvogs::gsdll_stdout(nullptr, text.data(), static_cast<int>(text.size())), 8);
    EXPECT_EQ(redirected.Content(), text);
}

TEST_F(MarkerTest, StdinComesFromTheCallbackOrTheProcess) {
    Record().stdin_text = "from callback";
    char buffer[64] = {};
    EXPECT_EQ(orvogs::gsdll_stdin(nullptr, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "from");

    stdio_.stdin_cb = nullptr;
    RedirectedDescriptor redirected(STDIN_FILENO, "from process");
    EXPECT_EQ(orvogs::gsdll_stdin(nullptr, buffer, sizeof buffer), 12);
    EXPECT_EQ(std::string(buffer, 12), "from process");
}

// A stop asked for holds for the rest of the run; the next run starts
// without it.
TEST_F(MarkerTest, PollAsksToStopOnlyWhenTheCallbackDoes) {
    EXPECT_EQ(orvogs::poll_fn(nullptr), 0);
    Record().stop_requested = true;
    EXPECT_GT(orvogs::poll_fn(nullptr), 0);
    EXPECT_EQ(Record().polls, 2);
    Record().stop_requested = false;
    EXPECT_GT(orvogs::poll_fn(nullptr), 0);

    orvogs::SetProcessCallbacks(&callbacks_);
    EXPECT_EQ(orvogs::poll_fn(nullptr), 0);
    callbacks_.check_interrupts = []() { return -3; };
    EXPECT_GT(orvogs::poll_fn(nullptr), 0);

    callbacks_.check_interrupts = nullptr;
    orvogs::SetProcessCallbacks(&callbacks_);
    EXPECT_EQ(orvogs::poll_fn(nullptr), 0);
    orvogs::SetProcessCallbacks(nullptr);
    EXPECT_EQ(orvogs::poll_fn(nullptr), 0);
}

// The interpreter's rendering threads poll too: the caller's callback is
// asked only on the thread that runs the interpreter, and once that asked
// to stop, the rendering threads are told to stop as well.
TEST_F(MarkerTest, PollFromAnotherThreadLeavesTheCallbackAlone) {
    Record().stop_requested = true;
    const auto pollElsewhere = [] {
        int answer = -1;
        std::thread([&answer]() { answer = orvogs::poll_fn(nullptr); }).join();
        return answer;
    };
    EXPECT_EQ(pollElsewhere(), 0);
    EXPECT_EQ(Record().polls, 0);
    EXPECT_GT(orvogs::poll_fn(nullptr), 0);
    EXPECT_EQ(Record().polls, 1);
    EXPECT_GT(pollElsewhere(), 0);
    EXPECT_EQ(Record().polls, 1);
}

// What the interpreter writes after a stop is its report of the interrupt
// it raised; the caller asked for the stop and reports it itself. Before
// the stop everything passes.
TEST_F(MarkerTest, OutputAfterAStopIsNotPassedOn) {
    const std::string before = "Error: /undefined in x\n";
    orvogs::gsdll_stdout(nullptr, before.data(), static_cast<int>(before.size()));
    SendStderr("warning\n");
    Record().stop_requested = true;
    EXPECT_GT(orvogs::poll_fn(nullptr), 0);
    const std::string dump = "\nUnexpected interpreter error -6.\nOperand stack:\n0x5591: 0x03 file\n";
    EXPECT_EQ(orvogs::gsdll_stdout(nullptr, dump.data(), static_cast<int>(dump.size())),
              static_cast<int>(dump.size()));
    SendStderr(dump);
    EXPECT_EQ(Record().stdout_lines, Strings{"Error: /undefined in x"});
    EXPECT_EQ(Record().stderr_lines, Strings{"warning"});
}

// After a refused page the interpreter reports the error the refusal
// raised; the caller reports the refusal itself. Markers still arrive.
TEST_F(MarkerTest, OutputAfterARefusedPageIsNotPassedOn) {
    SendStderr("warning\n");
    SendStderr("%%TWORVOPAGEREFUSED: 100000 100000\n");
    const std::string dump = "Error: /undefined in --setpagedevice--\nOperand stack:\n";
    EXPECT_EQ(orvogs::gsdll_stdout(nullptr, dump.data(), static_cast<int>(dump.size())),
              static_cast<int>(dump.size()));
    SendStderr("GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1\n");
    SendStderr("%%TWORVOPAGEREFUSED: 100000 100000\n");
    EXPECT_TRUE(Record().stdout_lines.empty());
    EXPECT_EQ(Record().stderr_lines, Strings{"warning"});
    EXPECT_EQ(Record().events, (Strings{"refused 100000 100000", "refused 100000 100000"}));
    // The next run passes its output on again.
    orvogs::SetProcessCallbacks(&callbacks_);
    SendStderr("next\n");
    EXPECT_EQ(Record().stderr_lines, (Strings{"warning", "next"}));
}

}  // namespace
