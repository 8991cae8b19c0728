// The interpreter process of one run: the program orvogs-run beside this
// library, started for the run and never outliving it. A job runs there,
// so that whatever it does (crash the interpreter, take memory, open
// files, run on inside one long operation) ends with that process, and the
// caller's process goes on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RunReports.h"

namespace orvogs {

class InterpreterProcess {
public:
    struct Request {
        std::vector<std::string> arguments;  // the interpreter's command line
        std::string temp_folder;             // the run's own temporary folder
        int64_t memory_limit = 0;            // bytes (see MemoryLimit.h)
        int job_fd = -1;                     // the job file, open for reading
    };

    enum class Ending {
        kResult,      // the run ended and sent its outcome
        kStopped,     // the caller asked to stop (the process may have been killed)
        kSignal,      // the process died of a signal the front-end did not send
        kNoResult,    // the process ended without an outcome
        kNotStarted,  // the process could not be started
    };

    struct Outcome {
        Ending ending = Ending::kNotStarted;
        int result = 0;       // kResult: the run's outcome, see ResultCode.h
        int signal = 0;       // kSignal
        int exit_status = 0;  // kNoResult
        std::string why;      // kNotStarted: the reason, in English
        bool memory_limit_reached = false;
        int no_room_error = 0;  // see RunReports::NoRoomError
    };

    // Starts the process, hands it the request and passes on everything
    // it reports until it has ended. The caller's check_interrupts is asked
    // about every kAskInterval; once it asks to stop, the process is told
    // to stop and killed when it has not ended kStopGrace later.
    // The program is orvogs-run in the folder of this library, as it was
    // loaded (never looked up through PATH).
    static Outcome Run(const Request& request, RunReports& reports);
};

}  // namespace orvogs
