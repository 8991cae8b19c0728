/*
 * Turns one job's parameters into the interpreter's switches: the constructor fills the strings in
 * command-line order with the help of the static functions, then builds the pointer array over
 * them that Argv() hands out.
 */
#include "ArgumentVector.h"

#include <cctype>

#include "PostScriptFormat.h"

namespace orvogs {

// The order matters: "-c" makes the interpreter run the prologue as PostScript, and "-f" ends
// that, so the page set-up is in force before the job file is read. job_file and output_folder
// must not be null.
ArgumentVector::ArgumentVector(const rip_params& params, const std::string& prologue,
                               const char* job_file, const char* output_folder,
                               int rendering_threads, const std::string& output_file)
    : arguments_{"orvogs",
                 "-dSAFER",
                 "-dBATCH",
                 "-dNOPAUSE",
                 BitmapLimit(params),
                 "-dNumRenderingThreads=" + std::to_string(rendering_threads),
                 DeviceArgument(params),
                 ResolutionArgument(params),
                 "-dMaxPageWidth=" + PageLimit(params.max_page_width),
                 "-dMaxPageHeight=" + PageLimit(params.max_page_height),
                 "-sOutputFile=" + output_file,
                 std::string("-sOutputFolder=") + output_folder,
                 "-sScreenFrequency=" + std::to_string(params.screen_code),
                 "-c",
                 prologue,
                 "-f",
                 JobFileArgument(job_file)} {
    // Pointers are taken only once the list is complete, because a growing vector would move its
    // strings. A copy of this object would still point into the original's strings.
    for (std::string& argument : arguments_)
        pointers_.push_back(argument.data());
    // Ends the array as argv requires; Argc() does not count it.
    pointers_.push_back(nullptr);
}

// Separations with WTS screens need a much larger band buffer.
std::string ArgumentVector::BitmapLimit(const rip_params& params) {
    if (params.device == RIP_DEVICE_SEPARATIONS && params.screening_mode == RIP_SCREENING_WTS)
        return "-dMaxBitmap=200000000";
    return "-dMaxBitmap=50000000";
}

std::string ArgumentVector::DeviceArgument(const rip_params& params) {
    if (params.device == RIP_DEVICE_SEPARATIONS)
        return "-sDEVICE=tiffsep1";
    if (params.device == RIP_DEVICE_GRAY)
        return "-sDEVICE=tiffsep1g";
    return "-sDEVICE=tiffsep1k";
}

std::string ArgumentVector::ResolutionArgument(const rip_params& params) {
    return "-r" + FixedDecimal(params.resolution_x, 2) + "x" + FixedDecimal(params.resolution_y, 2);
}

std::string ArgumentVector::PageLimit(double points) {
    // NaN fails the comparison too and so gives 0.
    return FixedDecimal(points > 0 ? points : 0, 2);
}

std::string ArgumentVector::JobFileArgument(const char* job_file) {
    std::string name = job_file;
    // "-a.ps" becomes "./-a.ps", the same file, while "/proc/self/fd/4" passes unchanged. The cast
    // keeps bytes above 127 from reaching isspace as negative values, which is undefined.
    if (!name.empty() && (name[0] == '-' || name[0] == '@' || std::isspace(static_cast<unsigned char>(name[0]))))
        return "./" + name;
    return name;
}

}  // namespace orvogs
