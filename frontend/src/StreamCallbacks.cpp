#include "StreamCallbacks.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "LineCollector.h"
#include "MarkerDispatch.h"

namespace orvogs {
namespace {

// One run at a time per process, so one set of state serves every run.
process_callbacks* callb = nullptr;
stdio_callbacks* stdiof = nullptr;
std::thread::id interpreter_thread;
LineCollector stdout_lines;
LineCollector stderr_lines;
// Set once the caller's check_interrupts has asked this run to stop.
std::atomic<bool> stop_asked{false};
// Set once a device refused the job's page: the run fails for that, and
// what the interpreter says after it is its report of the error the
// refusal raised (an error name, stacks), which the caller's one line
// about the page size says better.
std::atomic<bool> page_refused{false};

bool IsPageRefusal(const char* data, int length) {
    const int tag_length = static_cast<int>(sizeof kPageRefusedTag) - 1;
    return length >= tag_length && std::memcmp(data, kPageRefusedTag, tag_length) == 0;
}

void WriteThrough(FILE* stream, const char* data, int length) {
    std::fwrite(data, 1, static_cast<size_t>(length), stream);
    std::fflush(stream);
}

}  // namespace

void SetStdioCallbacks(stdio_callbacks* stdio) { stdiof = stdio; }

void SetProcessCallbacks(process_callbacks* callbacks) {
    callb = callbacks;
    interpreter_thread = std::this_thread::get_id();
    stop_asked = false;
    page_refused = false;
}

void ClearLineBuffers() {
    stdout_lines.Clear();
    stderr_lines.Clear();
}

int gsdll_stdin(void*, char* buffer, int length) {
    if (stdiof && stdiof->stdin_cb)
        return stdiof->stdin_cb(buffer, length);
    const ssize_t count = read(STDIN_FILENO, buffer, static_cast<size_t>(length));
    return count < 0 ? -1 : static_cast<int>(count);
}

// What the interpreter writes once a stop was asked for is its report of
// the interrupt it was made to raise (error name, stacks, addresses): the
// caller asked for the stop and says so itself.
int gsdll_stdout(void*, const char* data, int length) {
    if (stop_asked || page_refused)
        return length;
    if (stdiof && stdiof->stdout_cb)
        stdout_lines.Feed(data, length, stdiof->stdout_cb);
    else
        WriteThrough(stdout, data, length);
    return length;
}

int gsdll_stderr(void*, const char* data, int length) {
    if (stop_asked)
        return length;
    if (DispatchMarker(data, length, callb)) {
        if (IsPageRefusal(data, length))
            page_refused = true;
        return length;
    }
    if (page_refused)
        return length;
    if (stdiof && stdiof->stderr_cb)
        stderr_lines.Feed(data, length, stdiof->stderr_cb);
    else
        WriteThrough(stderr, data, length);
    return length;
}

// Any stop request is passed on as a positive value: the interpreter turns
// that into its interrupt error everywhere it polls, while a negative value
// would surface as that number from its drawing loops. The rendering
// threads learn of a stop from the interpreter's thread, which alone asks
// the caller.
int poll_fn(void*) {
    if (stop_asked)
        return 1;
    if (std::this_thread::get_id() != interpreter_thread)
        return 0;
    if (callb && callb->check_interrupts && callb->check_interrupts() != 0) {
        stop_asked = true;
        return 1;
    }
    return 0;
}

}  // namespace orvogs
