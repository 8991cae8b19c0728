/*
 * Runs jobs through orvogs_process with callbacks that write to the shared Record(). SetUp gives
 * the parameters their base values, a test adjusts them and adds inks, and a run hands both over.
 * Each run clears the record first, so its results must be read before the next run or device
 * probe. The free functions at the end build small PDF and PostScript jobs.
 */
#include "LiveJob.h"

#include "MiniPdf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace varnix_test {

void LiveJobTest::SetUp() {
    // Relative job files are taken in the working folder.
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);

    params_.device = RIP_DEVICE_SEPARATIONS;
    params_.screen_code = 3;
    params_.resolution_x = 72;
    params_.resolution_y = 72;
    params_.override_screening = 1;
    params_.screening_mode = RIP_SCREENING_SPOT;
    params_.frequency_lpi = 60;
    params_.page_width = 100;
    params_.page_height = 150;
    params_.printable_width = 100;
    params_.printable_height = 1000;
}

std::string LiveJobTest::WriteFile(const std::string& name, const std::string& content) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

int LiveJobTest::Run(const std::string& job_file, bool stop_on_page_start) {
    ResetRecord();
    // Set after ResetRecord, which would otherwise clear the flag again.
    Record().stop_on_page_start = stop_on_page_start;
    // Fetched at each run, because the first ink may have been added since the last one; without
    // inks this is null.
    params_.inks = inks_.First();
    stdio_callbacks stdio = RecordingStdio();
    process_callbacks callbacks = RecordingCallbacks();
    return orvogs_process(job_file.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio);
}

int LiveJobTest::RunInto(const std::string& job_file, const std::string& output_folder) {
    ResetRecord();
    params_.inks = inks_.First();
    stdio_callbacks stdio = RecordingStdio();
    process_callbacks callbacks = RecordingCallbacks();
    return orvogs_process(job_file.c_str(), output_folder.c_str(), &params_, &callbacks, &stdio);
}

bool LiveJobTest::DeviceAvailable(int device) {
    // The separation device is the interpreter's reason to exist: its
    // absence must fail the tests, not skip them.
    if (device == RIP_DEVICE_SEPARATIONS)
        return true;
    // Answers are kept for the life of the process. A first probe overwrites the record, while a
    // remembered answer leaves it alone.
    static std::map<int, bool> known;
    if (known.count(device))
        return known[device];
    rip_params params{};
    params.device = device;
    params.resolution_x = params.resolution_y = 72;
    params.page_width = params.page_height = params.printable_width = 72;
    ResetRecord();
    stdio_callbacks stdio = RecordingStdio();
    process_callbacks callbacks = RecordingCallbacks();
    // No folder can exist below /dev/null, so the probe leaves no output behind, but the run may
    // fail for that reason too.
    char folder[] = "/dev/null/none";
    // An empty job: the device is opened before the job is read.
    const ScratchFolder probe("device-probe");
    const std::string job = probe.Write("empty.ps", "");
    const int result = orvogs_process(job.c_str(), folder, &params, &callbacks, &stdio);
    bool unknown = false;
    for (const std::string& line : Record().stdout_lines)
        unknown = unknown || line.find("Unknown device") != std::string::npos;
    for (const std::string& line : Record().stderr_lines)
        unknown = unknown || line.find("Unknown device") != std::string::npos;
    // Failure alone does not mean the device is missing: a nonzero result without an "Unknown
    // device" line still counts as available.
    return known[device] = (result == 0 || !unknown);
}

// Lists standard output first and error output after it, so the order between the two streams is
// lost.
std::string LiveJobTest::Transcript() {
    std::string text;
    for (const std::string& line : Record().stdout_lines)
        text += "out: " + line + "\n";
    for (const std::string& line : Record().stderr_lines)
        text += "err: " + line + "\n";
    return text;
}

std::string MakePdf(double width, double height, const std::vector<std::string>& page_contents) {
    std::vector<PdfPage> pages;
    for (const std::string& content : page_contents) {
        PdfPage page;
        page.width = width;
        page.height = height;
        page.content = content;
        pages.push_back(page);
    }
    return makePdf(pages);
}

// The page size is set once and holds for all pages. For 100 by 150, each page gets a cyan bar at
// x 0 to 25 over the full height, a magenta one at 50 to 75 up to 75, and a grey one at 80 to 90
// up to 15.
std::string MakePostScript(double width, double height, int pages) {
    std::ostringstream ps;
    ps << "%!PS-Adobe-3.0\n<< /PageSize [" << width << " " << height << "] >> setpagedevice\n";
    for (int page = 0; page < pages; ++page) {
        ps << "1 0 0 0 setcmykcolor 0 0 " << width / 4 << " " << height << " rectfill\n"
           << "0 1 0 0 setcmykcolor " << width / 2 << " 0 " << width / 4 << " " << height / 2 << " rectfill\n"
           << "0.5 setgray " << width * 0.8 << " 0 " << width / 10 << " " << height / 10 << " rectfill\n"
           << "showpage\n";
    }
    return ps.str();
}

}  // namespace varnix_test
