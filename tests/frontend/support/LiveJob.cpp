#include "LiveJob.h"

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
    std::string pattern = std::string(VARNIX_TEST_SCRATCH_DIR) + "/frontend-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("HOME", folder_.c_str(), 1);
    const std::string support = folder_ + "/support";
    mkdir(support.c_str(), 0755);
    setenv("VARNIXRIP_SUPPORT_DIR", support.c_str(), 1);
    // The interpreter opens its nominal output file in the working folder.
    ASSERT_EQ(chdir(folder_.c_str()), 0);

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

void LiveJobTest::TearDown() {
    // A failed test leaves its folder for a look at the output.
    if (!HasFailure()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string LiveJobTest::WriteFile(const std::string& name, const std::string& content) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

int LiveJobTest::Run(const std::string& job_file, bool stop_on_page_start) {
    ResetRecord();
    Record().stop_on_page_start = stop_on_page_start;
    params_.inks = inks_.First();
    stdio_callbacks stdio = RecordingStdio();
    process_callbacks callbacks = RecordingCallbacks();
    return orvogs_process(job_file.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio);
}

bool LiveJobTest::DeviceAvailable(int device) {
    // The separation device is the interpreter's reason to exist: its
    // absence must fail the tests, not skip them.
    if (device == RIP_DEVICE_SEPARATIONS)
        return true;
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
    char folder[] = "/dev/null/none";
    const int result = orvogs_process("/dev/null", folder, &params, &callbacks, &stdio);
    bool unknown = false;
    for (const std::string& line : Record().stdout_lines)
        unknown = unknown || line.find("Unknown device") != std::string::npos;
    for (const std::string& line : Record().stderr_lines)
        unknown = unknown || line.find("Unknown device") != std::string::npos;
    return known[device] = (result == 0 || !unknown);
}

std::string LiveJobTest::Transcript() {
    std::string text;
    for (const std::string& line : Record().stdout_lines)
        text += "out: " + line + "\n";
    for (const std::string& line : Record().stderr_lines)
        text += "err: " + line + "\n";
    return text;
}

std::string MakePdf(double width, double height, const std::vector<std::string>& page_contents) {
    std::vector<std::string> objects;
    const size_t pages = page_contents.size();
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    std::ostringstream box;
    box << "[0 0 " << width << " " << height << "]";
    for (size_t i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() + " /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        const std::string& content = page_contents[i];
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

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
