// Pages rendered in bands (the band list), the bands made into TIFF strips on
// several rendering threads: every output file is byte for byte the file of
// a run that renders on the interpreter's own thread.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "ScratchFolder.h"
#include "TiffImage.h"

namespace fs = std::filesystem;

namespace {

// Two 300 x 200 pt pages: a CMYK image, screened tints of process and spot
// colours, a smooth shading and text; the spot colour "Green" is set up but
// never inked.
const char* const kRichJob = R"(%!PS
<< /PageSize [300 200] >> setpagedevice
/page {
  /seed exch def
  gsave 10 60 translate 180 130 scale
  /row 256 string def /n seed def
  64 48 8 [64 0 0 -48 0 48]
  { 0 1 255 { row exch dup n add 7 mul 255 and put } for /n n 5 add def row }
  false 4 colorimage
  grestore
  0.3 0 0.1 0 setcmykcolor 200 20 80 60 rectfill
  [/Separation (Orange) /DeviceCMYK {dup 0.6 mul exch 0 exch 0}] setcolorspace
  0.45 setcolor newpath 240 140 45 0 360 arc fill
  [/Separation (Green) /DeviceCMYK {dup 0 exch 0}] setcolorspace 0 setcolor
  200 100 20 20 rectfill
  << /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [10 0 290 0]
     /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.2 0.5] /N 1 >> >>
  gsave 10 10 280 40 rectclip shfill grestore
  /Helvetica findfont 14 scalefont setfont 0 0 0 1 setcmykcolor
  20 25 moveto (Banded page) show
  showpage
} def
1 page 2 page
)";

// The TIFF DateTime ("2024:05:01 12:00:00") is the only part of a file that
// may differ between two runs: it is blanked.
std::string withoutDateTime(std::string bytes)
{
    auto digits = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n; i++)
            if (!std::isdigit(static_cast<unsigned char>(bytes[i])))
                return false;
        return true;
    };
    for (size_t i = 0; i + 19 <= bytes.size(); i++) {
        if (digits(i, 4) && bytes[i + 4] == ':' && digits(i + 5, 2) && bytes[i + 7] == ':' &&
            digits(i + 8, 2) && bytes[i + 10] == ' ' && digits(i + 11, 2) &&
            bytes[i + 13] == ':' && digits(i + 14, 2) && bytes[i + 16] == ':' && digits(i + 17, 2))
            bytes.replace(i, 19, 19, '#');
    }
    return bytes;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run of the job at 300 dpi into the folder.
InterpreterRun richJobRun(const ScratchFolder& scratch, const std::string& folder,
                          const std::string& device, const std::vector<std::string>& options)
{
    fs::create_directories(scratch.File("jobs"));
    InterpreterRun run;
    run.device = device;
    run.resolution = "300";
    run.workingFolder = scratch.File("jobs");
    run.outputFolder = folder;
    run.writablePaths = {folder + "/*"};
    run.jobFile = scratch.Write("job.ps", kRichJob);
    run.extraArgs = options;
    return run;
}

struct BandCase {
    const char* title;
    const char* device;
    std::vector<std::string> options;   // besides the rendering threads
    std::string prologue;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.title;
}

class BandedOutput : public ::testing::TestWithParam<BandCase> {
protected:
    ScratchHome scratch{"rasteriser"};

    // Runs the job into its own folder with that many rendering threads;
    // returns the folder.
    std::string render(const BandCase& c, int threads, InterpreterRun* done = nullptr)
    {
        const std::string folder = scratch.File("jobs/threads" + std::to_string(threads));
        std::vector<std::string> options = c.options;
        options.push_back("-dNumRenderingThreads=" + std::to_string(threads));
        InterpreterRun run = richJobRun(scratch, folder, c.device, options);
        run.prologue = c.prologue;
        EXPECT_EQ(run.run(), 0) << run.err;
        if (done)
            *done = run;
        return folder;
    }
};

TEST_P(BandedOutput, ThreadsWriteTheFilesOfOneThread)
{
    const BandCase& c = GetParam();
    InterpreterRun single, several;
    const std::string one = render(c, 0, &single);
    const std::string four = render(c, 4, &several);

    const auto files = FilesBelow(one);
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(FilesBelow(four), files);
    for (const auto& file : files)
        EXPECT_EQ(withoutDateTime(contents(four + "/" + file)),
                  withoutDateTime(contents(one + "/" + file)))
            << file;
    EXPECT_EQ(several.markerLines("%%TWORVO"), single.markerLines("%%TWORVO"));
    // The threads did the rendering: the interpreter renders on its own
    // thread, with a line saying so, when a thread's device refuses the
    // parameters of the running one.
    EXPECT_EQ(several.err.find("not started"), std::string::npos) << several.err;
    EXPECT_EQ(several.err.find("refused"), std::string::npos) << several.err;
    // Something was drawn: the files are not all blank.
    long ink = 0;
    for (const auto& file : files)
        ink += TiffImage(one + "/" + file).countSet();
    EXPECT_GT(ink, 0);
}

// Small band buffers give pages of many bands; low bands give strips that
// span several bands.
INSTANTIATE_TEST_SUITE_P(
    Devices, BandedOutput,
    ::testing::Values(
        BandCase{"Separations", "tiffsep1", {"-dMaxBitmap=100000", "-dBufferSpace=400000"},
                 "<</OverrideScreening true /SeparationsOutput [(Cyan) (1) (Other colors in job) (2)]>> "
                 "setpagedevice"},
        BandCase{"SeparationsNegative", "tiffsep1", {"-dMaxBitmap=100000", "-dBufferSpace=400000"},
                 "<</NegativePrint true>> setpagedevice"},
        BandCase{"SeparationsLowBands", "tiffsep1", {"-dMaxBitmap=100000", "-dBandHeight=20"}, ""},
        BandCase{"GrayHalftoned", "tiffsep1g", {"-dMaxBitmap=10000", "-dBufferSpace=100000"}, ""},
        BandCase{"GrayThresholdScreened", "tiffsep1k",
                 {"-dMaxBitmap=100000", "-dBufferSpace=400000", "-sScreenFrequency=1"}, ""},
        // The largest page, as the application always sets it.
        BandCase{"SeparationsWithinThePageLimit", "tiffsep1",
                 {"-dMaxBitmap=100000", "-dBufferSpace=400000", "-dMaxPageWidth=842", "-dMaxPageHeight=1191"}, ""},
        BandCase{"GrayWithinThePageLimit", "tiffsep1g",
                 {"-dMaxBitmap=10000", "-dBufferSpace=100000", "-dMaxPageWidth=842", "-dMaxPageHeight=1191"}, ""},
        BandCase{"GrayThresholdWithinThePageLimit", "tiffsep1k",
                 {"-dMaxBitmap=100000", "-dBufferSpace=400000", "-sScreenFrequency=1", "-dMaxPageWidth=842",
                  "-dMaxPageHeight=1191"}, ""}),
    [](const auto& info) { return std::string(info.param.title); });

// The strips of a band-list page are those of a page rendered in memory,
// whatever the height of its bands: at most 32768 bytes each, a strip
// spanning two or more bands where the band height is not a whole number
// of strips; and so are the pixels.
TEST(BandedStrips, StripsDoNotFollowTheBands)
{
    // 300 dpi, 1250 pixels wide: 157 bytes a row, 208 rows in 32768 bytes.
    const uint32_t rowsPerStrip = 208;
    const std::vector<std::vector<std::string>> cases = {
        {"-dMaxBitmap=100000", "-dBufferSpace=1000000"},
        {"-dMaxBitmap=100000", "-dBandHeight=20"},
        {"-dMaxBitmap=100000", "-dBandHeight=300"},
        {}};
    std::vector<std::vector<uint8_t>> pixels;
    for (const auto& c : cases) {
        ScratchHome scratch{"rasteriser"};
        const std::string folder = scratch.File("jobs/a.ps[Default]");
        std::vector<std::string> options = c;
        options.push_back("-dNumRenderingThreads=3");
        InterpreterRun run = richJobRun(scratch, folder, "tiffsep1", options);
        ASSERT_EQ(run.run(), 0) << run.err;
        TiffImage cyan(folder + "/Page_0001/01-Cyan.tif");
        EXPECT_EQ(cyan.rowsPerStrip, rowsPerStrip) << c.size();
        EXPECT_EQ(cyan.stripCount, (cyan.height + rowsPerStrip - 1) / rowsPerStrip);
        pixels.push_back(TiffImage(folder + "/Page_0002/05-Orange.tif").bits);
    }
    for (size_t i = 0; i + 1 < pixels.size(); i++)
        EXPECT_EQ(pixels[i], pixels.back()) << i;
}

}  // namespace
