/*
 * Writes small XML files into a scratch folder, loads them through CMediaSizeReader and
 * CMediaTypes, and compares counts, entries and limits with values fixed by hand. The size tests
 * share one document, so the ids and positions they expect depend on the order of its elements. A
 * load returns the number of entries taken, 0 for a well-formed file with another root element,
 * and -1 for a file that is absent or cannot be parsed. Item getters return null outside the list,
 * which is why the count is asserted before entries are dereferenced.
 */
#include <gtest/gtest.h>

#include "MediaSizeReader.h"
#include "MediaTypes.h"
#include "TestSupport.h"

namespace {

// Element names are case-sensitive: the entry with Id 5 and the children of Id 6 are in lower case
// and must be skipped. Of the entries spelled Media, Id 1, 2, 4 and the one without an Id have an
// Inch child, so the inch reader counts 4; Id 1 and 3 have an Mm child, so the millimetre reader
// counts 2. Adding a Media element here shifts those counts and positions.
const char kMediaSizes[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PrinterMediaSizes>
  <Media Id="1" PrinterId="24836" Code="7">
    <Inch Name="10 x 15 in" Width="10" Height="15" Margin_L="0.1" Margin_R="0.1" Margin_T="0.25" Margin_B="0.1"/>
    <Mm Name="254 x 381 mm" Width="254" Height="381" Margin_L="2,54" Margin_R="2.54" Margin_T="6.35" Margin_B="2.54"/>
  </Media>
  <Media Id="2" PrinterId="24836"><Inch Name="Only inch" Width="11" Height="17"/></Media>
  <Media Id="3" PrinterId="20739"><Mm Name="Only mm" Width="297" Height="420"/></Media>
  <Media Id="4"><Inch Name="Without width" Height="12"/><Inch Name="Second" Width="99"/></Media>
  <media Id="5"><Inch Width="1"/></media>
  <Media Id="6"><inch Width="1"/><mm Width="1"/></Media>
  <Media><Inch Width="abc" Height="" Margin_B=" 0,5 "/></Media>
  <MediaValidation Id="1" PrinterId="24836" Code="3">
    <Inch MaxWidth="12.6" MinWidth="4" MaxHeight="20" MinHeight="4.5" MaxOffsetX="1" MinOffsetX="-1" MaxOffsetY="5" MinOffsetY="-2"/>
    <Mm Name="Varnix 100" MaxWidth="320" MinWidth="101.6" MaxHeight="508" MinHeight="114.3" MaxOffsetX="25.4" MinOffsetX="-25.4" MaxOffsetY="127" MinOffsetY="-50.8"/>
  </MediaValidation>
  <MediaValidation Id="2" PrinterId="24836"><Inch MaxWidth="99"/><Mm MaxWidth="99"/></MediaValidation>
  <MediaValidation Id="3" PrinterId="20739"><Inch Name="No limits"/></MediaValidation>
  <Other Id="9"><Inch Width="5"/></Other>
</PrinterMediaSizes>
)";

class MediaSizes : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the file is written afresh and no
  // test depends on what another did.
  void SetUp() override { path = folder.Write("MediaSizes.xml", kMediaSizes); }
  ScratchFolder folder;
  wxString path;
};

TEST_F(MediaSizes, InchReaderTakesEntriesWithAnInchChild) {
  CMediaSizeReader reader(kUnitInch);
  EXPECT_EQ(reader.GetMediaCount(), 0);
  ASSERT_EQ(reader.LoadFile(path), 4);
  EXPECT_EQ(reader.GetUnitsType(), kUnitInch);
  // Entries keep their file order, and -1 is the id of the one that has no Id attribute.
  const int ids[] = {1, 2, 4, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.GetMediaItem(i)->m_id, ids[i]);

  const CMediaSize* first = reader.GetMediaItem(0);
  EXPECT_EQ(first->m_printerId, 24836);
  EXPECT_EQ(first->m_code, 7);
  EXPECT_EQ(first->m_unit, kUnitInch);
  EXPECT_EQ(first->m_name, "10 x 15 in");
  EXPECT_DOUBLE_EQ(first->m_size.width, 10);
  EXPECT_DOUBLE_EQ(first->m_size.marginTop, 0.25);
  EXPECT_DOUBLE_EQ(first->m_inches.height, 15);
  EXPECT_DOUBLE_EQ(first->m_inches.marginLeft, 0.1);

  const CMediaSize* partial = reader.GetMediaItem(2);  // only the first Inch child counts
  // Absent attributes have different defaults: 0 for the printer and the margins, but -1 for a
  // width or height.
  EXPECT_EQ(partial->m_printerId, 0);
  // The second Inch child has Width 99, so -1 also shows that its attributes do not fill gaps left
  // by the first.
  EXPECT_EQ(partial->m_size.width, -1);
  EXPECT_EQ(partial->m_size.height, 12);
  EXPECT_EQ(partial->m_size.marginTop, 0);
  EXPECT_EQ(partial->m_name, "Without width");

  const CMediaSize* odd = reader.GetMediaItem(3);
  EXPECT_EQ(odd->m_size.width, 0);    // not a number
  EXPECT_EQ(odd->m_size.height, -1);  // empty: the default
  // The attribute is " 0,5 ": the blanks around it are dropped and the decimal comma is read as a
  // point.
  EXPECT_DOUBLE_EQ(odd->m_size.marginBottom, 0.5);

  EXPECT_EQ(reader.GetMediaItem(-1), nullptr);
  EXPECT_EQ(reader.GetMediaItem(4), nullptr);
}

TEST_F(MediaSizes, MillimetreReaderTakesLengthsFromMmAndCopiesFromInch) {
  CMediaSizeReader reader(kUnitMm);
  ASSERT_EQ(reader.LoadFile(path), 2);
  const CMediaSize* both = reader.GetMediaItem(0);
  EXPECT_EQ(both->m_name, "254 x 381 mm");
  EXPECT_EQ(both->m_unit, kUnitMm);
  EXPECT_DOUBLE_EQ(both->m_size.width, 254);
  EXPECT_DOUBLE_EQ(both->m_size.marginLeft, 2.54);  // written with a comma
  // These lengths come from the Inch child of the same entry and are not converted. The entry
  // below has no such child and gives -1, where a conversion of 297 mm would have given about
  // 11.69.
  EXPECT_DOUBLE_EQ(both->m_inches.width, 10);
  EXPECT_DOUBLE_EQ(both->m_inches.marginTop, 0.25);
  const CMediaSize* mmOnly = reader.GetMediaItem(1);
  EXPECT_EQ(mmOnly->m_id, 3);
  EXPECT_DOUBLE_EQ(mmOnly->m_size.height, 420);
  EXPECT_EQ(mmOnly->m_inches.width, -1);
}

TEST_F(MediaSizes, AnyOtherUnitReadsInches) {
  CMediaSizeReader reader(7);
  ASSERT_EQ(reader.LoadFile(path), 4);
  EXPECT_DOUBLE_EQ(reader.GetMediaItem(0)->m_size.width, 10);
}

// Model 24836 has two validation entries, and the second says 99 for both widths, so taking the
// last entry or merging the two would fail here. Getters without a suffix answer in the reader's
// own unit, those ending in _Inch in inches for either reader.
TEST_F(MediaSizes, LimitsOfTheFirstValidationEntryOfAModel) {
  CMediaSizeReader inches(kUnitInch), mm(kUnitMm);
  ASSERT_EQ(inches.LoadFile(path), 4);
  ASSERT_EQ(mm.LoadFile(path), 2);
  using Getter = bool (CMediaSizeReader::*)(int, double*, double*) const;
  const struct {
    Getter getter;
    const CMediaSizeReader* reader;
    // The maximum stands before the minimum, in the same order as the getters' arguments.
    double max, min;
  } cases[] = {
      {&CMediaSizeReader::GetMinMaxWidth, &inches, 12.6, 4},  {&CMediaSizeReader::GetMinMaxWidth_Inch, &mm, 12.6, 4},
      {&CMediaSizeReader::GetMinMaxWidth, &mm, 320, 101.6},   {&CMediaSizeReader::GetMinMaxHeight, &mm, 508, 114.3},
      {&CMediaSizeReader::GetMinMaxHeight_Inch, &mm, 20, 4.5}, {&CMediaSizeReader::GetMinMaxX, &mm, 25.4, -25.4},
      {&CMediaSizeReader::GetMinMaxX_Inch, &mm, 1, -1},        {&CMediaSizeReader::GetMinMaxY, &mm, 127, -50.8},
      {&CMediaSizeReader::GetMinMaxY_Inch, &inches, 5, -2},
  };
  for (const auto& c : cases) {
    double max = 0, min = 0;
    EXPECT_TRUE((c.reader->*c.getter)(24836, &max, &min));
    EXPECT_DOUBLE_EQ(max, c.max);
    EXPECT_DOUBLE_EQ(min, c.min);
  }

  double max = 42, min = 43;
  EXPECT_TRUE(inches.GetMinMaxWidth(20739, &max, &min));  // an entry without limits lets nothing pass
  // The result is an empty range: no length is at most -1 and at least 1 at once.
  EXPECT_EQ(max, -1);
  EXPECT_EQ(min, 1);
  // Set again so that the last two checks show that the four failing calls in between wrote to
  // neither output.
  max = 42, min = 43;
  EXPECT_FALSE(inches.GetMinMaxWidth(24839, &max, &min));
  EXPECT_FALSE(mm.GetMinMaxHeight(20739, &max, &min));  // its entry has no Mm child
  EXPECT_FALSE(inches.GetMinMaxWidth(24836, nullptr, &min));
  EXPECT_FALSE(inches.GetMinMaxWidth(24836, &max, nullptr));
  EXPECT_EQ(max, 42);
  EXPECT_EQ(min, 43);
}

TEST_F(MediaSizes, BadFilesGiveMinusOneAndAnEmptyReader) {
  const struct {
    const char* name;
    const char* text;
    int result;
  } cases[] = {{"missing.xml", nullptr, -1},
               {"truncated.xml", "<PrinterMediaSizes><Media Id='1'><Inch Width='1'/>", -1},
               {"empty.xml", "", -1},
               {"other.xml", "<MediaSizes><Media Id='1'><Inch Width='1'/></Media></MediaSizes>", 0},
               {"case.xml", "<printermediasizes><Media Id='1'><Inch Width='1'/></Media></printermediasizes>", 0}};
  for (const auto& c : cases) {
    LogCapture log;
    CMediaSizeReader reader(kUnitInch);
    // A good file goes in first, with four entries and limits for 24836, so that anything kept
    // from it after the second load would show.
    ASSERT_EQ(reader.LoadFile(path), 4);
    // A case without text stands for a file that is not written at all.
    const wxString file = c.text ? folder.Write(c.name, c.text) : folder.File(c.name);
    EXPECT_EQ(reader.LoadFile(file), c.result) << c.name;
    EXPECT_EQ(reader.GetMediaCount(), 0) << c.name;
    double max, min;
    EXPECT_FALSE(reader.GetMinMaxWidth(24836, &max, &min)) << c.name;
  }
}

// An entry needs a name that is not empty, which drops Id 1 and Id 2. Numbers are read from their
// leading digits, so "5x" gives 5 and "12abc" gives 12.
TEST(MediaTypes, ReadsCompleteEntriesInFileOrder) {
  ScratchFolder folder;
  const wxString path = folder.Write("MediaTypes.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<MediaTypes>
  <Media Id="0" Name="Black" Value="0"/>
  <Media Id="1" Name="" Value="1"/>
  <Media Id="2" Value="2"/>
  <Media Id="3" Name="Blue" Value="5x"/>
  <media Id="4" Name="lower" Value="4"/>
  <Media Id="12abc" Name="Polyester Gold" Value=" 7"/>
</MediaTypes>)");
  CMediaTypes types;
  EXPECT_EQ(types.GetCount(), 0);
  ASSERT_EQ(types.LoadFile(path), 3);
  const struct {
    int id;
    const char* name;
    int value;
  } expected[] = {{0, "Black", 0}, {3, "Blue", 5}, {12, "Polyester Gold", 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(types.GetItem(i)->m_id, expected[i].id);
    EXPECT_EQ(types.GetItem(i)->m_name, expected[i].name);
    EXPECT_EQ(types.GetItem(i)->m_value, expected[i].value);
  }
  EXPECT_EQ(types.GetItem(3), nullptr);
  EXPECT_EQ(types.GetItem(-1), nullptr);

  LogCapture log;
  EXPECT_EQ(types.LoadFile(folder.File("missing.xml")), -1);
  // A failed load empties the list; the three entries read before are gone.
  EXPECT_EQ(types.GetCount(), 0);
  EXPECT_EQ(types.LoadFile(folder.Write("bad.xml", "<MediaTypes><Media")), -1);
  EXPECT_EQ(types.LoadFile(folder.Write("other.xml", "<Types><Media Id='1' Name='x' Value='1'/></Types>")), 0);
}

}  // namespace
