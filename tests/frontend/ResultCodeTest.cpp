// From the interpreter's initialisation and exit codes to the front-end's
// result.
#include <gtest/gtest.h>

#include "ResultCode.h"

namespace {

struct ResultCase {
    int init_code;
    int exit_code;
    int result;
};

class ResultMapping : public testing::TestWithParam<ResultCase> {};

TEST_P(ResultMapping, MapsCodes) {
    const ResultCase& c = GetParam();
    EXPECT_EQ(orvogs::MapResult(orvogs::RunOutcome(c.init_code, c.exit_code)), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultMapping,
    testing::Values(ResultCase{0, 0, 0},
                    ResultCase{-101, 0, 0},      // quit, then a clean exit
                    ResultCase{0, -15, -15},     // exit error counts after success
                    ResultCase{-101, -100, 1},   // and after quit
                    ResultCase{-100, 0, 1},      // fatal job error
                    ResultCase{-110, 0, 0},      // info
                    ResultCase{-6, 0, -6},       // stopped by the poll callback
                    ResultCase{-6, -100, -6},    // initialisation code wins
                    ResultCase{-25, 0, -25}),
    [](const auto& info) {
        auto name = [](int code) { return code < 0 ? "m" + std::to_string(-code) : std::to_string(code); };
        return "init_" + name(info.param.init_code) + "_exit_" + name(info.param.exit_code);
    });

}  // namespace
