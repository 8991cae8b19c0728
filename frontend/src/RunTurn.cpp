#include "RunTurn.h"

#include <chrono>

namespace orvogs {
namespace {

// How often a waiting caller is asked whether it still wants its run; a
// stop then takes effect about as fast as it does in a running job.
constexpr std::chrono::milliseconds kStopPollInterval(100);

std::timed_mutex& RunLock() {
    static std::timed_mutex lock;
    return lock;
}

bool AsksToStop(const process_callbacks* callbacks) {
    return callbacks && callbacks->check_interrupts && callbacks->check_interrupts() != 0;
}

}  // namespace

RunTurn::RunTurn(const process_callbacks* callbacks) : lock_(RunLock(), std::defer_lock) {
    while (!lock_.try_lock_for(kStopPollInterval)) {
        if (AsksToStop(callbacks))
            return;
    }
}

}  // namespace orvogs
