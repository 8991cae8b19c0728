// The queue editor's checks without a window: which queue values may be
// stored, and which printers send their jobs to a queue.
#include <fstream>

#include <gtest/gtest.h>

#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "QueueDocument.h"
#include "QueueChecks.h"
#include "QueueEditorChecks.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

const wxString kDataDir = wxString::FromUTF8(VARNIX_SUPPORT_DATA_DIR);
constexpr int kVarnix100 = 0x6104;  // its limits: width 4 to 12.6 in, height 4 to 20 in
constexpr int kUnknownModel = 0x1234;

wxArrayString Strings(std::initializer_list<const char*> texts) {
  wxArrayString strings;
  for (const char* text : texts) strings.Add(text);
  return strings;
}

// Holds a queue that passes every check, so each test spoils only the values it is about and any
// text returned comes from those.
class SettingsCheck : public testing::Test {
 protected:
  void SetUp() override {
    // LoadFile returns how many entries it read. If one of these assertions fails, the test body
    // is not run, so no check works with missing limits.
    ASSERT_EQ(3, devices.LoadFile(kDataDir + "/Devices.xml"));
    ASSERT_GT(inches.LoadFile(kDataDir + "/MediaSizes.xml"), 0);
    ASSERT_GT(millimetres.LoadFile(kDataDir + "/MediaSizes.xml"), 0);
    queue.CreateNewQueue();
    // A separation queue that passes every check.
    queue.SetDevice(0);
    queue.SetFrequencyLPI(133);
    queue.SetMediaSizeX(10);
    queue.SetMediaSizeY(15);
    queue.SetResolutionX(1200);
    queue.SetResolutionY(600);
  }
  // A null sizes argument means the inch reader here, so a test that wants no reader at all must
  // call CheckQueueSettings itself.
  wxString Check(int model = kVarnix100, const CMediaSizeReader* sizes = nullptr) {
    return CheckQueueSettings(queue, sizes ? sizes : &inches, devices, model);
  }

  CDeviceTypeReader devices;
  CMediaSizeReader inches{kUnitInch};
  // Reads the same file as inches; the unit decides only which numbers the messages show.
  CMediaSizeReader millimetres{kUnitMm};
  CQueueDocument queue;
};

TEST_F(SettingsCheck, LimitsAreInclusive) {
  struct Case {
    double width, height, frequency;
    int dpiX, dpiY;
  };
  // The first case sits on the lower limits and the second on the upper ones. Resolution W is 1200
  // in both because the device allows only that value.
  for (const Case& c : {Case{4, 4, 50, 1200, 600}, Case{12.6, 20, 175, 1200, 1200}}) {
    queue.SetMediaSizeX(c.width);
    queue.SetMediaSizeY(c.height);
    queue.SetFrequencyLPI(c.frequency);
    queue.SetResolutionX(c.dpiX);
    queue.SetResolutionY(c.dpiY);
    EXPECT_EQ("", Check()) << c.width << " x " << c.height;
  }
}

TEST_F(SettingsCheck, EveryFailureIsListedInOrderWithTheMinimumFirst) {
  // Each value is just outside or well beyond its own limit, on either side: 12.7 is above 12.6,
  // 3.9 below 4, 176 above 175. One check must report all five instead of stopping at the first.
  queue.SetMediaSizeX(12.7);
  queue.SetMediaSizeY(3.9);
  queue.SetFrequencyLPI(176);
  queue.SetResolutionX(0);
  queue.SetResolutionY(2400);
  EXPECT_EQ("Media Width value must be between 4.00 inch(es) and 12.60 inch(es).\n\n"
            "Media Height value must be between 4.00 inch(es) and 20.00 inch(es).\n\n"
            "Frequency value must be between 50 and 175.\n\n"
            "Resolution W value must be between 1200 and 1200.\n\n"
            "Resolution H value must be between 600 and 1200.\n\n",
            Check());
}

TEST_F(SettingsCheck, MediaLimitsAreShownInTheReadersUnit) {
  queue.SetMediaSizeX(13);  // inches, whatever is shown
  // The stored 13 inches are compared with limits of 4 and 12.6 inches, shown as 4 * 25.4 = 101.60
  // and 12.6 * 25.4 = 320.04.
  EXPECT_EQ("Media Width value must be between 101.60 mm and 320.04 mm.\n\n",
            Check(kVarnix100, &millimetres));
}

TEST_F(SettingsCheck, WithoutAPrinterAnySizeTheLargestModelTakesAndTheWidestOffsetsHold) {
  // Of all models: width up to 14 in, height up to 22 in, offsets -1 to 1
  // in and -1 to 10 in.
  struct Case {
    double width, height, offsetW, offsetH;
    std::string refused;
  };
  const std::string width = "Media Width value must be between 0.00 inch(es) and 14.00 inch(es).\n\n";
  const std::string height = "Media Height value must be between 0.00 inch(es) and 22.00 inch(es).\n\n";
  const std::string offsets = "Offset W value must be between -1.00 inch(es) and 1.00 inch(es).\n\n"
                              "Offset H value must be between -1.00 inch(es) and 10.00 inch(es).\n\n";
  // Zero is refused although the text gives 0.00 as the lower limit: a size must be above it.
  // Offsets may equal their limits, as the first two cases show.
  const Case cases[] = {
      {14, 22, 1, 10, ""},  // fits the largest model, though not every one
      {0.5, 1, -1, -1, ""},  // smaller than any plate, but it rasterises
      {-5, 15, 0, 0, width},
      {0, 15, 0, 0, width},
      {10, 0, 0, 0, height},
      {14.01, 1e9, 0, 0, width + height},
      {10, 15, -999 / 25.4, 10.5, offsets},
      {10, 15, 1.01, -1.01, offsets},
  };
  // No printer and a model the file does not list must give the same limits.
  for (int model : {0, kUnknownModel}) {
    for (const Case& c : cases) {
      queue.SetMediaSizeX(c.width);
      queue.SetMediaSizeY(c.height);
      queue.SetPositioningOffsetX(c.offsetW);
      queue.SetPositioningOffsetY(c.offsetH);
      EXPECT_EQ(c.refused, Check(model).ToStdString())
          << "model " << model << ": " << c.width << " x " << c.height << " at " << c.offsetW << ", "
          << c.offsetH;
    }
  }
  // The last case left both offsets out of range, which would add two more messages to the text
  // expected below.
  queue.SetPositioningOffsetX(0);
  queue.SetPositioningOffsetY(0);
  queue.SetMediaSizeX(-5);
  EXPECT_EQ("Media Width value must be between 0.00 mm and 355.60 mm.\n\n", Check(0, &millimetres));
  // A connected model's own limits are narrower.
  queue.SetMediaSizeX(14);
  // 14 inches is the widest any model takes, but the connected one stops at 12.6.
  EXPECT_EQ("Media Width value must be between 4.00 inch(es) and 12.60 inch(es).\n\n", Check(kVarnix100));
}

TEST_F(SettingsCheck, AMediaSizeMustBeAboveZeroWhateverTheFileAllows) {
  ScratchHome folder;
  const std::string path = folder.File("MediaSizes.xml");
  // The limits belong to PrinterId 1, the model passed to Check below. Its MinWidth of -20 would
  // admit a width of -5, and its MinHeight of 0 a height of 0.
  std::ofstream(path) << "<PrinterMediaSizes>"
                         "<Media Id=\"0\" PrinterId=\"0\" Code=\"0\"><Inch Name=\"Custom\"/><Mm Name=\"Custom\"/></Media>"
                         "<MediaValidation Id=\"1\" PrinterId=\"1\" Code=\"0\">"
                         "<Inch Name=\"Loose\" MaxWidth=\"20\" MinWidth=\"-20\" MaxHeight=\"20\" MinHeight=\"0\""
                         " MaxOffsetX=\"1\" MinOffsetX=\"-1\" MaxOffsetY=\"1\" MinOffsetY=\"-1\"/>"
                         "<Mm Name=\"Loose\" MaxWidth=\"508\" MinWidth=\"-508\" MaxHeight=\"508\" MinHeight=\"0\""
                         " MaxOffsetX=\"25.4\" MinOffsetX=\"-25.4\" MaxOffsetY=\"25.4\" MinOffsetY=\"-25.4\"/>"
                         "</MediaValidation></PrinterMediaSizes>";
  CMediaSizeReader loose(kUnitInch);
  ASSERT_GT(loose.LoadFile(wxString::FromUTF8(path)), 0);
  queue.SetPositioningOffsetX(0);
  queue.SetPositioningOffsetY(0);
  queue.SetMediaSizeX(-5);
  queue.SetMediaSizeY(0);
  // Both sizes are refused by the rule that they be above zero, while the text still quotes the
  // file's own limits, even the negative one.
  EXPECT_EQ("Media Width value must be between -20.00 inch(es) and 20.00 inch(es).\n\n"
            "Media Height value must be between 0.00 inch(es) and 20.00 inch(es).\n\n",
            Check(1, &loose));
  // Any size above zero is enough here, however small.
  queue.SetMediaSizeX(0.01);
  queue.SetMediaSizeY(0.01);
  EXPECT_EQ("", Check(1, &loose));
}

TEST_F(SettingsCheck, WithoutAReaderOrAnyLimitTheMediaIsNotChecked) {
  queue.SetMediaSizeX(100);
  queue.SetMediaSizeY(0.5);
  // Called directly because the Check helper would put the inch reader in place of null. With that
  // reader, 100 by 0.5 inches would fail for this model.
  EXPECT_EQ("", CheckQueueSettings(queue, nullptr, devices, kVarnix100));
  ScratchHome folder;
  const std::string path = folder.File("MediaSizes.xml");
  // This file lists a size but has no MediaValidation element, so there is no limit to take even a
  // widest range from.
  std::ofstream(path) << "<PrinterMediaSizes><Media Id=\"0\" PrinterId=\"0\" Code=\"0\">"
                         "<Inch Name=\"Custom\"/><Mm Name=\"Custom\"/></Media></PrinterMediaSizes>";
  CMediaSizeReader sizesOnly(kUnitInch);
  ASSERT_GT(sizesOnly.LoadFile(wxString::FromUTF8(path)), 0);
  EXPECT_EQ("", Check(0, &sizesOnly));
}

TEST_F(SettingsCheck, AFrequencyThatCannotBeTypedIsNotChecked) {
  queue.SetDevice(2);  // fixed frequencies
  // 500 is far above the 175 that a device with a free frequency allows, so an empty result shows
  // that the range is skipped.
  queue.SetFrequencyLPI(500);
  EXPECT_EQ("", Check());
}

// No screening style of the descriptions chosen: no limits of 0 and 0, one
// request to choose one.
TEST_F(SettingsCheck, AnUnknownDeviceAsksForAScreeningStyle) {
  queue.SetDevice(77);
  // The width is spoiled as well, to show that the media check does not depend on the device and
  // that its text comes first.
  queue.SetMediaSizeX(13);
  EXPECT_EQ("Media Width value must be between 4.00 inch(es) and 12.60 inch(es).\n\n"
            "Please choose a screening style.\n\n",
            Check());
}

TEST_F(SettingsCheck, TwoSeparationsOfOneNameAreRefused) {
  // Appending accepts the second separation of the same name, so the duplicate is found only by
  // the check, which names it once for the pair.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(queue.AppendSepearion("PANTONE", kSepPrintNotBlank, 45, kSepKindUser, 0, 0, 0, 0, 0, 0, ""));
  EXPECT_EQ("Ink name <PANTONE> is used by another separation.\n\n", Check());
}

// The print file carries the line feed as a signed byte; a hand-written
// value beyond it is refused, in its place among the others.
TEST_F(SettingsCheck, ALineFeedOutsideWhatThePrinterTakesIsRefused) {
  // The range is symmetric: -128 would fit a signed byte but is refused below along with 128.
  for (int lineFeed : {-127, 0, 127}) {
    queue.SetPrintMediaLineFeed(lineFeed);
    EXPECT_EQ("", Check()) << lineFeed;
  }
  // A second failure is added to fix the order: the line feed text follows the resolution text.
  queue.SetResolutionY(5000);
  for (int lineFeed : {-128, 128, 1000}) {
    queue.SetPrintMediaLineFeed(lineFeed);
    EXPECT_EQ("Resolution H value must be between 600 and 1200.\n\n"
              "Line Feed Adjustment must be between -127 and 127.\n\n",
              Check())
        << lineFeed;
  }
}

// What the job road logs: the texts on one line, escaped, each without its
// full stop.
TEST(QueueCheckLine, JoinsTheTextsOnOneEscapedLine) {
  EXPECT_EQ("", QueueCheckLine(""));
  // The blank line between two texts becomes a semicolon and a space, and the full stop before it
  // goes.
  EXPECT_EQ("Frequency value must be between 50 and 175; Resolution W value must be between 1200 and 1200",
            QueueCheckLine("Frequency value must be between 50 and 175.\n\n"
                           "Resolution W value must be between 1200 and 1200.\n\n"));
  // A line break or escape character inside an ink name is written out as visible text, so a name
  // cannot split the log line or send control codes to a terminal.
  EXPECT_EQ("Ink name <a\\nb\\x1b[2J> is used by another separation",
            QueueCheckLine("Ink name <a\nb\x1b[2J> is used by another separation.\n\n"));
}

TEST(PrintersUsingQueue, NamesThePrintersOfTheQueueWhateverTheCase) {
  ScratchHome folder;
  const std::string path = folder.File("printerdesc");
  // A printer takes four lines, with its name on the first and its queue on the third. The last
  // record names the queue Default but lacks its fourth line, so it must not appear in the result.
  std::ofstream(path) << "Plate1\n0\nDefault\n/spool/1\n"
                         "Plate2\n2\nOther\n/spool/2\n"
                         "Plate3\n1\ndefault\n/spool/3\n"
                         "Broken\n0\nDefault\n";  // incomplete, not a printer
  const wxString list = wxString::FromUTF8(path);
  // The queue name matches in any case, and the printers come back in the order of the file.
  EXPECT_EQ(Strings({"Plate1", "Plate3"}), PrintersUsingQueue(list, "DEFAULT"));
  EXPECT_EQ(Strings({"Plate2"}), PrintersUsingQueue(list, "Other"));
  EXPECT_TRUE(PrintersUsingQueue(list, "Plates").empty());
  // A missing list file gives an empty result, the same as a queue no printer uses.
  EXPECT_TRUE(PrintersUsingQueue(wxString::FromUTF8(folder.File("missing")), "Default").empty());
}

}  // namespace
