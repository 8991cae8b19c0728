// How much memory one interpreter run may take: at most 2 GiB, and at most
// half of the machine's memory, so that a job that asks for more fails
// alone and the rest of the machine goes on. The environment variable
// VARNIXRIP_MEMORY_LIMIT (in MiB) may lower it, never raise it.
#pragma once
#include <cstdint>

namespace orvogs {

constexpr int64_t kMebibyte = int64_t(1) << 20;
constexpr int64_t kMostMemoryOfARun = int64_t(2048) * kMebibyte;

// The limit in bytes for a machine with that much physical memory (0 or
// less: unknown) and that setting (null when not set; a text that is not a
// number of MiB above 0 is ignored).
int64_t MemoryLimit(int64_t physical_memory, const char* setting);

// The same for this machine and this process's environment.
int64_t MemoryLimitOfThisProcess();

}  // namespace orvogs
