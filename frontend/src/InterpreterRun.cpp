#include "InterpreterRun.h"

#include <gserrors.h>
#include <iapi.h>

#include <cstring>
#include <set>
#include <string>

#include "Prologue.h"
#include "ResultCode.h"
#include "StreamCallbacks.h"

namespace orvogs {
namespace {

static_assert(kInterpreterFatal == gs_error_Fatal && kInterpreterQuit == gs_error_Quit &&
                  kInterpreterInfo == gs_error_Info,
              "result mapping out of step with the interpreter's error numbers");
// The header's codes that callers know as the interpreter's.
static_assert(ORVOGS_STOPPED == gs_error_interrupt && ORVOGS_ERR_FOLDER_TOO_LONG == gs_error_rangecheck &&
                  ORVOGS_ERR_NOT_A_FILE == gs_error_invalidfileaccess &&
                  ORVOGS_ERR_TEMP_FOLDER == gs_error_ioerror &&
                  ORVOGS_ERR_UNREADABLE == gs_error_undefinedfilename,
              "header codes out of step with the interpreter's error numbers");

// Only plain file paths: the interpreter treats "|..." and "%pipe%..." as
// commands to run and "%...%" as its own devices. Its permission entries
// are patterns in which "*" matches any name and cannot be escaped, so a
// path with one would open up more than its own file.
bool IsPlainFilePath(const char* path) {
    return path && path[0] != '\0' && path[0] != '|' && path[0] != '%' &&
           std::strchr(path, '*') == nullptr;
}

// The job runs under SAFER, which also restricts reading; the prologue's
// threshold halftones read the queue's threshold files, and nothing else
// is opened up.
int PermitThresholdReading(void* instance, const rip_params& params) {
    if (!ReadsThresholdFiles(params))
        return 0;
    std::set<std::string> files;
    for (const rip_ink* ink = params.inks; ink; ink = ink->next) {
        if (IsPlainFilePath(ink->threshold_file))
            files.insert(ink->threshold_file);
    }
    for (const std::string& file : files) {
        const int code = gsapi_add_control_path(instance, GS_PERMIT_FILE_READING, file.c_str());
        if (code < 0)
            return code;
    }
    return 0;
}

int InitialiseAndRun(void* instance, ArgumentVector& arguments, const rip_params& params,
                     process_callbacks* callbacks, const std::string& temp_folder) {
    gsapi_set_stdio(instance, gsdll_stdin, gsdll_stdout, gsdll_stderr);
    gsapi_set_poll(instance, poll_fn);
    int code = gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    // Set on the instance, not through TMPDIR: the environment is the whole
    // process's, and other threads may read it while a job runs.
    if (code == 0)
        code = gsapi_set_temp_folder(instance, temp_folder.c_str());
    if (code == 0)
        code = PermitThresholdReading(instance, params);
    if (code < 0)
        return code;
    SetProcessCallbacks(callbacks);
    const int init_code = gsapi_init_with_args(instance, arguments.Argc(), arguments.Argv());
    const int exit_code = gsapi_exit(instance);
    return RunOutcome(init_code, exit_code);
}

}  // namespace

int RunInterpreter(ArgumentVector& arguments, const rip_params& params,
                   process_callbacks* callbacks, const std::string& temp_folder) {
    void* instance = nullptr;
    const int code = gsapi_new_instance(&instance, nullptr);
    if (code < 0)
        return code;
    const int outcome = InitialiseAndRun(instance, arguments, params, callbacks, temp_folder);
    gsapi_delete_instance(instance);
    return outcome;
}

}  // namespace orvogs
