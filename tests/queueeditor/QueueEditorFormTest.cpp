// How the queue editor's controls stand for the private copy's values,
// without a window, over the real device descriptions and media sizes:
// lengths in inches and millimetres, the device, media and rotation items,
// the frequency and resolutions a device offers, and the separations the
// user may remove.
#include <gtest/gtest.h>

#include "DeviceDescriptions.h"
#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "PrintSepertation.h"
#include "QueueDocument.h"
#include "QueueEditorForm.h"
#include "ScratchFolder.h"
#include "TextFiles.h"
#include "TypedNumber.h"

namespace {

// Baked in by the build as a macro, so the tests read the shipped descriptions and not a copy of
// their own; the expected numbers below depend on what Devices.xml says.
const wxString kDataDir = wxString::FromUTF8(VARNIX_SUPPORT_DATA_DIR);
using Length = CQueueEditorForm::Length;
// The tests that loop over the lengths take them from here. A further Length value has to be added
// here and to the switches in Initial and Stored, which otherwise fall through to -1.
const Length kFields[] = {Length::kMediaWidth, Length::kMediaHeight, Length::kOffsetW, Length::kOffsetH};

// Both forms work on the one copy and differ in their display unit alone, so a value stored
// through one can be read back through the other. The tests check the copy itself rather than a
// form's own state, because a form's job is to translate between texts or items and that copy.
class Form : public testing::Test {
 protected:
  void SetUp() override {
    // The tests address the devices by position, 0 to 2, and take 3 and above as out of range, so
    // another count would undermine them. The ASSERT keeps the test body from running in that
    // case.
    ASSERT_EQ(3, devices.LoadFile(kDataDir + "/Devices.xml"));
    ResetCopy();
  }
  // A separation queue of a custom size, unmodified.
  void ResetCopy() {
    // CreateNewQueue comes first because it fills in the defaults that the setters then replace.
    copy.CreateNewQueue();
    copy.SetDevice(0);
    copy.SetMediaType(CQueueEditorForm::kCustomMediaSize);
    copy.SetMediaSizeX(10);
    copy.SetMediaSizeY(15);
    copy.SetPositioningOffsetX(0.5);
    copy.SetPositioningOffsetY(1);
    // Has to come last: the setters mark the copy as modified, and the tests read the flag to tell
    // whether the form changed something.
    copy.SetModified(false);
  }
  // What SetUp stores.
  static double Initial(Length field) {
    // These must agree with ResetCopy. The four values differ from each other, so a length that
    // lands in the wrong field cannot pass for the right one.
    switch (field) {
      case Length::kMediaWidth: return 10;
      case Length::kMediaHeight: return 15;
      case Length::kOffsetW: return 0.5;
      case Length::kOffsetH: return 1;
    }
    return -1;
  }
  // Reads the copy directly, in inches, so that an error in the form's own conversion to text
  // cannot hide an error in what it stored.
  double Stored(Length field) const {
    switch (field) {
      case Length::kMediaWidth: return copy.GetMediaSizeX();
      case Length::kMediaHeight: return copy.GetMediaSizeY();
      case Length::kOffsetW: return copy.GetPositioningOffsetX();
      case Length::kOffsetH: return copy.GetPositioningOffsetY();
    }
    return -1;
  }
  // A media size entry as the reader hands it out.
  static CMediaSize Media(int id, int printer, double inchesW, double inchesH, double shownW,
                          double shownH) {
    // The size in inches and the size as listed are given separately and need not convert exactly
    // into each other; the tests of listed sizes rely on that difference.
    CMediaSize entry;
    entry.m_id = id;
    entry.m_printerId = printer;
    entry.m_inches.width = inchesW;
    entry.m_inches.height = inchesH;
    entry.m_size.width = shownW;
    entry.m_size.height = shownH;
    return entry;
  }

  // The reader and the copy are declared before the two forms because members are initialised in
  // declaration order and the forms are constructed from them.
  CDeviceTypeReader devices;
  CQueueDocument copy;
  CQueueEditorForm inches{copy, devices, kUnitInch};
  CQueueEditorForm millimetres{copy, devices, kUnitMm};
};

// The typed number is taken in the form's unit and divided by 25.4 when that is millimetres: 254
// becomes 10 inches, and "381,0", with a comma as decimal mark, becomes 15. Signs, exponents and
// surrounding blanks are accepted as well.
TEST_F(Form, ALengthIsStoredInInchesFromTheUnitShownIntoItsOwnValue) {
  struct Case {
    int units;
    const char* text;
    double stored;  // inches
  };
  const Case cases[] = {{kUnitInch, "12", 12},      {kUnitInch, "12.5", 12.5},
                        {kUnitInch, ",5", 0.5},     {kUnitInch, "-2", -2},
                        {kUnitInch, "+3", 3},       {kUnitInch, " 7 ", 7},
                        {kUnitInch, "1e9", 1e9},    {kUnitInch, "2.5E-1", 0.25},
                        {kUnitMm, "254", 10},       {kUnitMm, "-25.4", -1},
                        {kUnitMm, "381,0", 15}};
  for (Length field : kFields) {
    for (const Case& c : cases) {
      // Each case starts from the initial values again, otherwise the comparison of the other
      // three fields would see what earlier rounds of the field loop stored.
      ResetCopy();
      CQueueEditorForm& form = c.units == kUnitMm ? millimetres : inches;
      EXPECT_TRUE(form.StoreLength(field, c.text)) << c.text;
      // The tolerance allows for the rounding of the division by 25.4. The untouched fields below
      // are compared exactly, since no arithmetic may have reached them.
      EXPECT_NEAR(c.stored, Stored(field), 1e-9) << c.text << " field " << int(field);
      for (Length other : kFields) {
        if (other == field) continue;
        EXPECT_EQ(Initial(other), Stored(other)) << "only the field's own value";
      }
    }
  }
}

TEST_F(Form, ATextThatIsNoNumberStoresNothing) {
  // Nothing after the number is dropped unseen: such a text is no number.
  for (const char* text : {"", " ", "-", "+", ".", ",", "-.", "abc", "x12", "e5", "12abc", "7 in",
                           "1.5.2", "1,5.2", "1e", "1e9x", "--1", "inf", "nan", "1e999", "0x10"}) {
    // A plain strtod would take "inf", "nan" and "0x10" as numbers, stop quietly after the 12 of
    // "12abc" and turn "1e999" into infinity. All of these have to be refused. Two fields and both
    // units are tried, and since nothing may be stored, the cases can share one copy without a
    // reset.
    EXPECT_FALSE(inches.StoreLength(Length::kMediaWidth, text)) << '"' << text << '"';
    EXPECT_FALSE(millimetres.StoreLength(Length::kOffsetH, text)) << '"' << text << '"';
    EXPECT_EQ(10, copy.GetMediaSizeX()) << text;
    EXPECT_EQ(1, copy.GetPositioningOffsetY()) << text;
    EXPECT_FALSE(copy.IsModified()) << text;
  }
}

TEST_F(Form, TheFieldsThatHoldNoNumberAreNamedInOrder) {
  using Texts = CQueueEditorForm::TypedTexts;
  // The texts are the four lengths in the order of kFields, then the frequency, then resolution W
  // and H. Zero and negative lengths pass, as does a decimal comma in the frequency.
  Texts numbers{{"10", "15", "0", "-1"}, "133,3", "1200", "600"};
  EXPECT_EQ("", CQueueEditorForm::CheckTypedTexts(numbers));
  // Several bad texts give one message with all the complaints, in field order and each followed
  // by a blank line. "600.5" is a number, yet it is refused because a resolution has to be whole.
  Texts some{{"abc", "15", "", "-"}, "150 lpi", "1200", "600.5"};
  EXPECT_EQ("Media Width value must be a number.\n\n"
            "Offset W value must be a number.\n\n"
            "Offset H value must be a number.\n\n"
            "Frequency value must be a number.\n\n"
            "Resolution H value must be a whole number.\n\n",
            CQueueEditorForm::CheckTypedTexts(some));
  // An empty optional and an empty text are different things: std::nullopt stands for a field that
  // is a list and is skipped, while "" is a typed field left blank and is refused.
  Texts height{{"1", ".", "2", "3"}, std::nullopt, "", std::nullopt};
  EXPECT_EQ("Media Height value must be a number.\n\n"
            "Resolution W value must be a whole number.\n\n",
            CQueueEditorForm::CheckTypedTexts(height));
  // Lists of the device's values are not typed into: nothing to refuse.
  Texts lists{{"1", "2", "3", "4"}, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ("", CQueueEditorForm::CheckTypedTexts(lists));
}

TEST_F(Form, LengthsAreShownInTheDisplayUnit) {
  // The second argument is the listed media size that the queue uses; nullptr means there is none,
  // so the text comes from the copy. 10 inches then show as 10 x 25.4 = 254 millimetres.
  EXPECT_EQ("10", inches.LengthText(Length::kMediaWidth, nullptr));
  EXPECT_EQ("15", inches.LengthText(Length::kMediaHeight, nullptr));
  EXPECT_EQ("0.5", inches.LengthText(Length::kOffsetW, nullptr));
  EXPECT_EQ("1", inches.LengthText(Length::kOffsetH, nullptr));
  EXPECT_EQ("254", millimetres.LengthText(Length::kMediaWidth, nullptr));
  EXPECT_EQ("381", millimetres.LengthText(Length::kMediaHeight, nullptr));
  EXPECT_EQ("12.7", millimetres.LengthText(Length::kOffsetW, nullptr));
  EXPECT_EQ("25.4", millimetres.LengthText(Length::kOffsetH, nullptr));
}

// What counts is the number shown, not its spelling or a tolerance. 16.5354 inches show as
// 419.99916 mm, so typing 420 is a change and stores 420 / 25.4, whereas "419,99916" is the number
// already shown and leaves the stored value alone.
TEST_F(Form, ARetypedLengthIsAChangeWhenItShowsAnotherValue) {
  struct Case {
    int units;
    const char* inFile;  // inches, each of the four lengths
    const char* shown;
    const char* typed;
    bool changed;
  };
  const Case cases[] = {
      {kUnitMm, "16.5354", "419.99916", "420", true},  // as a six-digit file left 420 mm
      {kUnitMm, "16.5354", "419.99916", "419,99916", false},
      {kUnitMm, "16.535433070866144", "420", "420.0", false},
      {kUnitInch, "10", "10", "10.0005", true},  // closer than a thousandth, yet another value
      {kUnitInch, "10", "10", "10.000", false},
      {kUnitInch, "10.0005", "10.0005", "10", true},
  };
  ScratchHome folder;
  const std::string path = folder.File("Plates.ini");
  for (Length field : kFields) {
    for (const Case& c : cases) {
      const std::string value = c.inFile;
      // The values come from a file rather than from setters, so the copy holds what the parser
      // made of the digits and starts out unmodified. MediaType=0 makes it a custom size, whose
      // width and height are the copy's own.
      WriteFile(path, "[PageLayout]\nMediaType=0\nMediaSizeX=" + value + "\nMediaSizeY=" + value +
                          "\nPositionOffsetX=" + value + "\nPositionOffsetY=" + value + "\n");
      ASSERT_TRUE(copy.LoadQueue(wxString::FromUTF8(path)));
      const double before = Stored(field);
      CQueueEditorForm& form = c.units == kUnitMm ? millimetres : inches;
      EXPECT_EQ(c.shown, form.LengthText(field, nullptr)) << c.inFile;

      EXPECT_TRUE(form.StoreLength(field, c.typed));
      EXPECT_EQ(c.changed, copy.IsModified()) << c.typed << " over " << c.shown;
      double typed = 0;
      ASSERT_TRUE(ReadTypedNumber(c.typed, &typed));
      // An exact comparison on purpose. An unchanged length must keep the very double it had
      // before; writing back the rounded text shown on screen would shift it slightly each time a
      // queue is opened.
      EXPECT_EQ(c.changed ? typed / (c.units == kUnitMm ? 25.4 : 1) : before, Stored(field)) << c.typed;
    }
  }
}

// The file has to keep more digits than the screen shows. 420 mm saved as 16.535433 inches would
// come back as 419.999998, so six decimal places in the file would not be enough for this test.
TEST_F(Form, ATypedLengthReadsBackAsTypedFromTheSavedQueue) {
  struct Case {
    int units;
    const char* typed;
  };
  const Case cases[] = {{kUnitMm, "420"},         {kUnitMm, "297.5"},      {kUnitMm, "0.1"},
                        {kUnitMm, "-12.345"},     {kUnitMm, "508"},        {kUnitInch, "16.535433"},
                        {kUnitInch, "12.34567"},  {kUnitInch, "-0.0625"},  {kUnitInch, "0.001"},
                        {kUnitInch, "1.234567"}};
  ScratchHome folder;
  const wxString path = wxString::FromUTF8(folder.File("Plates.ini"));
  for (Length field : kFields) {
    for (const Case& c : cases) {
      ResetCopy();
      CQueueEditorForm& form = c.units == kUnitMm ? millimetres : inches;
      ASSERT_TRUE(form.StoreLength(field, c.typed));
      ASSERT_TRUE(copy.SaveAs(path));

      // A second document, so that the text shown comes from the file and not from the value still
      // in memory.
      CQueueDocument reloaded;
      ASSERT_TRUE(reloaded.LoadQueue(path));
      CQueueEditorForm reloadedForm(reloaded, devices, c.units);
      EXPECT_EQ(c.typed, reloadedForm.LengthText(field, nullptr)) << "field " << int(field);
      // Shown again as the editor fills its fields: no change.
      EXPECT_TRUE(reloadedForm.StoreLength(field, reloadedForm.LengthText(field, nullptr)));
      EXPECT_FALSE(reloaded.IsModified()) << c.typed;
    }
  }
}

// The text is rounded to six places, trailing zeros are dropped and no exponent is used. 297 /
// 25.4 = 11.69291338... shows as 11.692913, and a tiny negative value shows as "0", without a
// minus sign.
TEST_F(Form, ALengthIsShownWithUpToSixPlaces) {
  const struct {
    double value;
    const char* shown;
  } cases[] = {{10, "10"},
               {0.5, "0.5"},
               {-0.75, "-0.75"},
               {420 / 25.4 * 25.4, "420"},  // the conversion's noise is not shown
               {297 / 25.4, "11.692913"},
               {16.5354 * 25.4, "419.99916"},
               {1e-9, "0"},
               {-1e-9, "0"},
               {1e9, "1000000000"}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, CQueueEditorForm::ShownLength(c.value)) << c.shown;
}

TEST_F(Form, AListedSizeInMillimetresIsShownAsTheListHasIt) {
  // Converting the inches of this entry would give 11.692913 x 25.4 = 296.99999 mm instead of the
  // 297 that the list names, which is why the listed millimetres take precedence.
  const CMediaSize a3 = Media(5, 0, 11.692913, 16.535433, 297, 420);
  copy.SetMediaType(5);
  copy.SetMediaSizeX(11);  // not the list's: the list's size is shown
  EXPECT_EQ("297", millimetres.LengthText(Length::kMediaWidth, &a3));
  EXPECT_EQ("420", millimetres.LengthText(Length::kMediaHeight, &a3));
  EXPECT_EQ("11", inches.LengthText(Length::kMediaWidth, &a3)) << "inches show the copy's";
  EXPECT_EQ("12.7", millimetres.LengthText(Length::kOffsetW, &a3)) << "offsets are the copy's";
  copy.SetMediaType(CQueueEditorForm::kCustomMediaSize);
  // The entry is still passed in but no longer applies, so the copy's own 11 inches are converted:
  // 11 x 25.4 = 279.4.
  EXPECT_EQ("279.4", millimetres.LengthText(Length::kMediaWidth, &a3)) << "a custom size is typed";
}

// The return value tells whether a size was taken over. The choice is made through one form and
// IsSizeTyped asked of the other, because the answer depends on the copy's media type alone.
TEST_F(Form, AChosenMediaSizeSetsTheSizeUnlessItIsCustom) {
  const CMediaSize a3 = Media(5, 0, 11.692913, 16.535433, 297, 420);
  EXPECT_TRUE(inches.IsSizeTyped());
  EXPECT_TRUE(millimetres.ChooseMediaSize(a3));
  EXPECT_EQ(5, copy.GetMediaType());
  EXPECT_EQ(11.692913, copy.GetMediaSizeX());
  EXPECT_EQ(16.535433, copy.GetMediaSizeY());
  EXPECT_FALSE(inches.IsSizeTyped());

  // The custom entry has -1 for its sizes. They must not reach the copy, which keeps the last size
  // as a starting point for typing.
  const CMediaSize custom = Media(0, 0, -1, -1, -1, -1);
  EXPECT_FALSE(millimetres.ChooseMediaSize(custom));
  EXPECT_EQ(CQueueEditorForm::kCustomMediaSize, copy.GetMediaType());
  EXPECT_EQ(11.692913, copy.GetMediaSizeX()) << "the size typed last stays";
  EXPECT_TRUE(inches.IsSizeTyped());
}

TEST_F(Form, TheSizesOfTheConnectedModelAndTheCustomSizeAreOffered) {
  struct Case {
    int id, printer, model;
    bool offered;
  };
  // An entry is offered when its printer number equals the model, and 0 matches 0 alone: an entry
  // for printer 0 disappears once model 0x6104 is given. The entry with id 0, the custom size, is
  // offered whatever the two numbers are.
  for (const Case& c : {Case{1, 0, 0, true}, Case{1, 0, 0x6104, false}, Case{1, 0x6104, 0x6104, true},
                        Case{1, 0x6104, 0, false}, Case{0, 0, 0x6104, true}, Case{0, 0x6104, 0, true}}) {
    const CMediaSize entry = Media(c.id, c.printer, 1, 1, 1, 1);
    EXPECT_EQ(c.offered, CQueueEditorForm::OffersMediaSize(entry, c.model))
        << "id " << c.id << " printer " << c.printer << " model " << c.model;
  }
}

TEST_F(Form, TheDeviceItemIsFoundByTheDeviceValue) {
  for (int device : {0, 1, 2}) {
    copy.SetDevice(device);
    EXPECT_EQ(device, inches.DeviceItem());
  }
  // A queue may name a device that the descriptions do not have. That gives no item instead of a
  // wrong one, and asking leaves the queue's value as it is.
  copy.SetDevice(7);
  EXPECT_EQ(-1, inches.DeviceItem());

  EXPECT_TRUE(inches.ChooseDevice(1));
  EXPECT_EQ(1, copy.GetDevice());
  // With three devices the items run from 0 to 2. Anything outside, including the -1 of an empty
  // selection, is refused and leaves the earlier choice standing.
  for (int item : {-1, 3, 99}) {
    EXPECT_FALSE(inches.ChooseDevice(item)) << item;
    EXPECT_EQ(1, copy.GetDevice()) << item;
  }
}

// The capability is passed as a pointer to one of the reader's member functions, which the form
// asks about the device the copy holds at that moment. Changing the copy's device therefore
// changes the answers without a new form.
TEST_F(Form, CapabilitiesAreTheCopysDevices) {
  copy.SetDevice(0);
  EXPECT_TRUE(inches.HasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val));
  copy.SetDevice(1);
  EXPECT_FALSE(inches.HasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val));
  EXPECT_TRUE(inches.HasCapability(&CDeviceTypeReader::IsOverrideJobScreeningEnabled_Val));
  copy.SetDevice(2);
  EXPECT_FALSE(inches.HasCapability(&CDeviceTypeReader::IsOverrideJobScreeningEnabled_Val));
  // The range is 100 to 199, both ends included, and does not depend on the loaded descriptions,
  // which have no such devices. The first element spells out std::pair so that the braces after it
  // can take the same type.
  for (const auto& [device, trapping] :
       {std::pair{0, false}, {99, false}, {100, true}, {150, true}, {199, true}, {200, false}})
    EXPECT_EQ(trapping, CQueueEditorForm::IsTrappingDevice(device)) << device;
}

// Asking for the offered frequency also corrects the copy when the value has to move. On device 2,
// 90 goes to 85 because that is 5 away and 100 is 10 away; values beyond either end go to the
// outermost one, 10 to 60 and 500 to 100. A value that is offered leaves the copy unmodified, so
// merely showing a queue does not make it look edited.
TEST_F(Form, AFrequencyTheDeviceDoesNotOfferMovesToTheNearestItOffers) {
  struct Case {
    int device;
    double value, shown;
    bool stored;  // the copy took the shown value
  };
  const Case cases[] = {
      {0, 77, 77, false},    // typed frequencies stay as they are
      {2, 85, 85, false},    // offered
      {2, 90, 85, true},     // the nearest
      {2, 97, 100, true},
      {2, 10, 60, true},
      {2, 500, 100, true},
  };
  for (const Case& c : cases) {
    copy.SetDevice(c.device);
    copy.SetFrequencyLPI(c.value);
    copy.SetModified(false);
    EXPECT_EQ(c.shown, inches.OfferedFrequency(c.device, c.value)) << c.device << " " << c.value;
    EXPECT_EQ(c.stored ? c.shown : c.value, copy.GetFrequencyLPI()) << c.device << " " << c.value;
    EXPECT_EQ(c.stored, copy.IsModified()) << c.device << " " << c.value;
  }
}

TEST_F(Form, AFrequencyOrResolutionTextStoresItsNumberOrNothing) {
  // Each text as the field holds it, and what the copy then holds: a text
  // that is no number (of the field's kind) leaves the value before it.
  struct Case {
    const char* text;
    // 99 here and 0 in the resolution below mean that the text is refused. A case must therefore
    // not type either number, as the checks could not tell it from a refusal.
    double frequency;
    int resolution;
  };
  const Case cases[] = {{"133,3", 133.3, 0},  {"133.3", 133.3, 0},   {"150", 150, 150},
                        {" 1200 ", 1200, 1200}, {"1.2e3", 1200, 1200}, {"", 99, 0},
                        {"abc", 99, 0},        {"150 lpi", 99, 0},    {"1.5.2", 99, 0},
                        {"-", 99, 0}};
  for (const Case& c : cases) {
    // The copy is given known values before each case, with different ones for the two axes, so
    // that a refused text is seen to leave them and a mix-up of X and Y shows. "133,3" is a
    // frequency but no resolution, while "1.2e3" is whole and serves as both.
    copy.SetFrequencyLPI(99);
    copy.SetResolutionX(700);
    copy.SetResolutionY(800);
    EXPECT_EQ(c.frequency != 99, inches.StoreFrequencyText(c.text)) << '"' << c.text << '"';
    EXPECT_EQ(c.frequency, copy.GetFrequencyLPI()) << '"' << c.text << '"';
    EXPECT_EQ(c.resolution != 0, inches.StoreResolutionText(true, c.text)) << '"' << c.text << '"';
    EXPECT_EQ(c.resolution != 0, inches.StoreResolutionText(false, c.text)) << '"' << c.text << '"';
    EXPECT_EQ(c.resolution ? c.resolution : 700, copy.GetResolutionX()) << '"' << c.text << '"';
    EXPECT_EQ(c.resolution ? c.resolution : 800, copy.GetResolutionY()) << '"' << c.text << '"';
  }
}

// As with the frequency, asking moves the copy's value to the nearest one offered, separately for
// each axis: on device 0 a vertical 1000 becomes 1200, being 200 away from it and 400 from 600.
// The same 1200 on device 2 goes down to 600.
TEST_F(Form, AResolutionTheDeviceDoesNotOfferMovesToTheNearest) {
  struct Case {
    int device;
    bool horizontal;
    int dpi, shown;
  };
  const Case cases[] = {
      {0, false, 600, 600},  {0, false, 1200, 1200}, {0, false, 1000, 1200}, {0, false, 300, 600},
      {0, true, 600, 1200},  {2, false, 1200, 600},  {2, true, 1200, 1200},
  };
  for (const Case& c : cases) {
    copy.SetDevice(c.device);
    // The axis not under test gets a value the device offers, 1200 across or 600 down, so any
    // change seen in it would come from the wrong axis being written.
    copy.SetResolutionX(c.horizontal ? c.dpi : 1200);
    copy.SetResolutionY(c.horizontal ? 600 : c.dpi);
    EXPECT_EQ(c.shown, inches.OfferedResolution(c.device, c.horizontal))
        << c.device << (c.horizontal ? " W " : " H ") << c.dpi;
    EXPECT_EQ(c.shown, c.horizontal ? copy.GetResolutionX() : copy.GetResolutionY())
        << c.device << (c.horizontal ? " W " : " H ") << c.dpi;
    EXPECT_EQ(c.horizontal ? 600 : 1200, c.horizontal ? copy.GetResolutionY() : copy.GetResolutionX())
        << "the other axis stays";
  }
}

TEST_F(Form, ATypedResolutionStaysAsItIs) {
  ScratchHome folder;
  DeviceDescription typedDevice;
  typedDevice.name = "Typed";
  // This switch is what the test is about: with it, the lists below do not bind the user. Without
  // it, 1000 would move to 1200 and 777 to 600, the nearest values listed.
  typedDevice.resolutionEditable = true;
  typedDevice.defaultYId = 0;
  typedDevice.defaultX = {1200, 300, 2400};
  typedDevice.defaultY = {600, 300, 2400};
  typedDevice.resolutionsX = {{1200, 300, 2400}};
  typedDevice.resolutionsY = {{600, 300, 2400}};
  typedDevice.frequencies.clear();
  WriteFile(folder.File("Devices.xml"), DevicesXml({typedDevice}));
  CDeviceTypeReader typed;
  ASSERT_EQ(1, typed.LoadFile(wxString::FromUTF8(folder.File("Devices.xml"))));
  // A form of its own over the same copy, because the fixture's forms are tied to the real device
  // descriptions.
  CQueueEditorForm form(copy, typed, kUnitInch);
  copy.SetResolutionX(1000);
  copy.SetResolutionY(777);
  EXPECT_EQ(1000, form.OfferedResolution(0, true));
  EXPECT_EQ(777, form.OfferedResolution(0, false));
  EXPECT_EQ(1000, copy.GetResolutionX());
  EXPECT_EQ(777, copy.GetResolutionY());
}

TEST_F(Form, TheRotationItemAndItsPreviewPicture) {
  struct Case {
    int rotation;
    bool negate, mirror;
    int item;
    const char* picture;
  };
  // The picture name is put together from negate or positive, an optional mirror part and the
  // angle. Type 4 has the automatic picture but no item of its own, and types outside 0 to 4 have
  // neither, so an odd value in a queue file selects nothing.
  const Case cases[] = {
      {0, false, false, 0, "Images/Misc/positive_auto.png"},
      {1, false, false, 1, "Images/Misc/positive_90.png"},
      {2, true, false, 2, "Images/Misc/negate_180.png"},
      {3, true, true, 3, "Images/Misc/negate_mirror_270.png"},
      {3, false, true, 3, "Images/Misc/positive_mirror_270.png"},
      {4, false, false, -1, "Images/Misc/positive_auto.png"},  // automatic: no item
      {5, false, false, -1, ""},
      {-1, false, false, -1, ""},
  };
  for (const Case& c : cases) {
    copy.SetRotateType(c.rotation);
    copy.SetNegate(c.negate);
    copy.SetMirror(c.mirror);
    EXPECT_EQ(c.item, inches.RotationItem(4)) << c.rotation;
    EXPECT_EQ(c.picture, inches.RotationImageName()) << c.rotation;
  }
  copy.SetRotateType(3);
  // The argument is the number of items in the choice. With three of them the last index is 2, so
  // rotation 3 has to give -1 rather than an index past the end.
  EXPECT_EQ(-1, inches.RotationItem(3)) << "an item the choice does not have";
}

// Removal is refused for two particular kinds and allowed for the rest, including kind 0, so an
// entry with an unset kind can still be taken out.
TEST_F(Form, ProcessInksAndTheOtherColoursCannotBeRemoved) {
  for (const auto& [kind, removable] :
       {std::pair{long(kSepKindProcess), false}, {long(kSepKindOtherColors), false},
        {long(kSepKindUser), true}, {0L, true}}) {
    CPrintSepertation separation;
    separation.m_kind = kind;
    EXPECT_EQ(removable, CQueueEditorForm::IsRemovable(separation)) << kind;
  }
  // The default queue: its process inks and other-colours entry stay.
  CPrintSepertationList* separations = copy.GetSeparations();
  ASSERT_NE(nullptr, separations);
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_GT(separations->GetCount(), 0u);
  for (const CPrintSepertation* separation : *separations)
    EXPECT_FALSE(CQueueEditorForm::IsRemovable(*separation)) << separation->m_name;
}

}  // namespace
