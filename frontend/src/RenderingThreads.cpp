#include "RenderingThreads.h"

#include <sched.h>

#include <algorithm>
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

// Each rendering thread holds a band buffer, tile, halftone and (on pages
// with transparency) blending buffers of its own, and more threads render
// a page only a little sooner. tiger.eps at 1200 dpi on 8 cores: 4 threads
// 1.09 s and 51 MB at the peak, 5 threads 0.99 s and 58 MB, 8 threads
// 0.84 s and 78 MB (no threads: 3.1 s, 26 MB). With 4, the pages of the
// benchmark (rasteriser/bench) stay within twice the stock interpreter's
// memory, those with transparency too.
constexpr int kMostRenderingThreads = 4;

}  // namespace

int RenderingThreads(int cores, const char* setting) {
    int threads = std::min(cores, kMostRenderingThreads);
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
