// What reaches the interpreter shows in its output: the device chosen, the
// resolution, ink names read back in PostScript, threshold files readable
// while the rest stays closed, and the mirror hook.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"

using varnix_test::EventsOfKind;
using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

using Strings = std::vector<std::string>;

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class LiveOutput : public LiveJobTest {};

struct DeviceCase {
    int device;
    const char* first_file;
};

class LiveDevice : public LiveJobTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(LiveDevice, WritesTheDevicesFiles) {
    // Every device the RIP offers is built into the interpreter.
    ASSERT_TRUE(DeviceAvailable(GetParam().device))
        << "output device " << GetParam().device << " cannot be selected in this interpreter build";
    params_.device = GetParam().device;
    ASSERT_EQ(Run(WriteFile("one.ps", varnix_test::MakePostScript(100, 150, 1))), 0) << Transcript();
    EXPECT_TRUE(Exists(OutputFolder() + "/" + GetParam().first_file)) << GetParam().first_file;
}

INSTANTIATE_TEST_SUITE_P(Devices, LiveDevice,
                         testing::Values(DeviceCase{0, "Page_0001/01-Cyan.tif"},
                                         DeviceCase{1, "Pages/Page_0001.tif"},
                                         DeviceCase{2, "Pages/Page_0001.tif"},
                                         DeviceCase{5, "Pages/Page_0001.tif"}),
                         [](const auto& info) { return "Device" + std::to_string(info.param.device); });

TEST_F(LiveOutput, ResolutionSetsTheRasterSize) {
    params_.resolution_x = 144;
    params_.resolution_y = 36;
    ASSERT_EQ(Run(WriteFile("one.ps", varnix_test::MakePostScript(100, 150, 1))), 0) << Transcript();
    EXPECT_EQ(EventsOfKind("begin"), Strings{"begin 0 200 75"});
}

TEST_F(LiveOutput, InkNamesReadBackUnchanged) {
    inks_.Add("Sp)ot\\x", RIP_PRINT_ALWAYS, 15);
    inks_.Add("Gr\xc3\xbcn (neu)", RIP_PRINT_ALWAYS, 75);
    inks_.Add("", RIP_PRINT_ALWAYS, 45);
    const std::string job =
        "%!PS\n"
        "currenthalftone (Sp\\)ot\\\\x) cvn known ==\n"
        "currenthalftone (Gr\\303\\274n \\(neu\\)) cvn known ==\n"
        "currenthalftone length ==\n";
    ASSERT_EQ(Run(WriteFile("names.ps", job)), 0) << Transcript();
    const Strings& out = Record().stdout_lines;
    ASSERT_GE(out.size(), 3u) << Transcript();
    EXPECT_EQ(Strings(out.end() - 3, out.end()), (Strings{"true", "true", "4"}));
}

TEST_F(LiveOutput, SeparationRulesReachTheDeviceByName) {
    inks_.Add("Cyan", RIP_PRINT_ALWAYS, 15);
    inks_.Add("Sp)ot\\x", RIP_PRINT_NEVER, 75);
    inks_.Add("", RIP_PRINT_ALWAYS, 45);
    const std::string job =
        "%!PS\n<< /PageSize [100 150] >> setpagedevice\n"
        "[/Separation (Sp\\)ot\\\\x) /DeviceCMYK {dup 0 0 0 4 -1 roll}] setcolorspace 1 setcolor\n"
        "0 0 50 50 rectfill showpage\n";
    ASSERT_EQ(Run(WriteFile("spot.ps", job)), 0) << Transcript();
    EXPECT_TRUE(Exists(OutputFolder() + "/Page_0001/01-Cyan.tif"));
    EXPECT_FALSE(Exists(OutputFolder() + "/Page_0001/05-Sp)ot\\x.tif"));
    EXPECT_FALSE(Exists(OutputFolder() + "/Page_0001/04-Sp)ot\\x.tif"));
}

// The queue's threshold files reach the prologue; the job still runs under
// SAFER and cannot read the files beside them.
TEST_F(LiveOutput, ThresholdFilesAreReadableAndNothingElse) {
    mkdir(Path("Thresholds").c_str(), 0755);
    const std::string threshold = WriteFile("Thresholds/cell.thr", std::string(64, '\x80'));
    const std::string neighbour = WriteFile("Thresholds/neighbour.txt", "private");
    params_.screening_mode = RIP_SCREENING_THRESHOLD;
    rip_ink& black = inks_.Add("Black", RIP_PRINT_ALWAYS, 45);
    inks_.SetThreshold(black, 8, 8, threshold);
    const std::string job = "%!PS\n"
                            "currenthalftone /Black get /HalftoneType get ==\n"
                            "{ (" + neighbour + ") (r) file } stopped { (refused) } { pop (opened) } ifelse =\n";
    ASSERT_EQ(Run(WriteFile("thresholds.ps", job)), 0) << Transcript();
    const Strings& out = Record().stdout_lines;
    ASSERT_GE(out.size(), 2u) << Transcript();
    EXPECT_EQ(Strings(out.end() - 2, out.end()), (Strings{"6", "refused"}));
}

// The front-end opens threshold files itself, as files: a name the
// interpreter would take as a command is just a file that is not there.
TEST_F(LiveOutput, ThresholdPathsThatNameCommandsAreNotOpenedUp) {
    params_.screening_mode = RIP_SCREENING_THRESHOLD;
    rip_ink& black = inks_.Add("Black", RIP_PRINT_ALWAYS, 45);
    const std::string command = "|touch " + Path("ran");
    inks_.SetThreshold(black, 8, 8, command);
    EXPECT_EQ(Run(WriteFile("one.ps", "%!PS\nshowpage\n")), ORVOGS_ERR_THRESHOLD_FILE);
    EXPECT_EQ(Record().failure_reason, "The threshold file <" + command +
                                           "> cannot be used: No such file or directory; the job is not rasterised.");
    EXPECT_FALSE(Exists(Path("ran")));
}

// What another member of the group may put in a threshold file's place is
// refused with the reason before anything runs, and never holds the run: a
// pipe, a link that another user made, a file larger than any threshold
// array, a folder.
struct PlantedThreshold {
    const char* name;
    const char* why;  // why it cannot be used
};

class LivePlantedThreshold : public LiveJobTest, public testing::WithParamInterface<PlantedThreshold> {
protected:
    // Puts the planted thing at path; false when this process cannot.
    bool Plant(const std::string& path) {
        const std::string kind = GetParam().name;
        if (kind == "Pipe")
            return mkfifo(path.c_str(), 0644) == 0;
        if (kind == "Folder")
            return mkdir(path.c_str(), 0755) == 0;
        if (kind == "Giant") {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool made = fd >= 0 && ftruncate(fd, off_t(1) << 30) == 0;
            if (fd >= 0)
                close(fd);
            return made;
        }
        // A link of another user's, to a file the run would otherwise read.
        const std::string target = WriteFile("Thresholds/elsewhere.thr", std::string(64, '\x80'));
        return geteuid() == 0 && symlink(target.c_str(), path.c_str()) == 0 &&
               lchown(path.c_str(), 65534, gid_t(-1)) == 0;
    }
};

TEST_P(LivePlantedThreshold, IsRefusedWithTheReasonAndNothingRuns) {
    mkdir(Path("Thresholds").c_str(), 0755);
    const std::string threshold = Path("Thresholds/cell.thr");
    if (!Plant(threshold))
        GTEST_SKIP() << "this process cannot plant " << GetParam().name;
    params_.screening_mode = RIP_SCREENING_THRESHOLD;
    rip_ink& black = inks_.Add("Black", RIP_PRINT_ALWAYS, 45);
    inks_.SetThreshold(black, 8, 8, threshold);
    EXPECT_EQ(Run(WriteFile("one.ps", varnix_test::MakePostScript(100, 150, 1))), ORVOGS_ERR_THRESHOLD_FILE);
    const std::string why = std::string(GetParam().why) == "link"
                                ? "<" + threshold + "> is a symbolic link made by another user (65534)"
                                : GetParam().why;
    EXPECT_EQ(Record().failure_code, ORVOGS_ERR_THRESHOLD_FILE);
    EXPECT_EQ(Record().failure_path, threshold);
    EXPECT_EQ(Record().failure_system_reason, why);
    EXPECT_EQ(Record().failure_reason,
              "The threshold file <" + threshold + "> cannot be used: " + why + "; the job is not rasterised.");
    EXPECT_TRUE(Record().events.empty());
    EXPECT_TRUE(Record().stdout_lines.empty()) << "the interpreter did not run\n" << Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Things, LivePlantedThreshold,
    testing::Values(PlantedThreshold{"Pipe", "it is not a regular file"},
                    PlantedThreshold{"Folder", "it is not a regular file"},
                    PlantedThreshold{"Giant", "it holds 1073741824 bytes, more than a threshold file ever holds (4194304)"},
                    PlantedThreshold{"ForeignLink", "link"}),
    [](const auto& info) { return std::string(info.param.name); });

// A threshold path with a "*" would be a pattern in the interpreter's
// permissions: the front-end reads that one file itself and the
// interpreter reads its copy, so nothing is opened up for the job to read
// what the pattern matches.
TEST_F(LiveOutput, ThresholdPathsWithAStarOpenNothing) {
    mkdir(Path("Thresholds").c_str(), 0755);
    WriteFile("Thresholds/neighbour.thr", "private-threshold");
    WriteFile("Thresholds/*", std::string(64, '\x80'));
    params_.screening_mode = RIP_SCREENING_THRESHOLD;
    rip_ink& black = inks_.Add("Black", RIP_PRINT_ALWAYS, 45);
    inks_.SetThreshold(black, 8, 8, Path("Thresholds/*"));
    const std::string job = "%!PS\n(" + Path("Thresholds/neighbour.thr") + ") (r) file 20 string readstring pop =\n";
    EXPECT_EQ(Run(WriteFile("star.ps", job)), 1);
    EXPECT_EQ(Transcript().find("private-threshold"), std::string::npos) << Transcript();
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Whether the pixel of a 1-bit min-is-white TIFF carries ink.
bool Inked(const std::string& path, uint32_t x, uint32_t y) {
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "r"));
    EXPECT_TRUE(tiff) << path;
    if (!tiff)
        return false;
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tiff.get())));
    for (uint32_t line = 0; line <= y; ++line)
        TIFFReadScanline(tiff.get(), row.data(), line, 0);
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(LiveOutput, MirrorFlipsThePageLeftToRight) {
    const std::string job = WriteFile("left.ps", "%!PS\n1 0 0 0 setcmykcolor 0 0 25 150 rectfill showpage\n");
    ASSERT_EQ(Run(job), 0) << Transcript();
    const std::string cyan = OutputFolder() + "/Page_0001/01-Cyan.tif";
    EXPECT_TRUE(Inked(cyan, 10, 75));
    EXPECT_FALSE(Inked(cyan, 90, 75));

    params_.mirror = 1;
    ASSERT_EQ(Run(job), 0) << Transcript();
    EXPECT_FALSE(Inked(cyan, 10, 75));
    EXPECT_TRUE(Inked(cyan, 90, 75));
}

struct PdfTurnCase {
    int rotation;
    const char* begin;      // the page start report
    uint32_t ink_x, ink_y;  // a pixel of the cyan bar after turning
    uint32_t blank_x, blank_y;
};

class LivePdfTurn : public LiveJobTest, public testing::WithParamInterface<PdfTurnCase> {};

// The queue's rotation reaches PDF pages through the page device's
// orientation that the prologue sets, and turns them as it turns the same
// page in PostScript: a cyan bar along the left edge of a 100 x 150 page
// ends up along the edge the turn takes it to.
TEST_P(LivePdfTurn, PagesTurnWithTheQueueLikePostScript) {
    const PdfTurnCase& c = GetParam();
    params_.rotation = c.rotation;
    const std::string cyan = OutputFolder() + "/Page_0001/01-Cyan.tif";
    const std::string pdf = varnix_test::MakePdf(100, 150, {"1 0 0 0 k 0 0 25 150 re f"});
    const std::string ps = "%!PS\n<< /PageSize [100 150] >> setpagedevice\n"
                           "1 0 0 0 setcmykcolor 0 0 25 150 rectfill showpage\n";
    for (const std::string& job : {WriteFile("bar.pdf", pdf), WriteFile("bar.ps", ps)}) {
        ASSERT_EQ(Run(job), 0) << Transcript();
        EXPECT_EQ(EventsOfKind("begin"), Strings{c.begin}) << job;
        EXPECT_TRUE(Inked(cyan, c.ink_x, c.ink_y)) << job;
        EXPECT_FALSE(Inked(cyan, c.blank_x, c.blank_y)) << job;
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, LivePdfTurn,
                         testing::Values(PdfTurnCase{0, "begin 0 100 150", 10, 75, 90, 75},
                                         PdfTurnCase{1, "begin 0 150 100", 75, 10, 75, 90},
                                         PdfTurnCase{2, "begin 0 100 150", 90, 75, 10, 75},
                                         PdfTurnCase{3, "begin 0 150 100", 75, 90, 75, 10}),
                         [](const auto& info) { return "rotation" + std::to_string(info.param.rotation); });

}  // namespace
