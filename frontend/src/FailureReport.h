// The front-end's own lines to its caller: why a job was not run, or why
// a run failed for a reason of one of the front-end's own codes.
#pragma once
#include <cstdint>
#include <string>

#include "orvogs.h"

namespace orvogs {

// A line of the front-end's own on the caller's error stream.
void ReportLine(const stdio_callbacks* stdio, const std::string& line);

// A failure of one of the codes that orvogs_failure lists.
struct RunFailure {
    int code = 0;
    std::string reason;  // one line, in English
    int64_t memory_limit = 0;
    int signal = 0;
    int folder_kind = ORVOGS_FOLDER_OUTPUT;
    std::string path;
    std::string system_reason;
};

// Gives the details to failure_cb, or without one the reason to stderr_cb;
// returns the failure's code.
int ReportFailure(const RunFailure& failure, const process_callbacks* callbacks, const stdio_callbacks* stdio);

}  // namespace orvogs
