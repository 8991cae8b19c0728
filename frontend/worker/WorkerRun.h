// The run of the interpreter inside its own process (orvogs-run): the
// request the front-end sends, the process's limits, and the interpreter
// instance whose output, markers and input all travel over the channel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvogs {

struct WorkerRequest {
    std::vector<std::string> arguments;
    std::string temp_folder;
    int64_t memory_limit = 0;
};

// Reads the request from the channel; false when it never came whole.
bool ReceiveRequest(int channel, WorkerRequest* request);

// Limits what the job can take of the machine: the files it may keep open,
// and memory a little above what the interpreter's own limit (-K) allows,
// as the hard stop for memory taken past the interpreter's allocator.
void LimitTheProcess(int64_t memory_limit);

// From now on a SIGUSR1 asks the run to stop at the interpreter's next
// poll.
void StopOnSignal();

// Runs the interpreter as the request says, with everything it reports
// sent over the channel. Returns the run's outcome (see ResultCode.h).
int RunInterpreter(int channel, const WorkerRequest& request);

}  // namespace orvogs
