// The PostScript prologue text: pieces, their order and exact wording,
// orientation choice, escaping, the transfer curve and the size limit.
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "InkList.h"
#include "Prologue.h"

using varnix_test::InkList;

namespace {

// Expected prologue text is put together from the fragments and helper functions here and compared
// with what BuildPrologue makes of a rip_params record. Some tests compare the whole text, which
// fixes the order of its pieces, and others search for one piece or for its absence. The fixture
// supplies a plain record that each test alters before building. Inks are added to the list first
// and then handed over through params_.inks, since the builder sees only the record.
constexpr const char* kStart = "<< /.IgnoreNumCopies true >> setpagedevice ";
// currentscreen leaves frequency, angle and spot procedure on the stack. The procedure is on top
// and is stored, and the two pops drop the numbers. The type 5 dictionary stays open here: ink
// entries and /Default follow, then ">> sethalftone".
constexpr const char* kScreensStart =
    "<< /AccurateScreens true >> setuserparams currentscreen /OldSpotFunction exch def pop pop "
    "<< /HalftoneType 5 ";
// Each replacement pops exactly the operands of the operator it stands in for: three for
// setscreen, one for sethalftone, and twelve for setcolorscreen (four screens of three). A job
// that calls them changes no screen, and its stack stays balanced.
constexpr const char* kScreenLocks =
    "/setscreen {pop pop pop} bind def /sethalftone {pop} bind def "
    "/setcolorscreen {pop pop pop pop pop pop pop pop pop pop pop pop} bind def ";
// aload pop leaves width and height, and the next pop drops the height. Moving by the width before
// flipping keeps the page in view: on a 612 wide page, x = 100 lands at 612 - 100 = 512.
constexpr const char* kMirror = "currentpagedevice /PageSize get aload pop pop 0 translate -1 1 scale ";
// Rotation turns about the origin, so the origin first moves to the corner that brings the turned
// page back into view. Here that is (width, 0), and a point (x, y) lands at (width - y, x). The
// hook acts only when the page device has an IsPDF key.
constexpr const char* kHook90 =
    "currentpagedevice /IsPDF known {currentpagedevice /PageSize get aload pop pop 0 translate 90 rotate}if ";
// Both numbers go to translate, so (x, y) lands at (width - x, height - y).
constexpr const char* kHook180 =
    "currentpagedevice /IsPDF known {currentpagedevice /PageSize get aload pop translate 180 rotate}if ";
// "0 exch" slips a zero under the height, which makes the move (0, height); the pop after it
// removes the width still on the stack. A point (x, y) lands at (y, height - x).
constexpr const char* kHook270 =
    "currentpagedevice /IsPDF known {currentpagedevice /PageSize get dup == aload pop 0 exch translate pop 270 rotate}if ";

// Frequency and angle are passed as text because their two decimals are part of what is tested.
// The load puts the saved procedure into the dictionary; its bare name would run it instead.
std::string Spot(const char* frequency, const char* angle) {
    return std::string("<< /HalftoneType 1 /Frequency ") + frequency + " /Angle " + angle +
           " /SpotFunction /OldSpotFunction load /AccurateScreens true >> ";
}

// The orientation appears twice: once in the prologue's own request and once in the redefined
// setpagedevice, which puts it into every later request, so a job cannot turn the page back. The
// "1 add" leaves room for that entry when the request has none.
std::string PageSize(const char* size, int orientation) {
    const std::string o = std::to_string(orientation);
    return "<</PageSize [" + std::string(size) + "] /Orientation " + o + ">> setpagedevice " +
           "/old_spdev /setpagedevice load def /setpagedevice {dup length 1 add dict copy dup "
           "/Orientation " + o + " put old_spdev}bind def ";
}

// The transfer procedure turns gray into ink amount (1 - gray), finds the first pair of
// neighbouring points around it, interpolates on a line and turns the result back. With xs 0, 0.5,
// 1 and ys 0, 0.6, 1, gray 0.75 is ink 0.25, which becomes 0.25 / 0.5 * 0.6 = 0.3, so gray 0.7. An
// amount outside the points passes unchanged. Both lists must end in a space, as the builder
// writes one after each number.
std::string Curve(const std::string& xs, const std::string& ys) {
    return "{ 15 dict begin 1.0 exch sub /kitp exch def /kix [ " + xs + " ] def /kiy [ " + ys +
           " ] def /kifound false def 0 1 kix length 2 sub {dup kix exch get kitp le kix 2 index 1 add "
           "get kitp ge and{/kifound true def dup kix exch get /kix1 exch def dup kix exch 1 add get "
           "/kix2 exch def dup kiy exch get /kiy1 exch def dup kiy exch 1 add get /kiy2 exch def pop "
           "exit}{pop}ifelse} for kifound{kitp kix1 sub kix2 kix1 sub div kiy2 kiy1 sub mul kiy1 add}"
           "{kitp}ifelse 1.0 exch sub  end} settransfer ";
}

// The starting record asks for separations with the queue's spot screens at 150 lpi on a 612 x 792
// page. Whatever the constructor leaves alone is zero: no rotation, no mirror, no negative and no
// inks.
class PrologueTest : public testing::Test {
protected:
    PrologueTest() {
        params_.device = RIP_DEVICE_SEPARATIONS;
        params_.override_screening = 1;
        params_.screening_mode = RIP_SCREENING_SPOT;
        params_.frequency_lpi = 150;
        params_.page_width = 612;
        params_.page_height = 792;
        params_.printable_width = 612;
        params_.printable_height = 1000;
    }

    // Builds from the record as it stands at the call, so a test may change params_ and call
    // again. A missing text is recorded as a failure and replaced by an empty string, which lets
    // the remaining checks run without touching an empty optional.
    std::string Prologue() {
        const std::optional<std::string> text = orvogs::BuildPrologue(params_);
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }

    rip_params params_{};
    InkList inks_;
};

// The unnamed ink gets no entry under a name: its screen becomes /Default and its line in
// SeparationsOutput reads "Other colors in job". The number after each name is the second argument
// given to Add.
TEST_F(PrologueTest, SeparationsWithSpotScreens) {
    inks_.Add("Cyan", 1, 15);
    inks_.Add("", 2, 45);
    params_.inks = inks_.First();
    EXPECT_EQ(Prologue(),
              std::string(kStart) + kScreensStart + "(Cyan) cvn " + Spot("150.00", "15.00") + "/Default " +
                  Spot("150.00", "45.00") + ">> sethalftone /.setdefaulthalftone {} bind def " + kScreenLocks +
                  "<</OverrideScreening true /SeparationsOutput [(Cyan) (1) (Other colors in job) (2) ] >> "
                  "setpagedevice " +
                  "<</NegativePrint false>> setpagedevice " + PageSize("612.00 792.00", 0));
}

// Spot screening and the override are still on, yet neither halftone nor locks appear for this
// device. In the page hook the first pop drops the page count that BeginPage receives, and the
// rotation comes before the mirror; swapping them would change where the page lands.
TEST_F(PrologueTest, ThresholdGrayDeviceHasNoScreens) {
    params_.device = RIP_DEVICE_GRAY_THRESHOLD;
    params_.negative = 1;
    params_.rotation = RIP_ROTATE_180;
    params_.mirror = 1;
    rip_ink& other = inks_.Add("", 1, 45);
    inks_.SetCurve(other, {{0, 0}, {100, 100}});
    params_.inks = inks_.First();
    EXPECT_EQ(Prologue(), std::string(kStart) + "<</NegativePrint true>> setpagedevice " +
                              PageSize("612.00 792.00", 2) + "<</BeginPage {pop " + kHook180 + kMirror +
                              "} >> setpagedevice " + Curve("0.00000 1.00000 ", "0.00000 1.00000 "));
}

// The queue's halftone is still installed as the starting screen, but without the locks a job's
// setscreen or sethalftone replaces it. The gray device also gets no SeparationsOutput list.
TEST_F(PrologueTest, OverrideOffKeepsJobScreenOperators) {
    params_.override_screening = 0;
    params_.device = RIP_DEVICE_GRAY;
    inks_.Add("", 1, 45);
    params_.inks = inks_.First();
    EXPECT_EQ(Prologue(), std::string(kStart) + kScreensStart + "/Default " + Spot("150.00", "45.00") +
                              ">> sethalftone /.setdefaulthalftone {} bind def "
                              "<</OverrideScreening false>> setpagedevice "
                              "<</NegativePrint false>> setpagedevice " +
                              PageSize("612.00 792.00", 0));
}

// Magenta's 0 does not remove it: it keeps its halftone entry and its place in the list, between
// Cyan and the other colours.
TEST_F(PrologueTest, OtherColoursEntryInThirdPlace) {
    inks_.Add("Cyan", 1, 15);
    inks_.Add("Magenta", 0, 75);
    inks_.Add("", 2, 45);
    params_.inks = inks_.First();
    const std::string text = Prologue();
    EXPECT_NE(text.find("(Magenta) cvn " + Spot("150.00", "75.00") + "/Default " + Spot("150.00", "45.00") +
                        ">> sethalftone "),
              std::string::npos);
    EXPECT_NE(text.find("[(Cyan) (1) (Magenta) (0) (Other colors in job) (2) ] >> setpagedevice "),
              std::string::npos);
}

// A type-5 halftone without /Default fails in sethalftone, so one is always
// written: with the first ink's screen, or at 45 degrees without inks.
TEST_F(PrologueTest, HalftoneAlwaysHasDefault) {
    // Black comes first, so its screen serves as /Default and it has no entry of its own directly
    // before Cyan's; 45 degrees here is Black's angle.
    inks_.Add("Black", 1, 45);
    inks_.Add("Cyan", 1, 15);
    params_.inks = inks_.First();
    EXPECT_NE(Prologue().find("(Cyan) cvn " + Spot("150.00", "15.00") + "/Default " + Spot("150.00", "45.00") +
                              ">> sethalftone "),
              std::string::npos);

    // A null list is valid input. The fallback takes the record's frequency, now 133, and the
    // separations array is still written, only empty.
    params_.inks = nullptr;
    params_.frequency_lpi = 133;
    EXPECT_NE(Prologue().find("<< /HalftoneType 5 /Default " + Spot("133.00", "45.00") + ">> sethalftone "),
              std::string::npos);
    EXPECT_NE(Prologue().find("/SeparationsOutput [] >> setpagedevice "), std::string::npos);
}

// With no unnamed ink, /Default repeats Black's halftone in full, including its own "(r) file".
// Each dictionary thus opens the file for itself and reads from the start, instead of sharing a
// stream that the other has used up.
TEST_F(PrologueTest, ThresholdScreensReadTheirFiles) {
    params_.screening_mode = RIP_SCREENING_THRESHOLD;
    rip_ink& black = inks_.Add("Black", 1, 45);
    inks_.SetThreshold(black, 16, 32, "/support/Thresholds/black.thr");
    params_.inks = inks_.First();
    const std::string halftone =
        "<< /HalftoneType 6 /Width 16 /Height 32 /Thresholds (/support/Thresholds/black.thr) (r) file >> ";
    EXPECT_NE(Prologue().find("(Black) cvn " + halftone + "/Default " + halftone + ">> sethalftone "),
              std::string::npos);

    params_.override_screening = 0;  // threshold screens only when the queue's screens apply
    EXPECT_EQ(Prologue().find("HalftoneType 6"), std::string::npos);
}

// On separations with the override on, UseWTS is requested straight after AccurateScreens and
// HalftoneMode is absent. On the gray device with the override off it is the reverse, and
// HalftoneMode follows sethalftone.
TEST_F(PrologueTest, WtsRequests) {
    params_.screening_mode = RIP_SCREENING_WTS;
    EXPECT_NE(Prologue().find("<< /AccurateScreens true >> setuserparams << /UseWTS true >> setuserparams "),
              std::string::npos);
    EXPECT_EQ(Prologue().find("HalftoneMode"), std::string::npos);

    params_.device = RIP_DEVICE_GRAY;
    params_.override_screening = 0;
    const std::string text = Prologue();
    EXPECT_EQ(text.find("UseWTS"), std::string::npos);
    EXPECT_NE(text.find(">> sethalftone /.setdefaulthalftone {} bind def << /HalftoneMode 1 >> setuserparams "
                        "<</OverrideScreening false>>"),
              std::string::npos);
}

// The hook is installed after setpagedevice has been redefined, so this request too goes through
// the copy and carries the orientation.
TEST_F(PrologueTest, MirrorAloneHookHoldsOnlyTheMirror) {
    params_.mirror = 1;
    const std::string text = Prologue();
    EXPECT_NE(text.find(PageSize("612.00 792.00", 0) + "<</BeginPage {pop " + kMirror + "} >> setpagedevice "),
              std::string::npos);
    EXPECT_EQ(text.find("IsPDF"), std::string::npos);
}

TEST_F(PrologueTest, NoHookWithoutMirrorOrRotation) {
    EXPECT_EQ(Prologue().find("BeginPage"), std::string::npos);
}

// rotation is the queue's setting, with 4 meaning automatic, while orientation is the number
// expected in the text. They differ: a setting of 1 gives orientation 3.
struct TurnCase {
    const char* name;
    int rotation;
    double width, height, printable_width;
    int orientation;
    const char* hook;  // nullptr: no page hook
};

class PageTurnTest : public PrologueTest, public testing::WithParamInterface<TurnCase> {};

// Checks the orientation in both places where it is written, since the two must agree. The hook is
// matched up to its closing brace, so anything added after the rotation would fail the case.
TEST_P(PageTurnTest, ChoosesOrientationAndHook) {
    const TurnCase& c = GetParam();
    params_.rotation = c.rotation;
    params_.page_width = c.width;
    params_.page_height = c.height;
    params_.printable_width = c.printable_width;
    const std::string text = Prologue();
    const std::string o = std::to_string(c.orientation);
    EXPECT_NE(text.find("] /Orientation " + o + ">> setpagedevice "), std::string::npos) << text;
    EXPECT_NE(text.find("dup /Orientation " + o + " put old_spdev}bind def "), std::string::npos);
    if (c.hook)
        EXPECT_NE(text.find(std::string("<</BeginPage {pop ") + c.hook + "} >> setpagedevice "), std::string::npos);
    else
        EXPECT_EQ(text.find("BeginPage"), std::string::npos);
}

// Automatic rotation weighs the page against the printable width. At 800, a 500 x 700 page is
// turned because its 700 side fits across, and a 900 x 500 page because only its 500 side does. A
// page exactly as wide as the printable area stays as it is unless it is square. An unknown
// setting such as 7 counts as no rotation.
INSTANTIATE_TEST_SUITE_P(
    Rotations, PageTurnTest,
    testing::Values(TurnCase{"None", 0, 612, 792, 612, 0, nullptr},
                    TurnCase{"Quarter", 1, 612, 792, 612, 3, kHook270},
                    TurnCase{"Half", 2, 612, 792, 612, 2, kHook180},
                    TurnCase{"ThreeQuarters", 3, 612, 792, 612, 1, kHook90},
                    TurnCase{"AutoSquareAtPrintableWidth", 4, 600, 600, 600, 1, kHook90},
                    TurnCase{"AutoLandscapeAtPrintableWidth", 4, 792, 612, 792, 0, nullptr},
                    TurnCase{"AutoPortraitAtPrintableWidth", 4, 612, 792, 612, 0, nullptr},
                    TurnCase{"AutoPortraitFitsLengthwise", 4, 500, 700, 800, 1, kHook90},
                    TurnCase{"AutoLandscapeFitsAcross", 4, 700, 500, 800, 0, nullptr},
                    TurnCase{"AutoLandscapeTooWide", 4, 900, 500, 800, 1, kHook90},
                    TurnCase{"UnknownValueIsNone", 7, 612, 792, 612, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Points are given in percent and written as fractions, so x = 50 with y = 50 * 0.8 = 40 must
// appear as 0.50000 and 0.40000.
TEST_F(PrologueTest, CurveOfTwentyOnePointsWritesFiveDecimals) {
    rip_ink& other = inks_.Add("", 1, 45);
    std::vector<rip_curve_point> points;
    for (int i = 0; i <= 20; ++i)
        points.push_back({i * 5.0, i * 5.0 * 0.8});
    inks_.SetCurve(other, points);
    params_.inks = inks_.First();
    const std::string text = Prologue();
    const size_t kix = text.find("/kix [ ");
    const size_t kiy = text.find("/kiy [ ");
    ASSERT_NE(kix, std::string::npos);
    ASSERT_NE(kiy, std::string::npos);
    // Skips the seven characters of "/kix [ " and stops before " ] def". The last number keeps its
    // own trailing space, so counting spaces counts numbers: 21 for 21 points.
    const std::string xs = text.substr(kix + 7, text.find(" ] def", kix) - kix - 7);
    const std::string ys = text.substr(kiy + 7, text.find(" ] def", kiy) - kiy - 7);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), ' '), 21);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), ' '), 21);
    EXPECT_EQ(xs.substr(0, 24), "0.00000 0.05000 0.10000 ");
    EXPECT_NE(xs.find(" 0.50000 "), std::string::npos);
    EXPECT_NE(ys.find(" 0.40000 "), std::string::npos);
    EXPECT_EQ(ys.substr(ys.size() - 8), "0.80000 ");
}

// Cyan comes first and has a usable curve, yet no settransfer may appear: only the unnamed entry's
// curve counts, and a single point leaves nothing to interpolate between.
TEST_F(PrologueTest, CurveComesFromTheFirstOtherColoursEntry) {
    rip_ink& cyan = inks_.Add("Cyan", 1, 15);
    inks_.SetCurve(cyan, {{0, 10}, {100, 90}});
    rip_ink& other = inks_.Add("", 1, 45);
    inks_.SetCurve(other, {{0, 0}});  // a single point is no curve
    params_.inks = inks_.First();
    EXPECT_EQ(Prologue().find("settransfer"), std::string::npos);

    // The ink is already in the list that params_.inks points to, so its new curve is seen without
    // handing the list over again.
    inks_.SetCurve(other, {{0, 0}, {50, 60}, {100, 100}});
    const std::string text = Prologue();
    EXPECT_NE(text.find("/kix [ 0.00000 0.50000 1.00000  ] def /kiy [ 0.00000 0.60000 1.00000  ] def "),
              std::string::npos);
}

// Parentheses and backslashes get a backslash, while control and non-ASCII bytes become three
// octal digits, so 0xC3 is \303 and a newline \012. Fixed three digits keep a digit that follows
// from being read as part of the code. The halftone key and the separations list must spell a name
// alike.
TEST_F(PrologueTest, InkNamesAreEscapedPostScriptStrings) {
    inks_.Add("Sp)ot\\x(", 1, 15);
    inks_.Add("Gr\xc3\xbcn\n", 2, 30);
    params_.inks = inks_.First();
    const std::string text = Prologue();
    EXPECT_NE(text.find("(Sp\\)ot\\\\x\\() cvn "), std::string::npos) << text;
    EXPECT_NE(text.find("(Gr\\303\\274n\\012) cvn "), std::string::npos);
    EXPECT_NE(text.find("[(Sp\\)ot\\\\x\\() (1) (Gr\\303\\274n\\012) (2) ]"), std::string::npos);
}

// The redefined setpagedevice never writes into the job's dictionary,
// which may be read-only (currentpagedevice setpagedevice).
TEST_F(PrologueTest, OrientationGoesIntoACopyOfTheRequest) {
    EXPECT_NE(Prologue().find("/setpagedevice {dup length 1 add dict copy dup /Orientation 0 put old_spdev}bind def "),
              std::string::npos);
}

// Text over the limit is refused as a whole, because a cut-off prologue would end in the middle of
// a dictionary or procedure. The C entry point reports the same case as null.
TEST_F(PrologueTest, TooManyInksGiveNoText) {
    for (int i = 0; i < 400; ++i)
        inks_.Add("Spot colour number " + std::to_string(i), 1, 45);
    params_.inks = inks_.First();
    EXPECT_FALSE(orvogs::BuildPrologue(params_).has_value());
    EXPECT_EQ(collect_params(&params_), nullptr);
}

TEST_F(PrologueTest, LongestTextThatFits) {
    // Grow the ink list until the text no longer fits; the last fitting one
    // is below the limit with room for its NUL.
    size_t longest = 0;
    for (int i = 0; i < 400; ++i) {
        inks_.Add("S" + std::to_string(i), 1, 45);
        params_.inks = inks_.First();
        const std::optional<std::string> text = orvogs::BuildPrologue(params_);
        if (!text)
            break;
        longest = text->size();
    }
    // One more ink adds about 130 bytes: a halftone entry of some 120 and about 10 in the
    // separations list. The last text that fits must therefore come within 200 of the capacity; a
    // lower figure would mean the builder gives up early.
    EXPECT_GT(longest, orvogs::kPrologueCapacity - 200);
    EXPECT_LT(longest, orvogs::kPrologueCapacity);
}

// The caller owns the returned text and releases it with std::free, so it has to come from the
// malloc family.
TEST_F(PrologueTest, CollectParamsReturnsAHeapCopyAndLeavesTheRecord) {
    inks_.Add("Cyan", 1, 15);
    params_.inks = inks_.First();
    const rip_params before = params_;
    char* text = collect_params(&params_);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), Prologue());
    std::free(text);
    // Compares the record's own bytes, including the pointer to the inks but not the inks behind
    // it.
    EXPECT_EQ(std::memcmp(&before, &params_, sizeof params_), 0);
}

// A decimal comma would turn 133.50 into 133,50, which PostScript does not read as a number.
// Fractional frequency and angle are used so that real decimals are at stake.
TEST_F(PrologueTest, NumbersUsePointUnderDecimalCommaLocale) {
    if (varnix_test::SwitchToCommaLocale().empty())
        GTEST_SKIP() << "no decimal-comma locale could be made (localedef failed)";
    rip_ink& other = inks_.Add("", 1, 22.5);
    inks_.SetCurve(other, {{0, 0}, {100, 100}});
    params_.inks = inks_.First();
    params_.frequency_lpi = 133.5;
    char* text = collect_params(&params_);
    // The locale belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early and pass the comma on to later tests.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_NE(text, nullptr);
    const std::string prologue = text;
    std::free(text);
    EXPECT_NE(prologue.find("/Frequency 133.50 /Angle 22.50 "), std::string::npos);
    EXPECT_NE(prologue.find("[612.00 792.00]"), std::string::npos);
    EXPECT_NE(prologue.find("0.00000 1.00000"), std::string::npos);
}

}  // namespace
