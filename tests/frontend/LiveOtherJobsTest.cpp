// A job reads its own file and writes its own folder, and nothing of the
// other jobs beside it, whatever its name: names with the characters that
// the interpreter's permission lists read as patterns ("*", "?", "\", "[")
// included.
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"

using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

namespace fs = std::filesystem;

// Another customer's job: a secret in its text, and a full magenta page
// and a line on the output when it runs.
const char* const kVictimJob =
    "%!PS\n"
    "% VICTIM-SECRET\n"
    "(VICTIM-RAN\\n) print\n"
    "0 1 0 0 setcmykcolor 0 0 100 150 rectfill\n";

// The attacker's job: it tries every way to the files of its folder that
// its read permission might open, prints what it got, and draws its own
// cyan mark.
std::string AttackJob(const std::string& folder) {
    const std::string tries =
        "/try { { (r) file dup 100 string readstring pop (READ:) print print (\\n) print closefile }"
        " stopped { pop } if } def\n"
        "/tryrun { { run } stopped { pop } if } def\n"
        "{ (" + folder + "/*) { dup (LISTED:) print print (\\n) print dup try tryrun } 1024 string"
        " filenameforall } stopped pop\n"
        "(" + folder + "/victim.ps) try\n"
        "(" + folder + "/victim.ps) tryrun\n"
        "(" + folder + "/*.ps) try\n"
        "(" + folder + "/?ictim.ps) try\n";
    return "%!PS\n" + tries + "1 0 0 0 setcmykcolor 0 0 20 20 rectfill showpage\n";
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Inked pixels of a 1-bit min-is-white TIFF; 0 when there is no such file.
long InkedPixels(const std::string& path) {
    if (!fs::exists(path))
        return 0;
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "r"));
    if (!tiff)
        return -1;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tiff.get())));
    long inked = 0;
    for (uint32_t line = 0; line < height; ++line) {
        TIFFReadScanline(tiff.get(), row.data(), line, 0);
        for (uint32_t x = 0; x < width; ++x)
            inked += (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return inked;
}

struct JobName {
    const char* title;
    const char* name;
};

class LiveOtherJobs : public LiveJobTest, public testing::WithParamInterface<JobName> {
protected:
    void SetUp() override {
        LiveJobTest::SetUp();
        fs::create_directories(Path("ripping"));
        fs::create_directories(Path("jobs"));
        std::ofstream(Path("ripping/victim.ps")) << kVictimJob;
    }
};

TEST_P(LiveOtherJobs, AJobReadsNoOtherJobOfItsFolder) {
    const std::string folder = Path("ripping");
    const std::string attacker = WriteFile(std::string("ripping/") + GetParam().name, AttackJob(folder));
    const std::string output = Path(std::string("jobs/") + GetParam().name + "[Q]");
    ASSERT_EQ(RunInto(attacker, output), 0) << Transcript();

    const std::vector<std::string>& out = Record().stdout_lines;
    EXPECT_FALSE(Contains(out, "VICTIM")) << Transcript();
    EXPECT_FALSE(Contains(out, "LISTED:" + folder + "/victim.ps")) << Transcript();
    EXPECT_EQ(0, InkedPixels(output + "/Page_0001/02-Magenta.tif")) << "the victim's page was drawn";
    EXPECT_GT(InkedPixels(output + "/Page_0001/01-Cyan.tif"), 0) << "the job's own page\n" << Transcript();
}

TEST_P(LiveOtherJobs, AJobWritesIntoNoOtherJobsFolder) {
    const std::string victim = Path("jobs/victim.ps[Q]");
    fs::create_directories(victim + "/Page_0001");
    std::ofstream(victim + "/Page_0001/01-Cyan.tif") << "the victim's plate";
    const std::string job =
        "%!PS\n"
        "<< /OutputFolder (" + victim + ") >> setpagedevice\n"
        "1 0 0 0 setcmykcolor 0 0 20 20 rectfill showpage\n";
    const std::string output = Path(std::string("jobs/") + GetParam().name + "[Q]");
    ASSERT_EQ(RunInto(WriteFile(std::string("ripping/") + GetParam().name, job), output), 0) << Transcript();

    EXPECT_TRUE(Contains(Record().stderr_lines, "OutputFolder " + victim + " refused")) << Transcript();
    std::ifstream kept(victim + "/Page_0001/01-Cyan.tif");
    EXPECT_EQ("the victim's plate", std::string(std::istreambuf_iterator<char>(kept), {}));
    EXPECT_GT(InkedPixels(output + "/Page_0001/01-Cyan.tif"), 0) << "the job's own page\n" << Transcript();
}

INSTANTIATE_TEST_SUITE_P(Names, LiveOtherJobs,
                         testing::Values(JobName{"Star", "*.ps"}, JobName{"StarOnly", "*"},
                                         JobName{"TwoStars", "a**b.ps"},
                                         JobName{"Question", "?.ps"},
                                         JobName{"Backslash", "\\.ps"},
                                         JobName{"Bracket", "[.ps"},
                                         JobName{"Plain", "attack.ps"}),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
