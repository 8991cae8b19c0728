// Every combination of device, override, screening mode, rotation, mirror
// and transfer curve: the prologue runs in the real interpreter ahead of a
// job that uses the page-device, screen and colour operators the prologue
// redefines or depends on, and the page comes out turned as asked.
#include <sys/stat.h>

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "LiveJob.h"
#include "Prologue.h"

using varnix_test::EventsOfKind;

namespace {

// A job that passes a read-only dictionary to setpagedevice, sets its own
// screens, paints process, spot and gray colours, and shows two pages.
constexpr const char* kJob =
    "%!PS-Adobe-3.0\n"
    "currentpagedevice setpagedevice\n"
    "<< /PageSize [100 150] >> setpagedevice\n"
    "60 45 {dup mul exch dup mul add 1 exch sub} setscreen\n"
    "<< /HalftoneType 1 /Frequency 50 /Angle 0 /SpotFunction {pop} >> sethalftone\n"
    "1 0 0 0 setcmykcolor 0 0 25 150 rectfill\n"
    "[/Separation (Sp\\)ot\\\\x) /DeviceCMYK {dup 0.5 mul 0 0 3 -1 roll}] setcolorspace\n"
    "0.7 setcolor 30 30 40 40 rectfill\n"
    "0.4 setgray 80 0 10 20 rectfill\n"
    "showpage\n"
    "0 1 0 0 setcmykcolor 50 50 20 20 rectfill showpage\n";

using MatrixCase = std::tuple<int, bool, int, int, bool, bool>;

class PrologueMatrix : public varnix_test::LiveJobTest, public testing::WithParamInterface<MatrixCase> {
protected:
    // Threshold files of the queue's cell size, in a folder of their own.
    std::string WriteThresholdFile(const std::string& name, int width, int height) {
        std::string cells;
        for (int i = 0; i < width * height; ++i)
            cells += static_cast<char>(1 + (i * 37) % 254);
        mkdir(Path("Thresholds").c_str(), 0755);
        return WriteFile("Thresholds/" + name, cells);
    }

    void AddInks(bool curve) {
        rip_ink& cyan = inks_.Add("Cyan", RIP_PRINT_ALWAYS, 15);
        inks_.SetThreshold(cyan, 16, 16, WriteThresholdFile("cyan.thr", 16, 16));
        rip_ink& spot = inks_.Add("Sp)ot\\x", RIP_PRINT_IF_INKED, 75);
        inks_.SetThreshold(spot, 8, 12, WriteThresholdFile("spot.thr", 8, 12));
        rip_ink& other = inks_.Add("", RIP_PRINT_IF_INKED, 45);
        inks_.SetThreshold(other, 16, 16, WriteThresholdFile("other.thr", 16, 16));
        if (curve)
            inks_.SetCurve(other, {{0, 0}, {25, 35}, {50, 60}, {100, 100}});
    }
};

TEST_P(PrologueMatrix, RunsWithoutError) {
    const auto [device, override_screening, mode, rotation, mirror, curve] = GetParam();
    // Both devices are built into the interpreter: a build that lost one
    // fails here rather than passing the case over.
    ASSERT_TRUE(DeviceAvailable(device)) << "output device " << device << " ("
                                         << (device == 1 ? "tiffsep1g" : "tiffsep1k")
                                         << ") cannot be selected in this interpreter build";
    params_.device = device;
    params_.override_screening = override_screening;
    params_.screening_mode = mode;
    params_.rotation = rotation;
    params_.mirror = mirror;
    params_.printable_width = 160;  // automatic rotation turns the 100 x 150 page
    AddInks(curve);

    ASSERT_EQ(Run(WriteFile("job.ps", kJob)), 0) << Transcript();
    const bool turned = orvogs::PageTurnFor(params_).orientation % 2 == 1;
    const std::string size = turned ? " 150 100" : " 100 150";
    EXPECT_EQ(EventsOfKind("begin"), (std::vector<std::string>{"begin 0" + size, "begin 1" + size}));
    EXPECT_EQ(EventsOfKind("end"), (std::vector<std::string>{"end 0", "end 1"}));
}

std::string CaseName(const testing::TestParamInfo<MatrixCase>& info) {
    const auto [device, override_screening, mode, rotation, mirror, curve] = info.param;
    return "Device" + std::to_string(device) + (override_screening ? "_override" : "_jobscreens") + "_mode" +
           std::to_string(mode) + "_rotation" + std::to_string(rotation) + (mirror ? "_mirror" : "") +
           (curve ? "_curve" : "");
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, PrologueMatrix,
                         testing::Combine(testing::Values(0, 1, 2), testing::Bool(), testing::Values(0, 1, 2),
                                          testing::Values(0, 1, 2, 3, 4), testing::Bool(), testing::Bool()),
                         CaseName);

}  // namespace
