/*
 * Keeps one process-wide record of what a run reports through the callback tables, for tests to
 * compare afterwards. The lambdas in the two tables capture nothing, so they convert to plain C
 * function pointers and reach the record as a file-level object. ResetRecord has to come before a
 * run, on the thread that starts it, because that thread becomes the expected caller. A matching
 * line, a page start or a page end can set stop_requested, which the job learns of at its next
 * check_interrupts poll.
 */
#include "StreamRecorder.h"

#include <algorithm>
#include <cstring>

namespace varnix_test {
namespace {

StreamRecord record;

// Every callback notes the thread it came on.
void NoteThread() {
    if (std::this_thread::get_id() != record.caller)
        ++record.calls_on_other_threads;
}

void AddEvent(const std::string& event) {
    NoteThread();
    record.events.push_back(event);
}

}  // namespace

StreamRecord& Record() { return record; }

// Goes field by field because the record cannot be assigned: its copy assignment is deleted.
void ResetRecord() {
    record.stdout_lines.clear();
    record.stderr_lines.clear();
    record.events.clear();
    record.stdin_text.clear();
    record.stop_on_page_start = false;
    record.stop_on_page_end = false;
    record.stop_on_line.clear();
    record.failure_code = -1;
    record.failure_reason.clear();
    record.failure = orvogs_failure{};
    record.failure_path.clear();
    record.failure_system_reason.clear();
    record.stop_requested = false;
    record.polls = 0;
    record.caller = std::this_thread::get_id();
    record.calls_on_other_threads = 0;
}

stdio_callbacks RecordingStdio() {
    stdio_callbacks stdio{};
    stdio.stdin_cb = [](char* buffer, int length) {
        NoteThread();
        // Hands out at most length bytes and drops them from the text: "abcde" with length 3 gives
        // "abc" and leaves "de". Empty text gives 0.
        const int count = std::min<int>(length, static_cast<int>(record.stdin_text.size()));
        std::memcpy(buffer, record.stdin_text.data(), static_cast<size_t>(count));
        record.stdin_text.erase(0, static_cast<size_t>(count));
        return count;
    };
    stdio.stdout_cb = [](char* line, int length) {
        NoteThread();
        record.stdout_lines.emplace_back(line, static_cast<size_t>(length));
        // The whole line must match, including a line end if the callback delivers one.
        if (!record.stop_on_line.empty() && record.stdout_lines.back() == record.stop_on_line)
            record.stop_requested = true;
        return 0;
    };
    stdio.stderr_cb = [](char* line, int length) {
        NoteThread();
        record.stderr_lines.emplace_back(line, static_cast<size_t>(length));
        return 0;
    };
    return stdio;
}

process_callbacks RecordingCallbacks() {
    process_callbacks callbacks{};
    callbacks.interpreter_cb = [](long position) {
        AddEvent("read " + std::to_string(position));
        return 0;
    };
    callbacks.startpage_cb = [](int page, int width, int height) {
        AddEvent("begin " + std::to_string(page) + " " + std::to_string(width) + " " +
                 std::to_string(height));
        if (record.stop_on_page_start)
            record.stop_requested = true;
        return 0;
    };
    callbacks.endpage_cb = [](int page) {
        AddEvent("end " + std::to_string(page));
        if (record.stop_on_page_end)
            record.stop_requested = true;
        return 0;
    };
    callbacks.outline_cb = [](int line) {
        AddEvent("outline " + std::to_string(line));
        return 0;
    };
    callbacks.page_refused_cb = [](int width, int height) {
        AddEvent("refused " + std::to_string(width) + " " + std::to_string(height));
        return 0;
    };
    callbacks.failure_cb = [](const orvogs_failure* failure) {
        NoteThread();
        record.failure_code = failure->code;
        record.failure_reason = failure->reason;
        // Copies the struct's pointers, not the texts behind them, so the strings beside it take
        // their own copies during the call.
        record.failure = *failure;
        record.failure_path = failure->path;
        record.failure_system_reason = failure->system_reason;
        return 0;
    };
    callbacks.check_interrupts = []() {
        NoteThread();
        ++record.polls;
        // Stays 1 on later polls too, until ResetRecord clears the request.
        return record.stop_requested ? 1 : 0;
    };
    return callbacks;
}

std::vector<std::string> EventsOfKind(const std::string& kind) {
    std::vector<std::string> found;
    for (const std::string& event : record.events) {
        // The added space keeps a kind from matching a longer one: "out" does not find "outline
        // 10".
        if (event.compare(0, kind.size() + 1, kind + " ") == 0)
            found.push_back(event);
    }
    return found;
}

}  // namespace varnix_test
