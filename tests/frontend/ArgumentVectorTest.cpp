// The interpreter's command line: device, band-buffer limit, rendering
// threads, resolution and the order of the arguments.
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArgumentVector.h"
#include "CommaLocale.h"
#include "RenderingThreads.h"

using orvogs::ArgumentVector;

namespace {

// The empty braces keep the fields not set here from holding garbage. The two resolutions differ
// so that swapped axes would show, as -r600.00x1200.00 instead of -r1200.00x600.00.
rip_params Params(int device, int screening_mode) {
    rip_params params{};
    params.device = device;
    params.screening_mode = screening_mode;
    params.resolution_x = 1200;
    params.resolution_y = 600;
    params.screen_code = 3;
    return params;
}

struct DeviceCase {
    int device;
    int screening_mode;
    const char* device_argument;
    const char* bitmap_limit;
};

class DeviceSelection : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceSelection, PicksDeviceAndBitmapLimit) {
    const DeviceCase& c = GetParam();
    const rip_params params = Params(c.device, c.screening_mode);
    EXPECT_EQ(ArgumentVector::DeviceArgument(params), c.device_argument);
    EXPECT_EQ(ArgumentVector::BitmapLimit(params), c.bitmap_limit);
}

// Only device 0 together with screening mode 1 gets the larger bitmap limit; mode 1 on devices 1,
// 2 and 5 keeps 50000000. Device numbers other than 0 and 1, the negative one included, fall back
// to tiffsep1k.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceSelection,
    testing::Values(DeviceCase{0, 0, "-sDEVICE=tiffsep1", "-dMaxBitmap=50000000"},
                    DeviceCase{0, 1, "-sDEVICE=tiffsep1", "-dMaxBitmap=200000000"},
                    DeviceCase{0, 2, "-sDEVICE=tiffsep1", "-dMaxBitmap=50000000"},
                    DeviceCase{1, 1, "-sDEVICE=tiffsep1g", "-dMaxBitmap=50000000"},
                    DeviceCase{1, 0, "-sDEVICE=tiffsep1g", "-dMaxBitmap=50000000"},
                    DeviceCase{2, 1, "-sDEVICE=tiffsep1k", "-dMaxBitmap=50000000"},
                    DeviceCase{5, 1, "-sDEVICE=tiffsep1k", "-dMaxBitmap=50000000"},
                    DeviceCase{-1, 0, "-sDEVICE=tiffsep1k", "-dMaxBitmap=50000000"}),
    [](const auto& info) {
        // A test name may hold only letters, digits and underscores, so a minus sign becomes "m":
        // device -1 in mode 0 is named Devicem1_mode0.
        const int device = info.param.device;
        return "Device" + (device < 0 ? "m" + std::to_string(-device) : std::to_string(device)) +
               "_mode" + std::to_string(info.param.screening_mode);
    });

// The fragment has to stand between -c and -f, and the job file comes last, after all switches, so
// that they are in force when it is read. The folder's brackets and the fragment's blanks must
// arrive unchanged, each within a single argument.
TEST(ArgumentVector, HoldsItsArgumentsInOrder) {
    const rip_params params = Params(0, 0);
    ArgumentVector arguments(params, "<< >> pop ", "/jobs/in/a.ps", "/jobs/a.ps[Default]", 6,
                             "/tmp/orvogs-a1b2c3/lll");
    const std::vector<std::string> expected = {
        "orvogs",         "-dSAFER",
        "-dBATCH",        "-dNOPAUSE",
        "-dMaxBitmap=50000000", "-dNumRenderingThreads=6",
        "-sDEVICE=tiffsep1", "-r1200.00x600.00",
        "-dMaxPageWidth=0.00", "-dMaxPageHeight=0.00",
        "-sOutputFile=/tmp/orvogs-a1b2c3/lll", "-sOutputFolder=/jobs/a.ps[Default]",
        "-sScreenFrequency=3", "-c",
        "<< >> pop ",     "-f",
        "/jobs/in/a.ps"};
    EXPECT_EQ(arguments.Arguments(), expected);
    // An assertion that ends the test, because the loop below would read past the vector if there
    // were fewer than 17 arguments.
    ASSERT_EQ(arguments.Argc(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_STREQ(arguments.Argv()[i], expected[i].c_str());
    // Like main's argv, the array closes with a null pointer that Argc does not count.
    EXPECT_EQ(arguments.Argv()[17], nullptr);
}

TEST(ArgumentVector, PageLimitInPointsAndZeroForNone) {
    EXPECT_EQ(ArgumentVector::PageLimit(1008), "1008.00");
    EXPECT_EQ(ArgumentVector::PageLimit(907.2), "907.20");
    EXPECT_EQ(ArgumentVector::PageLimit(0), "0.00");
    EXPECT_EQ(ArgumentVector::PageLimit(-5), "0.00");
    // NaN compares false with everything, so a check for negative values alone would let it
    // through into the argument.
    EXPECT_EQ(ArgumentVector::PageLimit(std::nan("")), "0.00");
}

// The title becomes the test's name, so it must be unique and purely alphanumeric. A null setting
// stands for none given, which is a separate case from an empty one.
struct ThreadsCase {
    const char* title;
    int cores;
    const char* setting;
    int threads;
};

class RenderingThreadCount : public testing::TestWithParam<ThreadsCase> {};

// The count is the number of cores, capped at four and then lowered by a valid setting; a result
// of one becomes 0, which means no extra threads. With 8 cores and "3" that is 8, 4, 3; with "1"
// it is 8, 4, 1 and so 0.
TEST_P(RenderingThreadCount, OneForEachCoreUpToFourUnlessTheSettingLowersIt) {
    const ThreadsCase& c = GetParam();
    EXPECT_EQ(orvogs::RenderingThreads(c.cores, c.setting), c.threads);
}

// A setting counts only if the whole text is a number that is not negative: "2x" is not read as 2
// but leaves the 4 of eight cores, while "0" is valid and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderingThreadCount,
    testing::Values(ThreadsCase{"EightCoresGetFour", 8, nullptr, 4},
                    ThreadsCase{"FourCores", 4, nullptr, 4},
                    ThreadsCase{"ThreeCores", 3, nullptr, 3},
                    ThreadsCase{"TwoCores", 2, nullptr, 2},
                    ThreadsCase{"OneCoreRendersOnTheCallingThread", 1, nullptr, 0},
                    ThreadsCase{"SettingLowers", 8, "3", 3},
                    ThreadsCase{"SettingNeverRaises", 4, "16", 4},
                    ThreadsCase{"SettingOfOneRendersOnTheCallingThread", 8, "1", 0},
                    ThreadsCase{"SettingOfZero", 8, "0", 0},
                    ThreadsCase{"SettingNeverRaisesAboveFour", 8, "8", 4},
                    ThreadsCase{"EmptySettingIgnored", 8, "", 4},
                    ThreadsCase{"NegativeSettingIgnored", 8, "-2", 4},
                    ThreadsCase{"TextSettingIgnored", 8, "four", 4},
                    ThreadsCase{"TrailingTextIgnored", 8, "2x", 4}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ArgumentVector, ResolutionHasTwoDecimals) {
    rip_params params = Params(0, 0);
    // 2400.125 is exact in binary and lies midway between two results; the tie goes to the even
    // digit, hence .12 and not .13.
    params.resolution_x = 2400.125;
    params.resolution_y = 72;
    EXPECT_EQ(ArgumentVector::ResolutionArgument(params), "-r2400.12x72.00");
}

TEST(ArgumentVector, ResolutionUsesPointUnderDecimalCommaLocale) {
    const std::string comma = varnix_test::SwitchToCommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no decimal-comma locale could be made (localedef failed)";
    rip_params params = Params(0, 0);
    params.resolution_y = 1200;
    // Formatted while the comma locale is in force; a formatter that followed it would give
    // -r1200,00x1200,00.
    const std::string argument = ArgumentVector::ResolutionArgument(params);
    // The locale belongs to the whole process, so it is put back before the check and later tests
    // do not inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(argument, "-r1200.00x1200.00");
}

// A job file name must never turn into a switch or an argument file.
TEST(ArgumentVector, JobFileIsAlwaysTakenAsAFile) {
    // A dash further inside a path is harmless, so this name stays as it is; only a relative name
    // that opens with a dash, an at sign or a blank gets "./" in front.
    EXPECT_EQ(ArgumentVector::JobFileArgument("/spool/-x.ps"), "/spool/-x.ps");
    EXPECT_EQ(ArgumentVector::JobFileArgument("-dNOSAFER"), "./-dNOSAFER");
    EXPECT_EQ(ArgumentVector::JobFileArgument("@args.txt"), "./@args.txt");
    EXPECT_EQ(ArgumentVector::JobFileArgument(" lead.ps"), "./ lead.ps");
    EXPECT_EQ(ArgumentVector::JobFileArgument("plain.ps"), "plain.ps");
}

}  // namespace
