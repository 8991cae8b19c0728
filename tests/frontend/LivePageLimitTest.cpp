// The largest page: a job's page beyond the printer's largest media is
// refused before any of it is laid out, however the job asks for it; pages
// within it (either way round) run as before.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"

using varnix_test::EventsOfKind;
using varnix_test::LiveJobTest;

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string PageJob(const std::string& request) {
    return "%!PS\n" + request + "\n1 0 0 0 setcmykcolor 0 0 50 50 rectfill showpage\n";
}

struct LimitCase {
    const char* title;
    std::string job;  // PostScript, or a PDF when it starts with %PDF
    Strings refused;  // the refusal reports, none when the page runs
    Strings begun;    // the pages begun
};

class LivePageLimit : public LiveJobTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LivePageLimit, RefusesPagesBeyondTheLargestMedia) {
    const LimitCase& c = GetParam();
    params_.max_page_width = 200;
    params_.max_page_height = 300;
    const bool pdf = c.job.rfind("%PDF", 0) == 0;
    const int result = Run(WriteFile(pdf ? "job.pdf" : "job.ps", c.job));
    // The page device asks again after a refusal: the same report twice.
    Strings refused = EventsOfKind("refused");
    refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
    EXPECT_EQ(c.refused, refused) << Transcript();
    EXPECT_EQ(c.begun, EventsOfKind("begin")) << Transcript();
    if (c.refused.empty()) {
        EXPECT_EQ(0, result) << Transcript();
        return;
    }
    EXPECT_NE(0, result) << Transcript();
    EXPECT_FALSE(fs::exists(OutputFolder() + "/Page_0001")) << "nothing of the page was written";
    // The caller says why in one line; the interpreter's report of the
    // error the refusal raised (an error name, its stacks) is not passed on.
    EXPECT_EQ(Transcript().find("Error"), std::string::npos) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LivePageLimit,
    testing::Values(
        LimitCase{"PageSize", PageJob("<< /PageSize [100000 100000] >> setpagedevice"),
                  {"refused 100000 100000"}, {}},
        LimitCase{"WiderThanTheMedia", PageJob("<< /PageSize [201 300] >> setpagedevice"),
                  {"refused 201 300"}, {}},
        // The page size that every request repeats wins over a size in pixels.
        LimitCase{"SizeInPixels", PageJob("<< /HWSize [7200 7200] >> setpagedevice"), {},
                  {"begin 0 100 150"}},
        LimitCase{"AfterRaisingTheLimit",
                  PageJob("{ << /MaxPageWidth 1e6 /MaxPageHeight 1e6 >> setpagedevice } stopped pop "
                          "<< /PageSize [2000 2000] >> setpagedevice"),
                  {"refused 2000 2000"}, {}},
        LimitCase{"PdfMediaBox", varnix_test::MakePdf(2000, 3000, {"1 0 0 0 k 0 0 50 50 re f"}),
                  {"refused 2000 3000"}, {}},
        LimitCase{"TheLargestMedia", PageJob("<< /PageSize [200 300] >> setpagedevice"), {},
                  {"begin 0 200 300"}},
        LimitCase{"TheLargestMediaTurned", PageJob("<< /PageSize [300 200] >> setpagedevice"), {},
                  {"begin 0 300 200"}},
        LimitCase{"TheQueuesOwnPage", PageJob(""), {}, {"begin 0 100 150"}}),
    [](const auto& info) { return std::string(info.param.title); });

std::string OutputName(int device) {
    const char* const names[] = {"Separations", "Gray", "GrayThreshold"};
    return names[device];
}

class LivePageLimitOutput : public LiveJobTest, public testing::WithParamInterface<int> {};

TEST_P(LivePageLimitOutput, RefusesTheLargePage) {
    params_.device = GetParam();
    params_.max_page_width = 200;
    params_.max_page_height = 300;
    EXPECT_NE(0, Run(WriteFile("big.ps", PageJob("<< /PageSize [100000 100000] >> setpagedevice"))));
    const Strings refused = EventsOfKind("refused");
    ASSERT_FALSE(refused.empty()) << Transcript();
    EXPECT_EQ("refused 100000 100000", refused.back());
    EXPECT_TRUE(EventsOfKind("begin").empty()) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(Outputs, LivePageLimitOutput,
                         testing::Values(RIP_DEVICE_SEPARATIONS, RIP_DEVICE_GRAY, RIP_DEVICE_GRAY_THRESHOLD),
                         [](const auto& info) { return OutputName(info.param); });

// Without a limit (0) the page size is the job's.
TEST_F(LiveJobTest, WithoutALimitEveryPageRuns) {
    ASSERT_EQ(0, Run(WriteFile("big.ps", PageJob("<< /PageSize [2000 2000] >> setpagedevice"))))
        << Transcript();
    EXPECT_EQ(Strings{"begin 0 2000 2000"}, EventsOfKind("begin"));
    EXPECT_TRUE(EventsOfKind("refused").empty());
}

}  // namespace
