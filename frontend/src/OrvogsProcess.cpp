// The exported front-end call.
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ArgumentVector.h"
#include "FailureReport.h"
#include "InterpreterProcess.h"
#include "JobInput.h"
#include "MemoryLimit.h"
#include "NumericLocale.h"
#include "RenderingThreads.h"
#include "ResultCode.h"
#include "RunReports.h"
#include "RunTempFolders.h"
#include "RunTurn.h"
#include "ThresholdFiles.h"
#include "WriteProbe.h"
#include "orvogs.h"

namespace {

using orvogs::RunFailure;

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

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
        orvogs::ReportLine(stdio, "The job file <" + name + "> is not a regular file; it is not rasterised.");
        return ORVOGS_ERR_NOT_A_FILE;
    case orvogs::JobInput::kUnreadable:
        break;
    }
    orvogs::ReportLine(stdio, "The job file <" + name + "> cannot be read: " + std::strerror(job.Error()) +
                                  "; it is not rasterised.");
    return ORVOGS_ERR_UNREADABLE;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FolderFailure(int kind, const std::string& folder, const std::string& why, RunFailure* failure) {
    failure->code = ORVOGS_ERR_FOLDER_TAKES_NO_DATA;
    failure->folder_kind = kind;
    failure->path = folder;
    failure->system_reason = why;
    failure->reason = std::string(kind == ORVOGS_FOLDER_OUTPUT ? "The output folder <" : "The temporary folder <") +
                      folder + "> cannot be written: " + why + "; the job is not at fault.";
}

// After a run that failed: when one of its folders takes no data (a full
// disk, a folder that may not be written), that is why, and not the job.
// Asked while the run's temporary folder still stands with what the run
// wrote into it.
bool FindFolderThatTakesNoData(const std::string& output_folder, const std::string& temp_folder,
                               RunFailure* failure) {
    const struct {
        int kind;
        const std::string& folder;
    } folders[] = {{ORVOGS_FOLDER_OUTPUT, output_folder}, {ORVOGS_FOLDER_TEMPORARY, temp_folder}};
    for (const auto& place : folders) {
        // An output folder the run never made is no reason of its own.
        if (!IsFolder(place.folder))
            continue;
        const std::string why = orvogs::WhyFolderTakesNoData(place.folder);
        if (why.empty())
            continue;
        FolderFailure(place.kind, place.folder, why, failure);
        return true;
    }
    return false;
}

// The signal's description in English, whatever the caller's locale.
std::string SignalName(int signal) {
    const char* name = sigdescr_np(signal);
    return name ? name : "unknown signal";
}

std::string MemoryLimitText(int64_t bytes) { return std::to_string(bytes / orvogs::kMebibyte) + " MiB"; }

// The failure of the temporary folder that took no more of the run's band
// files for that error.
RunFailure TempFolderTookNoData(const std::string& temp_folder, int error) {
    RunFailure failure;
    FolderFailure(ORVOGS_FOLDER_TEMPORARY, temp_folder, std::strerror(error), &failure);
    return failure;
}

// The call's result from how the interpreter's process ended.
int Conclude(const orvogs::InterpreterProcess::Outcome& outcome, int64_t memory_limit, const char* output_folder,
             const std::string& temp_folder, process_callbacks* callbacks, stdio_callbacks* stdio) {
    using Ending = orvogs::InterpreterProcess::Ending;
    RunFailure failure;
    const int result = outcome.ending == Ending::kResult ? orvogs::MapResult(outcome.result) : ORVOGS_OK;
    switch (outcome.ending) {
    case Ending::kStopped:
        return ORVOGS_STOPPED;
    case Ending::kNotStarted:
        failure.code = ORVOGS_ERR_NO_INTERPRETER;
        failure.system_reason = outcome.why;
        failure.reason = "The interpreter could not be started: " + outcome.why + "; the job is not rasterised.";
        return orvogs::ReportFailure(failure, callbacks, stdio);
    default:
        break;
    }
    if (outcome.memory_limit_reached && !(outcome.ending == Ending::kResult && result == ORVOGS_OK)) {
        failure.code = ORVOGS_ERR_MEMORY_LIMIT;
        failure.memory_limit = memory_limit;
        failure.reason = "The job needs more memory than the interpreter may take, " + MemoryLimitText(memory_limit) +
                         "; it is not rasterised.";
        return orvogs::ReportFailure(failure, callbacks, stdio);
    }
    if (outcome.ending == Ending::kSignal || outcome.ending == Ending::kNoResult) {
        failure.code = ORVOGS_ERR_CRASHED;
        failure.signal = outcome.signal;
        failure.reason = outcome.ending == Ending::kSignal
                             ? "The interpreter ended with signal " + std::to_string(outcome.signal) + " (" +
                                   SignalName(outcome.signal) + "); the job is not rasterised."
                             : "The interpreter ended without a result (exit status " +
                                   std::to_string(outcome.exit_status) + "); the job is not rasterised.";
        return orvogs::ReportFailure(failure, callbacks, stdio);
    }
    if (result == ORVOGS_OK)
        return result;
    // Looked at while the run's temporary folder still stands with what
    // the run left there.
    if (FindFolderThatTakesNoData(output_folder, temp_folder, &failure))
        return orvogs::ReportFailure(failure, callbacks, stdio);
    // The band files that filled the temporary folder went as the job
    // failed: the interpreter told when they took no more.
    if (outcome.no_room_error != 0)
        return orvogs::ReportFailure(TempFolderTookNoData(temp_folder, outcome.no_room_error), callbacks, stdio);
    return result;
}

int ProcessJob(const orvogs::JobInput& job, const char* output_folder, rip_params* params,
               process_callbacks* callbacks, stdio_callbacks* stdio) {
    orvogs::NumericLocaleSwitch numeric_locale;
    orvogs::ThresholdFiles thresholds(*params);
    if (!thresholds.Read())
        return orvogs::ReportFailure(thresholds.Failure(), callbacks, stdio);
    const orvogs::RunTempFolder run_folder;
    if (run_folder.Path().empty()) {
        orvogs::ReportLine(stdio, std::string("Unable to make the run's temporary folder: ") +
                                      std::strerror(run_folder.Error()));
        return ORVOGS_ERR_TEMP_FOLDER;
    }
    if (!thresholds.CopyInto(run_folder.Path()))
        return orvogs::ReportFailure(thresholds.Failure(), callbacks, stdio);
    rip_params run_params = thresholds.Params();
    std::unique_ptr<char, FreeText> prologue(collect_params(&run_params));
    if (!prologue)
        return ORVOGS_ERR_NO_MEMORY;
    const orvogs::ArgumentVector arguments(run_params, prologue.get(), orvogs::JobInput::InterpreterName().c_str(),
                                           output_folder, orvogs::RenderingThreadsOfThisProcess(),
                                           run_folder.NominalOutputFile());
    orvogs::InterpreterProcess::Request request;
    request.arguments = arguments.Arguments();
    request.temp_folder = run_folder.Path();
    request.memory_limit = orvogs::MemoryLimitOfThisProcess();
    request.job_fd = job.Fd();
    orvogs::RunReports reports(callbacks, stdio);
    const orvogs::InterpreterProcess::Outcome outcome = orvogs::InterpreterProcess::Run(request, reports);
    return Conclude(outcome, request.memory_limit, output_folder, run_folder.Path(), callbacks, stdio);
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
