// The one reading of what the user types into a number field: the whole
// text is one number with either separator, or it is none.
#include <gtest/gtest.h>

#include "TypedNumber.h"

namespace {

TEST(TypedNumber, TheWholeTextIsOneNumberWithEitherSeparator) {
  // The expected values are all exact in binary floating point, so they can be compared for
  // equality without a tolerance.
  const std::pair<const char*, double> numbers[] = {
      {"12", 12},     {"-0.5", -0.5}, {",5", 0.5},     {"0,25", 0.25}, {" 7 ", 7},
      {"+3", 3},      {"1e3", 1000},  {"2.5E-1", 0.25}, {"381,0", 381}, {"133.", 133}};
  for (const auto& [text, expected] : numbers) {
    double value = -1;
    EXPECT_TRUE(ReadTypedNumber(text, &value)) << '"' << text << '"';
    EXPECT_EQ(expected, value) << '"' << text << '"';
  }
  // Nothing before or after the number is dropped unseen.
  for (const char* text : {"", " ", "-", "+", ".", ",", "abc", "x12", "12abc", "7 mm", "1.5.2",
                           "1,5.2", "1.000,5", "1e", "1e9x", "--1", "+-1", "inf", "nan", "1e999",
                           "0x10"}) {
    // A marker that shows whether the call wrote anything; refused text must leave the caller's
    // value as it was.
    double value = -1;
    // A reader that stopped at the first odd character would take 1.5 from "1.5.2". The C
    // library's strtod would also accept "inf", "nan" and "0x10", and "1e999" is beyond the range
    // of a double.
    EXPECT_FALSE(ReadTypedNumber(text, &value)) << '"' << text << '"';
    EXPECT_EQ(-1, value) << "untouched for " << '"' << text << '"';
  }
}

TEST(TypedNumber, AWholeNumberFieldTakesWholeNumbersThatFitOnly) {
  // The value decides, not the spelling: "1.2e3" is 1200 and "600,0" is 600, so both are whole
  // numbers.
  for (const auto& [text, expected] :
       {std::pair{"1200", 1200}, {"1.2e3", 1200}, {"-0", 0}, {"600,0", 600}, {"-127", -127}}) {
    int value = -1;
    EXPECT_TRUE(ReadTypedWholeNumber(text, &value)) << text;
    EXPECT_EQ(expected, value) << text;
  }
  // Refused for a fraction, for not fitting an int (3e9 is above 2147483647), or for not being one
  // number from start to end.
  for (const char* text : {"1200.5", "0,1", "3e9", "-3e9", "", "abc", "12 dpi"}) {
    int value = -1;
    EXPECT_FALSE(ReadTypedWholeNumber(text, &value)) << text;
    EXPECT_EQ(-1, value) << text;
  }
}

TEST(TypedNumber, AFieldWithLimitsTellsStillTypingFromRefused) {
  const struct {
    const char* text;
    TypedWhole read;
    // Rows that store nothing expect -1, the value the variable starts with.
    int value;
  } cases[] = {{"127", TypedWhole::kWithin, 127},   {"-127", TypedWhole::kWithin, -127},
               {"0", TypedWhole::kWithin, 0},       {"128", TypedWhole::kRefused, -1},
               {"999", TypedWhole::kRefused, -1},   {"-128", TypedWhole::kRefused, -1},
               {"1.5", TypedWhole::kRefused, -1},   {"1e9", TypedWhole::kRefused, -1},
               {"", TypedWhole::kNoNumber, -1},     {"-", TypedWhole::kNoNumber, -1},
               {"12a", TypedWhole::kNoNumber, -1}};
  for (const auto& c : cases) {
    int value = -1;
    // Both limits are inclusive: 127 and -127 are within, 128 and -128 are refused. A complete
    // number that is fractional or out of range is kRefused, while text that is no number, such as
    // a lone "-", is kNoNumber.
    EXPECT_EQ(c.read, ReadTypedWholeNumber(c.text, -127, 127, &value)) << '"' << c.text << '"';
    EXPECT_EQ(c.value, value) << '"' << c.text << '"';
  }
}

}  // namespace
