// The exported front-end call.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ArgumentVector.h"
#include "InterpreterRun.h"
#include "NumericLocale.h"
#include "ResultCode.h"
#include "StreamCallbacks.h"
#include "orvogs.h"

namespace {

constexpr int kNoMemory = -1;

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

int ProcessJob(const char* job_file, const char* output_folder, rip_params* params,
               process_callbacks* callbacks, stdio_callbacks* stdio) {
    orvogs::NumericLocaleSwitch numeric_locale;
    orvogs::SetStdioCallbacks(stdio);
    std::unique_ptr<char, FreeText> prologue(collect_params(params));
    if (!prologue)
        return kNoMemory;
    // The device keeps the folder in a fixed field; a longer path would
    // be cut and the output would land in some other folder.
    if (std::strlen(output_folder) > orvogs::kMaxOutputFolderLength)
        return orvogs::kRangeCheck;
    orvogs::ArgumentVector arguments(*params, prologue.get(), job_file, output_folder);
    orvogs::ClearLineBuffers();
    return orvogs::MapResult(orvogs::RunInterpreter(arguments, *params, callbacks));
}

}  // namespace

extern "C" ORVOGS_API int orvogs_process(const char* job_file, const char* output_folder,
                                         rip_params* params, process_callbacks* callbacks,
                                         stdio_callbacks* stdio) {
    try {
        return ProcessJob(job_file, output_folder, params, callbacks, stdio);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}
