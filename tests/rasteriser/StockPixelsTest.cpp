// Our separation device renders what the stock Ghostscript of the same
// version renders: Ghostscript's own examples, rendered in bands on several
// rendering threads, give every separation the stock tiffsep1's pixels.
// (Bands of another height than the stock interpreter's move a few pixels
// at the band edges.)

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InterpreterRun.h"
#include "ScratchFolder.h"
#include "TiffImage.h"

namespace fs = std::filesystem;

namespace {

// Options of both interpreters: a page of many bands at 300 dpi.
const std::vector<std::string> kSharedOptions = {"-dMaxBitmap=1000000", "-dMaxSpots=4",
                                                 "-sPAPERSIZE=a4"};

// The ink of a 1-bit image, one bit a pixel (1 = ink), whatever its
// photometric interpretation; the bits after a row's last pixel cleared.
std::vector<uint8_t> ink(const TiffImage& image)
{
    std::vector<uint8_t> bits = image.bits;
    const bool minIsBlack = image.photometric == 1;
    const uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - image.width % 8) % 8));
    for (size_t i = 0; i < bits.size(); i++) {
        if (minIsBlack)
            bits[i] = static_cast<uint8_t>(~bits[i]);
        if ((i + 1) % image.bytesPerRow() == 0)
            bits[i] &= lastMask;
    }
    return bits;
}

// Separation name -> file, of our page folder ("01-Cyan.tif") or of the
// stock interpreter's files ("p001(Cyan).tif").
std::map<std::string, std::string> separations(const fs::path& folder, bool ours)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        if (ours)
            found[name.substr(name.find('-') + 1)] = entry.path().string();
        else if (name.find('(') != std::string::npos)
            found[name.substr(name.find('(') + 1, name.rfind(')') - name.find('(') - 1)] =
                entry.path().string();
    }
    return found;
}

class StockPixels : public ::testing::TestWithParam<const char*> {};

TEST_P(StockPixels, EverySeparationHasTheStockPixels)
{
    ScratchHome scratch{"rasteriser"};
    const std::string job = std::string(VARNIX_GS_EXAMPLES_DIR) + "/" + GetParam();
    ASSERT_TRUE(fs::exists(job)) << job;

    const std::string ourFolder = scratch.File("jobs/ours");
    fs::create_directories(scratch.File("jobs"));
    InterpreterRun ours;
    ours.resolution = "300";
    ours.workingFolder = scratch.File("jobs");
    ours.outputFolder = ourFolder;
    ours.writablePaths = {ourFolder + "/*"};
    ours.jobFile = job;
    ours.extraArgs = kSharedOptions;
    ours.extraArgs.push_back("-dNumRenderingThreads=3");
    ASSERT_EQ(ours.run(), 0) << ours.err;

    const fs::path stockFolder = scratch.File("jobs/stock");
    fs::create_directories(stockFolder);
    std::vector<std::string> stock = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep1",
                                      "-r300"};
    stock.insert(stock.end(), kSharedOptions.begin(), kSharedOptions.end());
    stock.push_back("-sOutputFile=" + (stockFolder / "p%03d.tif").string());
    stock.push_back(job);
    const auto stockRun = varnix::testing::RunChild(VARNIX_STOCK_GS, stock);
    ASSERT_EQ(stockRun.status, 0) << stockRun.output;

    const auto ourFiles = separations(ourFolder + "/Page_0001", true);
    const auto stockFiles = separations(stockFolder, false);
    ASSERT_EQ(ourFiles.size(), 4u);
    long inked = 0;
    for (const auto& [name, path] : ourFiles) {
        ASSERT_EQ(stockFiles.count(name), 1u) << name;
        const TiffImage mine(path), theirs(stockFiles.at(name));
        ASSERT_EQ(mine.width, theirs.width) << name;
        ASSERT_EQ(mine.height, theirs.height) << name;
        EXPECT_TRUE(ink(mine) == ink(theirs)) << name << " differs from the stock " << name;
        inked += mine.countSet();
    }
    EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(GhostscriptExamples, StockPixels,
                         ::testing::Values("colorcir.ps", "escher.ps", "golfer.eps", "tiger.eps"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
