// The rasteriser's parameter record as the rasterising thread fills it from
// a queue, the RIP-device descriptions and the media sizes.
#include <fstream>

#include <gtest/gtest.h>

#include "DescriptionFixtures.h"
#include "DeviceDescriptions.h"
#include "DeviceTypeReader.h"
#include "PrintSepertation.h"
#include "ProcessInkNames.h"
#include "QueueDocument.h"
#include "RipParams.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

// Gives each test a scratch folder with both XML files, the loaded devices and a queue of 10 x 12
// inches on media type 3. Tests change the queue and then build a new CRipParams from it, so every
// record reflects the settings of that moment.
class RipParamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The stream is a temporary, so it is flushed and closed at the end of the statement; the load
    // below reads a complete file.
    std::ofstream(folder.File("Devices.xml")) << StandardDevicesXml();
    std::ofstream(folder.File("MediaSizes.xml")) << kMediaSizes;
    ASSERT_GT(devices.LoadFile(wxString::FromUTF8(folder.File("Devices.xml"))), 0);
    ASSERT_TRUE(queue.CreateNewQueue());
    queue.SetDevice(0);
    queue.SetMediaType(3);
    queue.SetMediaSizeX(10);
    queue.SetMediaSizeY(12);
  }
  // Returns a value, so it can use EXPECT but not ASSERT, which needs a void function. A failed
  // read is reported and the test goes on with whatever margins hold.
  TMediaMargins Margins(int mediaType) {
    TMediaMargins margins;
    // In millimetre display units too: the margins are always the inch figures.
    EXPECT_TRUE(ReadMediaMargins(wxString::FromUTF8(folder.File("MediaSizes.xml")), 1, mediaType, margins));
    return margins;
  }

  // Declared first and so destroyed last, after the devices and the queue.
  ScratchHome folder;
  CDeviceTypeReader devices;
  CQueueDocument queue;
};

TEST_F(RipParamsTest, PageFromTheMediaSizeLessItsMargins) {
  queue.SetResolutionX(1200);
  queue.SetResolutionY(600);
  queue.SetMirror(true);
  queue.SetNegate(false);
  queue.SetOverrideJobScreening(true);
  CRipParams params(queue, devices, Margins(3));
  // A reference into the record reached through params, so params stays a named local for as long
  // as p is used.
  const rip_params& p = *params.Get();
  EXPECT_EQ(p.device, 0);
  EXPECT_EQ(p.resolution_x, 1200);
  EXPECT_EQ(p.resolution_y, 600);
  EXPECT_EQ(p.mirror, 1);
  EXPECT_EQ(p.negative, 0);
  EXPECT_EQ(p.override_screening, 1);
  EXPECT_EQ(p.screening_mode, 0);
  EXPECT_EQ(p.reserved, 0);
  // Lengths are in points, 72 to the inch. The margins come off both sides: 10 - 0.25 = 9.75
  // inches gives 702 points, and 12 - 0.5 = 11.5 inches gives 828.
  EXPECT_DOUBLE_EQ(p.printable_width, (10 - 0.125 - 0.125) * 72);
  EXPECT_DOUBLE_EQ(p.printable_height, (12 - 0.25 - 0.25) * 72);
  EXPECT_DOUBLE_EQ(p.page_width, p.printable_width);
  EXPECT_DOUBLE_EQ(p.page_height, p.printable_height);
}

TEST_F(RipParamsTest, CustomMediaAndMissingFileGiveZeroMargins) {
  // Media type 0 is custom media: the read succeeds and yields zeros, unlike the missing file
  // below, which returns false.
  TMediaMargins margins = Margins(0);
  EXPECT_EQ(margins.left + margins.right + margins.top + margins.bottom, 0);
  EXPECT_FALSE(ReadMediaMargins(wxString::FromUTF8(folder.File("none.xml")), 0, 3, margins));
  EXPECT_EQ(margins.left + margins.right + margins.top + margins.bottom, 0);
  CRipParams params(queue, devices, margins);
  // With no margins the full width remains: 10 x 72 = 720.
  EXPECT_DOUBLE_EQ(params.Get()->printable_width, 720);
}

// A nearby frequency still gets a code: 70 shares code 1 with 60, and 80 shares code 2 with 85.
// Too far from these, as with 99 or 300, the code is 0. The frequency itself is passed on
// unrounded in every row, even where no code fits.
TEST_F(RipParamsTest, ScreenCodeOfTheClosestFrequency) {
  struct {
    double lpi;
    int code;
  } const cases[] = {{60, 1}, {70, 1}, {80, 2}, {85, 2}, {99, 0}, {300, 0}};
  for (const auto& c : cases) {
    queue.SetFrequencyLPI(c.lpi);
    CRipParams params(queue, devices, TMediaMargins{});
    EXPECT_EQ(params.Get()->screen_code, c.code) << c.lpi;
    EXPECT_DOUBLE_EQ(params.Get()->frequency_lpi, c.lpi);
  }
}

TEST_F(RipParamsTest, RotationAndPlacement) {
  struct {
    int rotate;
    // The listed rotations 0, 1, 3 and 4 pass through unchanged, while 5 and -1 lie outside the
    // range and fall back to 0.
    int expected;
  } const rotations[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
  for (const auto& r : rotations) {
    queue.SetRotateType(r.rotate);
    CRipParams params(queue, devices, TMediaMargins{});
    EXPECT_EQ(params.Get()->rotation, r.expected) << r.rotate;
  }
  struct {
    int type;
    int centerX, centerY;
    // Type 0 places by offset, 1 centres both axes, 2 centres x and 3 centres y. A centred axis
    // must report offset 0 although the queue still holds one; the other axis keeps its own, so
    // 1.5 inches becomes 108 points and 0.25 becomes 18.
    double offsetX, offsetY;
  } const placements[] = {
      {0, 0, 0, 1.5 * 72, 0.25 * 72}, {1, 1, 1, 0, 0}, {2, 1, 0, 0, 0.25 * 72}, {3, 0, 1, 1.5 * 72, 0},
  };
  queue.SetPositioningOffsetX(1.5);
  queue.SetPositioningOffsetY(0.25);
  for (const auto& p : placements) {
    queue.SetPositioningType(p.type);
    CRipParams params(queue, devices, TMediaMargins{});
    EXPECT_EQ(params.Get()->center_x, p.centerX) << p.type;
    EXPECT_EQ(params.Get()->center_y, p.centerY) << p.type;
    EXPECT_DOUBLE_EQ(params.Get()->offset_x, p.offsetX) << p.type;
    EXPECT_DOUBLE_EQ(params.Get()->offset_y, p.offsetY) << p.type;
  }
}

TEST_F(RipParamsTest, InksInQueueOrderWithTheSharedCurve) {
  // The default queue: Cyan, Magenta, Yellow, Black and the other colours.
  for (int k = 0; k <= 20; ++k) queue.SetCurveControlPoint(k, false, false);
  // Control points are numbered 0 to 20 in steps of 5 percent, so index 10 lies at x = 50. All
  // were switched off above, which leaves exactly these three to appear in the record.
  queue.SetCurveControlPoint(0, true, false);
  queue.SetCurveValueY(0, 2, false);
  queue.SetCurveControlPoint(10, true, false);
  queue.SetCurveValueY(10, 40, false);
  queue.SetCurveControlPoint(20, true, false);
  queue.SetCurveValueY(20, 100, false);
  CRipParams params(queue, devices, TMediaMargins{});
  std::vector<std::string> names;
  // The inks form a linked list that ends in a null pointer. One curve is set on the queue, and
  // each ink must carry the same points.
  for (const rip_ink* ink = params.Get()->inks; ink; ink = ink->next) {
    names.push_back(ink->name);
    // ASSERT rather than EXPECT, because the lines below index points up to 2 and would read past
    // a shorter array.
    ASSERT_EQ(ink->point_count, 3);
    EXPECT_EQ(ink->points[0].x, 0);
    EXPECT_EQ(ink->points[0].y, 2);
    EXPECT_EQ(ink->points[1].x, 50);
    EXPECT_EQ(ink->points[1].y, 40);
    EXPECT_EQ(ink->points[2].x, 100);
    EXPECT_EQ(ink->points[2].y, 100);
    ASSERT_NE(ink->threshold_file, nullptr);
  }
  // Checks that no ink was dropped or added before particular positions are looked at.
  ASSERT_EQ(names.size(), static_cast<size_t>(queue.GetInksCount()));
  EXPECT_EQ(names.front(), "Cyan");
  EXPECT_EQ(names[3], "Black");
  EXPECT_EQ(names.back(), "") << "the other-colours entry";
  // The list head is the queue's first separation, so its angle and print mode must match those at
  // index 0 of the queue.
  const rip_ink& cyan = params.Get()->inks[0];
  EXPECT_EQ(cyan.angle, queue.GetInkAngle(0));
  EXPECT_EQ(cyan.print_mode, queue.GetInkPrintType(0));
}

TEST_F(RipParamsTest, QueueWithoutInksOrControlPoints) {
  CQueueDocument empty;
  ASSERT_TRUE(empty.CreateNewQueue());
  // A new queue comes with inks, so they are removed to reach the empty case.
  ClearSeparationList(empty.GetSeparations());
  ASSERT_EQ(empty.GetInksCount(), 0);
  for (int k = 0; k <= 20; ++k) empty.SetCurveControlPoint(k, false, false);
  CRipParams params(empty, devices, TMediaMargins{});
  // No inks means a null list head, so a reader must test the pointer before using the first
  // entry.
  EXPECT_EQ(params.Get()->inks, nullptr);
}

// Two models with their limits, and plates without limits of their own.
const char* const kModelLimits = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<PrinterMediaSizes>
  <Media Id="3" PrinterId="0" Code="0">
    <Inch Name="Small" Width="1" Height="1.5"/>
    <Mm Name="Small" Width="25.4" Height="38.1"/>
  </Media>
  <MediaValidation Id="100" PrinterId="100" Code="0">
    <Inch Name="A" MaxWidth="12.6" MinWidth="4" MaxHeight="20" MinHeight="4"/>
    <Mm Name="A" MaxWidth="320.04" MinWidth="101.6" MaxHeight="508" MinHeight="101.6"/>
  </MediaValidation>
  <MediaValidation Id="200" PrinterId="200" Code="0">
    <Inch Name="B" MaxWidth="14" MinWidth="4" MaxHeight="22" MinHeight="4"/>
    <Mm Name="B" MaxWidth="355.6" MinWidth="101.6" MaxHeight="558.8" MinHeight="101.6"/>
  </MediaValidation>
</PrinterMediaSizes>
)xml";

// The model's own limits win. Without a match the largest of all limits counts, and a file with no
// limits falls back to its largest plate. Model 7 has no entry in the limits file and so gets 14 x
// 22, the same as model 0.
TEST_F(RipParamsTest, PageLimitIsTheLargestMediaOfThePrinterModel) {
  std::ofstream(folder.File("Limits.xml")) << kModelLimits;
  const wxString limits = wxString::FromUTF8(folder.File("Limits.xml"));
  const wxString plates = wxString::FromUTF8(folder.File("MediaSizes.xml"));
  const struct {
    const char* title;
    wxString file;
    int model;
    bool read;
    double width, height;
  } cases[] = {
      {"the connected model's", limits, 100, true, 12.6, 20},
      {"another model's", limits, 200, true, 14, 22},
      {"no model: the largest of all", limits, 0, true, 14, 22},
      {"a model without limits: the largest of all", limits, 7, true, 14, 22},
      {"no limits at all: the largest plate", plates, 100, true, 1, 1.5},
      {"no file: none", wxString::FromUTF8(folder.File("none.xml")), 100, false, 0, 0},
  };
  for (const auto& c : cases) {
    // Starts at a nonzero size so that the missing-file row proves the function writes zeros and
    // does not merely leave the argument alone.
    TPageLimit limit{1, 1};
    EXPECT_EQ(ReadPageLimit(c.file, c.model, limit), c.read) << c.title;
    EXPECT_DOUBLE_EQ(limit.width, c.width) << c.title;
    EXPECT_DOUBLE_EQ(limit.height, c.height) << c.title;
  }
}

TEST_F(RipParamsTest, PageLimitInPointsNeverBelowTheQueuesMedia) {
  // Without the fourth argument there is no limit, which the record expresses as 0. The temporary
  // lives until the end of the full expression, so the pointer from Get is valid here.
  EXPECT_EQ(CRipParams(queue, devices, TMediaMargins{}).Get()->max_page_width, 0) << "no limit";
  CRipParams wide(queue, devices, TMediaMargins{}, TPageLimit{14, 22});
  EXPECT_DOUBLE_EQ(wide.Get()->max_page_width, 14 * 72);
  EXPECT_DOUBLE_EQ(wide.Get()->max_page_height, 22 * 72);
  // The queue's plate is 10 x 12 inches.
  CRipParams narrow(queue, devices, TMediaMargins{}, TPageLimit{8, 20});
  // The limit of 8 inches is below the plate's 10, so the width is raised to 10; the height limit
  // of 20 already exceeds 12 and stays.
  EXPECT_DOUBLE_EQ(narrow.Get()->max_page_width, 10 * 72);
  EXPECT_DOUBLE_EQ(narrow.Get()->max_page_height, 20 * 72);
  // Short side with short side, long with long: a landscape queue of
  // 18 x 12 on a printer of 12 x 18 widens neither.
  const struct {
    // Both sizes are sorted into short and long side before the larger of each pair is taken. A
    // queue of 20 x 10 on 12 x 18 gives max(10, 12) = 12 and max(20, 18) = 20. The short side
    // always ends up as max_page_width, whichever way the queue or the limit is turned.
    double queueWidth, queueHeight, limitWidth, limitHeight, shortSide, longSide;
  } cases[] = {{18, 12, 12, 18, 12, 18}, {12, 18, 18, 12, 12, 18}, {20, 10, 12, 18, 12, 20}, {11, 13, 12, 18, 12, 18}};
  for (const auto& c : cases) {
    queue.SetMediaSizeX(c.queueWidth);
    queue.SetMediaSizeY(c.queueHeight);
    CRipParams params(queue, devices, TMediaMargins{}, TPageLimit{c.limitWidth, c.limitHeight});
    EXPECT_DOUBLE_EQ(params.Get()->max_page_width, c.shortSide * 72) << c.queueWidth << " x " << c.queueHeight;
    EXPECT_DOUBLE_EQ(params.Get()->max_page_height, c.longSide * 72) << c.queueWidth << " x " << c.queueHeight;
  }
}

// Builds a separation in which name, kind and the four colour values vary; c, m, y and k are
// percentages from 0 to 100. The default kind is a user ink, so a row must ask for a process ink
// explicitly.
CPrintSepertation Ink(const wxString& name, long kind = kSepKindUser, float c = 0, float m = 0,
                      float y = 0, float k = 0) {
  return CPrintSepertation(name, 45, kSepPrintNotBlank, kind, c, m, y, k, 0, 0, wxString());
}

TEST(RipInkName, ProcessNamesLongNamesAndOthers) {
  // An empty name and the other-colours kind both come out as the empty string, the same value
  // that closes the ink list in the queue test above.
  EXPECT_EQ(CRipParams::InkName(Ink("")), "");
  EXPECT_EQ(CRipParams::InkName(Ink("<Other colors in job>", kSepKindOtherColors)), "");
  EXPECT_EQ(CRipParams::InkName(Ink("Cyan")), "Cyan");
  EXPECT_EQ(CRipParams::InkName(Ink("Black")), "Black");
  EXPECT_EQ(CRipParams::InkName(Ink(wxString::FromUTF8("Pantone 485 Röt"))), "Pantone 485 R\xc3\xb6t");
  // 254 ASCII bytes and a two-byte letter: the letter does not fit whole.
  const wxString longName = wxString(254, 'a') + wxString::FromUTF8("é") + "tail";
  // Names hold at most 255 bytes of UTF-8. The letter would take bytes 255 and 256, so it is
  // dropped whole, and the name ends there: the "tail" behind it does not fill the free byte.
  EXPECT_EQ(CRipParams::InkName(Ink(longName)), std::string(254, 'a'));
  EXPECT_EQ(CRipParams::InkName(Ink(wxString(300, 'b'))), std::string(255, 'b'));
}

// A process ink is known by its name in any language the program ships,
// and, where the file marks it a process ink, by its colour, whatever the
// language the program runs in now.
TEST(RipInkName, ProcessInksInAnyLanguage) {
  CProcessInkNames names;
  // Each English name maps to itself, so that "Magenta" is found by the same lookup as a
  // translated name.
  for (const char* english : CProcessInkNames::kEnglish) names.Add(english, english);
  names.Add("Black", "Schwarz");
  names.Add("Yellow", "Gelb");
  const struct {
    // A known name is enough by itself: "Schwarz" as a user ink without colour values is still
    // Black. The colour counts for process inks with an unknown name and must be exactly one full
    // primary, so "Noir" at k 100 is Black, but with y 50 added it matches nothing.
    CPrintSepertation ink;
    const char* expected;
  } cases[] = {
      {Ink("Schwarz", kSepKindProcess, 0, 0, 0, 100), "Black"},
      {Ink("Gelb", kSepKindProcess, 0, 0, 100, 0), "Yellow"},
      {Ink("Schwarz"), "Black"},
      {Ink("Magenta", kSepKindProcess, 0, 100, 0, 0), "Magenta"},
      // A process ink named in a language no catalogue knows: its colour.
      {Ink("Noir", kSepKindProcess, 0, 0, 0, 100), "Black"},
      {Ink("Cian", kSepKindProcess, 100, 0, 0, 0), "Cyan"},
      // Not a process colour, or not marked a process ink: a spot colour.
      {Ink("Noir", kSepKindProcess, 0, 0, 50, 100), ""},
      {Ink("Noir", kSepKindUser, 0, 0, 0, 100), ""},
      {Ink("Orange", kSepKindUser, 0, 50, 100, 0), ""},
  };
  // An ink that matches neither by name nor by colour gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(names.Find(c.ink), c.expected) << c.ink.m_name;
}

}  // namespace
