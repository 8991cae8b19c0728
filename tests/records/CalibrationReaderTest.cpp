/*
 * Exercises a calibration curve of 21 positions, each holding an output tone and a flag that marks
 * it as a control point. The tests set positions through the curve object, save it to XML in a
 * scratch folder, check the bytes, and load them into a second curve to compare. Other tests load
 * handwritten XML to fix which elements count, which values refuse the file, and what survives a
 * failed load or save. A successful load replaces the whole curve, defaults included, while a
 * failed one leaves it alone.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/dir.h>

#include "CalibrationReader.h"
#include "TestSupport.h"

namespace {

// Control points stand only at positions 0 and 20, with tones 0 and 100. The positions between
// them keep value 0 and are not filled in: position 10 reads 0, not 50.
void ExpectStraightDefault(const CCalibrationReader& curve) {
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(curve.GetCalibrationItemPoint(i), i == 0 || i == 20) << i;
    EXPECT_EQ(curve.GetCalibrationItemValue(i), i == 20 ? 100 : 0) << i;
  }
}

TEST(CalibrationReader, StartsAsAStraightCurveAndChecksIndices) {
  CCalibrationReader curve;
  EXPECT_EQ(curve.GetCalibrationCount(), 21);
  ExpectStraightDefault(curve);
  // The values lie just below the range, just past its last index 20, and far outside. Setters
  // must ignore them, and getters answer 0, false or null.
  for (int bad : {-1, 21, 1000}) {
    curve.SetCalibrationItemValue(bad, 5);
    curve.SetCalibrationItemPoint(bad, true);
    EXPECT_EQ(curve.GetCalibrationItemValue(bad), 0);
    EXPECT_FALSE(curve.GetCalibrationItemPoint(bad));
    EXPECT_EQ(curve.GetCalibrationItem(bad), nullptr);
  }
  // Repeating the check shows that the refused writes did not land on a neighbouring position.
  ExpectStraightDefault(curve);
  curve.SetCalibrationItemValue(3, 12.5);
  curve.SetCalibrationItemPoint(3, true);
  EXPECT_TRUE(curve.GetCalibrationItem(3)->control);
  EXPECT_EQ(curve.GetCalibrationItem(3)->value, 12.5);
}

TEST(CalibrationReader, SavesControlPointsWithTwoDecimalsAndLoadsThemBack) {
  ScratchFolder folder;
  const wxString path = folder.File("curve.xml");
  CCalibrationReader curve;
  curve.SetCalibrationItemPoint(10, true);
  curve.SetCalibrationItemValue(10, 47.5);
  curve.SetCalibrationItemValue(11, 99);  // not a control point: not written
  {
    // Under a comma locale, locale-dependent formatting would write "47,50" and the search for
    // "47.50" below would fail. The scope ends before the loading part, so the file is read under
    // the previous locale.
    NumericLocale comma(kCommaLocale);  // the file reads the same under every locale
    ASSERT_TRUE(curve.SaveFile(path));
  }
  const std::string text = ReadFileBytes(path);
  // ValueX follows from the position in steps of 5, so point 10 is written as 50 and point 20 as
  // 100.
  const size_t first = text.find(R"(<CurveControlPoint PointID="0" ValueX="0" ValueY="0.00"/>)");
  const size_t middle = text.find(R"(<CurveControlPoint PointID="10" ValueX="50" ValueY="47.50"/>)");
  const size_t last = text.find(R"(<CurveControlPoint PointID="20" ValueX="100" ValueY="100.00"/>)");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, middle);
  EXPECT_LT(middle, last);
  // A search that finds nothing gives npos, the largest size_t, so a missing last element would
  // still pass the order check above. A missing middle one already fails there.
  EXPECT_NE(last, std::string::npos);
  EXPECT_NE(text.find("<CalibrationCurve>\n <CurveControlPoint"), std::string::npos) << text;  // one-space indent
  EXPECT_EQ(text.find("PointID=\"11\""), std::string::npos);

  CCalibrationReader loaded;
  ASSERT_TRUE(loaded.LoadFile(path));
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(loaded.GetCalibrationItemPoint(i), i == 0 || i == 10 || i == 20) << i;
    // Position 11 comes back as 0, not 99, because its value was never written.
    EXPECT_DOUBLE_EQ(loaded.GetCalibrationItemValue(i), i == 10 ? 47.5 : i == 20 ? 100 : 0) << i;
  }
}

TEST(CalibrationReader, LoadingKeepsOnlyCompletePointsInRange) {
  ScratchFolder folder;
  // IDs 21, -1 and the empty one are dropped, and so is point 4, which lacks ValueX. "7.9" is cut
  // to 7, and " 3" is accepted despite its blank. The element nested in Other and the one in lower
  // case are not read, so points 5, 6 and 8 stay unset.
  const wxString path = folder.Write("points.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CalibrationCurve>
  <CurveControlPoint PointID="21" ValueX="105" ValueY="1"/>
  <CurveControlPoint PointID="-1" ValueX="0" ValueY="2"/>
  <CurveControlPoint PointID="" ValueX="0" ValueY="3"/>
  <CurveControlPoint PointID="4" ValueY="4"/>
  <CurveControlPoint PointID="7.9" ValueX="35" ValueY="47,50"/>
  <CurveControlPoint PointID=" 3" ValueX="15" ValueY=" +0 "/>
  <CurveControlPoint PointID="12" ValueX="60" ValueY="55"/>
  <CurveControlPoint PointID="12" ValueX="60" ValueY="57.25"/>
  <Other PointID="5" ValueX="25" ValueY="5"><CurveControlPoint PointID="6" ValueX="30" ValueY="6"/></Other>
  <curvecontrolpoint PointID="8" ValueX="40" ValueY="8"/>
</CalibrationCurve>)");
  CCalibrationReader curve;
  ASSERT_TRUE(curve.LoadFile(path));
  for (int i = 0; i < 21; ++i) {
    const bool control = i == 3 || i == 7 || i == 12;
    EXPECT_EQ(curve.GetCalibrationItemPoint(i), control) << i;
  }
  EXPECT_DOUBLE_EQ(curve.GetCalibrationItemValue(7), 47.5);
  // An unset position also reads 0, so it is the control flag checked in the loop that proves " +0
  // " was accepted.
  EXPECT_EQ(curve.GetCalibrationItemValue(3), 0);
  EXPECT_DOUBLE_EQ(curve.GetCalibrationItemValue(12), 57.25);  // the later element wins
  EXPECT_EQ(curve.GetCalibrationItemValue(20), 0);  // the defaults are gone after a load
}

TEST(CalibrationReader, OutputTonesFromZeroToAHundredPercentLoad) {
  ScratchFolder folder;
  CCalibrationReader curve;
  // Both ends of the range are allowed. "-0" is not below zero and compares equal to 0, and ",5"
  // needs no digit before its separator.
  ASSERT_TRUE(curve.LoadFile(folder.Write("edges.xml", R"(<CalibrationCurve>
  <CurveControlPoint PointID="0" ValueX="0" ValueY="0"/>
  <CurveControlPoint PointID="1" ValueX="5" ValueY="-0"/>
  <CurveControlPoint PointID="2" ValueX="10" ValueY=",5"/>
  <CurveControlPoint PointID="20" ValueX="100" ValueY="100.00"/>
</CalibrationCurve>)")));
  EXPECT_EQ(curve.GetCalibrationItemValue(0), 0);
  EXPECT_EQ(curve.GetCalibrationItemValue(1), 0);
  EXPECT_DOUBLE_EQ(curve.GetCalibrationItemValue(2), 0.5);
  EXPECT_EQ(curve.GetCalibrationItemValue(20), 100);
}

// The root name is matched with its case. A well-formed file with another root still counts as
// loaded, but it clears even the two default end points.
TEST(CalibrationReader, AnotherRootLoadsAnEmptyCurve) {
  ScratchFolder folder;
  CCalibrationReader curve;
  ASSERT_TRUE(curve.LoadFile(folder.Write(
      "lower.xml", "<calibrationcurve><CurveControlPoint PointID='5' ValueX='25' ValueY='5'/></calibrationcurve>")));
  for (int i = 0; i < 21; ++i) EXPECT_FALSE(curve.GetCalibrationItemPoint(i)) << i;
}

TEST(CalibrationReader, AFileThatDoesNotLoadLeavesTheCurveAsItWas) {
  ScratchFolder folder;
  // A null text means that no file is created. A refusedPoint of -1 with an empty value marks
  // files that fail before a tone is judged, even though truncated.xml names point 5. When several
  // tones are bad, the first is reported: above.xml gives point 2 with "250", not point 3 with
  // "300".
  const struct {
    const char* name;
    const char* text;
    int refusedPoint;  // the point named, with its value as the file gives it
    const char* refusedValue;
  } cases[] = {{"missing.xml", nullptr, -1, ""},
               {"truncated.xml", "<CalibrationCurve><CurveControlPoint PointID='5'", -1, ""},
               {"empty.xml", "", -1, ""},
               // An output tone that is no number from 0 to 100 percent
               // refuses the whole file, its good points too.
               {"above.xml", "<CalibrationCurve><CurveControlPoint PointID='1' ValueX='5' ValueY='3'/>"
                             "<CurveControlPoint PointID='2' ValueX='10' ValueY='250'/>"
                             "<CurveControlPoint PointID='3' ValueX='15' ValueY='300'/></CalibrationCurve>",
                2, "250"},
               {"justabove.xml", "<CalibrationCurve><CurveControlPoint PointID='2' ValueX='10' ValueY='100.01'/>"
                                 "</CalibrationCurve>", 2, "100.01"},
               {"below.xml", "<CalibrationCurve><CurveControlPoint PointID='7' ValueX='35' ValueY='-0,5'/>"
                             "</CalibrationCurve>", 7, "-0,5"},
               {"letters.xml", "<CalibrationCurve><CurveControlPoint PointID='2' ValueX='10' ValueY='abc'/>"
                               "</CalibrationCurve>", 2, "abc"},
               {"trailing.xml", "<CalibrationCurve><CurveControlPoint PointID='2' ValueX='10' ValueY='50abc'/>"
                                "</CalibrationCurve>", 2, "50abc"},
               {"twoseparators.xml", "<CalibrationCurve><CurveControlPoint PointID='20' ValueX='100' ValueY='5.0.1'/>"
                                     "</CalibrationCurve>", 20, "5.0.1"},
               {"sign.xml", "<CalibrationCurve><CurveControlPoint PointID='2' ValueX='10' ValueY='-'/>"
                            "</CalibrationCurve>", 2, "-"}};
  for (const auto& c : cases) {
    LogCapture log;
    CCalibrationReader curve;
    // The extra point at 5 tells an untouched curve from one that was reset to its defaults, and
    // the end points tell it from one that was cleared.
    curve.SetCalibrationItemPoint(5, true);
    curve.SetCalibrationItemValue(5, 30);
    const wxString path = c.text ? folder.Write(c.name, c.text) : folder.File(c.name);
    // The filler matches no expected result, so the checks prove that LoadFile writes the refusal
    // on every failure, also when it has no point to name.
    TCurveValueRefusal refusal{99, "before"};
    EXPECT_FALSE(curve.LoadFile(path, &refusal)) << c.name;
    EXPECT_EQ(c.refusedPoint, refusal.point) << c.name;
    EXPECT_EQ(c.refusedValue, refusal.value) << c.name;
    EXPECT_TRUE(curve.GetCalibrationItemPoint(0));
    EXPECT_TRUE(curve.GetCalibrationItemPoint(5));
    EXPECT_FALSE(curve.GetCalibrationItemPoint(2)) << c.name;
    EXPECT_EQ(curve.GetCalibrationItemValue(5), 30);
    EXPECT_EQ(curve.GetCalibrationItemValue(20), 100);
  }
}

TEST(CalibrationReader, AValueThatTwoPlacesWouldChangeIsWrittenInFull) {
  ScratchFolder folder;
  const wxString path = folder.File("fine.xml");
  CCalibrationReader curve;
  // Two decimals would turn 0.0000001 into 0.00 and lose the third decimal of 33.333 and 99.995.
  // The value 12.5 survives them and is still padded to "12.50".
  const std::pair<int, double> points[] = {{3, 33.333}, {4, 0.0000001}, {5, 99.995}, {6, 12.5}};
  for (const auto& [point, value] : points) {
    curve.SetCalibrationItemPoint(point, true);
    curve.SetCalibrationItemValue(point, value);
  }
  ASSERT_TRUE(curve.SaveFile(path));
  const std::string text = ReadFileBytes(path);
  for (const char* written : {R"(PointID="3" ValueX="15" ValueY="33.333")",
                              R"(PointID="4" ValueX="20" ValueY="0.0000001")",
                              R"(PointID="5" ValueX="25" ValueY="99.995")",
                              R"(PointID="6" ValueX="30" ValueY="12.50")"})
    EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
  CCalibrationReader loaded;
  ASSERT_TRUE(loaded.LoadFile(path));
  // The comparison is exact, so the written text must parse back to the identical double.
  for (const auto& [point, value] : points) EXPECT_EQ(value, loaded.GetCalibrationItemValue(point));
}

TEST(CalibrationReader, AFailedSaveReportsFalseAndKeepsTheOldFile) {
  ScratchFolder folder;
  const wxString kept = folder.Write("kept.xml", "old");
  wxMkdir(folder.File("folder.xml"));
  CCalibrationReader curve;
  LogCapture log;
  // The three targets fail for different reasons: the parent folder is missing, the target itself
  // is a folder, and a plain file stands where a folder is needed.
  EXPECT_FALSE(curve.SaveFile(folder.File("no/such/folder/c.xml")));
  EXPECT_FALSE(curve.SaveFile(folder.File("folder.xml")));
  EXPECT_FALSE(curve.SaveFile(folder.File("kept.xml/c.xml")));
  EXPECT_EQ(ReadFileBytes(kept), "old");
  wxArrayString files;
  wxDir::GetAllFiles(folder.Path(), &files);
  // GetAllFiles also descends into subfolders and does not count folders, so the one file is
  // kept.xml.
  EXPECT_EQ(files.size(), 1u);  // no temporary files left behind
  ASSERT_TRUE(curve.SaveFile(kept));
  EXPECT_NE(ReadFileBytes(kept).find("CalibrationCurve"), std::string::npos);
}

}  // namespace
