// Records what the front-end hands to the caller's callback tables. The
// tables hold plain C function pointers, so the record is process-wide.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "orvogs.h"

namespace varnix_test {

struct StreamRecord {
    std::vector<std::string> stdout_lines;
    std::vector<std::string> stderr_lines;
    // Progress reports in arrival order: "read 0", "begin 0 72 100",
    // "outline 10", "end 0", "refused 7200 7200".
    std::vector<std::string> events;
    std::string stdin_text;          // handed out by the stdin callback
    bool stop_on_page_start = false; // a page start sets stop_requested
    bool stop_on_page_end = false;   // so does a page end
    std::string stop_on_line;        // and a line of the job's, when not empty
    bool stop_requested = false;     // check_interrupts answers 1
    int polls = 0;
    // Callbacks that came on another thread than the one that reset the
    // record (the caller's).
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> calls_on_other_threads{0};
    // What failure_cb got: its code and reason, -1 and empty without a call.
    int failure_code = -1;
    std::string failure_reason;
    orvogs_failure failure{};  // the numbers; its texts are gone after the call
    std::string failure_path;
    std::string failure_system_reason;

    StreamRecord() = default;
    StreamRecord& operator=(const StreamRecord&) = delete;
};

// Cleared record that the callback tables below write into.
StreamRecord& Record();
void ResetRecord();

stdio_callbacks RecordingStdio();
process_callbacks RecordingCallbacks();

// Events of one kind ("begin", "outline", ...).
std::vector<std::string> EventsOfKind(const std::string& kind);

}  // namespace varnix_test
