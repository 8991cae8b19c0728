// The separation device tiffsep1 run by the real interpreter on small
// PostScript jobs, its TIFF files read back with libtiff.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <ierrors.h>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"
#include "TiffImage.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::string>;

// A 200 x 100 pt page: a cyan square at the left, a magenta square beside
// it, an "Orange" spot colour circle at the right, and a "Green" spot
// colour that is set up but never inked. At 72 dpi a point is a pixel.
const char* const kInkJob = R"(%!PS
<< /PageSize [200 100] >> setpagedevice
1 0 0 0 setcmykcolor 10 10 40 40 rectfill
0 1 0 0 setcmykcolor 60 10 40 40 rectfill
[/Separation (Orange) /DeviceCMYK {dup 0.6 mul exch 0 exch 0}] setcolorspace
1 setcolor newpath 150 50 25 0 360 arc fill
[/Separation (Green) /DeviceCMYK {dup 0 exch 0}] setcolorspace
0 setcolor 110 80 80 10 rectfill
showpage
)";

// What kInkJob leaves when no rule drops a file: the four process inks, then the spot colours in
// the order the job sets them. The tests compare whole lists, so the order of the entries counts.
const Files kAllSeparations = {"Page_0001/01-Cyan.tif",   "Page_0001/02-Magenta.tif",
                               "Page_0001/03-Yellow.tif", "Page_0001/04-Black.tif",
                               "Page_0001/05-Orange.tif", "Page_0001/06-Green.tif"};

// The rules are a flat run of PostScript strings, a separation name followed by its mode, and land
// between the brackets as they stand: "(Cyan) (1)" gives /SeparationsOutput [(Cyan) (1)], an empty
// string gives an empty array.
std::string rulesPrologue(bool override, const std::string& rules)
{
    return std::string("<</OverrideScreening ") + (override ? "true" : "false") +
           " /SeparationsOutput [" + rules + "]>> setpagedevice";
}

// Members are initialised in the order they are declared, so scratch has to stay above jobFolder,
// which is built from it. jobFolder is not const because some tests point it elsewhere.
class SeparationDevice : public ::testing::Test {
protected:
    ScratchHome scratch{"rasteriser"};
    std::string jobFolder = scratch.File("jobs/a.ps[Default]");

    // Prepares a run without starting it, so that a test can still replace the job file, the
    // output folder, the resolution or the arguments before calling run(). jobFolder is copied
    // into the run here; a test that changes it must do so before this call.
    InterpreterRun job(const std::string& postscript, const std::string& prologue = "")
    {
        InterpreterRun run;
        fs::create_directories(scratch.File("jobs"));
        run.workingFolder = scratch.File("jobs");
        run.outputFolder = jobFolder;
        // The pattern covers what lies below the job folder; the tests of refused output folders
        // depend on nothing else being listed here.
        run.writablePaths = {jobFolder + "/*"};
        run.jobFile = scratch.Write("a.ps", postscript);
        run.prologue = prologue;
        return run;
    }

    // Looks at jobFolder as it is at the time of the call, not at the run's outputFolder; a test
    // that changes only the latter has to list that folder itself.
    Files outputFiles() const { return FilesBelow(jobFolder); }
    TiffImage separation(const std::string& name) const { return TiffImage(jobFolder + "/" + name); }
};

// One set of rules and the files that must remain of kInkJob's six separations, in ascending order
// of name and with their new numbers.
struct RuleCase {
    const char* title;
    bool override;
    const char* rules;
    Files kept;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.title;
}

class SeparationRules : public SeparationDevice, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SeparationRules, KeepAndRenumberTheWantedSeparations)
{
    const RuleCase& c = GetParam();
    InterpreterRun run = job(kInkJob, rulesPrologue(c.override, c.rules));
    ASSERT_EQ(run.run(), 0) << run.err;
    // Comparing the complete list checks three things at once: a dropped separation leaves no
    // file, a wanted one is there, and the numbers close up without gaps.
    EXPECT_EQ(outputFiles(), c.kept);
}

// The cases show the modes: 0 drops a separation, 1 keeps it even without ink, 2 keeps it if it
// has ink. A separation that no rule covers is kept. In NamedAndOther Cyan stays by 1 and Magenta
// goes by 0; of the others, under 2, Yellow, Black and Green have no ink, so Orange moves from 05
// to 02. A rule for a name wins over the one for other colours, even when it comes later.
INSTANTIATE_TEST_SUITE_P(
    Table, SeparationRules,
    ::testing::Values(
        RuleCase{"NoRules", true, "", kAllSeparations},
        RuleCase{"NamedAndOther", true, "(Cyan) (1) (Magenta) (0) (Other colors in job) (2)",
                 {"Page_0001/01-Cyan.tif", "Page_0001/02-Orange.tif"}},
        RuleCase{"OverrideOff", false, "(Cyan) (1) (Magenta) (0) (Other colors in job) (2)",
                 kAllSeparations},
        RuleCase{"UninkedSpotAlways", true, "(Green) (1) (Other colors in job) (0)",
                 {"Page_0001/01-Green.tif"}},
        RuleCase{"OtherRuleFirst", true, "(Other colors in job) (0) (Orange) (2)",
                 {"Page_0001/01-Orange.tif"}},
        RuleCase{"NamesAreCaseSensitive", true, "(cyan) (0) (Other colors in job) (2)",
                 {"Page_0001/01-Cyan.tif", "Page_0001/02-Magenta.tif", "Page_0001/03-Orange.tif"}},
        RuleCase{"UnknownModeNeverKeeps", true, "(Cyan) (7) (Other colors in job) (1)",
                 {"Page_0001/01-Magenta.tif", "Page_0001/02-Yellow.tif", "Page_0001/03-Black.tif",
                  "Page_0001/04-Orange.tif", "Page_0001/05-Green.tif"}},
        RuleCase{"TrailingStringIgnored", true, "(Cyan) (0) (Magenta)",
                 {"Page_0001/01-Magenta.tif", "Page_0001/02-Yellow.tif", "Page_0001/03-Black.tif",
                  "Page_0001/04-Orange.tif", "Page_0001/05-Green.tif"}}),
    [](const auto& info) { return std::string(info.param.title); });

// A job that chooses its own separations and their order with
// SeparationOrder (as in-RIP separated PostScript does). Each ink covers an
// area of its own size, so a file's set bits tell which ink it holds: cyan
// 100 + 9 (process and Separation colour), black 400 (gray), yellow 25,
// spot P1 36, spot P2 64.
std::string orderJob(const std::string& orderRequests)
{
    // SeparationColorNames declares P1 before P2, which gives them 05 and 06 when no order is
    // requested. The order requests come before the first mark, and the rectangles do not touch
    // one another, so no ink knocks out part of another and the counts stay exact.
    return "%!PS\n<< /PageSize [200 100] /SeparationColorNames [/P1 /P2] >> setpagedevice\n" +
           orderRequests +
           "\n1 0 0 0 setcmykcolor 0 0 10 10 rectfill\n"
           "0 setgray 20 0 20 20 rectfill\n"
           "0 0 1 0 setcmykcolor 50 0 5 5 rectfill\n"
           "[/Separation (P1) /DeviceCMYK {dup dup dup}] setcolorspace 1 setcolor 60 0 6 6 rectfill\n"
           "[/Separation (P2) /DeviceCMYK {dup dup dup}] setcolorspace 1 setcolor 70 0 8 8 rectfill\n"
           "[/Separation (Cyan) /DeviceCMYK {0 0 0}] setcolorspace 1 setcolor 80 0 3 3 rectfill\n"
           "showpage\n";
}

struct OrderCase {
    const char* title;
    const char* orderRequests;
    // File name without the page folder, and the number of set bits expected in it; the entries
    // must be in ascending order of name, as they also form the expected file list.
    std::vector<std::pair<std::string, long>> filesAndInk;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.title;
}

class SeparationOrder : public SeparationDevice, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SeparationOrder, FilesFollowTheOrderWithTheirOwnInk)
{
    const OrderCase& c = GetParam();
    InterpreterRun run = job(orderJob(c.orderRequests));
    ASSERT_EQ(run.run(), 0) << run.err;
    Files expected;
    for (const auto& [file, ink] : c.filesAndInk)
        expected.push_back("Page_0001/" + file);
    // Stops at a wrong list, so that the loop below opens files that are known to exist.
    ASSERT_EQ(outputFiles(), expected);
    for (const auto& [file, ink] : c.filesAndInk)
        EXPECT_EQ(separation("Page_0001/" + file).countSet(), ink) << file;
}

// A separation that the order does not name gets no file, and the rest are numbered by their place
// in the order: with [/P2 /P1 /Cyan] P2 becomes 01 and Cyan 03. An ink that is named but unused,
// such as Magenta, still gets its file, with 0 bits set. Of two requests the later one counts
// alone; it is not added to the first.
INSTANTIATE_TEST_SUITE_P(
    Table, SeparationOrder,
    ::testing::Values(
        OrderCase{"NoOrder", "",
                  {{"01-Cyan.tif", 109}, {"02-Magenta.tif", 0}, {"03-Yellow.tif", 25},
                   {"04-Black.tif", 400}, {"05-P1.tif", 36}, {"06-P2.tif", 64}}},
        OrderCase{"BlackBeforeCyan", "<< /SeparationOrder [/Black /Cyan] >> setpagedevice",
                  {{"01-Black.tif", 400}, {"02-Cyan.tif", 109}}},
        OrderCase{"YellowLeftOut", "<< /SeparationOrder [/Cyan /Magenta /Black] >> setpagedevice",
                  {{"01-Cyan.tif", 109}, {"02-Magenta.tif", 0}, {"03-Black.tif", 400}}},
        OrderCase{"SpotsFirst", "<< /SeparationOrder [/P2 /P1 /Cyan] >> setpagedevice",
                  {{"01-P2.tif", 64}, {"02-P1.tif", 36}, {"03-Cyan.tif", 109}}},
        OrderCase{"SpotsSwapped",
                  "<< /SeparationOrder [/Cyan /Magenta /Yellow /Black /P2 /P1] >> setpagedevice",
                  {{"01-Cyan.tif", 109}, {"02-Magenta.tif", 0}, {"03-Yellow.tif", 25},
                   {"04-Black.tif", 400}, {"05-P2.tif", 64}, {"06-P1.tif", 36}}},
        OrderCase{"SecondOrderReplacesTheFirst",
                  "<< /SeparationOrder [/Black /P1] >> setpagedevice "
                  "<< /SeparationOrder [/P1 /Cyan /Black] >> setpagedevice",
                  {{"01-P1.tif", 36}, {"02-Cyan.tif", 109}, {"03-Black.tif", 400}}}),
    [](const auto& info) { return std::string(info.param.title); });

// Runs without rules, so each separation has its file, and checks both the TIFF tags and where the
// ink lies. PostScript counts y from the bottom and the image counts rows from the top: on this
// page of 100 rows, y 10..50 becomes rows 50..90.
TEST_F(SeparationDevice, WritesG4TiffsWithTheInkOfEachSeparation)
{
    InterpreterRun run = job(kInkJob);
    ASSERT_EQ(run.run(), 0) << run.err;

    TiffImage cyan = separation("Page_0001/01-Cyan.tif");
    EXPECT_EQ(cyan.width, 200u);
    EXPECT_EQ(cyan.height, 100u);
    EXPECT_EQ(cyan.compression, 4);   // CCITT T.6
    EXPECT_EQ(cyan.photometric, 0);   // min-is-white: a set bit is ink
    EXPECT_EQ(cyan.fillOrder, 1);
    EXPECT_TRUE(cyan.hasGroup4Options);
    EXPECT_EQ(cyan.group4Options, 0u);
    EXPECT_FLOAT_EQ(cyan.xResolution, 72);
    EXPECT_FLOAT_EQ(cyan.yResolution, 72);
    // The square spans x 10..50 and, from the top, rows 50..90.
    EXPECT_EQ(cyan.countSet(12, 52, 48, 88), 36 * 36);
    // The window above lies 2 pixels inside the square; the total of 1600 adds that the square has
    // its full size and that nothing else is inked.
    EXPECT_EQ(cyan.countSet(), 40 * 40);

    TiffImage magenta = separation("Page_0001/02-Magenta.tif");
    EXPECT_EQ(magenta.countSet(62, 52, 98, 88), 36 * 36);
    // The right bound is exclusive: the magenta square starts at column 60, and the cyan one to
    // its left must leave no mark here.
    EXPECT_EQ(magenta.countSet(0, 0, 60, 100), 0);

    TiffImage orange = separation("Page_0001/05-Orange.tif");
    // The circle's centre is (150, 50) and its radius 25, so it covers rows 25 to 75 and starts at
    // column 125. Row 10 lies above it, and columns 0 to 120 are clear of it.
    EXPECT_TRUE(orange.isSet(150, 50));
    EXPECT_FALSE(orange.isSet(150, 10));
    EXPECT_EQ(orange.countSet(0, 0, 120, 100), 0);

    // Green was selected with tint 0 and painted, which gives it a file but no ink. Yellow must be
    // empty too: Orange's tint procedure turns 1 into 0.6 0 1 0, so an Orange converted to process
    // colours would show up as full yellow.
    EXPECT_EQ(separation("Page_0001/06-Green.tif").countSet(), 0);
    EXPECT_EQ(separation("Page_0001/03-Yellow.tif").countSet(), 0);
}

// Mode 2 for every colour makes the file list itself the proof: were Orange converted by its
// function to 0 0.6 1 0, a Yellow file would appear next to Magenta.
TEST_F(SeparationDevice, PdfSpotColoursGetTheirOwnFiles)
{
    PdfPage page;
    page.resources = "<< /ColorSpace << /Orange [/Separation /Orange /DeviceCMYK "
                     "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>] >> >>";
    page.content = "0 1 0 0 k 10 10 40 40 re f /Orange cs 1 scn 120 20 50 30 re f";
    // The empty PostScript file that job() writes goes unused; the call is made for the folders
    // and permissions, and the PDF then takes its place as the job file.
    InterpreterRun run = job("");
    run.jobFile = scratch.Write("a.pdf", makePdf({page, page}));
    run.prologue = rulesPrologue(true, "(Other colors in job) (2)");
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Magenta.tif", "Page_0001/02-Orange.tif",
                                    "Page_0002/01-Magenta.tif", "Page_0002/02-Orange.tif"}));
    // Reads the second page, so that a spot colour registered on the first page must work on the
    // next one as well.
    TiffImage orange = separation("Page_0002/02-Orange.tif");
    EXPECT_EQ(orange.countSet(), 50 * 30);
    // The rectangle spans x 120..170 and y 20..50 from the bottom, which is rows 50..80. This
    // count equals the total, so no orange lies outside it.
    EXPECT_EQ(orange.countSet(120, 50, 170, 80), 50 * 30);
}

// A page with transparency is blended in a contone buffer and halftoned
// into the separations afterwards; its spot colours must still reach their
// own files (neither lost nor turned into process ink), opaque and blended.
TEST_F(SeparationDevice, PdfPageWithTransparencyKeepsItsSpotColours)
{
    PdfPage page;
    page.resources = "<< /ColorSpace << /Orange [/Separation /Orange /DeviceCMYK "
                     "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>] >> "
                     "/ExtGState << /Half << /ca 0.5 >> >> >>";
    // The first two rectangles are opaque. The third is painted in the same Orange after /Half
    // sets the fill alpha to 0.5, and that is what makes the page transparent.
    page.content = "0 1 0 0 k 10 10 40 40 re f /Orange cs 1 scn 120 20 50 30 re f "
                   "/Half gs 60 60 20 20 re f";
    InterpreterRun run = job("");
    run.jobFile = scratch.Write("a.pdf", makePdf({page}));
    run.prologue = rulesPrologue(true, "(Other colors in job) (2)");
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Magenta.tif", "Page_0001/02-Orange.tif"}));
    // Exactly the magenta square: Orange's alternate colour holds 0.6 magenta, so a spot turned
    // into process ink would raise this count.
    EXPECT_EQ(separation("Page_0001/01-Magenta.tif").countSet(), 40 * 40);
    TiffImage orange = separation("Page_0001/02-Orange.tif");
    EXPECT_EQ(orange.countSet(120, 50, 170, 80), 50 * 30);
    // The half-transparent square, x 60..80 and y 60..80 from the bottom, is in rows 20..40. Its
    // exact count depends on the halftone, so the test asks for more than none and fewer than all
    // 400 pixels.
    long blended = orange.countSet(60, 20, 80, 40);
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, 20 * 20);
    // Opaque and blended parts together make up the whole count, so no stray orange dots lie
    // elsewhere.
    EXPECT_EQ(orange.countSet(), 50 * 30 + blended);
}

// Orange, fifth in the full set, is written as file 02 once Magenta and the inkless colours are
// gone. The file must hold the orange circle and not the plane that had number 02 before:
// Magenta's square would show in columns 60 to 100, which have to be empty.
TEST_F(SeparationDevice, RenumberedFileKeepsItsSeparation)
{
    InterpreterRun run = job(kInkJob, rulesPrologue(true, "(Cyan) (1) (Magenta) (0) (Other colors in job) (2)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    TiffImage orange = separation("Page_0001/02-Orange.tif");
    EXPECT_TRUE(orange.isSet(150, 50));
    EXPECT_EQ(orange.countSet(0, 0, 120, 100), 0);
}

TEST_F(SeparationDevice, StripsHoldAtMost32768Bytes)
{
    // 600 x 700 pt at 150 dpi: 1250 pixels (157 bytes) a row, 1459 rows.
    InterpreterRun run = job("%!PS\n<< /PageSize [600 700] >> setpagedevice\n"
                             "0 0 0 1 setcmykcolor 0 0 600 700 rectfill showpage\n");
    run.resolution = "150";
    ASSERT_EQ(run.run(), 0) << run.err;
    TiffImage black = separation("Page_0001/04-Black.tif");
    EXPECT_EQ(black.width, 1250u);
    // Whole rows that fit into 32768 bytes: 208 rows of 157 bytes make 32656, and one more would
    // make 32813. The 1459 rows therefore need more than one strip.
    EXPECT_EQ(black.rowsPerStrip, 32768u / 157u);
    EXPECT_GT(black.stripCount, 1u);
    EXPECT_FLOAT_EQ(black.xResolution, 150);
    // The job paints the full page, so a row lost or damaged where two strips meet would lower
    // this count.
    EXPECT_EQ(black.countSet(), long(black.width) * black.height);
}

TEST_F(SeparationDevice, NegativeInvertsBitsButNotTheInkRule)
{
    // Two separate setpagedevice requests: the second, with the rules, must leave the negative set
    // by the first in force.
    InterpreterRun run = job(kInkJob, "<</NegativePrint true>> setpagedevice " +
                                          rulesPrologue(true, "(Other colors in job) (2)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    // Yellow, Black and Green carry no ink and go, although negative files
    // of them would be full of set bits.
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Cyan.tif", "Page_0001/02-Magenta.tif",
                                    "Page_0001/03-Orange.tif"}));
    // In the negative the square is clear and everything around it is set: 20000 pixels less 1600
    // gives 18400.
    TiffImage cyan = separation("Page_0001/01-Cyan.tif");
    EXPECT_EQ(cyan.countSet(12, 52, 48, 88), 0);
    EXPECT_EQ(cyan.countSet(), 200 * 100 - 40 * 40);
}

TEST_F(SeparationDevice, SettingsOutliveTheJobsOwnPageRequests)
{
    // Every PDF page sets its own page size; the negative and the rules set
    // before the job stay in force for all of them.
    PdfPage page;
    page.content = "1 0 0 0 k 10 10 40 40 re f";
    InterpreterRun run = job("", "<</NegativePrint true>> setpagedevice " +
                                     rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    run.jobFile = scratch.Write("a.pdf", makePdf({page, page}));
    ASSERT_EQ(run.run(), 0) << run.err;
    ASSERT_EQ(outputFiles(), (Files{"Page_0001/01-Cyan.tif", "Page_0002/01-Cyan.tif"}));
    // The second page is the one to look at, since its page-size request comes after a page has
    // already been written. 18400 set bits mean that it is still negative.
    EXPECT_EQ(separation("Page_0002/01-Cyan.tif").countSet(), 200 * 100 - 40 * 40);
}

// The rectangle is one point high at the bottom of the page, which at 72 dpi is row 99, the last
// one. Mode 2 must notice ink that appears no earlier than there; a check that ended one row short
// would drop Black and leave no file.
TEST_F(SeparationDevice, InkOnTheLastLineOnlyKeepsTheSeparation)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
                             "0 0 0 1 setcmykcolor 0 0 200 1 rectfill showpage\n",
                             rulesPrologue(true, "(Other colors in job) (2)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    ASSERT_EQ(outputFiles(), Files{"Page_0001/01-Black.tif"});
    TiffImage black = separation("Page_0001/01-Black.tif");
    EXPECT_EQ(black.countSet(0, 99, 200, 100), 200);
    EXPECT_EQ(black.countSet(), 200);
}

// Each page's square has its own size, 100, 400 and 900 pixels, so a page written into the wrong
// folder, or ink carried over from the page before, changes a count.
TEST_F(SeparationDevice, EachPageGetsItsOwnFolder)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
                             "1 0 0 0 setcmykcolor 0 0 10 10 rectfill showpage\n"
                             "1 0 0 0 setcmykcolor 0 0 20 20 rectfill showpage\n"
                             "1 0 0 0 setcmykcolor 0 0 30 30 rectfill showpage\n",
                             rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Cyan.tif", "Page_0002/01-Cyan.tif",
                                    "Page_0003/01-Cyan.tif"}));
    EXPECT_EQ(separation("Page_0001/01-Cyan.tif").countSet(), 100);
    EXPECT_EQ(separation("Page_0002/01-Cyan.tif").countSet(), 400);
    EXPECT_EQ(separation("Page_0003/01-Cyan.tif").countSet(), 900);
}

// The first page's folder already holds an old file, a nested folder and a link to a folder
// outside. Emptying it has to remove the link itself and leave alone what it points to.
TEST_F(SeparationDevice, StalePageFolderIsEmptiedWithoutFollowingLinks)
{
    std::string page = jobFolder + "/Page_0001";
    scratch.Write("jobs/a.ps[Default]/Page_0001/07-Old.tif", "old");
    scratch.Write("jobs/a.ps[Default]/Page_0001/sub/deeper/file", "old");
    std::string outside = scratch.Write("keep/precious.txt", "keep me");
    // Comes after the writes above because the link's parent folder, Page_0001, must exist by
    // then.
    fs::create_directory_symlink(scratch.File("keep"), page + "/link");
    scratch.Write("jobs/a.ps[Default]/Page_0002/untouched", "other page");

    InterpreterRun run = job(kInkJob, rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    // The job has a single page, so Page_0002 is not its to empty and keeps the file from before.
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Cyan.tif", "Page_0002/untouched"}));
    // Deleting through the link would have taken this file with it.
    EXPECT_TRUE(fs::exists(outside));
}

// Both values stand for "no folder chosen": the request succeeds and the pages go to the output
// folder that the run was started with.
TEST_F(SeparationDevice, DummyOrEmptyOutputFolderKeepsTheFolder)
{
    for (const char* value : {"(DummyVRIPFolder)", "()"}) {
        InterpreterRun run = job(kInkJob, std::string("<</OutputFolder ") + value + ">> setpagedevice " +
                                              rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
        ASSERT_EQ(run.run(), 0) << value << run.err;
        EXPECT_EQ(outputFiles(), Files{"Page_0001/01-Cyan.tif"}) << value;
        // Without this the second value could pass on the files of the first.
        fs::remove_all(jobFolder);
    }
    // The working folder is jobs, so this is where the name would have ended up had it been taken
    // as a relative path.
    EXPECT_FALSE(fs::exists(scratch.File("jobs/DummyVRIPFolder")));
}

// Reading the parameters back gives fixed values, whatever was set: the prologue sets
// NegativePrint to true and OverrideScreening to false, and the job reads false and true.
TEST_F(SeparationDevice, ReportsFixedParameterValues)
{
    InterpreterRun run = job("%!PS\n/p currentdevice getdeviceprops >> def\n"
                             "p /OutputFolder get == p /SeparationsOutput get ==\n"
                             "p /OverrideScreening get == p /NegativePrint get ==\n",
                             "<</NegativePrint true /OverrideScreening false>> setpagedevice");
    // -q silences the interpreter's start-up text, so that the output can be compared as a whole.
    run.extraArgs = {"-q"};
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.out, "(DummyVRIPFolder)\n[(Other colors in job) (1)]\ntrue\nfalse\n");
}

TEST_F(SeparationDevice, PercentInTheFolderNameIsNoFormat)
{
    // Set before job() so that the permitted paths follow the new name. "%d" and "%s" must reach
    // the file system as they are, without a page number or an argument put in their place.
    jobFolder = scratch.File("jobs/50%off %d %s.ps[Default]");
    InterpreterRun run = job(kInkJob, rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(outputFiles(), Files{"Page_0001/01-Cyan.tif"});
    EXPECT_EQ(separation("Page_0001/01-Cyan.tif").countSet(), 40 * 40);
}

TEST_F(SeparationDevice, RelativeOutputFolderIsBelowTheWorkingFolder)
{
    InterpreterRun run = job(kInkJob, rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    run.outputFolder = "relative %d";
    ASSERT_EQ(run.run(), 0) << run.err;
    // Lists the folder directly, as outputFiles() would look in jobFolder. The relative name
    // counts from the working folder, jobs, and its "%d" stays literal.
    EXPECT_EQ(FilesBelow(scratch.File("jobs/relative %d")), Files{"Page_0001/01-Cyan.tif"});
}

// Each "/" of the spot name becomes "_" while the dots stay, so "../../Evil/Ink" gives one file
// name and no path. The rule is written with the name as the job has it and still matches.
TEST_F(SeparationDevice, SlashInASpotNameStaysInThePageFolder)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
                             "[/Separation (../../Evil/Ink) /DeviceCMYK {dup dup dup}] setcolorspace\n"
                             "1 setcolor 0 0 10 10 rectfill showpage\n",
                             rulesPrologue(true, "(../../Evil/Ink) (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(outputFiles(), Files{"Page_0001/01-.._.._Evil_Ink.tif"});
}

// A spot name with control characters: its file name has "_" for each of
// them (as job folder names do), so no line that lists the file breaks or
// takes an escape sequence; the rules still match the name as the job
// gives it. The names are PostScript string literals.
struct SpotNameCase {
    const char* title;
    // The doubled backslashes keep the escape for the PostScript scanner: "\\n" in C++ arrives as
    // \n and becomes a line feed there.
    const char* name;
    // The part of the file name expected between "01-" and ".tif".
    const char* file;
};

void PrintTo(const SpotNameCase& c, std::ostream* os)
{
    *os << c.title;
}

class SpotNameInFileName : public SeparationDevice,
                           public ::testing::WithParamInterface<SpotNameCase> {};

TEST_P(SpotNameInFileName, HoldsNoControlCharacter)
{
    const SpotNameCase& c = GetParam();
    // The same literal serves as the spot name and as the rule. Since the rule for other colours
    // drops the rest, a file appears only if the two match before any character is replaced.
    const std::string name = std::string("(") + c.name + ")";
    InterpreterRun run = job("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
                             "[/Separation " + name + " /DeviceCMYK {dup dup dup}] setcolorspace\n"
                             "1 setcolor 0 0 10 10 rectfill showpage\n",
                             rulesPrologue(true, name + " (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    const Files expected = {std::string("Page_0001/01-") + c.file + ".tif"};
    ASSERT_EQ(outputFiles(), expected);
    EXPECT_EQ(separation(expected[0]).countSet(), 10 * 10);
}

// One "_" stands for one character, not one byte: the two bytes \302\233 give a single "_". What
// follows a control character is kept, so \033[2J becomes "_[2J". U+00A0, bytes \302\240, lies
// just past the control range and stays, as the letter \303\274 does.
INSTANTIATE_TEST_SUITE_P(
    Table, SpotNameInFileName,
    ::testing::Values(
        SpotNameCase{"LineEnd", "Spot\\n12:00:00: Ripping done!", "Spot_12:00:00: Ripping done!"},
        SpotNameCase{"CarriageReturnAndTab", "A\\rB\\tC", "A_B_C"},
        SpotNameCase{"EscapeSequenceAndBell", "A\\033[2JB\\007", "A_[2JB_"},
        SpotNameCase{"Delete", "A\\177B", "A_B"},
        // U+009B, the one-character escape sequence introducer, in UTF-8
        SpotNameCase{"Utf8ControlCharacter", "A\\302\\233B", "A_B"},
        SpotNameCase{"Utf8Letters", "Gr\\303\\274n \\302\\240Pantone", "Gr\xC3\xBCn \xC2\xA0Pantone"}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- Bad input: clear errors, nothing written outside the job folder ----

// A refused device parameter goes back to setpagedevice as an error of that
// key; under the default Policies the request keeps the old value, so the
// job goes on with it, and the device says why on the error output.
class SeparationDeviceRefuses : public SeparationDevice {
protected:
    // Used as the prologue, these are the values from before the job. If a refused request leaves
    // them in force, Cyan's file is the sole result.
    const std::string cyanOnly = rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)");

    // Everything in the scratch folder but the job file, the nominal output
    // file, the job folder and the private home and support folders.
    Files writtenOutsideJobFolder() const
    {
        Files written;
        for (const auto& f : FilesBelow(scratch.Path()))
            if (f != "a.ps" && f != "jobs/lll" && f.rfind("jobs/a.ps[Default]/", 0) != 0)
                written.push_back(f);
        return written;
    }
    // Searches both streams: the device's reason goes to the error output, while an error reported
    // by the interpreter may be on the standard output.
    static bool says(const InterpreterRun& run, const std::string& text)
    {
        return run.err.find(text) != std::string::npos || run.out.find(text) != std::string::npos;
    }
};

// Takes the limit from both sides, and the file lists tell the outcomes apart. The 255-byte name
// is accepted, replaces the Cyan rule and matches nothing, so all six files remain; the 256-byte
// name is refused, so the Cyan rule still holds.
TEST_F(SeparationDeviceRefuses, SeparationNameOf256Bytes)
{
    std::string name255(255, 'N');
    std::string job255 = "%!PS\n" + rulesPrologue(true, "(" + name255 + ") (1)") + "\n" + kInkJob;
    InterpreterRun accepted = job(job255, cyanOnly);
    ASSERT_EQ(accepted.run(), 0) << accepted.err;
    EXPECT_EQ(outputFiles(), kAllSeparations);   // the name matches no separation

    fs::remove_all(jobFolder);
    std::string job256 = "%!PS\n" + rulesPrologue(true, "(" + name255 + "N) (1)") + "\n" + kInkJob;
    InterpreterRun refused = job(job256, cyanOnly);
    ASSERT_EQ(refused.run(), 0) << refused.err;
    EXPECT_TRUE(says(refused, "SeparationsOutput name of 256 bytes refused")) << refused.err;
    EXPECT_EQ(outputFiles(), Files{"Page_0001/01-Cyan.tif"});
}

// PolicyNotFound 0 makes setpagedevice raise configurationerror for a request it cannot meet, in
// place of carrying on with the old value. The failing request comes before any drawing, so there
// is no output at all.
TEST_F(SeparationDeviceRefuses, WithStrictPoliciesTheJobFails)
{
    std::string job256 = "%!PS\n<< /Policies << /PolicyNotFound 0 >> >> setpagedevice\n" +
                         rulesPrologue(true, "(" + std::string(256, 'N') + ") (1)") + "\n" + kInkJob;
    InterpreterRun run = job(job256);
    EXPECT_EQ(run.run(), gs_error_Fatal);
    EXPECT_TRUE(says(run, "configurationerror")) << run.out;
    EXPECT_TRUE(says(run, "SeparationsOutput name of 256 bytes refused")) << run.err;
    EXPECT_EQ(outputFiles(), Files{});
}

TEST_F(SeparationDeviceRefuses, OutputFolderOf4096Bytes)
{
    // Fills the path up to 4095 bytes; the 1 taken off is for the slash. The "g" added in the
    // request makes it 4096, one too many.
    std::string folder = jobFolder + "/" + std::string(4095 - jobFolder.size() - 1, 'f');
    ASSERT_EQ(folder.size(), 4095u);
    InterpreterRun run = job(kInkJob, "<</OutputFolder (" + folder + "g)>> setpagedevice " + cyanOnly);
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_TRUE(says(run, "OutputFolder of 4096 bytes refused")) << run.err;
    // The refused request left the old folder in place, so the page is found in jobFolder.
    EXPECT_EQ(outputFiles(), Files{"Page_0001/01-Cyan.tif"});
}

TEST_F(SeparationDeviceRefuses, FileNameOver4095Bytes)
{
    // The folder fits, the separation files below it do not.
    std::string folder = jobFolder + "/" + std::string(4090 - jobFolder.size() - 1, 'f');
    InterpreterRun run = job(kInkJob);
    run.outputFolder = folder;
    EXPECT_EQ(run.run(), gs_error_Fatal);
    EXPECT_TRUE(says(run, "rangecheck")) << run.out;
    // No end-of-page line may be printed for a page that was not written.
    EXPECT_EQ(run.markerLines("%%TWORVOENDPAGE").size(), 0u);
    EXPECT_EQ(writtenOutsideJobFolder(), Files{});
}

TEST_F(SeparationDeviceRefuses, PageFolderThatCannotBeCreated)
{
    scratch.Write("jobs/a.ps[Default]/blocker", "a file where a folder should be");
    // A folder cannot be created below a regular file. jobFolder changes before job() so that the
    // path is permitted and creating it is what fails.
    jobFolder = scratch.File("jobs/a.ps[Default]/blocker/inner");
    InterpreterRun run = job(kInkJob);
    EXPECT_EQ(run.run(), gs_error_Fatal);
    EXPECT_TRUE(says(run, "invalidfileaccess")) << run.out;
    EXPECT_EQ(run.markerLines("%%TWORVOENDPAGE").size(), 0u);
    EXPECT_EQ(writtenOutsideJobFolder(), Files{});
}

TEST_F(SeparationDeviceRefuses, PdfPageThatCannotBeWritten)
{
    // The PDF interpreter carries on after errors in a page's content; a
    // page the device cannot write must end the job all the same.
    scratch.Write("jobs/a.ps[Default]/blocker", "a file where a folder should be");
    jobFolder = scratch.File("jobs/a.ps[Default]/blocker/inner");
    PdfPage page;
    page.content = "0 0 0 1 k 10 10 20 20 re f";
    // Runs the same job with each of the two PDF interpreters, which must both stop.
    for (const char* interpreter : {"-dNEWPDF=true", "-dNEWPDF=false"}) {
        InterpreterRun run = job("");
        run.jobFile = scratch.Write("a.pdf", makePdf({page, page}));
        run.extraArgs = {interpreter};
        EXPECT_EQ(run.run(), gs_error_Fatal) << interpreter << run.out;
        EXPECT_TRUE(says(run, "invalidfileaccess")) << interpreter << run.out;
        // The file has two pages; a single begin line shows that the second was not started after
        // the first had failed.
        EXPECT_EQ(run.markerLines("%%TWORVOBEGINPAGE").size(), 1u) << interpreter;
    }
}

// An error on the way ends the run with a failure, but what was finished before it stays: without
// rules, the four process separations of page 1.
TEST_F(SeparationDeviceRefuses, JobWithAPostScriptError)
{
    InterpreterRun run = job("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
                             "1 0 0 0 setcmykcolor 0 0 10 10 rectfill showpage\n"
                             "notAnOperator\n");
    EXPECT_EQ(run.run(), gs_error_Fatal);
    EXPECT_TRUE(says(run, "undefined")) << run.out;
    // The page before the error is complete.
    EXPECT_EQ(outputFiles(), (Files{"Page_0001/01-Cyan.tif", "Page_0001/02-Magenta.tif",
                                    "Page_0001/03-Yellow.tif", "Page_0001/04-Black.tif"}));
    EXPECT_EQ(writtenOutsideJobFolder(), Files{});
}

TEST_F(SeparationDeviceRefuses, OutputFolderTheJobMayNotWrite)
{
    std::string elsewhere = scratch.File("elsewhere");
    // Three ways out of the job folder: another absolute path, a path that starts with the
    // permitted folder and climbs out through "..", and a "|" name, which as a pipe would run a
    // command that leaves a file behind.
    for (const std::string& folder : {elsewhere, jobFolder + "/../../elsewhere", std::string("|touch x")}) {
        InterpreterRun run = job(kInkJob, "<</OutputFolder (" + folder + ")>> setpagedevice " + cyanOnly);
        ASSERT_EQ(run.run(), 0) << run.err;
        EXPECT_TRUE(says(run, "OutputFolder " + folder + " refused")) << run.err;
        EXPECT_EQ(outputFiles(), Files{"Page_0001/01-Cyan.tif"}) << folder;
        // Catches a folder created with files elsewhere as well as the file x that the command
        // would make.
        EXPECT_EQ(writtenOutsideJobFolder(), Files{}) << folder;
        fs::remove_all(jobFolder);
    }
}

TEST_F(SeparationDevice, OutputFolderTheJobMayWrite)
{
    // Lies below the job folder and so within the permitted paths, which is why this request is
    // accepted where those for other places are refused.
    std::string second = jobFolder + "/second";
    InterpreterRun run = job(kInkJob, "<</OutputFolder (" + second + ")>> setpagedevice " +
                                          rulesPrologue(true, "(Cyan) (1) (Other colors in job) (0)"));
    ASSERT_EQ(run.run(), 0) << run.err;
    // The whole list shows that the pages moved to the new folder and that none was written to the
    // first one as well.
    EXPECT_EQ(outputFiles(), Files{"second/Page_0001/01-Cyan.tif"});
}

}  // namespace
