// How much memory a run may take: 2 GiB at most, half the machine's memory
// at most, and lower when the environment asks for less, never higher.
#include <gtest/gtest.h>

#include "MemoryLimit.h"

namespace {

// Each row pairs a machine's memory in bytes with a setting as text, and one parameterised test
// compares the chosen limit with the row's own. A setting counts as whole MiB, so "64" gives 64 *
// kMiB, while "0", "-5", "64 MiB" and "" choose the same limit as no setting.
constexpr int64_t kMiB = orvogs::kMebibyte;

// A physical size of 0 means the size is unknown and gives the 2048 MiB cap, not half of nothing.
// With 2048 MiB and "1500", half the memory is 1024 MiB, which is below the setting and wins.
struct LimitCase {
    const char* name;
    int64_t physical;
    const char* setting;
    int64_t limit;
};

class MemoryLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimit, IsChosen) {
    EXPECT_EQ(orvogs::MemoryLimit(GetParam().physical, GetParam().setting), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryLimit,
    testing::Values(LimitCase{"LargeMachine", 64 * 1024 * kMiB, nullptr, 2048 * kMiB},
                    LimitCase{"SmallMachine", 2048 * kMiB, nullptr, 1024 * kMiB},
                    LimitCase{"UnknownMachine", 0, nullptr, 2048 * kMiB},
                    LimitCase{"LoweredForTests", 64 * 1024 * kMiB, "64", 64 * kMiB},
                    LimitCase{"NeverRaised", 64 * 1024 * kMiB, "8192", 2048 * kMiB},
                    LimitCase{"NeverRaisedAboveTheMachine", 2048 * kMiB, "1500", 1024 * kMiB},
                    LimitCase{"ZeroIsNoSetting", 64 * 1024 * kMiB, "0", 2048 * kMiB},
                    LimitCase{"NegativeIsNoSetting", 64 * 1024 * kMiB, "-5", 2048 * kMiB},
                    LimitCase{"TextIsNoSetting", 64 * 1024 * kMiB, "64 MiB", 2048 * kMiB},
                    LimitCase{"EmptyIsNoSetting", 64 * 1024 * kMiB, "", 2048 * kMiB}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
