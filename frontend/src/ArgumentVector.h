// The interpreter's command line for one job.
#pragma once
#include <string>
#include <vector>

#include "orvogs.h"

namespace orvogs {

// The longest output folder that "-sOutputFolder=" and a NUL leave room for
// in the device's 4096-byte folder field.
constexpr size_t kMaxOutputFolderLength = 4080;

class ArgumentVector {
public:
    // rendering_threads: see RenderingThreads.h; output_file: the nominal
    // output file as the output-file switch takes it (see RunTempFolders.h).
    ArgumentVector(const rip_params& params, const std::string& prologue,
                   const char* job_file, const char* output_folder, int rendering_threads,
                   const std::string& output_file);

    const std::vector<std::string>& Arguments() const { return arguments_; }

    // Pointers into Arguments() in the form the embedding call takes; valid
    // while this object lives.
    char** Argv() { return pointers_.data(); }
    int Argc() const { return static_cast<int>(arguments_.size()); }

    static std::string BitmapLimit(const rip_params& params);
    static std::string DeviceArgument(const rip_params& params);
    static std::string ResolutionArgument(const rip_params& params);
    // A side of the largest page in points, as the devices take it; 0 (no
    // limit) for none or a value below 0.
    static std::string PageLimit(double points);
    // A job file name that the interpreter takes as a file, never as a
    // switch ("-..."), an argument file ("@...") or with its leading blanks
    // dropped.
    static std::string JobFileArgument(const char* job_file);

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
};

}  // namespace orvogs
