#include "ResultCode.h"

namespace orvogs {

int RunOutcome(int init_code, int exit_code) {
    return (init_code == 0 || init_code == kInterpreterQuit) ? exit_code : init_code;
}

int MapResult(int outcome) {
    if (outcome == 0 || outcome == kInterpreterQuit || outcome == kInterpreterInfo)
        return 0;
    if (outcome == kInterpreterFatal)
        return 1;
    return outcome;
}

}  // namespace orvogs
