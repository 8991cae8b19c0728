/*
 * Takes the lower of a fixed cap and half the physical memory, then lets the environment setting
 * reduce it.
 */
#include "MemoryLimit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace orvogs {

int64_t MemoryLimit(int64_t physical_memory, const char* setting) {
    int64_t limit = kMostMemoryOfARun;
    if (physical_memory > 0)
        limit = std::min(limit, physical_memory / 2);
    if (setting && *setting) {
        char* end = nullptr;
        const long long mebibytes = std::strtoll(setting, &end, 10);
        // Dividing the limit instead of multiplying the setting avoids overflow. With 3 GiB of
        // memory the limit is 1536 MiB: "1000" lowers it, "2000" and "1000x" are ignored.
        if (*end == '\0' && mebibytes > 0 && mebibytes < limit / kMebibyte)
            limit = mebibytes * kMebibyte;
    }
    return limit;
}

int64_t MemoryLimitOfThisProcess() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    const int64_t physical = pages > 0 && page_size > 0 ? int64_t(pages) * page_size : 0;
    return MemoryLimit(physical, std::getenv("VARNIXRIP_MEMORY_LIMIT"));
}

}  // namespace orvogs
