/*
 * Turns each frame of a run into calls of the caller's callbacks or into stored outcome values,
 * and builds the reply where the sender waits for one. Take sorts by frame kind: text goes through
 * line collectors or straight to the process's streams, markers go to the progress callbacks, and
 * results are kept for the accessors. Two flags steer the rest: a stop request silences text and
 * markers, a refused page silences text alone. Neither is ever reset, so an object serves one run.
 */
#include "RunReports.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace orvogs {
namespace {

// Numbers beyond an int (a refused page may be any size) stay at its ends.
int AsInt(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The marker's numbers, missing ones as 0.
std::vector<int64_t> MarkerNumbers(const Frame& frame) {
    std::vector<int64_t> numbers = FrameNumbers(frame);
    // Resizing also drops numbers past the third, so indexes 0 to 2 are valid whatever the payload
    // held.
    numbers.resize(3, 0);
    return numbers;
}

void WriteThrough(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

RunReports::RunReports(process_callbacks* callbacks, stdio_callbacks* stdio)
    : callbacks_(callbacks), stdio_(stdio) {}

std::optional<Frame> RunReports::Take(const Frame& frame) {
    switch (frame.kind) {
    case FrameKind::kStdout:
    case FrameKind::kStderr:
        TakeText(frame);
        break;
    case FrameKind::kPageBegin: {
        // startpage_cb runs before check_interrupts is asked, so a stop requested inside it is
        // already in this page's answer.
        TakeMarker(frame);
        const int64_t stop = CallerAsksToStop() ? 1 : 0;
        return Frame{FrameKind::kCarryOn, std::string(reinterpret_cast<const char*>(&stop), sizeof stop)};
    }
    case FrameKind::kReadPosition:
    case FrameKind::kLineWritten:
    case FrameKind::kPageEnd:
    case FrameKind::kPageRefused:
        TakeMarker(frame);
        break;
    case FrameKind::kMemoryLimitReached:
        memory_limit_reached_ = true;
        break;
    case FrameKind::kNoRoom:
        // A frame without numbers leaves the stored value as it was, here 0 unless an earlier
        // frame set it.
        if (!FrameNumbers(frame).empty())
            no_room_error_ = AsInt(FrameNumbers(frame)[0]);
        break;
    case FrameKind::kStdinRequest:
        return Frame{FrameKind::kStdinData, AnswerStdin(frame)};
    case FrameKind::kResult:
        if (!FrameNumbers(frame).empty())
            result_ = AsInt(FrameNumbers(frame)[0]);
        break;
    default:
        break;  // nothing the interpreter process sends
    }
    return std::nullopt;
}

bool RunReports::CallerAsksToStop() {
    // The answer is latched: after the first non-zero reply check_interrupts is not called again,
    // and a later zero could not revive the run.
    if (!stop_asked_ && callbacks_ && callbacks_->check_interrupts && callbacks_->check_interrupts() != 0)
        stop_asked_ = true;
    return stop_asked_;
}

void RunReports::TakeText(const Frame& frame) {
    if (stop_asked_ || page_refused_)
        return;
    const bool out = frame.kind == FrameKind::kStdout;
    LineCallback callback = stdio_ ? (out ? stdio_->stdout_cb : stdio_->stderr_cb) : nullptr;
    // Each stream has its own collector, so an unfinished stdout line is not joined to stderr text
    // arriving in between.
    if (callback)
        (out ? stdout_lines_ : stderr_lines_).Feed(frame.payload.data(), static_cast<int>(frame.payload.size()),
                                                     callback);
    else
        WriteThrough(out ? stdout : stderr, frame.payload);
}

void RunReports::TakeMarker(const Frame& frame) {
    if (stop_asked_)
        return;
    // Set before the check for a null table, because TakeText must fall silent after a refusal
    // even when no progress callbacks exist.
    if (frame.kind == FrameKind::kPageRefused)
        page_refused_ = true;
    if (!callbacks_)
        return;
    const std::vector<int64_t> n = MarkerNumbers(frame);
    const process_callbacks& cb = *callbacks_;
    switch (frame.kind) {
    case FrameKind::kReadPosition:
        if (cb.interpreter_cb)
            cb.interpreter_cb(static_cast<long>(n[0]));
        break;
    case FrameKind::kPageBegin:
        if (cb.startpage_cb)
            cb.startpage_cb(AsInt(n[0]), AsInt(n[1]), AsInt(n[2]));
        break;
    case FrameKind::kLineWritten:
        if (cb.outline_cb)
            cb.outline_cb(AsInt(n[0]));
        break;
    case FrameKind::kPageEnd:
        if (cb.endpage_cb)
            cb.endpage_cb(AsInt(n[0]));
        break;
    case FrameKind::kPageRefused:
        if (cb.page_refused_cb)
            cb.page_refused_cb(AsInt(n[0]), AsInt(n[1]));
        break;
    default:
        break;
    }
}

// Without a stdin_cb the job reads the process's own standard input, as
// the interpreter did inside the caller's process.
std::string RunReports::AnswerStdin(const Frame& frame) {
    const std::vector<int64_t> wanted = FrameNumbers(frame);
    if (stop_asked_ || wanted.empty() || wanted[0] <= 0)
        return std::string();
    // The request is capped at one frame's payload, so the job may get fewer bytes than it asked
    // for.
    std::string buffer(static_cast<size_t>(std::min<int64_t>(wanted[0], kMaxFramePayload)), '\0');
    int count = 0;
    if (stdio_ && stdio_->stdin_cb)
        count = stdio_->stdin_cb(buffer.data(), static_cast<int>(buffer.size()));
    else
        count = static_cast<int>(read(STDIN_FILENO, buffer.data(), buffer.size()));
    // A failed read gives -1, which becomes 0 and so an empty answer, the same as end of input.
    // With 10 bytes wanted and 4 delivered, the buffer shrinks to those 4; a callback claiming 12
    // is held to 10.
    buffer.resize(static_cast<size_t>(std::clamp<int>(count, 0, static_cast<int>(buffer.size()))));
    return buffer;
}

}  // namespace orvogs
