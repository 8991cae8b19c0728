// What the interpreter process of a run reports, handed to the caller's
// callback tables on the calling thread: the job's output a line at a time,
// the progress markers by their frame kind (never by their text), the
// caller's answers to the job's reads of its standard input and to each
// page's start (whether the run goes on), and the run's outcome.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "LineCollector.h"
#include "RunChannel.h"
#include "orvogs.h"

namespace orvogs {

class RunReports {
public:
    // Either table may be null, and so may each entry.
    RunReports(process_callbacks* callbacks, stdio_callbacks* stdio);

    // Hands one frame on. For a frame that waits for an answer it returns
    // the answer to send back: the input for a read of the job's standard
    // input (empty at its end), whether to stop for a page's start (the
    // caller is asked at once, so that a stop asked for on a page's start
    // keeps the page from being rendered).
    std::optional<Frame> Take(const Frame& frame);

    // Asks the caller's check_interrupts; once it has asked to stop, the
    // run's output is no longer passed on (what the interpreter then
    // writes is its report of the interrupt it was made to raise, and the
    // caller says itself that it stopped the run).
    bool CallerAsksToStop();
    bool StopAsked() const { return stop_asked_; }

    bool HasResult() const { return result_.has_value(); }
    // The run's outcome as the interpreter process sent it (see
    // ResultCode.h); 0 without one.
    int Result() const { return result_.value_or(0); }
    // Whether the interpreter refused an allocation for the memory limit.
    bool MemoryLimitReached() const { return memory_limit_reached_; }
    // The error number of a band file that the temporary folder took no
    // more of; 0 when none.
    int NoRoomError() const { return no_room_error_; }

private:
    void TakeText(const Frame& frame);
    void TakeMarker(const Frame& frame);
    std::string AnswerStdin(const Frame& frame);

    process_callbacks* callbacks_;
    stdio_callbacks* stdio_;
    LineCollector stdout_lines_;
    LineCollector stderr_lines_;
    bool stop_asked_ = false;
    // Once a device refused the job's page, what the interpreter says is
    // its report of the error the refusal raised, which the caller's one
    // line about the page size says better.
    bool page_refused_ = false;
    bool memory_limit_reached_ = false;
    int no_room_error_ = 0;
    std::optional<int> result_;
};

}  // namespace orvogs
