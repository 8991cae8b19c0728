// The exported front-end call.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ArgumentVector.h"
#include "InterpreterRun.h"
#include "JobInput.h"
#include "NumericLocale.h"
#include "RenderingThreads.h"
#include "ResultCode.h"
#include "RunFolder.h"
#include "RunTurn.h"
#include "StreamCallbacks.h"
#include "orvogs.h"

namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

// A line of our own on the caller's error stream.
void ReportError(const stdio_callbacks* stdio, const std::string& line) {
    if (stdio && stdio->stderr_cb) {
        std::string text = line;
        stdio->stderr_cb(text.data(), static_cast<int>(text.size()));
    }
}

// Parameters the interpreter cannot run with, as the header's codes; 0
// when they are fine.
int CheckParameters(const char* output_folder, const rip_params& params) {
    // A resolution of 0 or below (or not a number) makes no page at all.
    if (!(params.resolution_x > 0) || !(params.resolution_y > 0))
        return ORVOGS_ERR_RESOLUTION;
    // The device keeps the folder in a fixed field; a longer path would
    // be cut and the output would land in some other folder.
    if (std::strlen(output_folder) > orvogs::kMaxOutputFolderLength)
        return ORVOGS_ERR_FOLDER_TOO_LONG;
    return ORVOGS_OK;
}

// The header's code when the job cannot be run, with the reason on the
// caller's error stream; ORVOGS_OK when it is open.
int CheckJobInput(const orvogs::JobInput& job, const char* job_file, const stdio_callbacks* stdio) {
    const std::string name = job_file ? job_file : "";
    switch (job.GetState()) {
    case orvogs::JobInput::kOpen:
        return ORVOGS_OK;
    case orvogs::JobInput::kNotAFile:
        ReportError(stdio, "The job file <" + name + "> is not a regular file; it is not rasterised.");
        return ORVOGS_ERR_NOT_A_FILE;
    case orvogs::JobInput::kUnreadable:
        break;
    }
    ReportError(stdio, "The job file <" + name + "> cannot be read: " + std::strerror(job.Error()) +
                           "; it is not rasterised.");
    return ORVOGS_ERR_UNREADABLE;
}

int ProcessJob(const orvogs::JobInput& job, const char* output_folder, rip_params* params,
               process_callbacks* callbacks, stdio_callbacks* stdio) {
    orvogs::NumericLocaleSwitch numeric_locale;
    orvogs::SetStdioCallbacks(stdio);
    std::unique_ptr<char, FreeText> prologue(collect_params(params));
    if (!prologue)
        return ORVOGS_ERR_NO_MEMORY;
    const orvogs::RunFolder run_folder;
    if (run_folder.Path().empty()) {
        ReportError(stdio, std::string("Unable to make the run's temporary folder: ") +
                               std::strerror(run_folder.Error()));
        return ORVOGS_ERR_TEMP_FOLDER;
    }
    orvogs::ArgumentVector arguments(*params, prologue.get(), job.InterpreterName().c_str(),
                                     output_folder, orvogs::RenderingThreadsOfThisProcess(),
                                     run_folder.NominalOutputFile());
    orvogs::ClearLineBuffers();
    return orvogs::MapResult(
        orvogs::RunInterpreter(arguments, *params, callbacks, run_folder.Path()));
}

}  // namespace

extern "C" ORVOGS_API int orvogs_process(const char* job_file, const char* output_folder,
                                         rip_params* params, process_callbacks* callbacks,
                                         stdio_callbacks* stdio) {
    const int parameters = CheckParameters(output_folder, *params);
    if (parameters != ORVOGS_OK)
        return parameters;
    try {
        const orvogs::JobInput job(job_file);
        const int opened = CheckJobInput(job, job_file, stdio);
        if (opened != ORVOGS_OK)
            return opened;
        const orvogs::RunTurn turn(callbacks);
        if (!turn.Taken())
            return ORVOGS_STOPPED;
        return ProcessJob(job, output_folder, params, callbacks, stdio);
    } catch (const std::bad_alloc&) {
        return ORVOGS_ERR_NO_MEMORY;
    }
}
