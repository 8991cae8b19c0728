/*
 * These tests pin the exact results of small text and number helpers: lenient and strict number
 * parsing, number formatting, job path shortening, log escaping, a step-to-percent mapping and
 * copies to C strings. Most walk a table of inputs and expected results and print the failing row,
 * so a new case is usually just a new row. Two kinds of state reach beyond a single call: the
 * numeric locale, which must not change a result, and the installed jobs folder lookup, which its
 * test has to clear again.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "SharedRoutines.h"
#include "TestSupport.h"

namespace {

struct DoubleCase {
  const char* text;
  bool isNumber;
  double value;
};

// Parsing stops at the first character that doesn't fit and keeps what came before, so "12,5,3"
// gives 12.5 and "7 cm" gives 7. A lone sign or "e5" still counts as a number, with value 0, while
// blank text or a leading letter does not.
const DoubleCase kDoubleCases[] = {
    {"12,5", true, 12.5},
    {"12.5", true, 12.5},
    {"  -3.25 \t", true, -3.25},
    {"3,14159", true, 3.14159},
    {"1.5e+2", true, 150},
    {"2.5e-1", true, 0.25},
    {"2.5E-1", true, 2.5},  // only a lower-case e starts an exponent
    {"1e+2", true, 1},      // no exponent without a fraction part
    {"1.5e3", true, 1500},  // an exponent without sign reads as positive
    {"1.5e", true, 1.5},
    {"7 cm", true, 7},
    {".5", true, 0.5},
    {",5", true, 0.5},
    {"+4", true, 4},
    {"-.75", true, -0.75},
    {"1.5.2", true, 1.5},
    {"12,5,3", true, 12.5},
    {"-", true, 0},
    {"+", true, 0},
    {"e5", true, 0},
    {"abc", false, 0},
    {"x1", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"00012.50", true, 12.5},
    {"123456789012345678901234567890", true, 1.2345678901234568e29},
};

TEST(TwDouble, ReadsNumbersWithPointOrComma) {
  for (const DoubleCase& c : kDoubleCases) {
    // Starting at 99 shows that rejected text must also write 0 to the output, not leave it
    // untouched.
    double value = 99;
    EXPECT_EQ(twDouble(wxString::FromUTF8(c.text), &value), c.isNumber) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_DOUBLE_EQ(twDouble(wxString::FromUTF8(c.text)), c.value) << c.text;
  }
}

TEST(TwDouble, DoesNotDependOnTheLocale) {
  NumericLocale comma(kCommaLocale);
  if (!comma.ok()) GTEST_SKIP() << kCommaLocale << " is not installed";
  EXPECT_DOUBLE_EQ(twDouble("3,14159"), 3.14159);
  EXPECT_DOUBLE_EQ(twDouble("3.14159"), 3.14159);
  EXPECT_DOUBLE_EQ(twDouble("2.5e-1"), 0.25);
}

TEST(TwDouble, HugeExponentsEndQuicklyWithoutOverflowingTheParser) {
  double value = 0;
  // The exponent has twenty digits, more than a 64-bit integer holds, yet the result must be
  // infinity here and 0 for the negative one.
  EXPECT_TRUE(twDouble("1.5e+99999999999999999999", &value));
  EXPECT_TRUE(std::isinf(value));
  EXPECT_TRUE(twDouble("1.5e-99999999999999999999", &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(twDouble("-1.5e+400", &value));
  EXPECT_TRUE(std::isinf(value) && value < 0);
}

TEST(TwDouble, NullOutputIsAllowed) { EXPECT_TRUE(twDouble("1,5", nullptr)); }

TEST(GetShortJobName, MakesPathsRelativeToTheJobsFolder) {
  const wxString tiff = "/home/u/VarnixJobs/a.ps[Default]/Page_0001/01-Cyan.tif";
  EXPECT_EQ(GetShortJobName(tiff, "/home/u/VarnixJobs/"), "a.ps[Default]/Page_0001/01-Cyan.tif");
  EXPECT_EQ(GetShortJobName(tiff, "/home/u/VarnixJobs"), "a.ps[Default]/Page_0001/01-Cyan.tif");
  // A path outside the jobs folder climbs out of it: one step up from /home/u/VarnixJobs is
  // /home/u, hence "../Other/x.tif".
  EXPECT_EQ(GetShortJobName("/home/u/Other/x.tif", "/home/u/VarnixJobs/"), "../Other/x.tif");
  EXPECT_EQ(GetShortJobName("", "/home/u/VarnixJobs/"), "");
}

TEST(GetShortJobName, AsksTheInstalledLookupOnEveryCall) {
  wxString jobs = "/jobs/one/";
  // The lambda captures jobs by reference, so the later assignment changes what the lookup
  // returns; a folder remembered from the first call would fail the second check.
  twSetJobsFolderLookup([&jobs] { return jobs; });
  EXPECT_EQ(GetShortJobName("/jobs/one/a.pdf[Q]/Pages/Page_0001.tif"), "a.pdf[Q]/Pages/Page_0001.tif");
  jobs = "/jobs/two/";
  EXPECT_EQ(GetShortJobName("/jobs/two/b.ps[Q]/Pages/Page_0002.tif"), "b.ps[Q]/Pages/Page_0002.tif");
  EXPECT_EQ(GetShortJobName(""), "");
  // Clearing the lookup also matters for later callers, since the lambda refers to a local that
  // ends with this test.
  twSetJobsFolderLookup(nullptr);
  EXPECT_EQ(GetShortJobName("/jobs/two/b.ps"), "/jobs/two/b.ps");  // no jobs folder known
}

// A name from outside (a spooled file's, which any member of the group or
// a print job's title chooses, or a job's own output) stands in the log
// with its control characters and backslashes escaped: it can add no line
// of its own, and spells out no escape that reads as one of ours.
TEST(EscapeForLog, ControlCharactersAndBackslashesBecomeVisibleEscapes) {
  // The zero character is appended as a wxUniChar because a C string literal would end there. 0x85
  // and 0x9b are added the same way, as code points and not as UTF-8 bytes.
  const struct {
    wxString text;
    wxString logged;
  } cases[] = {
      {"plain name.ps", "plain name.ps"},
      {wxString::FromUTF8("Bestellung \xc3\xa4\xe6\x97\xa5.ps"), wxString::FromUTF8("Bestellung \xc3\xa4\xe6\x97\xa5.ps")},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"esc\x1b[31mred", "esc\\x1b[31mred"},
      {wxString("nul") + wxUniChar(0) + "x", "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {wxString("c1") + wxUniChar(0x85) + wxUniChar(0x9b), "c1\\x85\\x9b"},
      {"C:\\spelt\\nout", "C:\\\\spelt\\\\nout"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForLog(c.text), c.logged) << c.logged;
  EXPECT_NE(EscapeForLog("a\nb"), EscapeForLog("a\\nb")) << "an escaped name and a literal one differ";
}

TEST(CountRibbonPercent, MapsSensorStepsToPercent) {
  // The rows from 66 to 102 fit three straight pieces: 4 percent a step up to 76, 1.25 up to 92,
  // then 4 again. Fractions are cut off: 91 gives 40 + 15 * 1.25 = 58.75, so 58. Steps below 0 or
  // above 160 give 0.
  const struct {
    int steps, percent;
  } cases[] = {{-1, 0},  {0, 1},   {65, 1},  {66, 0},  {70, 16}, {75, 36},  {76, 40},
               {77, 41}, {80, 45}, {91, 58}, {92, 60}, {95, 72}, {101, 96}, {102, 100},
               {160, 100}, {161, 0}, {-100000, 0}, {std::numeric_limits<int>::max(), 0}};
  for (const auto& c : cases) EXPECT_EQ(CountRibbonPercent(c.steps), c.percent) << c.steps;
}

TEST(TwCopy, CopiesTextAsUtf8) {
  const wxString text = wxString::FromUTF8("Plätte/Ü 1.tif");
  // The caller owns the returned array and must release it with delete[], as this unique_ptr does.
  std::unique_ptr<char[]> copy(twCopyToPChar(text));
  EXPECT_STREQ(copy.get(), "Plätte/Ü 1.tif");
  std::unique_ptr<char[]> fileName(twCopyFNToPChar(text));
  EXPECT_STREQ(fileName.get(), "Plätte/Ü 1.tif");
  std::unique_ptr<char[]> empty(twCopyFNToPChar(wxString()));
  // Empty text must give an empty string, because EXPECT_STREQ fails on a null pointer.
  EXPECT_STREQ(empty.get(), "");
}

}  // namespace

#include "CNumbers.h"

namespace {

TEST(CNumbers, FormatAndParseWithAPointInEveryLocale) {
  for (const char* locale : {"C", kCommaLocale}) {
    NumericLocale numeric(locale);
    // Moving on instead of skipping the test keeps the "C" checks where the comma locale is not
    // available.
    if (!numeric.ok()) continue;
    EXPECT_EQ(FormatCNumber(11.692913385827), "11.6929") << locale;
    EXPECT_EQ(FormatCNumber(100), "100") << locale;
    EXPECT_EQ(FormatCNumber(0.00001), "1e-05") << locale;
    EXPECT_EQ(FormatCNumber(47.5, 2), "47.50") << locale;
    // -0.125 is exact in binary, so this is a true tie, and it goes to the even digit: -0.12, not
    // -0.13.
    EXPECT_EQ(FormatCNumber(-0.125, 2), "-0.12") << locale;
    // Six significant digits would give 16.5354; this form keeps the 17 digits that this value
    // needs to read back unchanged.
    EXPECT_EQ(FormatCNumberExactly(420 / 25.4), "16.535433070866144") << locale;
    EXPECT_EQ(FormatCNumberExactly(100), "100") << locale;
    EXPECT_EQ(FormatCNumberExactly(-0.75), "-0.75") << locale;

    // Unlike twDouble, this parser takes the whole text or nothing: a comma, a space at either
    // end, trailing letters, hex or a value beyond the range of double is refused.
    const struct {
      const char* text;
      bool ok;
      double value;
    } cases[] = {{"133.5", true, 133.5}, {"+2.5", true, 2.5}, {"-7", true, -7},   {"1e3", true, 1000},
                 {"133,5", false, 0},    {" 1", false, 0},    {"1 ", false, 0},   {"", false, 0},
                 {"nan", false, 0},      {"inf", false, 0},   {"1e999", false, 0}, {"+-1", false, 0},
                 {"0x10", false, 0},     {"12abc", false, 0}};
    for (const auto& c : cases) {
      // With 0 as the start and the expected value on failure, a partial result such as 12 from
      // "12abc" would be caught.
      double value = 0;
      EXPECT_EQ(ParseCNumber(c.text, &value), c.ok) << c.text << " in " << locale;
      EXPECT_DOUBLE_EQ(value, c.value) << c.text << " in " << locale;
    }
  }
}

}  // namespace
