/*
 * Reduces the interpreter's two codes to one outcome and that to the caller's result: a quit at
 * initialisation followed by exit code 0 gives ORVOGS_OK.
 */
#include "ResultCode.h"

#include "orvogs.h"

namespace orvogs {

int RunOutcome(int init_code, int exit_code) {
    return (init_code == 0 || init_code == kInterpreterQuit) ? exit_code : init_code;
}

int MapResult(int outcome) {
    if (outcome == 0 || outcome == kInterpreterQuit || outcome == kInterpreterInfo)
        return ORVOGS_OK;
    if (outcome == kInterpreterFatal)
        return ORVOGS_ERR_INTERPRETER;
    return outcome;
}

}  // namespace orvogs
