#include "RenderingThreads.h"

#include <sched.h>

#include <cstdlib>
#include <thread>

namespace orvogs {
namespace {

// The cores this process may run on (an affinity mask or a container's
// limit may leave fewer than the machine has).
int UsableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return CPU_COUNT(&cores);
    return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int RenderingThreads(int cores, const char* setting) {
    int threads = cores;
    if (setting && *setting) {
        char* end = nullptr;
        const long limit = std::strtol(setting, &end, 10);
        if (*end == '\0' && limit >= 0 && limit < threads)
            threads = static_cast<int>(limit);
    }
    // A single rendering thread would only hand the bands over: the
    // interpreter's own thread renders them as fast.
    return threads > 1 ? threads : 0;
}

int RenderingThreadsOfThisProcess() {
    return RenderingThreads(UsableCores(), std::getenv("VARNIXRIP_RENDERING_THREADS"));
}

}  // namespace orvogs
