// The gray page devices tiffsep1g and tiffsep1k run by the real interpreter
// on small PostScript jobs, their page TIFFs read back with libtiff.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "ScratchFolder.h"
#include "TiffImage.h"
#include "screening.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::string>;

// Eleven bands of 10 pt from white (gray 1.0) to black (gray 0.0). At
// 1200 x 600 dpi the page is 1833 x 160 pixels, ten rows of the 16-row
// matrix.
const char* const kGrayRampJob = R"(%!PS
<< /PageSize [110 19.2] >> setpagedevice
0 1 10 { /i exch def 1 i 10 div sub setgray i 10 mul 0 10 20 rectfill } for
showpage
)";
// The job's loop from 0 to 10 runs eleven times, and eleven bands of 10 pt fill the 110 pt page.
// Must change together with the job.
constexpr int kRampBands = 11;

// A page of 50% gray, 1000 x 112 pixels at 1200 x 600 dpi.
const char* const kFlatGrayJob = R"(%!PS
<< /PageSize [60 13.44] >> setpagedevice
0.5 setgray 0 0 60 20 rectfill
showpage
)";

// Pages of 100 x 20 pt: black at the left, white at the right.
std::string halfBlackJob(int pages)
{
    // At 72 dpi one point is one pixel, so the tests can expect exactly 50 x 20 ink pixels on a
    // page.
    std::string job = "%!PS\n<< /PageSize [100 20] >> setpagedevice\n";
    for (int i = 0; i < pages; i++)
        job += "0 setgray 0 0 50 20 rectfill showpage\n";
    return job;
}

class GrayPageDevice : public ::testing::Test {
protected:
    ScratchHome scratch{"rasteriser"};
    // Built from scratch, so it must be declared after it. It is not const because one test points
    // it at a folder that cannot exist.
    std::string jobFolder = scratch.File("jobs/a.pdf[Gray]");

    // Prepares a run without starting it, so a test can still set extraArgs before calling run().
    // Each call uses the same job file and output folder: read the pages of one run before
    // starting the next.
    InterpreterRun job(const std::string& device, const std::string& postscript,
                       const std::string& prologue = "", const std::string& resolution = "1200x600")
    {
        InterpreterRun run;
        fs::create_directories(scratch.File("jobs"));
        run.device = device;
        run.resolution = resolution;
        run.workingFolder = scratch.File("jobs");
        run.outputFolder = jobFolder;
        run.writablePaths = {jobFolder + "/*"};
        run.jobFile = scratch.Write("a.ps", postscript);
        run.prologue = prologue;
        return run;
    }

    Files outputFiles() const { return FilesBelow(jobFolder); }
    // Numbers count from 1 and are padded to four digits: page 7 is Pages/Page_0007.tif.
    TiffImage page(int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Pages/Page_%04d.tif", number);
        return TiffImage(jobFolder + "/" + name);
    }
};

// Ink coverage of each band of the gray ramp, from white to black, taken
// away from the band edges.
std::vector<double> bandCoverage(const TiffImage& image)
{
    std::vector<double> coverage;
    const double bandWidth = image.width / static_cast<double>(kRampBands);
    for (int band = 0; band < kRampBands; band++) {
        // Leaves out at least 8 columns at either side of a band, where rounding may mix two
        // grays. On the 1833 pixel page a band is 166.6 wide, so band 1 is measured from 175 up
        // to, but not including, 325.
        const auto x0 = static_cast<uint32_t>(std::ceil(band * bandWidth)) + 8;
        const auto x1 = static_cast<uint32_t>(std::floor((band + 1) * bandWidth)) - 8;
        coverage.push_back(static_cast<double>(image.countSet(x0, 0, x1, image.height)) /
                           ((x1 - x0) * image.height));
    }
    return coverage;
}

// One raster row as HDNDither screens a line of constant level.
std::vector<uint8_t> screenedRow(int level, uint32_t width, int screen, int y)
{
    std::vector<uint8_t> line(width, static_cast<uint8_t>(level));
    // Works in place: the line goes in with one byte a pixel and comes back with one bit a pixel,
    // packed at its start.
    HDNDither(line.data(), static_cast<int>(width), 0, screen, y);
    // Drops the bytes left over from the input, rounding up to whole bytes: 1833 pixels need 230.
    // The rows can then be compared with those of the TIFF, size included.
    line.resize((width + 7) / 8);
    return line;
}

std::vector<uint8_t> imageRow(const TiffImage& image, uint32_t y)
{
    const auto start = image.bits.begin() + static_cast<long>(y * image.bytesPerRow());
    return std::vector<uint8_t>(start, start + static_cast<long>(image.bytesPerRow()));
}

// The level (1..254) whose screening with the screen gives every row of
// the image, or 0 when none does.
int screenedLevel(const TiffImage& image, int screen)
{
    // Returns the lowest level that fits, as neighbouring levels may screen to the same picture.
    // Level 0 is not tried because 0 is the answer for no match.
    for (int level = 1; level < 255; level++) {
        bool all = true;
        // Stops at the first row that differs, which keeps the search through 254 levels short.
        for (uint32_t y = 0; y < image.height && all; y++)
            all = imageRow(image, y) == screenedRow(level, image.width, screen, static_cast<int>(y));
        if (all)
            return level;
    }
    return 0;
}

// Compares each pixel with the one dx to the right and dy below. Pixels whose partner would lie
// outside the image are skipped, so a shift as large as the image would be true without comparing
// anything.
bool repeatsAfter(const TiffImage& image, uint32_t dx, uint32_t dy)
{
    for (uint32_t y = 0; y + dy < image.height; y++)
        for (uint32_t x = 0; x + dx < image.width; x++)
            if (image.isSet(x, y) != image.isSet(x + dx, y + dy))
                return false;
    return true;
}

uint32_t smallestPeriod(const TiffImage& image, bool horizontal)
{
    // A period may be at most half the side, so that at least two whole repeats are seen. An
    // evenly filled image has period 1; 0 means that no repeat was found.
    const uint32_t limit = (horizontal ? image.width : image.height) / 2;
    for (uint32_t period = 1; period <= limit; period++)
        if (repeatsAfter(image, horizontal ? period : 0, horizontal ? 0 : period))
            return period;
    return 0;
}

}  // namespace

TEST_F(GrayPageDevice, ScreenedRampGivesRisingInkInvertedByNegative)
{
    InterpreterRun positive = job("tiffsep1k", kGrayRampJob);
    ASSERT_EQ(positive.run(), 0) << positive.err;
    const TiffImage image = page(1);
    // 110 pt at 1200 dpi is 1833.3 pixels and 19.2 pt at 600 dpi is 160 rows.
    EXPECT_EQ(image.width, 1833u);
    EXPECT_EQ(image.height, 160u);
    const std::vector<double> ink = bandCoverage(image);

    // Writes over the page of the first run, whose coverage has therefore been measured already.
    InterpreterRun negative = job("tiffsep1k", kGrayRampJob, "<< /NegativePrint true >> setpagedevice");
    ASSERT_EQ(negative.run(), 0) << negative.err;
    const std::vector<double> negativeInk = bandCoverage(page(1));

    EXPECT_EQ(ink.front(), 0.0) << "white gets no ink";
    EXPECT_EQ(ink.back(), 1.0) << "black is solid";
    for (int band = 0; band < kRampBands; band++) {
        // Band 3 is painted with gray 0.7, so its darkness is 0.3: between 0.27 and 0.33 of its
        // pixels must be ink, and the negative must have the rest to within 0.02.
        const double darkness = band / 10.0;
        EXPECT_NEAR(ink[band], darkness, 0.03) << "band " << band;
        EXPECT_NEAR(negativeInk[band], 1 - ink[band], 0.02) << "band " << band;
        // The first band has no lighter neighbour to compare with.
        if (band > 0) {
            EXPECT_GT(ink[band], ink[band - 1]) << "band " << band;
            EXPECT_LT(negativeInk[band], negativeInk[band - 1]) << "band " << band;
        }
    }
}

struct FrequencyCase {
    // Shown in failure messages through PrintTo. It holds blanks and colons, which a test name may
    // not, so the tests themselves are named by index.
    const char* title;
    std::string prologue;
    std::vector<std::string> extraArgs;
    int screen;   // the HDNDither screen whose matrix the page must show
    // The smallest vertical and horizontal period expected on the page, in pixels.
    uint32_t rows, columns;
};

void PrintTo(const FrequencyCase& c, std::ostream* os)
{
    *os << c.title;
}

// GrayPageDevice is a Test already, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ScreenFrequency : public GrayPageDevice, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ScreenFrequency, PicksTheMatrix)
{
    const FrequencyCase& c = GetParam();
    InterpreterRun run = job("tiffsep1k", kFlatGrayJob, c.prologue);
    run.extraArgs = c.extraArgs;
    ASSERT_EQ(run.run(), 0) << run.err;
    const TiffImage image = page(1);

    EXPECT_EQ(smallestPeriod(image, true), c.columns);
    EXPECT_EQ(smallestPeriod(image, false), c.rows);
    // The periods alone show only the size of the matrix; this also compares its contents, row by
    // row. A result of 0, no level fits, fails the lower bound too.
    const int level = screenedLevel(image, c.screen);
    EXPECT_GT(level, 100) << "the page is the mid-gray screened with screen " << c.screen;
    EXPECT_LT(level, 155);
    // Screens 1 and 2 have matrices of their own, every other one the 100 lpi matrix.
    auto matrixOf = [](int screen) { return screen == 1 || screen == 2 ? screen : 0; };
    // A screen that shares the matrix of the expected one is skipped, because it would fit as
    // well: for screen 3 only 1 and 2 are tried.
    for (int other : {0, 1, 2}) {
        if (other != matrixOf(c.screen)) {
            EXPECT_EQ(screenedLevel(image, other), 0) << "the page also fits screen " << other;
        }
    }
}

// The last two cases set the screen on the command line. A PostScript text without a number then
// leaves that setting in force, while " 2 lpi" is read as 2 despite the blank and the unit.
INSTANTIATE_TEST_SUITE_P(
    GrayPageDevice, ScreenFrequency,
    ::testing::Values(
        FrequencyCase{"default 0: 100 lpi", "", {}, 0, 16, 32},
        FrequencyCase{"1: 60 lpi", "<< /ScreenFrequency (1) >> setpagedevice", {}, 1, 28, 56},
        FrequencyCase{"2: 85 lpi", "<< /ScreenFrequency (2) >> setpagedevice", {}, 2, 20, 40},
        FrequencyCase{"3: 100 lpi", "<< /ScreenFrequency (3) >> setpagedevice", {}, 3, 16, 32},
        FrequencyCase{"leading number of a text", "<< /ScreenFrequency ( 2 lpi) >> setpagedevice", {}, 2, 20, 40},
        FrequencyCase{"command line", "", {"-sScreenFrequency=1"}, 1, 28, 56},
        FrequencyCase{"text without a number keeps it", "<< /ScreenFrequency (fine) >> setpagedevice",
                      {"-sScreenFrequency=2"}, 2, 20, 40}),
    [](const ::testing::TestParamInfo<FrequencyCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(GrayPageDevice, PagesAreNumberedAndASecondRunReplacesThem)
{
    // Left-overs of an earlier run, and a file of the job folder itself.
    scratch.Write("jobs/a.pdf[Gray]/Pages/Page_0007.tif", "old");
    // A folder inside Pages has to go as well, not just page files with higher numbers than the
    // new run writes.
    scratch.Write("jobs/a.pdf[Gray]/Pages/old/x.tif", "old");
    scratch.Write("jobs/a.pdf[Gray]/notes.txt", "keep");

    InterpreterRun first = job("tiffsep1g", halfBlackJob(3), "", "72");
    ASSERT_EQ(first.run(), 0) << first.err;
    EXPECT_EQ(outputFiles(), (Files{"Pages/Page_0001.tif", "Pages/Page_0002.tif", "Pages/Page_0003.tif", "notes.txt"}));
    // The markers count pages from 0 while the files count from 1. Only the first number of a
    // marker line is taken, so "2 100 20" gives 2.
    EXPECT_EQ(first.markerNumbers("%%TWORVOBEGINPAGE:"), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(first.markerLines("%%TWORVOBEGINPAGE:").at(2), "%%TWORVOBEGINPAGE: 2 100 20");
    EXPECT_EQ(first.markerNumbers("%%TWORVOENDPAGE:"), (std::vector<long>{0, 1, 2}));
    // The outline numbers start again at 0 for each page.
    EXPECT_EQ(first.markerNumbers("%%TWORVOOUTLINE:"), (std::vector<long>{0, 10, 20, 0, 10, 20, 0, 10, 20}));
    for (int number = 1; number <= 3; number++)
        EXPECT_EQ(page(number).countSet(), 50 * 20) << "page " << number;

    // A shorter run: pages 2 and 3 of the first one must not remain beside its single page, but
    // the file outside Pages must.
    InterpreterRun second = job("tiffsep1g", halfBlackJob(1), "", "72");
    ASSERT_EQ(second.run(), 0) << second.err;
    EXPECT_EQ(outputFiles(), (Files{"Pages/Page_0001.tif", "notes.txt"}));
}

TEST_F(GrayPageDevice, HalftonedPageKeepsItsWidthAndTheTiffForm)
{
    // 612 pt at 200 dpi is 1700 pixels, which a fax device would widen to 1728.
    InterpreterRun run = job("tiffsep1g",
                             "%!PS\n<< /PageSize [612 36] >> setpagedevice\n"
                             "0 setgray 0 0 306 36 rectfill\n"
                             "0.5 setgray 306 0 306 36 rectfill showpage\n",
                             "", "200");
    ASSERT_EQ(run.run(), 0) << run.err;
    const TiffImage image = page(1);
    EXPECT_EQ(image.width, 1700u);
    EXPECT_EQ(image.height, 100u);
    EXPECT_EQ(image.bitsPerSample, 1);
    EXPECT_EQ(image.samplesPerPixel, 1);
    EXPECT_EQ(image.compression, 4);   // CCITT T.6
    EXPECT_EQ(image.photometric, 0);   // min-is-white: a set bit is ink
    EXPECT_EQ(image.fillOrder, 1);
    EXPECT_TRUE(image.hasGroup4Options);
    EXPECT_EQ(image.group4Options, 0u);
    EXPECT_FLOAT_EQ(image.xResolution, 200);
    EXPECT_FLOAT_EQ(image.yResolution, 200);
    // A row of 1700 pixels takes 213 bytes, so a strip may hold up to 153 rows.
    EXPECT_LE(image.rowsPerStrip * image.bytesPerRow(), 32768u);

    // The halves meet at 306 pt, pixel 850. Five columns on either side are left out, which leaves
    // 845 to count in each half.
    EXPECT_EQ(image.countSet(0, 0, 845, 100), 845 * 100) << "black is solid";
    const double gray = image.countSet(855, 0, 1700, 100) / (845.0 * 100);
    // The bounds are wide because the exact tone of the halftone is not the subject here, only
    // that the area is neither blank nor solid.
    EXPECT_GT(gray, 0.35) << "the interpreter's halftone of 50% gray";
    EXPECT_LT(gray, 0.65);
}

TEST_F(GrayPageDevice, NegativeInvertsTheHalftonedPage)
{
    InterpreterRun run = job("tiffsep1g", halfBlackJob(1), "<< /NegativePrint true >> setpagedevice", "72");
    ASSERT_EQ(run.run(), 0) << run.err;
    const TiffImage image = page(1);
    // The painted half loses its ink and the bare half becomes solid, so the inversion covers the
    // whole page and not just what the job drew.
    EXPECT_EQ(image.countSet(0, 0, 50, 20), 0);
    EXPECT_EQ(image.countSet(50, 0, 100, 20), 50 * 20);
}

TEST_F(GrayPageDevice, ReportFixedParameterValues)
{
    struct Case {
        const char* device;
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"tiffsep1g",
         "p /OutputFolder get == p /SeparationsOutput get == p /OverrideScreening get == "
         "p /NegativePrint get == p /AdjustWidth get ==",
         "(DummyVRIPFolder)\n[(Other colors in job) (1)]\ntrue\nfalse\n0\n"},
        {"tiffsep1k", "p /OutputFolder get == p /NegativePrint get == p /ScreenFrequency get ==",
         "(DummyVRIPFolder)\nfalse\n(3)\n"},
    };
    for (const Case& c : cases) {
        // The prologue asks for the opposite of what is expected: NegativePrint true must still
        // read false, OverrideScreening false must read true, and ScreenFrequency (1) must read
        // (3).
        InterpreterRun run = job(c.device, std::string("%!PS\n/p currentdevice getdeviceprops >> def\n") + c.query + "\n",
                                 "<< /NegativePrint true /OverrideScreening false /ScreenFrequency (1) >> setpagedevice");
        // Keeps the interpreter's start-up text out of the output, which is compared as a whole.
        run.extraArgs = {"-q"};
        ASSERT_EQ(run.run(), 0) << c.device << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.device;
    }
}

TEST_F(GrayPageDevice, FolderThatCannotBeMadeFailsThePage)
{
    // A plain file in the middle of the path: no folder can be created below it.
    scratch.Write("jobs/plain-file", "not a folder");
    for (const char* device : {"tiffsep1g", "tiffsep1k"}) {
        // Must be set before job(), which copies the path into the run's output folder and its
        // writable paths.
        jobFolder = scratch.File("jobs/plain-file/a.ps[Gray]");
        InterpreterRun run = job(device, halfBlackJob(1), "", "72");
        EXPECT_NE(run.run(), 0) << device;
        // The page is announced before the failure and its end is not reported, so a begin marker
        // alone does not mean that a page was written.
        EXPECT_EQ(run.markerLines("%%TWORVOBEGINPAGE:").size(), 1u) << device;
        EXPECT_TRUE(run.markerLines("%%TWORVOENDPAGE:").empty()) << device;
    }
}

TEST(GrayPageScreening, HDNDitherIsExportedFromTheInterpreterLibrary)
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so the test
    // looks at the copy in use and does not load one itself.
    void* library = dlopen("liborvoGhostscript.so.10", RTLD_NOW | RTLD_NOLOAD);
    // Has to end the test: dlsym with a null handle would search the whole process on Linux and
    // could find the function elsewhere.
    ASSERT_NE(library, nullptr) << dlerror();
    using Dither = int (*)(unsigned char*, int, int, int, int);
    const auto dither = reinterpret_cast<Dither>(dlsym(library, "HDNDither"));
    ASSERT_NE(dither, nullptr) << dlerror();

    unsigned char line[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(dither(line, 10, 0, 0, 0), 1);
    EXPECT_EQ(line[0], 0xFF);
    // Ten full pixels become ten set bits, highest bit first: eight fill the first byte and two
    // the top of the second.
    EXPECT_EQ(line[1], 0xC0);
    // Gives back only the reference taken by dlopen above.
    dlclose(library);
}
