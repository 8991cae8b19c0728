// What the print step hands the print-file writer, bound from the queue, the
// media descriptions and the device.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "PrintPlacement.h"
#include "QueueDocument.h"
#include "ScratchFolder.h"
#include "plateprint.h"

namespace {

// One size described twice, in inches and in millimetres: 0.1 inch is 2.54 mm. The four margins
// all differ, so a mix-up of sides or of units shows in the result.
const char* const kMediaSizes =
    "<?xml version=\"1.0\"?>\n<PrinterMediaSizes>\n"
    "<Media Id=\"5\" PrinterId=\"0\" Code=\"5\">"
    "<Inch Name=\"A3\" Width=\"11.69\" Height=\"16.54\" Margin_L=\"0.1\" Margin_R=\"0.2\" "
    "Margin_T=\"0.4\" Margin_B=\"0.3\"/>"
    "<Mm Name=\"A3\" Width=\"297\" Height=\"420\" Margin_L=\"2.54\" Margin_R=\"5.08\" "
    "Margin_T=\"10.16\" Margin_B=\"7.62\"/></Media>\n"
    "</PrinterMediaSizes>\n";

// Id and Value differ for "Blue", 3 against 7, so a test can tell whether the id was looked up or
// simply passed on.
const char* const kMediaTypes =
    "<?xml version=\"1.0\"?>\n<MediaTypes>\n"
    "<Media Id=\"0\" Name=\"Black\" Value=\"0\"/>\n"
    "<Media Id=\"3\" Name=\"Blue\" Value=\"7\"/>\n"
    "</MediaTypes>\n";

// Collects error lines while it is the active log target.
class ErrorLog : public wxLog {
 public:
  // The former target is remembered on construction and put back on destruction, so these objects
  // have to be nested or follow one another. As it registers itself, it must not outlive its use
  // as the target.
  ErrorLog() : previous_(wxLog::SetActiveTarget(this)) {}
  ~ErrorLog() override { wxLog::SetActiveTarget(previous_); }
  wxString errors;

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    // Warnings and messages are dropped; only errors count for the tests here.
    if (level == wxLOG_Error) errors += text + "\n";
  }

 private:
  wxLog* previous_;
};

// Each test starts with both description files on disk and a queue filled with known values. A
// test changes single settings of the queue and calls Bind, which works out the placement afresh
// from the queue and the two files.
class PrintPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(Sizes().ToStdString()) << kMediaSizes;
    std::ofstream(Types().ToStdString()) << kMediaTypes;
    // The queue is created first because the values set below go into it. If that fails, the fatal
    // assertion ends the set-up and the test body is not run.
    ASSERT_TRUE(queue.CreateNewQueue());
    queue.SetMediaType(5);
    queue.SetMediaSizeX(11.69);
    queue.SetMediaSizeY(16.54);
    queue.SetPositioningOffsetX(0.5);
    queue.SetPositioningOffsetY(0.25);
    queue.SetPrintMediaTypeId(3);
  }
  wxString Sizes() const { return wxString::FromUTF8(folder.Path() + "/MediaSizes.xml"); }
  wxString Types() const { return wxString::FromUTF8(folder.Path() + "/MediaTypes.xml"); }
  TPrintPlacement Bind(int productId = 0x6104, int units = 0) {
    return twPrintPlacement(queue, productId, units, Sizes(), Types());
  }

  ScratchFolder folder;
  CQueueDocument queue;
};

TEST_F(PrintPlacementTest, TakesLengthsFromTheQueueAndMarginsInInchesFromTheMediaSize) {
  // Run with both unit settings, since the margins must come out in inches either way. If units 1
  // selected the Mm entry, the left margin would be 2.54 instead of 0.1.
  for (int units : {0, 1}) {
    const TPrintPlacement placement = Bind(0x6104, units);
    EXPECT_FLOAT_EQ(0.5f, placement.offsetX);
    EXPECT_FLOAT_EQ(0.25f, placement.offsetY);
    EXPECT_FLOAT_EQ(11.69f, placement.mediaWidth);
    EXPECT_FLOAT_EQ(16.54f, placement.mediaHeight);
    EXPECT_FLOAT_EQ(0.1f, placement.marginLeft) << "units " << units;
    EXPECT_FLOAT_EQ(0.2f, placement.marginRight);
    EXPECT_FLOAT_EQ(0.4f, placement.marginTop);
    EXPECT_FLOAT_EQ(0.3f, placement.marginBottom);
    EXPECT_EQ(7, placement.mediaType);
  }
}

TEST_F(PrintPlacementTest, PositioningTypesGiveTheCentreFlags) {
  const struct {
    int positioning, centerX, centerY;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 0}, {3, 0, 1}};
  for (const auto& c : cases) {
    queue.SetPositioningType(c.positioning);
    const TPrintPlacement placement = Bind();
    EXPECT_EQ(c.centerX, placement.centerX) << c.positioning;
    EXPECT_EQ(c.centerY, placement.centerY) << c.positioning;
  }
}

TEST_F(PrintPlacementTest, AutomaticRotationIsPassedAsNone) {
  for (int rotation : {0, 1, 2, 3, 4}) {
    queue.SetRotateType(rotation);
    // 0 to 3 go through unchanged; only 4, the automatic setting, is turned into 0.
    EXPECT_EQ(rotation == 4 ? 0 : rotation, Bind().rotation);
  }
}

TEST_F(PrintPlacementTest, ModelNumbersFollowTheUsbProductId) {
  EXPECT_EQ(PLATEPRINT_MODEL_VARNIX_100, twPlateprintModel(0x6104));
  // Two product ids share one model, while their close neighbours 0x6108 and 0x6109 fall to the
  // general one, so a range check on the id would be wrong.
  EXPECT_EQ(PLATEPRINT_MODEL_VARNIX_100, twPlateprintModel(0x6107));
  EXPECT_EQ(PLATEPRINT_MODEL_VARNIX_200, twPlateprintModel(0x5103));
  EXPECT_EQ(PLATEPRINT_MODEL_OTHER, twPlateprintModel(0x6108));  // Varnix 100i
  EXPECT_EQ(PLATEPRINT_MODEL_OTHER, twPlateprintModel(0x6109));
  EXPECT_EQ(PLATEPRINT_MODEL_OTHER, Bind(0x6108).model);
}

TEST_F(PrintPlacementTest, LineFeedIsASignedByte) {
  queue.SetPrintMediaLineFeed(-5);
  // A negative feed must keep its sign: read as an unsigned byte, -5 would come out as 251. The
  // other value, 100, lies within the signed range that ends at 127.
  EXPECT_EQ(-5, Bind().lineFeed);
  queue.SetPrintMediaLineFeed(100);
  EXPECT_EQ(100, Bind().lineFeed);
}

TEST_F(PrintPlacementTest, UnknownIdsGiveZeroQuietlyAndMissingFilesAreLogged) {
  // Neither id occurs in the description files: the types there are 0 and 3, and the only size is
  // 5.
  queue.SetPrintMediaTypeId(9);
  queue.SetMediaType(0);
  {
    // The block ends before the second log is made, so each one collects the messages of a single
    // call and the former target is restored in between.
    ErrorLog log;
    const TPrintPlacement placement = Bind();
    EXPECT_EQ(0, placement.mediaType);
    EXPECT_FLOAT_EQ(0.f, placement.marginLeft);
    EXPECT_TRUE(log.errors.empty()) << log.errors;
  }
  ErrorLog log;
  // Both paths point to files that do not exist. The call still returns a placement, with 0 as the
  // media type, and each file must be named in an error line of its own.
  const TPrintPlacement placement =
      twPrintPlacement(queue, 0x6104, 0, Sizes() + ".missing", Types() + ".missing");
  EXPECT_EQ(0, placement.mediaType);
  EXPECT_TRUE(log.errors.Contains("Unable to load file: " + Sizes() + ".missing")) << log.errors;
  EXPECT_TRUE(log.errors.Contains("Unable to load file: " + Types() + ".missing")) << log.errors;
}

TEST_F(PrintPlacementTest, ConversionOfAMissingPageFailsWithoutAPrintFile) {
  int start = -1, row = -1;
  const wxString print = wxString::FromUTF8(folder.Path() + "/x.prt");
  EXPECT_EQ(PLATEPRINT_ERR_TIFF_OPEN,
            twConvertPage(wxString::FromUTF8(folder.Path() + "/missing.tif"), print, Bind(),
                          &start, &row));
  // The error code alone is not enough: an empty print file left behind would take up the name and
  // could pass for a finished one.
  EXPECT_FALSE(wxFileExists(print));
}

}  // namespace
