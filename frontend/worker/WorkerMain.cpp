// orvogs-run: the interpreter process of one run of libOrvoGS, started by
// the front-end beside which it is installed (see InterpreterProcess.h),
// never by hand. Its channel to the front-end is descriptor 3, the job
// file descriptor 4; its argument is the front-end's process number.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "RunChannel.h"
#include "WorkerRun.h"

namespace {

// The process dies with the front-end's (with the thread that started it,
// which waits for it to end): a run never outlives its caller.
bool DiesWithItsParent(const char* parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The parent may have gone before the death signal was set.
    return std::to_string(getppid()) == parent;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !DiesWithItsParent(argv[1]))
        return EXIT_FAILURE;
    // A crash of the interpreter leaves no core file in the working folder.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    orvogs::WorkerRequest request;
    if (!orvogs::ReceiveRequest(orvogs::kChannelDescriptor, &request))
        return EXIT_FAILURE;
    orvogs::LimitTheProcess(request.memory_limit);
    orvogs::StopOnSignal();
    const int outcome = orvogs::RunInterpreter(orvogs::kChannelDescriptor, request);
    return orvogs::SendNumbers(orvogs::kChannelDescriptor, orvogs::FrameKind::kResult, {outcome}) ? EXIT_SUCCESS
                                                                                                   : EXIT_FAILURE;
}
