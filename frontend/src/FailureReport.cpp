#include "FailureReport.h"

namespace orvogs {

void ReportLine(const stdio_callbacks* stdio, const std::string& line) {
    if (stdio && stdio->stderr_cb) {
        std::string text = line;
        stdio->stderr_cb(text.data(), static_cast<int>(text.size()));
    }
}

int ReportFailure(const RunFailure& failure, const process_callbacks* callbacks, const stdio_callbacks* stdio) {
    // A caller that takes the details says it in its own words; the line
    // is no line of the job's.
    if (!callbacks || !callbacks->failure_cb) {
        ReportLine(stdio, failure.reason);
        return failure.code;
    }
    {
        orvogs_failure details{};
        details.code = failure.code;
        details.reason = failure.reason.c_str();
        details.memory_limit = failure.memory_limit;
        details.signal = failure.signal;
        details.folder_kind = failure.folder_kind;
        details.path = failure.path.c_str();
        details.system_reason = failure.system_reason.c_str();
        callbacks->failure_cb(&details);
    }
    return failure.code;
}

}  // namespace orvogs
