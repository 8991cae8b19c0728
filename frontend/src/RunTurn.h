// Calls of orvogs_process take turns: a run uses process-wide state (the
// callback tables the interpreter's stream and poll routines reach, the
// line buffers, the numeric locale), so only one may run at a time.
#pragma once
#include <mutex>

#include "orvogs.h"

namespace orvogs {

class RunTurn {
public:
    // Waits until no other call runs. While it waits it asks the caller's
    // check_interrupts now and then, and gives up when that asks to stop.
    explicit RunTurn(const process_callbacks* callbacks);
    RunTurn(const RunTurn&) = delete;
    RunTurn& operator=(const RunTurn&) = delete;

    // False when the caller asked to stop before its turn came.
    bool Taken() const { return lock_.owns_lock(); }

private:
    std::unique_lock<std::timed_mutex> lock_;
};

}  // namespace orvogs
