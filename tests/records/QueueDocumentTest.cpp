/*
 * Drives CQueueDocument through its defaults, setters, separation list, copying, and saving to and
 * loading from INI files. A round trip goes from SetEverySetting through SaveAs into a second
 * document, which ExpectEverySetting checks, so those two helpers must stay in step;
 * ExpectNewQueueSettings holds what a new queue and an empty file have in common. Tests that touch
 * the disk work in a scratch folder of their own and read the raw bytes where the written text
 * matters. The numeric locale and the thread's file-system identity are changed through scoped
 * objects, whose blocks mark how far the change reaches.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "QueueDocument.h"
#include "SharedRoutines.h"
#include "TestSupport.h"
#include "TestUsers.h"

namespace {

// Dereferences the item without a check, so position must lie between 0 and GetInksCount() - 1.
// The reference points into the document's own list and should not be kept across a call that
// clears or refills it.
const CPrintSepertation& Ink(const CQueueDocument& doc, int position) {
  return *doc.GetSeparations()->Item(position)->GetData();
}

// Looks for the line between two newlines, so "Count=5" does not match "Count=50". The newline put
// before the text lets the first line match too. A last line without a newline at its end is not
// found, nor is a line that ends in a carriage return.
bool FileHasLine(const wxString& path, const std::string& line) {
  const std::string text = "\n" + ReadFileBytes(path);
  return text.find("\n" + line + "\n") != std::string::npos;
}

// Every setting with a value that differs from the defaults.
void SetEverySetting(CQueueDocument& doc) {
  // The decimals are sums of powers of two, such as 133.5 and -0.375, so they have exact binary
  // values and a round trip through text can be compared without a tolerance.
  doc.SetDevice(0);
  doc.SetFrequencyLPI(133.5);
  doc.SetOverrideJobScreening(false);
  doc.SetMediaType(7);
  doc.SetMediaSizeX(10.25);
  doc.SetMediaSizeY(15.5);
  doc.SetPositioningType(3);
  doc.SetPositioningOffsetX(-0.375);
  doc.SetPositioningOffsetY(1.125);
  doc.SetOverprintBlack(false);
  doc.SetPrintMediaTypeId(1);
  doc.SetResolutionX(2400);
  doc.SetResolutionY(1200);
  doc.SetNegate(true);
  doc.SetMirror(true);
  doc.SetRotateType(4);
  doc.SetOutputType(3);
  doc.SetNamingType(2);
  doc.SetRipAndHold(false);
  doc.SetDeleteAfter(false);
  doc.SetNumberOfCopies(9);
  doc.SetScreeningAlghorithm(1);
  doc.SetPrintMediaLineFeed(-12);
  // Points 0 and 20 are the ends of the curve and already control points in a new queue. Point 7
  // has to be made one as well, because a load keeps the value of an inner point only if it is a
  // control point.
  doc.SetCurveValueY(0, 2.5, true);
  doc.SetCurveValueY(7, 41.25, true);
  doc.SetCurveControlPoint(7, true, true);
  doc.SetCurveValueY(20, 97.75, true);
}

// Mirrors SetEverySetting value for value. The trap settings are left to the callers, because a
// copied document has them while a loaded one does not.
void ExpectEverySetting(const CQueueDocument& doc) {
  EXPECT_EQ(doc.GetDevice(), 0);
  EXPECT_DOUBLE_EQ(doc.GetFrequencyLPI(), 133.5);
  EXPECT_FALSE(doc.GetOverrideJobScreening());
  EXPECT_EQ(doc.GetMediaType(), 7);
  EXPECT_DOUBLE_EQ(doc.GetMediaSizeX(), 10.25);
  EXPECT_DOUBLE_EQ(doc.GetMediaSizeY(), 15.5);
  EXPECT_EQ(doc.GetPositioningType(), 3);
  EXPECT_DOUBLE_EQ(doc.GetPositioningOffsetX(), -0.375);
  EXPECT_DOUBLE_EQ(doc.GetPositioningOffsetY(), 1.125);
  EXPECT_FALSE(doc.GetOverprintBlack());
  EXPECT_EQ(doc.GetPrintMediaTypeId(), 1);
  EXPECT_EQ(doc.GetResolutionX(), 2400);
  EXPECT_EQ(doc.GetResolutionY(), 1200);
  EXPECT_TRUE(doc.GetNegate());
  EXPECT_TRUE(doc.GetMirror());
  EXPECT_EQ(doc.GetRotateType(), 4);
  EXPECT_EQ(doc.GetOutputType(), 3);
  EXPECT_EQ(doc.GetNamingType(), 2);
  EXPECT_FALSE(doc.GetRipAndHold());
  EXPECT_FALSE(doc.GetDeleteAfter());
  EXPECT_EQ(doc.GetNumberOfCopies(), 9);
  EXPECT_EQ(doc.GetScreeningAlghorithm(), 1);
  EXPECT_EQ(doc.GetPrintMediaLineFeed(), -12);
  EXPECT_DOUBLE_EQ(doc.GetCurveValueY(0), 2.5);
  EXPECT_DOUBLE_EQ(doc.GetCurveValueY(7), 41.25);
  EXPECT_TRUE(doc.IsCurveControlPoint(7));
  EXPECT_DOUBLE_EQ(doc.GetCurveValueY(20), 97.75);
  // These are the neighbours of the points that were set, 0, 7 and 20. An index that slips by one
  // in saving, loading or copying would make one of them a control point.
  for (long i : {1L, 6L, 8L, 19L}) EXPECT_FALSE(doc.IsCurveControlPoint(i)) << i;
}

// The media size is in inches: 297 / 25.4 is about 11.6929 and 420 / 25.4 about 16.5354. The trap
// set name, the inks and the curve are not checked here, since a new queue and an empty file
// differ in them.
void ExpectNewQueueSettings(const CQueueDocument& doc) {
  EXPECT_EQ(doc.GetDevice(), 2);
  EXPECT_DOUBLE_EQ(doc.GetFrequencyLPI(), 100);
  EXPECT_TRUE(doc.GetOverrideJobScreening());
  EXPECT_EQ(doc.GetMediaType(), 0);
  EXPECT_NEAR(doc.GetMediaSizeX(), 11.692913385827, 1e-9);
  EXPECT_NEAR(doc.GetMediaSizeY(), 16.535433070866, 1e-9);
  EXPECT_EQ(doc.GetPositioningType(), 0);
  EXPECT_EQ(doc.GetPositioningOffsetX(), 0);
  EXPECT_EQ(doc.GetPositioningOffsetY(), 0);
  EXPECT_TRUE(doc.GetOverprintBlack());
  EXPECT_EQ(doc.GetPrintMediaTypeId(), 0);
  EXPECT_EQ(doc.GetResolutionX(), 1200);
  EXPECT_EQ(doc.GetResolutionY(), 600);
  EXPECT_FALSE(doc.GetNegate());
  EXPECT_FALSE(doc.GetMirror());
  EXPECT_EQ(doc.GetRotateType(), 0);
  EXPECT_EQ(doc.GetOutputType(), 0);
  EXPECT_EQ(doc.GetNamingType(), 0);
  EXPECT_TRUE(doc.GetRipAndHold());
  EXPECT_TRUE(doc.GetDeleteAfter());
  EXPECT_EQ(doc.GetNumberOfCopies(), 1);
  EXPECT_EQ(doc.GetScreeningAlghorithm(), 0);
  EXPECT_EQ(doc.GetPrintMediaLineFeed(), 0);
  EXPECT_EQ(doc.GetTrappingBatchMode(), 0);
  EXPECT_EQ(doc.GetTrappingOutPlugin(), "Z-PDFXM");
}

TEST(QueueDocument, NewDocumentIsEmptyAndUnmodified) {
  CQueueDocument doc;
  EXPECT_EQ(doc.GetPath(), "");
  EXPECT_EQ(doc.GetName(), "");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetInksCount(), 0);
  ASSERT_NE(doc.GetQueueData(), nullptr);
}

TEST(QueueDocument, CreateNewQueueFillsTheDefaultQueue) {
  CQueueDocument doc;
  EXPECT_TRUE(doc.CreateNewQueue());
  EXPECT_TRUE(doc.IsModified());
  // The description in the queue data and the name are separate. The name stays empty until a load
  // or a save gives the document a path.
  EXPECT_EQ(doc.GetQueueData()->m_description, "Default");
  EXPECT_EQ(doc.GetName(), "");
  EXPECT_EQ(doc.GetTrapSetFilename(), "default.tio");
  ExpectNewQueueSettings(doc);

  // Kind 1 marks the four process inks, with 100 in the column of their own colour. Kind 2 marks
  // the entry that stands for whatever other colours a job brings, which has no colour values.
  const struct {
    const char* name;
    float angle;
    long kind;
    float c, m, y, k;
  } inks[] = {{"Cyan", 15, 1, 100, 0, 0, 0},
              {"Magenta", 75, 1, 0, 100, 0, 0},
              {"Yellow", 0, 1, 0, 0, 100, 0},
              {"Black", 45, 1, 0, 0, 0, 100},
              {"<Other colors in job>", 45, 2, 0, 0, 0, 0}};
  // An assertion, not an expectation: with fewer inks the loop would dereference items that are
  // not there.
  ASSERT_EQ(doc.GetInksCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const CPrintSepertation& ink = Ink(doc, i);
    EXPECT_EQ(ink.m_name, inks[i].name);
    // The list item carries the name a second time as its key, so code that adds an item has to
    // supply both.
    EXPECT_EQ(doc.GetSeparations()->Item(i)->GetKeyString(), wxString(inks[i].name));
    EXPECT_EQ(ink.m_index, i);
    EXPECT_EQ(ink.m_angle, inks[i].angle);
    EXPECT_EQ(ink.m_printType, kSepPrintNotBlank);
    EXPECT_EQ(ink.m_kind, inks[i].kind);
    EXPECT_EQ(ink.m_cyan, inks[i].c);
    EXPECT_EQ(ink.m_magenta, inks[i].m);
    EXPECT_EQ(ink.m_yellow, inks[i].y);
    EXPECT_EQ(ink.m_black, inks[i].k);
    EXPECT_EQ(ink.m_cellWidth, 0);
    EXPECT_EQ(ink.m_cellHeight, 0);
    EXPECT_EQ(ink.m_threshold, "");
  }
  // The 21 points form a straight line in steps of 5, from 0 at point 0 over 50 at point 10 to 100
  // at point 20. Only the two ends are control points, so the values between them do not survive a
  // save and a load.
  for (long i = 0; i <= 20; ++i) {
    EXPECT_DOUBLE_EQ(doc.GetCurveValueY(i), 5.0 * i);
    EXPECT_EQ(doc.IsCurveControlPoint(i), i == 0 || i == 20) << i;
  }
}

TEST(QueueDocument, CreateNewQueueReplacesEarlierSeparations) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  doc.CreateNewQueue();
  // Five and not ten: the second call clears the list before it fills it.
  EXPECT_EQ(doc.GetInksCount(), 5);
}

TEST(QueueDocument, EverySettingSurvivesSaveAndLoad) {
  ScratchFolder folder;
  CQueueDocument doc;
  doc.CreateNewQueue();
  SetEverySetting(doc);
  doc.SetTrapSetFilename("press.tio");
  doc.SetTrappingBatchMode(2);
  doc.SetTrappingOutPlugin("JPEG");
  // The two appended inks bring the print types that the five default ones lack, and raise the
  // count to 7. They also cover a file name with a blank in it and an empty threshold.
  doc.AppendSepearion("PANTONE 185 C", kSepPrintYes, 22.5, kSepKindUser, 0, 91.5, 76.25, 0, 16, 8,
                      "/thresholds/a b.thr");
  doc.AppendSepearion("Varnish", kSepPrintNo, 33.3, kSepKindUser, 1, 2, 3, 4, 32, 32, "");

  const wxString path = folder.File("Press Queue.ini");
  ASSERT_TRUE(doc.SaveAs(path));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetPath(), path);
  EXPECT_EQ(doc.GetName(), "Press Queue");
  EXPECT_EQ(doc.GetQueueData()->m_description, "Press Queue");

  CQueueDocument loaded;
  // Raised by hand, so that the check after the load shows the flag being lowered and not merely
  // still down.
  loaded.SetModified(true);
  ASSERT_TRUE(loaded.LoadQueue(path));
  EXPECT_FALSE(loaded.IsModified());
  EXPECT_EQ(loaded.GetPath(), path);
  EXPECT_EQ(loaded.GetName(), "Press Queue");
  EXPECT_EQ(loaded.GetQueueData()->m_description, "Press Queue");
  ExpectEverySetting(loaded);
  for (long i : {1L, 6L, 8L, 19L}) EXPECT_EQ(loaded.GetCurveValueY(i), 0) << i;  // not control points
  // Trapping settings are never written: a load gives their defaults.
  EXPECT_EQ(loaded.GetTrapSetFilename(), "");
  EXPECT_EQ(loaded.GetTrappingBatchMode(), 0);
  EXPECT_EQ(loaded.GetTrappingOutPlugin(), "Z-PDFXM");

  ASSERT_EQ(loaded.GetInksCount(), 7);
  for (int i = 0; i < 7; ++i) {
    const CPrintSepertation& want = Ink(doc, i);
    const CPrintSepertation& got = Ink(loaded, i);
    EXPECT_EQ(got.m_name, want.m_name);
    EXPECT_EQ(got.m_index, i);
    // Angles and colours are floats, and a value such as 33.3 has no exact binary form, so these
    // fields are compared with a small tolerance.
    EXPECT_NEAR(got.m_angle, want.m_angle, 1e-4);
    EXPECT_EQ(got.m_printType, want.m_printType);
    EXPECT_EQ(got.m_kind, want.m_kind);
    EXPECT_NEAR(got.m_cyan, want.m_cyan, 1e-4);
    EXPECT_NEAR(got.m_magenta, want.m_magenta, 1e-4);
    EXPECT_NEAR(got.m_yellow, want.m_yellow, 1e-4);
    EXPECT_NEAR(got.m_black, want.m_black, 1e-4);
    EXPECT_EQ(got.m_cellWidth, want.m_cellWidth);
    EXPECT_EQ(got.m_cellHeight, want.m_cellHeight);
    EXPECT_EQ(got.m_threshold, want.m_threshold);
  }
}

TEST(QueueDocument, TextsSurviveSaveAndLoadUnchanged) {
  // Each text holds something that a file of key=value lines could alter: a variable reference,
  // outer blanks, separators and comment signs, a section header, backslash and quotes, letters
  // beyond ASCII, a line break, printf codes, or nothing at all. The same text is stored as name
  // and as threshold, so both keys are covered.
  const char* names[] = {"$HOME",       "  leading and trailing  ", "a=b;c # not a comment",
                         "[Group]",     "back\\slash \"quoted\"",   "Ümlaut Schwarz 黒",
                         "two\nlines", "%s %d %%",                  ""};
  ScratchFolder folder;
  CQueueDocument doc;
  for (const char* name : names)
    doc.AppendSepearion(wxString::FromUTF8(name), 2, 45, 4, 0, 0, 0, 0, 0, 0,
                        wxString::FromUTF8(name));
  ASSERT_TRUE(doc.SaveAs(folder.File("texts.ini")));

  CQueueDocument loaded;
  ASSERT_TRUE(loaded.LoadQueue(folder.File("texts.ini")));
  ASSERT_EQ(loaded.GetInksCount(), int(std::size(names)));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(Ink(loaded, int(i)).m_name, wxString::FromUTF8(names[i])) << names[i];
    EXPECT_EQ(loaded.GetInkThreshold(int(i)), wxString::FromUTF8(names[i])) << names[i];
  }
}

TEST(QueueFile, SavedFileHoldsSixDigitDecimalsAndOnlyTheQueuesGroups) {
  ScratchFolder folder;
  // The file begins with groups that the document does not write. Their absence after the save
  // shows that the file is rewritten as a whole and not merged with what was there.
  const wxString path = folder.Write("q.ini",
                                     "[Handmade]\nfoo=bar\n[Force]\nFilename=x.tio\n"
                                     "[Plugin1]\nName=JPEG\n");
  CQueueDocument doc;
  doc.CreateNewQueue();
  ASSERT_TRUE(doc.SaveAs(path));
  const std::string text = ReadFileBytes(path);
  EXPECT_EQ(text.find("[Handmade]"), std::string::npos);
  EXPECT_EQ(text.find("[Force]"), std::string::npos);
  EXPECT_EQ(text.find("[Plugin1]"), std::string::npos);
  EXPECT_TRUE(FileHasLine(path, "[Queue]"));
  EXPECT_TRUE(FileHasLine(path, "Description="));  // the name is set only by the first save
  // Lengths with every digit, so that they come back as they went.
  EXPECT_TRUE(FileHasLine(path, "MediaSizeX=11.692913385826772"));
  EXPECT_TRUE(FileHasLine(path, "MediaSizeY=16.535433070866144"));
  EXPECT_TRUE(FileHasLine(path, "FrequencyLPI=100"));
  EXPECT_TRUE(FileHasLine(path, "Count=5"));
  EXPECT_LT(text.find("[Queue]"), text.find("[Separations]"));

  CQueueDocument loaded;
  ASSERT_TRUE(loaded.LoadQueue(path));
  // An exact comparison is possible because 17 significant digits bring a double back unchanged.
  // Cut to six decimals, 11.692913 would load as a different number.
  EXPECT_EQ(loaded.GetMediaSizeX(), 297 / 25.4);
  EXPECT_EQ(loaded.GetMediaSizeY(), 420 / 25.4);

  ASSERT_TRUE(doc.Save());  // now the document carries the file's name
  EXPECT_TRUE(FileHasLine(path, "Description=q"));
}

// The description in the file lags one save behind. SaveAs writes the file with the name the
// document has at that moment, and only after that takes name and description from the new path:
// A.ini is written with an empty description, B.ini with "A", and a further Save would write "B".
TEST(QueueFile, SaveAsWritesTheOldNameAndTakesTheNewOne) {
  ScratchFolder folder;
  CQueueDocument doc;
  doc.CreateNewQueue();
  ASSERT_TRUE(doc.SaveAs(folder.File("A.ini")));
  ASSERT_TRUE(doc.SaveAs(folder.File("B.ini")));
  EXPECT_TRUE(FileHasLine(folder.File("B.ini"), "Description=A"));
  EXPECT_EQ(doc.GetName(), "B");
  EXPECT_EQ(doc.GetQueueData()->m_description, "B");
}

TEST(QueueFile, QueueNameIsTheFileNameWithoutTheLastExtension) {
  ScratchFolder folder;
  CQueueDocument doc;
  // An empty file is enough here, because the name comes from the path and not from a stored
  // description.
  ASSERT_TRUE(doc.LoadQueue(folder.Write("My.Queue.ini", "")));
  EXPECT_EQ(doc.GetName(), "My.Queue");
  EXPECT_EQ(doc.GetQueueData()->m_description, "My.Queue");
}

TEST(QueueFile, AnEmptyFileLoadsTheDefaults) {
  ScratchFolder folder;
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(folder.Write("empty.ini", "")));
  ExpectNewQueueSettings(doc);
  EXPECT_EQ(doc.GetTrapSetFilename(), "");
  // Without a count there are no separations; the five default inks belong to CreateNewQueue and
  // not to a load.
  EXPECT_EQ(doc.GetInksCount(), 0);
  EXPECT_TRUE(doc.IsCurveControlPoint(0));
  // The ends are set even when the file has no curve groups: point 0 to 0 and point 20 to 100,
  // both as control points.
  EXPECT_EQ(doc.GetCurveValueY(0), 0);
  EXPECT_TRUE(doc.IsCurveControlPoint(20));
  EXPECT_EQ(doc.GetCurveValueY(20), 100);
  EXPECT_FALSE(doc.IsCurveControlPoint(10));
}

TEST(QueueFile, MalformedValuesReadAsTheirDefaults) {
  // A number counts as a whole or not at all: "3 copies" gives the default 1 and not 3, while a
  // sign or blanks around the number are accepted. The words nan and inf, which strtod would take,
  // are refused as well. The expected values are doubles so that integers, lengths and flags fit
  // in one table, with false as 0 and true as 1.
  const struct {
    const char* group;
    const char* key;
    const char* value;
    double expected;
  } cases[] = {
      {"PrintParameters", "ResolutionX", "1200.0", 1200},  // not a whole integer
      {"PrintParameters", "ResolutionY", "abc", 600},
      {"PrintParameters", "NumberOfCopies", "3 copies", 1},
      {"PrintParameters", "RotateType", "99999999999", 0},  // beyond int
      {"PrintParameters", "Negate", "yes", 0},
      {"PrintParameters", "Mirror", "2", 1},  // any number but 0 is true
      {"PrintParameters", "Delete", "0", 0},
      {"PrintParameters", "LineFeedAdjustment", " -7 ", -7},
      {"PageLayout", "DeviceType", "+1", 1},
      {"PageLayout", "MediaSizeX", "1.2.3", 11.692913385827},
      {"PageLayout", "MediaSizeY", "nan", 16.535433070866},
      {"PageLayout", "PositionOffsetX", "inf", 0},
      {"PageLayout", "PositionOffsetY", "0,25", 0.25},  // decimal comma
      {"Separations", "FrequencyLPI", "133,5", 133.5},
      {"Separations", "OverrideJobScreening", "", 1},
      {"ColorManagment", "OverprintBlack", "0", 0},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    // The file holds a single key, so the other settings come from the defaults and cannot
    // influence the result.
    const wxString path =
        folder.Write("malformed.ini", std::string("[") + c.group + "]\n" + c.key + "=" + c.value + "\n");
    CQueueDocument doc;
    ASSERT_TRUE(doc.LoadQueue(path));
    const wxString key = c.key;
    double got = 0;
    // Maps the key in the file to the getter that shows its value. A key without a branch here
    // would leave got at 0, so a new case in the table needs its own branch.
    if (key == "ResolutionX") got = doc.GetResolutionX();
    else if (key == "ResolutionY") got = doc.GetResolutionY();
    else if (key == "NumberOfCopies") got = doc.GetNumberOfCopies();
    else if (key == "RotateType") got = doc.GetRotateType();
    else if (key == "Negate") got = doc.GetNegate();
    else if (key == "Mirror") got = doc.GetMirror();
    else if (key == "Delete") got = doc.GetDeleteAfter();
    else if (key == "LineFeedAdjustment") got = doc.GetPrintMediaLineFeed();
    else if (key == "DeviceType") got = doc.GetDevice();
    else if (key == "MediaSizeX") got = doc.GetMediaSizeX();
    else if (key == "MediaSizeY") got = doc.GetMediaSizeY();
    else if (key == "PositionOffsetX") got = doc.GetPositioningOffsetX();
    else if (key == "PositionOffsetY") got = doc.GetPositioningOffsetY();
    else if (key == "FrequencyLPI") got = doc.GetFrequencyLPI();
    else if (key == "OverrideJobScreening") got = doc.GetOverrideJobScreening();
    else if (key == "OverprintBlack") got = doc.GetOverprintBlack();
    EXPECT_NEAR(got, c.expected, 1e-9) << c.key << "=" << c.value;
  }
}

TEST(QueueFile, NumbersAreWrittenWithAPointUnderACommaLocale) {
  ScratchFolder folder;
  const wxString path = folder.File("comma.ini");
  {
    // Under such a locale the C library's printf and strtod use a comma, and 133.5 would be
    // written as 133,5. The object lives to the end of this block, so the same file is read once
    // inside it and once after it.
    NumericLocale comma(kCommaLocale);
    if (!comma.ok()) GTEST_SKIP() << kCommaLocale << " is not installed";
    CQueueDocument doc;
    doc.CreateNewQueue();
    SetEverySetting(doc);
    doc.AppendSepearion("Spot", 0, 7.5, 4, 12.5, 0, 0, 0, 0, 0, "");
    ASSERT_TRUE(doc.SaveAs(path));
    EXPECT_TRUE(FileHasLine(path, "FrequencyLPI=133.5")) << ReadFileBytes(path);
    EXPECT_TRUE(FileHasLine(path, "MediaSizeX=10.25"));
    EXPECT_TRUE(FileHasLine(path, "Ink_Angle=7.5"));

    CQueueDocument sameLocale;
    ASSERT_TRUE(sameLocale.LoadQueue(path));
    ExpectEverySetting(sameLocale);
  }
  CQueueDocument otherLocale;
  ASSERT_TRUE(otherLocale.LoadQueue(path));
  ExpectEverySetting(otherLocale);
  // Position 5 is the spot ink, appended behind the five default inks at 0 to 4.
  EXPECT_FLOAT_EQ(Ink(otherLocale, 5).m_angle, 7.5f);
  EXPECT_FLOAT_EQ(Ink(otherLocale, 5).m_cyan, 12.5f);
}

TEST(QueueFile, MissingSeparationGroupsTakeResetOrInheritedValues) {
  ScratchFolder folder;
  // The count promises three separations, but the group for position 1 is absent and the one for
  // position 2 is incomplete. The two kinds of fallback can be told apart because the first group
  // gives every field that can be inherited a value other than zero or empty.
  const wxString path = folder.Write("gaps.ini",
                                     "[Separations]\nCount=3\n"
                                     "[Separation_0]\nInk_Index=0\nInk_Name=Cyan\nInk_Angle=15\n"
                                     "Ink_Print=0\nInk_Flag=1\nInk_Cyan=100\nInk_Cell_Width=16\n"
                                     "Ink_Cell_Height=8\nInk_THRESHOLD=/t/cyan.thr\n"
                                     "[Separation_2]\nInk_Index=9\nInk_Name=Spot\nInk_Angle=30\n"
                                     "Ink_Print=1\nInk_Flag=4\nInk_Cell_Width=4\n");
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(path));
  ASSERT_EQ(doc.GetInksCount(), 3);
  const CPrintSepertation& middle = Ink(doc, 1);
  // Name, kind, angle and colours start afresh for a separation without a group, and its index is
  // its position. Cell width, cell height and threshold keep what the previous separation had: 16,
  // 8 and /t/cyan.thr.
  EXPECT_EQ(middle.m_name, "");
  EXPECT_EQ(middle.m_index, 1);
  EXPECT_EQ(middle.m_printType, 2);
  EXPECT_EQ(middle.m_kind, 0);
  EXPECT_EQ(middle.m_angle, 0);
  EXPECT_EQ(middle.m_cyan, 0);
  EXPECT_EQ(middle.m_cellWidth, 16);
  EXPECT_EQ(middle.m_cellHeight, 8);
  EXPECT_EQ(middle.m_threshold, "/t/cyan.thr");
  const CPrintSepertation& last = Ink(doc, 2);
  EXPECT_EQ(last.m_name, "Spot");
  EXPECT_EQ(last.m_index, 2);  // the stored index is ignored
  EXPECT_EQ(last.m_angle, 30);
  EXPECT_EQ(last.m_printType, 1);
  EXPECT_EQ(last.m_kind, 4);
  EXPECT_EQ(last.m_cellWidth, 4);
  // The group gives a width of 4 but no height. The 8 comes from the first separation, handed on
  // through the missing second one.
  EXPECT_EQ(last.m_cellHeight, 8);
  EXPECT_EQ(last.m_threshold, "/t/cyan.thr");
}

TEST(QueueFile, CurvePointsKeepValuesOnlyAsControlPoints) {
  ScratchFolder folder;
  // Point 0 is stored as 12 and point 20 as 80, but without the control flag the ends fall back to
  // 0 and 100. Point 4 has a value but no flag and loses it. Point 5 has the flag 7, which counts
  // as true, and an unreadable value, which reads as 0.
  const wxString path = folder.Write("curve.ini",
                                     "[Calibration_Curve_Point_0]\nValue=12\nIsControlPoint=0\n"
                                     "[Calibration_Curve_Point_3]\nValue=37.5\nIsControlPoint=1\n"
                                     "[Calibration_Curve_Point_4]\nValue=44\n"
                                     "[Calibration_Curve_Point_5]\nValue=x\nIsControlPoint=7\n"
                                     "[Calibration_Curve_Point_20]\nValue=80\nIsControlPoint=0\n");
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(path));
  EXPECT_TRUE(doc.IsCurveControlPoint(0));
  EXPECT_EQ(doc.GetCurveValueY(0), 0);
  EXPECT_TRUE(doc.IsCurveControlPoint(3));
  EXPECT_DOUBLE_EQ(doc.GetCurveValueY(3), 37.5);
  EXPECT_FALSE(doc.IsCurveControlPoint(4));
  EXPECT_EQ(doc.GetCurveValueY(4), 0);
  EXPECT_TRUE(doc.IsCurveControlPoint(5));
  EXPECT_EQ(doc.GetCurveValueY(5), 0);
  EXPECT_TRUE(doc.IsCurveControlPoint(20));
  EXPECT_EQ(doc.GetCurveValueY(20), 100);
}

TEST(QueueFile, AbsurdSeparationCountsAreCapped) {
  // At most 64 separations are made, so 65 and a billion both give 64. Without the cap a single
  // damaged line could make the loader build a billion entries. A number too long for an integer
  // is not cut down to 64 but reads as 0, and so does a negative count.
  const struct {
    const char* count;
    int expected;
  } cases[] = {{"1000000000", 64}, {"65", 64}, {"64", 64}, {"3", 3}, {"0", 0}, {"-5", 0},
               {"99999999999999999999", 0}};
  ScratchFolder folder;
  for (const auto& c : cases) {
    LogCapture log;
    CQueueDocument doc;
    // The file has no separation groups, so this also shows that the count alone decides how many
    // entries are made.
    ASSERT_TRUE(doc.LoadQueue(folder.Write("count.ini", std::string("[Separations]\nCount=") + c.count + "\n")));
    EXPECT_EQ(doc.GetInksCount(), c.expected) << c.count;
  }
}

// A repeated section header once stopped start-up behind one assertion box
// per repeat, and merged the two sections' keys.
TEST(QueueFile, OfRepeatedSectionsTheFirstIsReadAndTheOthersAreLogged) {
  // The six headers name the same section in different spellings: other case with blanks and a
  // comment behind it, a leading slash, trailing slashes, a backslash before a letter, and a path
  // that steps back with "..". Comparing the raw text of the headers would miss all but the first.
  const struct {
    const char* repeat;  // the header of the second "Separation_0"
  } cases[] = {{"[Separation_0]"}, {"  [separation_0]  ; again"}, {"[/Separation_0]"},
               {"[Separation_0//]"}, {"[Sep\\aration_0]"}, {"[Other/../Separation_0]"}};
  ScratchFolder folder;
  for (const auto& c : cases) {
    // The repeated header is the eighth line of this text and the second [Separation_1] the
    // eleventh, and the log checks below look for these numbers. A line added or removed above
    // them has to be matched there.
    const std::string text = std::string("[Separations]\nCount=2\n"
                                         "[Separation_0]\nInk_Name=First\nInk_Angle=15\n"
                                         "[Separation_1]\nInk_Name=Second\n") +
                             c.repeat + "\nInk_Name=Repeat\nInk_Cyan=50\n[Separation_1]\nInk_Angle=45\n"
                                        "[PrintParameters]\nNegate=1\n";
    const wxString path = folder.Write("repeat.ini", text);
    LogCapture log;
    CQueueDocument doc;
    ASSERT_TRUE(doc.LoadQueue(path)) << c.repeat;
    ASSERT_EQ(doc.GetInksCount(), 2);
    EXPECT_EQ(Ink(doc, 0).m_name, "First") << c.repeat;
    EXPECT_EQ(Ink(doc, 0).m_angle, 15);
    // Ink_Cyan=50 stands only in the repeated section, and Ink_Angle=45 only in the second
    // [Separation_1]. Both must read as 0, or the keys of the two sections have been merged.
    EXPECT_EQ(Ink(doc, 0).m_cyan, 0);
    EXPECT_EQ(Ink(doc, 1).m_name, "Second");
    EXPECT_EQ(Ink(doc, 1).m_angle, 0);
    EXPECT_TRUE(doc.GetNegate());  // a section after the repeats is read
    // Two repeats give two messages, in the order of the file. The assertion also guards the
    // access to both elements below.
    ASSERT_EQ(log.all.size(), 2u) << c.repeat;
    // As a name from outside stands in the log: a backslash doubled.
    EXPECT_NE(log.all[0].Find(EscapeForLog(wxString::FromUTF8(c.repeat).Strip(wxString::both))), wxNOT_FOUND)
        << log.all[0];
    EXPECT_NE(log.all[0].Find("in line 8 "), wxNOT_FOUND) << log.all[0];
    EXPECT_NE(log.all[1].Find("[Separation_1] in line 11 "), wxNOT_FOUND) << log.all[1];

    // Saving writes each section once, quietly.
    log.all.clear();
    ASSERT_TRUE(doc.Save());
    const std::string saved = ReadFileBytes(path);
    // The search from the front and the one from the back end at the same place, so the header
    // does not occur twice.
    EXPECT_EQ(saved.find("[Separation_0]"), saved.rfind("[Separation_0]")) << saved;
    EXPECT_EQ(saved.find("Repeat"), std::string::npos);
    EXPECT_TRUE(log.all.empty());
  }
}

TEST(QueueFile, SectionsOfOtherNamesAndTheRootAreAllRead) {
  ScratchFolder folder;
  // These names come close to a repeat without being one: a group below [Separation_0], and
  // [Separation_00]. Both [] and [/] mean the root, which may be named more than once without a
  // message.
  const wxString path = folder.Write("distinct.ini",
                                     "[]\n[Separations]\nCount=2\n[Separation_0]\nInk_Name=A\n"
                                     "[Separation_0/x]\nk=1\n[/]\n[Separation_00]\nk=2\n"
                                     "[Separation_1]\nInk_Name=B\n");
  LogCapture log;
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(path));
  ASSERT_EQ(doc.GetInksCount(), 2);
  EXPECT_EQ(Ink(doc, 0).m_name, "A");
  EXPECT_EQ(Ink(doc, 1).m_name, "B");
  // GoogleTest evaluates the streamed text only when the check fails, and then the list has a
  // first element.
  EXPECT_TRUE(log.all.empty()) << log.all[0];
}

TEST(QueueFile, SaveWritesEachEntrysOwnIndex) {
  ScratchFolder folder;
  CQueueDocument doc;
  for (long index : {0L, 2L, 5L})
    doc.GetSeparations()->Append(L"ink", new CPrintSepertation(index, "ink", 0, 0, 4, 0, 0, 0, 0, 0, 0, ""));
  // The entries went straight into the list, because AppendSepearion would have numbered them by
  // position. The group number in the file is the position and Ink_Index the entry's own index, so
  // the third entry is written as [Separation_2] with Ink_Index=5. The load below numbers it 2
  // again.
  ASSERT_TRUE(doc.SaveAs(folder.File("idx.ini")));
  const std::string text = ReadFileBytes(folder.File("idx.ini"));
  EXPECT_NE(text.find("[Separation_2]\nInk_Index=5\n"), std::string::npos) << text;

  CQueueDocument loaded;
  ASSERT_TRUE(loaded.LoadQueue(folder.File("idx.ini")));
  EXPECT_EQ(Ink(loaded, 2).m_index, 2);
}

TEST(QueueFile, ReadsAByteOrderMarkAndUtf8) {
  ScratchFolder folder;
  // The text starts with the three bytes of the UTF-8 byte order mark. Left in place, they would
  // become part of the first line, its header would not be recognised, and the count below it
  // would be lost.
  const wxString path = folder.Write("bom.ini", "\xEF\xBB\xBF[Separations]\nCount=1\n"
                                                "[Separation_0]\nInk_Name=Schwarz \xC3\x9C\n");
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(path));
  ASSERT_EQ(doc.GetInksCount(), 1);
  EXPECT_EQ(Ink(doc, 0).m_name, wxString::FromUTF8("Schwarz Ü"));
}

TEST(QueueFile, LoadingNothingReadableChangesNothingButTheFlag) {
  ScratchFolder folder;
  CQueueDocument doc;
  doc.CreateNewQueue();
  SetEverySetting(doc);
  ASSERT_TRUE(doc.SaveAs(folder.File("kept.ini")));
  // The value 1 differs from the 0 in kept.ini and from the default 2, so falling back to either
  // would be noticed.
  doc.SetDevice(1);
  wxFileName::Mkdir(folder.File("folder.ini"));
  for (const wxString& path : {wxString(folder.File("missing.ini")), wxString(folder.File("folder.ini")), wxString()}) {
    // The flag goes down even when the load fails and the settings stay as they were. A caller
    // that still needs to know about unsaved changes has to look at it before the call.
    doc.SetModified(true);
    EXPECT_FALSE(doc.LoadQueue(path)) << path;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPath(), folder.File("kept.ini"));
    EXPECT_EQ(doc.GetName(), "kept");
    EXPECT_EQ(doc.GetDevice(), 1);
    EXPECT_EQ(doc.GetInksCount(), 5);
  }
}

TEST(QueueFile, AFailedSaveReportsFalseAndLosesNothing) {
  ScratchFolder folder;
  CQueueDocument doc;
  doc.CreateNewQueue();
  ASSERT_TRUE(doc.SaveAs(folder.File("good.ini")));
  // Kept to show, byte for byte, that the failed saves leave the last good file alone.
  const std::string saved = ReadFileBytes(folder.File("good.ini"));
  doc.SetMirror(true);

  // An ordinary file that one of the targets below uses as if it were a folder.
  folder.Write("plainfile", "x");
  wxFileName::Mkdir(folder.File("dir.ini"));
  // Four ways to fail: a folder that does not exist, a file in the place of a folder, a folder in
  // the place of the file, and an empty path. After each of them the document must keep its path,
  // its name and its modified flag, so that the user can try again elsewhere.
  for (const wxString& target :
       {wxString(folder.File("no/such/folder/q.ini")), wxString(folder.File("plainfile/q.ini")),
        wxString(folder.File("dir.ini")), wxString()}) {
    LogCapture log;
    EXPECT_FALSE(doc.SaveAs(target)) << target;
    EXPECT_FALSE(log.errors.empty()) << target;
    EXPECT_EQ(doc.GetPath(), folder.File("good.ini"));
    EXPECT_EQ(doc.GetName(), "good");
    EXPECT_TRUE(doc.IsModified());
  }
  EXPECT_TRUE(wxDirExists(folder.File("dir.ini")));
  EXPECT_EQ(ReadFileBytes(folder.File("good.ini")), saved);
  wxArrayString leftovers;
  // GetAllFiles descends into subfolders but lists files alone, so dir.ini is not counted, while a
  // temporary file left inside it would be.
  wxDir::GetAllFiles(folder.Path(), &leftovers);
  EXPECT_EQ(leftovers.size(), 2u);  // good.ini and plainfile: no temporary files left
}

// Permissions bind only processes without root rights: run as root, the
// test reads and writes with the file rights of another local user, on
// this thread only (its file-system identity).
class FileRightsOfAnotherUser {
 public:
  // Changes nothing for an ordinary user, whom file permissions bind anyway. For root, a missing
  // test user or a refused switch leaves m_switched false and the reason in m_why, and the test
  // can then skip with that text.
  FileRightsOfAnotherUser() {
    if (geteuid() != 0) return;
    const std::optional<TestUser> user = OtherTestUser(&m_why);
    if (!user) return;
    setfsgid(user->gid);
    setfsuid(user->uid);
    // setfsuid reports no error; it returns the previous id whether or not it changed anything. A
    // call with -1, which is not a valid id, changes nothing, so its result is the identity now in
    // force.
    m_switched = static_cast<uid_t>(setfsuid(-1)) == user->uid;
    if (!m_switched) m_why = "the file-system identity could not be changed";
  }
  // Sets the identity back even if the switch did not succeed. The check of geteuid still works
  // here, because setfsuid and setfsgid leave the effective user id at 0.
  ~FileRightsOfAnotherUser() {
    if (geteuid() != 0) return;
    setfsuid(0);
    setfsgid(0);
  }
  // Whether the permissions of files bind this thread now.
  bool Bound() const { return geteuid() != 0 || m_switched; }
  const std::string& Why() const { return m_why; }

 private:
  bool m_switched = false;
  std::string m_why;
};

TEST(QueueFile, UnreadableFilesAndUnwritableFoldersAreReported) {
  ScratchFolder folder;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);  // another user may enter it
  const wxString locked = folder.Write("locked.ini", "[Separations]\nCount=1\n");
  // Mode 0 denies reading to the owner as well, so the test also works for an ordinary user who
  // owns the file.
  ASSERT_EQ(chmod(locked.fn_str(), 0), 0);
  const wxString readOnly = folder.File("readonly");
  ASSERT_TRUE(wxFileName::Mkdir(readOnly));
  CQueueDocument doc;
  doc.CreateNewQueue();
  ASSERT_TRUE(doc.SaveAs(readOnly + "/q.ini"));
  // The folder is locked only after q.ini has been saved into it. Mode 0555 still lets files be
  // listed and opened, but none can be created, renamed or removed there.
  ASSERT_EQ(chmod(readOnly.fn_str(), 0555), 0);
  doc.SetMirror(true);
  {
    // The identity is switched after the files have been prepared and goes back at the end of this
    // block, before the permissions are restored below.
    FileRightsOfAnotherUser rights;
    if (!rights.Bound()) GTEST_SKIP() << rights.Why();
    LogCapture log;
    CQueueDocument other;
    other.CreateNewQueue();
    EXPECT_FALSE(other.LoadQueue(locked));
    EXPECT_FALSE(log.errors.empty());
    // The five inks of CreateNewQueue are still there, and not the single one that the locked file
    // announces.
    EXPECT_EQ(other.GetInksCount(), 5);

    EXPECT_FALSE(doc.Save());
    EXPECT_TRUE(doc.IsModified());
  }
  // Gives the folder its write permission back, without which an ordinary user could not delete
  // the files in it.
  chmod(readOnly.fn_str(), 0755);
  CQueueDocument saved;
  ASSERT_TRUE(saved.LoadQueue(readOnly + "/q.ini"));
  EXPECT_FALSE(saved.GetMirror());  // the old file is whole
  chmod(locked.fn_str(), 0644);
}

TEST(QueueFile, SaveReplacesTheFileAndKeepsItsPermissions) {
  ScratchFolder folder;
  const wxString path = folder.Write("perm.ini", "[Old]\nx=1\n");
  // Mode 0640 is neither the 0644 of a new file under the common umask 022 nor the 0600 that
  // mkstemp gives, so a replacement that did not take over the old mode would be noticed.
  ASSERT_EQ(chmod(path.fn_str(), 0640), 0);
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(path));
  ASSERT_TRUE(doc.Save());
  struct stat info;
  ASSERT_EQ(stat(path.fn_str(), &info), 0);
  // The mask removes the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(path).find("[Old]"), std::string::npos);
}

// A queue file reached through a symbolic link: the file is saved, the
// link stays.
TEST(QueueFile, SaveThroughASymbolicLinkReplacesItsTarget) {
  ScratchFolder folder;
  const wxString real = folder.Write("real.ini", "[Old]\nx=1\n");
  const wxString link = folder.File("link.ini");
  ASSERT_EQ(symlink(real.fn_str(), link.fn_str()), 0);
  CQueueDocument doc;
  ASSERT_TRUE(doc.LoadQueue(link));
  doc.SetMirror(true);
  ASSERT_TRUE(doc.Save());
  struct stat info;
  // lstat describes the link itself. stat would follow it and describe the target, whether or not
  // the link had survived.
  ASSERT_EQ(lstat(link.fn_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  CQueueDocument saved;
  // Loaded by the target's own name, to show that the new content arrived there.
  ASSERT_TRUE(saved.LoadQueue(real));
  EXPECT_TRUE(saved.GetMirror());
}

TEST(QueueSetters, DecimalsIgnoreChangesBelowOneThousandth) {
  // The deltas lie close to 0.001 on both sides, in both directions: -0.0009 is ignored and
  // -0.0011 counts. The limit itself is not tried, since rounding would decide the outcome.
  const struct {
    double delta;
    bool changes;
  } cases[] = {{0.0005, false}, {-0.0009, false}, {0, false}, {0.002, true}, {-0.0011, true}};
  for (const auto& c : cases) {
    // A new document for each case, so that small changes cannot add up.
    CQueueDocument doc;
    doc.CreateNewQueue();
    doc.SetModified(false);
    const double before = doc.GetMediaSizeX();
    doc.SetMediaSizeX(before + c.delta);
    doc.SetMediaSizeY(doc.GetMediaSizeY() + c.delta);
    doc.SetFrequencyLPI(100 + c.delta);
    doc.SetPositioningOffsetX(c.delta);
    doc.SetPositioningOffsetY(c.delta);
    // For a delta below the limit, one lowered flag vouches for all five setters at once.
    EXPECT_EQ(doc.IsModified(), c.changes) << c.delta;
    EXPECT_DOUBLE_EQ(doc.GetMediaSizeX(), c.changes ? before + c.delta : before) << c.delta;
    EXPECT_DOUBLE_EQ(doc.GetFrequencyLPI(), c.changes ? 100 + c.delta : 100) << c.delta;
  }
}

TEST(QueueSetters, OnlyChangesRaiseTheModifiedFlag) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  doc.SetModified(false);
  // These four calls pass the values that CreateNewQueue has just set, so there is nothing to
  // change.
  doc.SetDevice(2);
  doc.SetNegate(false);
  doc.SetTrappingOutPlugin("Z-PDFXM");
  doc.SetTrapSetFilename("default.tio");
  EXPECT_FALSE(doc.IsModified());
  doc.SetTrapSetFilename("Default.tio");  // case counts
  EXPECT_TRUE(doc.IsModified());
  doc.SetModified(false);
  doc.SetResolutionY(1200);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetResolutionY(), 1200);
  doc.SetModified(false);
  SetEverySetting(doc);
  EXPECT_TRUE(doc.IsModified());
  ExpectEverySetting(doc);
}

TEST(QueueSetters, CurveAccessorsCheckTheIndexAndLeaveTheFlagToTheCaller) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  doc.SetModified(false);
  // The curve has points 0 to 20, so -1 and 21 are the nearest indices outside it. Writing to them
  // is ignored, and reading gives 0 and false.
  for (long bad : {-1L, 21L, 1000L}) {
    doc.SetCurveValueY(bad, 50, true);
    doc.SetCurveControlPoint(bad, true, true);
    EXPECT_EQ(doc.GetCurveValueY(bad), 0);
    EXPECT_FALSE(doc.IsCurveControlPoint(bad));
  }
  EXPECT_FALSE(doc.IsModified());
  // The last argument says whether a change may raise the modified flag. With false the value is
  // stored and the flag stays down.
  doc.SetCurveValueY(10, 47.5, false);
  EXPECT_DOUBLE_EQ(doc.GetCurveValueY(10), 47.5);
  EXPECT_FALSE(doc.IsModified());
  doc.SetCurveValueY(10, 47.5, true);  // same value: no change
  EXPECT_FALSE(doc.IsModified());
  // A difference of 0.0000001 counts here, unlike in the setters above that ignore changes below a
  // thousandth.
  doc.SetCurveValueY(10, 47.5000001, true);  // exact comparison
  EXPECT_TRUE(doc.IsModified());
  doc.SetModified(false);
  doc.SetCurveControlPoint(10, true, false);
  EXPECT_TRUE(doc.IsCurveControlPoint(10));
  EXPECT_FALSE(doc.IsModified());
  doc.SetCurveControlPoint(11, true, true);
  EXPECT_TRUE(doc.IsModified());
  doc.SetCurveValueY(12, std::numeric_limits<double>::quiet_NaN(), false);
  // The value is stored without a check of its range. NaN is unequal even to itself, so it has to
  // be tested with isnan.
  EXPECT_TRUE(std::isnan(doc.GetCurveValueY(12)));
}

TEST(QueueSeparations, AccessorsByPosition) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  EXPECT_EQ(doc.GetInkNameStr(0), "Cyan");
  // The accessor returns an empty text for this entry although the entry has a name, which the
  // next check reads from the entry itself.
  EXPECT_EQ(doc.GetInkNameStr(4), "");  // the other-colours entry
  EXPECT_EQ(Ink(doc, 4).m_name, "<Other colors in job>");
  EXPECT_DOUBLE_EQ(doc.GetInkAngle(1), 75);

  const struct {
    long printType;
    int mode;
  } modes[] = {{0, 1}, {1, 0}, {2, 2}, {7, 2}, {-1, 2}};
  for (const auto& m : modes) {
    Ink(doc, 0);
    doc.GetSeparations()->Item(0)->GetData()->m_printType = m.printType;
    EXPECT_EQ(doc.GetInkPrintType(0), m.mode) << m.printType;
  }
  // With five inks, 5 is the first position behind the end. Bad positions give 0 or an empty text,
  // and setting a threshold there is ignored.
  for (int bad : {-1, 5, 100}) {
    EXPECT_EQ(doc.GetInkNameStr(bad), "");
    EXPECT_EQ(doc.GetInkAngle(bad), 0);
    EXPECT_EQ(doc.GetInkPrintType(bad), 0);
    EXPECT_EQ(doc.GetInkCellWidth(bad), 0);
    EXPECT_EQ(doc.GetInkCellHeight(bad), 0);
    EXPECT_EQ(doc.GetInkThreshold(bad), "");
    doc.SetInkThreshold(bad, "x");
  }
  doc.SetModified(false);
  doc.SetInkThreshold(2, "/t/yellow.thr");
  EXPECT_EQ(doc.GetInkThreshold(2), "/t/yellow.thr");
  // SetInkThreshold leaves the modified flag as it was, so marking the document as changed is up
  // to the caller.
  EXPECT_FALSE(doc.IsModified());
}

TEST(QueueSeparations, AppendKeepsDuplicatesAndStopsAtTheComponentLimit) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  doc.SetModified(false);
  EXPECT_TRUE(doc.AppendSepearion("PANTONE", 2, 45.0, 4, 0, 0, 0, 0, 0, 0, ""));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.AppendSepearion("PANTONE", 2, 45.0, 4, 0, 0, 0, 0, 3, 5, "t"));
  ASSERT_EQ(doc.GetInksCount(), 7);
  // An appended entry takes the count before the call as its index, so two entries with the same
  // name still have different indices.
  EXPECT_EQ(Ink(doc, 5).m_index, 5);
  EXPECT_EQ(Ink(doc, 6).m_index, 6);
  EXPECT_EQ(doc.GetInkNameStr(5), "PANTONE");
  EXPECT_EQ(doc.GetInkNameStr(6), "PANTONE");
  EXPECT_EQ(doc.GetInkCellWidth(6), 3);
  EXPECT_EQ(doc.GetInkCellHeight(6), 5);

  // The loop ends because a successful append raises the count by one. If an append were refused
  // too early, the assertion would leave the test, where a plain call would repeat without end.
  while (doc.GetInksCount() < CQueueDocument::kMaxSeparations)
    ASSERT_TRUE(doc.AppendSepearion("S", 2, 45.0, 4, 0, 0, 0, 0, 0, 0, ""));
  doc.SetModified(false);
  EXPECT_FALSE(doc.AppendSepearion("one too many", 2, 45.0, 4, 0, 0, 0, 0, 0, 0, ""));
  EXPECT_EQ(doc.GetInksCount(), CQueueDocument::kMaxSeparations);
  // A refused append changes neither the list nor the flag.
  EXPECT_FALSE(doc.IsModified());
}

TEST(QueueCopy, CopiesEverySettingAndRenumbersSeparations) {
  ScratchFolder folder;
  CQueueDocument source;
  source.CreateNewQueue();
  SetEverySetting(source);
  // The trap settings do not go into a file, but a copy between documents has to carry them.
  source.SetTrapSetFilename("t.tio");
  source.SetTrappingBatchMode(1);
  source.SetTrappingOutPlugin("Z-TONE");
  ClearSeparationList(source.GetSeparations());
  // The indices 0, 2 and 5 have gaps, so keeping them can be told apart from numbering the copies
  // 0, 1 and 2.
  for (long index : {0L, 2L, 5L})
    source.GetSeparations()->Append(L"ink", new CPrintSepertation(index, wxString::Format("ink%ld", index),
                                                                 10.0f * index, 1, 4, 1, 2, 3, 4, 5, 6, "thr"));

  CQueueDocument copy;
  // The load gives the target a path, a name and a description of its own, which must outlast the
  // copy.
  ASSERT_TRUE(copy.LoadQueue(folder.Write("Target.ini", "")));
  const CPrintSepertationList* viewedList = copy.GetSeparations();  // as the separation grid holds it
  ASSERT_TRUE(copy.CopyValuesFromDocument(&source));
  EXPECT_EQ(copy.GetSeparations(), viewedList);  // refilled in place, not replaced
  EXPECT_TRUE(copy.IsModified());
  EXPECT_EQ(copy.GetName(), "Target");
  EXPECT_EQ(copy.GetPath(), folder.File("Target.ini"));
  EXPECT_EQ(copy.GetQueueData()->m_description, "Target");
  ExpectEverySetting(copy);
  EXPECT_EQ(copy.GetTrapSetFilename(), "t.tio");
  EXPECT_EQ(copy.GetTrappingBatchMode(), 1);
  EXPECT_EQ(copy.GetTrappingOutPlugin(), "Z-TONE");
  ASSERT_EQ(copy.GetInksCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Ink(copy, i).m_index, i);
    EXPECT_EQ(Ink(copy, i).m_name, Ink(source, i).m_name);
    EXPECT_EQ(Ink(copy, i).m_angle, Ink(source, i).m_angle);
    EXPECT_EQ(Ink(copy, i).m_cellHeight, 6);
    EXPECT_EQ(Ink(copy, i).m_threshold, "thr");
    EXPECT_NE(&Ink(copy, i), &Ink(source, i));  // a deep copy
  }
  EXPECT_EQ(Ink(source, 2).m_index, 5);  // the source is untouched
}

TEST(QueueCopy, RefusesAMissingSourceAndCopiesOntoItself) {
  CQueueDocument doc;
  doc.CreateNewQueue();
  doc.SetModified(false);
  EXPECT_FALSE(doc.CopyValuesFromDocument(nullptr));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetInksCount(), 5);
  const CPrintSepertationList* viewedList = doc.GetSeparations();
  // Source and target share one list here. Clearing it before reading from it would leave no inks
  // instead of five.
  EXPECT_TRUE(doc.CopyValuesFromDocument(&doc));
  EXPECT_EQ(doc.GetSeparations(), viewedList);
  EXPECT_EQ(doc.GetInksCount(), 5);
  EXPECT_EQ(doc.GetInkNameStr(3), "Black");
  ExpectNewQueueSettings(doc);
}

}  // namespace
