// orvogs_process with the real interpreter: results, progress reports in
// order, the interpreter's messages, stopping, repeated runs and the
// caller's numeric locale.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "LiveJob.h"

using varnix_test::EventsOfKind;
using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

using Strings = std::vector<std::string>;

int Number(const std::string& event, int index) {
    std::vector<int> numbers;
    size_t at = event.find(' ');
    while (at != std::string::npos) {
        numbers.push_back(std::stoi(event.substr(at + 1)));
        at = event.find(' ', at + 1);
    }
    return numbers.at(static_cast<size_t>(index));
}

// Checks the order of progress reports over a whole run: read positions
// start the run, and each page is a begin, its outlines in rising order
// ending at the page height, and an end with the same page number.
void ExpectPagesInOrder(int pages, int width, int height) {
    const Strings& events = Record().events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "read 0");
    int page = -1;
    int last_line = -1;
    bool in_page = false;
    for (const std::string& event : events) {
        if (event.rfind("begin ", 0) == 0) {
            EXPECT_FALSE(in_page) << event;
            ++page;
            EXPECT_EQ(event, "begin " + std::to_string(page) + " " + std::to_string(width) + " " +
                                 std::to_string(height));
            in_page = true;
            last_line = -1;
        } else if (event.rfind("outline ", 0) == 0) {
            EXPECT_TRUE(in_page) << event;
            EXPECT_GE(Number(event, 0), last_line) << event;
            EXPECT_EQ(Number(event, 0) % 10, 0) << event;
            last_line = Number(event, 0);
        } else if (event.rfind("end ", 0) == 0) {
            EXPECT_TRUE(in_page) << event;
            EXPECT_EQ(event, "end " + std::to_string(page));
            EXPECT_EQ(last_line, height - height % 10) << "last outline of page " << page;
            in_page = false;
        }
    }
    EXPECT_FALSE(in_page);
    EXPECT_EQ(page + 1, pages);
}

bool AnyLineContains(const Strings& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A stop asked for once a deadline has passed (by then the run is well
// inside its job); notes whether it was asked for.
struct TimedStop {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point deadline;
    static std::atomic<bool> was_asked;

    static void Arm(Clock::duration after) {
        deadline = Clock::now() + after;
        was_asked = false;
    }
    static int Poll() {
        if (Clock::now() < deadline)
            return 0;
        was_asked = true;
        return 1;
    }
};
TimedStop::Clock::time_point TimedStop::deadline;
std::atomic<bool> TimedStop::was_asked{false};

class LiveRun : public LiveJobTest {
protected:
    struct StoppedRun {
        bool polled = false;  // the stop was asked for from a poll of the run
        bool ended = false;   // within a minute of the stop
        int result = 0;       // the run's code, once it ended
    };

    // Runs job and asks it to stop once it has polled for 1.5 s.
    StoppedRun RunWithATimedStop(const std::string& job) {
        varnix_test::ResetRecord();
        stdio_callbacks stdio = varnix_test::RecordingStdio();
        process_callbacks callbacks = varnix_test::RecordingCallbacks();
        callbacks.check_interrupts = TimedStop::Poll;

        TimedStop::Arm(std::chrono::milliseconds(1500));
        auto run = std::async(std::launch::async, [&] {
            return orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio);
        });
        const auto limit = TimedStop::Clock::now() + std::chrono::seconds(60);
        while (!TimedStop::was_asked && TimedStop::Clock::now() < limit &&
               run.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
        }
        StoppedRun stopped;
        stopped.polled = TimedStop::was_asked;
        stopped.ended = stopped.polled && run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (stopped.ended) stopped.result = run.get();
        return stopped;
    }
};

// Five pages of strokes: the interpreter polls while it draws them.
constexpr const char* kBusyJob =
    "%!PS\n1 1 5 { pop 0 1 100 { dup 0 moveto 150 lineto stroke } for showpage } for\n";

TEST_F(LiveRun, TwoPagePostScriptJobReportsPagesInOrder) {
    const std::string job = WriteFile("two.ps", varnix_test::MakePostScript(100, 150, 2));
    ASSERT_EQ(Run(job), 0) << Transcript();
    ExpectPagesInOrder(2, 100, 150);
    struct stat info;
    EXPECT_EQ(stat((OutputFolder() + "/Page_0001/01-Cyan.tif").c_str(), &info), 0);
    EXPECT_EQ(stat((OutputFolder() + "/Page_0002/01-Cyan.tif").c_str(), &info), 0);
}

// A page too large for memory is rendered in bands on the interpreter's
// rendering threads (one for each core): every report still comes on the
// caller's thread, in order.
TEST_F(LiveRun, PageRenderedOnThreadsReportsOnTheCallersThread) {
    params_.resolution_x = params_.resolution_y = 1200;
    params_.page_width = params_.printable_width = 500;
    params_.page_height = 400;
    const std::string job = WriteFile("large.ps", varnix_test::MakePostScript(500, 400, 1));
    ASSERT_EQ(Run(job), 0) << Transcript();
    ExpectPagesInOrder(1, 8333, 6667);
    EXPECT_GT(Record().polls, 0);
    EXPECT_EQ(Record().calls_on_other_threads, 0);
}

TEST_F(LiveRun, ReadPositionsRiseThroughALargeJob) {
    std::string job = "%!PS\n";
    for (int i = 0; i < 400; ++i)
        job += "% padding line to make the job span several read buffers of the interpreter\n";
    const std::string page = varnix_test::MakePostScript(100, 150, 1);
    job += page.substr(page.find('\n') + 1);
    ASSERT_EQ(Run(WriteFile("large.ps", job)), 0) << Transcript();
    const Strings reads = EventsOfKind("read");
    ASSERT_GE(reads.size(), 3u);
    for (size_t i = 1; i < reads.size(); ++i)
        EXPECT_GT(Number(reads[i], 0), Number(reads[i - 1], 0));
    EXPECT_LT(Number(reads.back(), 0), static_cast<int>(job.size()));
}

TEST_F(LiveRun, PdfJobReportsPagesInOrder) {
    const std::string pdf = varnix_test::MakePdf(
        100, 150, {"1 0 0 0 k 0 0 25 150 re f", "0 1 0 0 k 50 0 25 75 re f", "0.5 g 10 10 10 10 re f"});
    ASSERT_EQ(Run(WriteFile("three.pdf", pdf)), 0) << Transcript();
    ExpectPagesInOrder(3, 100, 150);
    EXPECT_EQ(EventsOfKind("read").front(), "read 0");
}

struct FailingJob {
    const char* name;
    const char* file;     // in the working folder
    const char* content;
    const char* message;  // a line of the interpreter's report
};



class LiveFailure : public LiveJobTest, public testing::WithParamInterface<FailingJob> {};

TEST_P(LiveFailure, GivesOneWithTheInterpretersMessage) {
    const FailingJob& c = GetParam();
    EXPECT_EQ(Run(WriteFile(c.file, c.content)), 1);
    const Strings& out = Record().stdout_lines;
    const Strings& err = Record().stderr_lines;
    EXPECT_TRUE(AnyLineContains(out, c.message) || AnyLineContains(err, c.message)) << Transcript();
    EXPECT_TRUE(AnyLineContains(err, "Unrecoverable error")) << Transcript();
    for (const std::string& line : out)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    for (const std::string& line : err)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, LiveFailure,
    testing::Values(FailingJob{"PostScriptError", "error.ps", "%!PS\n1 0 div\nshowpage\n",
                               "Error: /undefinedresult in --div--"},
                    FailingJob{"UndefinedName", "undefined.ps", "%!PS\nnosuchoperator\n",
                               "Error: /undefined in nosuchoperator"}),
    [](const auto& info) { return std::string(info.param.name); });

// Drops the capabilities that let root read any file, for this thread.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// The job file is opened before the interpreter runs: one line says why
// it could not be, and nothing runs.
TEST_F(LiveRun, MissingOrUnreadableFileIsRefusedWithTheReason) {
    const std::string missing = Path("missing.ps");
    EXPECT_EQ(Run(missing), ORVOGS_ERR_UNREADABLE);
    EXPECT_EQ(Strings{"The job file <" + missing +
                      "> cannot be read: No such file or directory; it is not rasterised."},
              Record().stderr_lines);
    EXPECT_TRUE(Record().stdout_lines.empty()) << Transcript();
    EXPECT_TRUE(Record().events.empty());

    const std::string job = WriteFile("locked.ps", "%!PS\nshowpage\n");
    ASSERT_EQ(chmod(job.c_str(), 0), 0);
    WithoutReadOverride unprivileged;
    const int probe = open(job.c_str(), O_RDONLY);
    if (probe >= 0) {
        close(probe);
        GTEST_SKIP() << "this process can read a file without read permission";
    }
    EXPECT_EQ(Run(job), ORVOGS_ERR_UNREADABLE);
    EXPECT_EQ(Strings{"The job file <" + job + "> cannot be read: Permission denied; it is not rasterised."},
              Record().stderr_lines);
    EXPECT_TRUE(Record().events.empty());
}

struct StopCase {
    const char* name;
    bool pdf;
};

class LiveStop : public LiveJobTest, public testing::WithParamInterface<StopCase> {};

TEST_P(LiveStop, PollAskingToStopEndsTheRunWithInterrupt) {
    std::string job;
    if (GetParam().pdf)
        job = WriteFile("five.pdf", varnix_test::MakePdf(100, 150, Strings(5, "1 0 0 0 k 0 0 50 50 re f")));
    else
        job = WriteFile("five.ps", kBusyJob);
    EXPECT_EQ(Run(job, true), -6) << Transcript();
    EXPECT_LT(EventsOfKind("begin").size(), 5u);
    EXPECT_GT(Record().polls, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, LiveStop, testing::Values(StopCase{"PostScript", false}, StopCase{"Pdf", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 100,000 nested saves keep the PDF interpreter inside one content stream
// (one PostScript operator) for minutes, out of reach of the PostScript
// interpreter's own polling. A stop there ends the run at once; the test
// waits for that with a generous timeout, far below the minutes the job
// would take without the stop.
TEST_F(LiveRun, StopEndsAPdfJobInsideALongContentStream) {
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += "q\n";
    const std::string job = WriteFile("nested.pdf", varnix_test::MakePdf(100, 150, {content}));
    const StoppedRun run = RunWithATimedStop(job);
    ASSERT_TRUE(run.polled) << "the run never polled inside the content stream";
    ASSERT_TRUE(run.ended) << "the run went on for a minute after the stop";
    EXPECT_EQ(run.result, -6) << Transcript();
    EXPECT_TRUE(EventsOfKind("begin").empty()) << "the stopped page must not be output";
}

// A name pattern walks folders inside one operator, passing over every
// name the job may not read; two links to their own folder make that walk
// endless. A stop ends it all the same.
TEST_F(LiveRun, StopEndsAJobWalkingFoldersItMayNotRead) {
    const std::string loop = Path("loop");
    ASSERT_EQ(mkdir(loop.c_str(), 0755), 0);
    ASSERT_EQ(symlink(".", (loop + "/a").c_str()), 0);
    ASSERT_EQ(symlink(".", (loop + "/b").c_str()), 0);
    const std::string job = WriteFile(
        "walk.ps", "%!PS\n(" + loop + "/*) { (LISTED:) print print (\\n) print } 256 string filenameforall\nshowpage\n");
    const StoppedRun run = RunWithATimedStop(job);
    ASSERT_TRUE(run.polled) << "the run never polled inside the walk";
    ASSERT_TRUE(run.ended) << "the run went on for a minute after the stop";
    EXPECT_EQ(run.result, -6) << Transcript();
    for (const std::string& line : Record().stdout_lines)
        EXPECT_NE(line.rfind("LISTED:", 0), 0u) << "the job listed a name it may not read: " << line;
}

TEST_F(LiveRun, ThreeRunsInOneProcessAllSucceed) {
    const std::string ps = WriteFile("one.ps", varnix_test::MakePostScript(100, 150, 1));
    const std::string pdf = WriteFile("one.pdf", varnix_test::MakePdf(100, 150, {"0 0 0 1 k 0 0 50 50 re f"}));
    const std::string error = WriteFile("bad.ps", "%!PS\nnosuchoperator\n");
    ASSERT_EQ(Run(ps), 0) << Transcript();
    ASSERT_EQ(Run(error), 1) << Transcript();
    ASSERT_EQ(Run(pdf), 0) << Transcript();
    ExpectPagesInOrder(1, 100, 150);
    ASSERT_EQ(Run(ps), 0) << Transcript();
    ExpectPagesInOrder(1, 100, 150);
}

TEST_F(LiveRun, CallerKeepsItsNumericLocaleAfterEveryRun) {
    const std::string comma = varnix_test::SwitchToCommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no decimal-comma locale could be made (localedef failed)";
    auto expect_comma_locale = [&](const char* after) {
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), comma.c_str()) << after;
        EXPECT_STREQ(std::localeconv()->decimal_point, ",") << after;
    };
    // 100.5 dpi reaches the interpreter as -r100.50x100.50, not 100,50.
    params_.resolution_x = params_.resolution_y = 100.5;
    const std::string ps = WriteFile("one.ps", varnix_test::MakePostScript(72, 144, 1));
    params_.page_width = params_.printable_width = 72;
    params_.page_height = 144;
    EXPECT_EQ(Run(ps), 0) << Transcript();
    expect_comma_locale("a successful run");
    EXPECT_EQ(EventsOfKind("begin"), Strings{"begin 0 101 201"});

    EXPECT_EQ(Run(WriteFile("bad.ps", "%!PS\nnosuchoperator\n")), 1);
    expect_comma_locale("a failed run");

    for (int i = 0; i < 400; ++i)
        inks_.Add("Spot colour number " + std::to_string(i), 1, 45);
    EXPECT_EQ(Run(ps), -1);
    expect_comma_locale("a prologue that does not fit");
    EXPECT_TRUE(Record().stdout_lines.empty()) << "the interpreter must not run";

    params_.inks = nullptr;
    inks_ = varnix_test::InkList();
    const std::string long_folder(5000, 'f');
    stdio_callbacks stdio = varnix_test::RecordingStdio();
    EXPECT_EQ(orvogs_process(ps.c_str(), long_folder.c_str(), &params_, nullptr, &stdio), -15);
    expect_comma_locale("an output folder that is too long");
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(LiveRun, StoppedRunRestoresTheLocaleToo) {
    const std::string comma = varnix_test::SwitchToCommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no decimal-comma locale could be made (localedef failed)";
    EXPECT_EQ(Run(WriteFile("five.ps", kBusyJob), true), -6);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), comma.c_str());
    std::setlocale(LC_NUMERIC, "C");
}

struct ResolutionCase {
    const char* name;
    double x, y;
};

class LiveBadResolution : public LiveJobTest, public testing::WithParamInterface<ResolutionCase> {};

// Not the code of an output folder that is too long: a caller must be able
// to tell the two apart.
TEST_P(LiveBadResolution, IsRefusedWithItsOwnCodeBeforeAnythingRuns) {
    params_.resolution_x = GetParam().x;
    params_.resolution_y = GetParam().y;
    EXPECT_EQ(Run(WriteFile("one.ps", "%!PS\nshowpage\n")), ORVOGS_ERR_RESOLUTION);
    EXPECT_TRUE(Record().events.empty());
    EXPECT_TRUE(Record().stdout_lines.empty()) << Transcript();
    EXPECT_EQ(Record().polls, 0);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LiveBadResolution,
                         testing::Values(ResolutionCase{"ZeroX", 0, 1200}, ResolutionCase{"ZeroY", 1200, 0},
                                         ResolutionCase{"NegativeX", -1200, 1200},
                                         ResolutionCase{"NegativeY", 72, -0.5},
                                         ResolutionCase{"NotANumber", std::nan(""), 72}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveRun, MissingCallbackTablesAreAllowed) {
    const std::string job = WriteFile("one.ps", "%!PS\nshowpage\n");
    EXPECT_EQ(orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, nullptr, nullptr), 0);
}

}  // namespace
