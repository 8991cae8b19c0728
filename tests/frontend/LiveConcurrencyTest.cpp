// orvogs_process called from several threads at once: the calls take
// turns, each caller hears only its own job and nothing reaches its
// callbacks after its call has returned, and a caller that asks to stop
// while it waits for its turn gets its answer without waiting.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one caller's callbacks heard. The callback tables hold plain C
// function pointers, so each caller slot has its own functions writing
// into its own record: a report that reaches another caller's table lands
// in the wrong record.
struct CallerRecord {
    std::vector<std::string> pages;  // "width x height" of each page start
    int reads = 0;
    int lines = 0;                   // stdout and stderr lines
    std::atomic<bool>* running = nullptr;  // set by the first poll
    const std::atomic<bool>* stop = nullptr;
};
constexpr int kSlots = 4;
CallerRecord records[kSlots];

// Reports that reached a table after its call had returned.
std::atomic<int> stale_reports{0};

struct CallbackTables {
    process_callbacks progress;
    stdio_callbacks streams;
};

template <int Slot>
CallbackTables SlotTables() {
    CallbackTables tables{};
    tables.progress.interpreter_cb = [](long) {
        ++records[Slot].reads;
        return 0;
    };
    tables.progress.startpage_cb = [](int, int width, int height) {
        records[Slot].pages.push_back(std::to_string(width) + " x " + std::to_string(height));
        return 0;
    };
    tables.progress.check_interrupts = []() {
        CallerRecord& record = records[Slot];
        if (record.running)
            *record.running = true;
        return record.stop && *record.stop ? 1 : 0;
    };
    tables.streams.stdout_cb = [](char*, int) {
        ++records[Slot].lines;
        return 0;
    };
    tables.streams.stderr_cb = [](char*, int) {
        ++records[Slot].lines;
        return 0;
    };
    return tables;
}

int Stale() {
    ++stale_reports;
    return 0;
}

// A finished caller's tables, as its memory might hold them afterwards.
CallbackTables StaleTables() {
    CallbackTables tables{};
    tables.progress.interpreter_cb = [](long) { return Stale(); };
    tables.progress.startpage_cb = [](int, int, int) { return Stale(); };
    tables.progress.endpage_cb = [](int) { return Stale(); };
    tables.progress.outline_cb = [](int) { return Stale(); };
    tables.progress.check_interrupts = []() { return Stale(); };
    tables.streams.stdin_cb = [](char*, int) { return Stale(); };
    tables.streams.stdout_cb = [](char*, int) { return Stale(); };
    tables.streams.stderr_cb = [](char*, int) { return Stale(); };
    return tables;
}

CallbackTables (*const kSlotTables[kSlots])() = {SlotTables<0>, SlotTables<1>, SlotTables<2>,
                                                 SlotTables<3>};

class LiveConcurrency : public varnix_test::LiveJobTest {
protected:
    void SetUp() override {
        LiveJobTest::SetUp();
        stale_reports = 0;
    }

    int RunInSlot(int slot, const std::string& job, const std::string& folder,
                  std::atomic<bool>* running = nullptr, const std::atomic<bool>* stop = nullptr) {
        records[slot] = CallerRecord();
        records[slot].running = running;
        records[slot].stop = stop;
        rip_params params = params_;
        auto tables = std::make_unique<CallbackTables>(kSlotTables[slot]());
        const int result = orvogs_process(job.c_str(), folder.c_str(), &params, &tables->progress,
                                          &tables->streams);
        *tables = StaleTables();
        return result;
    }
};

// Each thread rasterises pages of its own size twice; a report reaching the
// wrong caller shows as a page size of another thread's job.
TEST_F(LiveConcurrency, CallsFromSeveralThreadsEachRunTheirOwnJob) {
    constexpr int kThreads = kSlots;
    constexpr int kRunsEach = 2;
    std::vector<std::future<std::vector<std::string>>> results;
    for (int t = 0; t < kThreads; ++t) {
        const int width = 60 + 10 * t;
        const std::string job =
            WriteFile("job" + std::to_string(t) + ".ps", varnix_test::MakePostScript(width, 100, 2));
        const std::string folder = Path("out" + std::to_string(t));
        results.push_back(std::async(std::launch::async, [this, t, job, folder] {
            std::vector<std::string> outcome;
            for (int run = 0; run < kRunsEach; ++run) {
                const int result = RunInSlot(t, job, folder);
                outcome.push_back("result " + std::to_string(result));
                outcome.insert(outcome.end(), records[t].pages.begin(), records[t].pages.end());
            }
            return outcome;
        }));
    }
    for (int t = 0; t < kThreads; ++t) {
        const std::string page = std::to_string(60 + 10 * t) + " x 100";
        const std::vector<std::string> one_run = {"result 0", page, page};
        std::vector<std::string> expected;
        for (int run = 0; run < kRunsEach; ++run)
            expected.insert(expected.end(), one_run.begin(), one_run.end());
        EXPECT_EQ(results[t].get(), expected) << "thread " << t;
        struct stat info;
        EXPECT_EQ(stat((Path("out" + std::to_string(t)) + "/Page_0002/01-Cyan.tif").c_str(), &info), 0)
            << "thread " << t;
    }
    EXPECT_EQ(stale_reports, 0);
}

// A job that runs until its caller asks to stop.
constexpr const char* kEndlessJob = "%!PS\n{ 1 pop } loop\n";

TEST_F(LiveConcurrency, CallWaitingForItsTurnStopsWhenItsCallerAsks) {
    const std::string endless = WriteFile("endless.ps", kEndlessJob);
    std::atomic<bool> first_running{false};
    std::atomic<bool> stop_first{false};
    auto first = std::async(std::launch::async, [&] {
        return RunInSlot(0, endless, Path("first"), &first_running, &stop_first);
    });
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
    while (!first_running && Clock::now() < give_up)
        std::this_thread::yield();
    ASSERT_TRUE(first_running) << "the first job never polled";

    // The first job never ends by itself: a second call that waited for
    // its turn would not return before the first is stopped.
    const std::atomic<bool> stop_second{true};
    const std::string job = WriteFile("one.ps", varnix_test::MakePostScript(100, 150, 1));
    auto second = std::async(std::launch::async, [&] {
        return RunInSlot(1, job, Path("second"), nullptr, &stop_second);
    });
    const bool returned = second.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the waiting call waited for the running one";
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the first job must still be running";
    stop_first = true;
    EXPECT_EQ(second.get(), ORVOGS_STOPPED);
    EXPECT_EQ(records[1].reads, 0) << "the waiting call must not run its job";
    EXPECT_EQ(records[1].lines, 0);
    EXPECT_EQ(first.get(), ORVOGS_STOPPED);
    EXPECT_EQ(stale_reports, 0);
}

}  // namespace
