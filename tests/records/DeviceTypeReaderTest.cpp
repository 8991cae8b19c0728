/*
 * Checks a reader that turns an XML list of devices into lookups for resolutions, screen
 * frequencies and angles. The fixture writes one device file and loads it before each test, so the
 * tests share the same data but not the same reader. Devices are found either by value code, where
 * the first match wins, or by position in the file. The tests fix which attributes and elements
 * count, what a failed lookup returns and logs, and when the default entry answers in place of a
 * listed one. A separate test loads broken files over good ones.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceTypeReader.h"
#include "TestSupport.h"

namespace {

const char kDevices[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<RipDevices>
  <!-- a device with everything editable -->
  <Device id="0" value="10" name="Alpha" EnableSeparations="1" FrequencyEditable="1"
          ResolutionEditable="1" EnableOverrideScreening="1">
    <ResolutionX value="600" max="2400" min="300"/>
    <ResolutionX value="1200"/>
    <DefaultResolutionX value="1200" max="2400" min="300" id="1"/>
    <ResolutionY value="1200"/>
    <ResolutionY value="2400"/>
    <DefaultResolutionY value="999" id="7"/>
    <DefaultResolutionY value="600" max="1200" min="600" id="0"/>
    <DefaultFrequency value="100" internal="9" max="200" min="50"><Angle value="15"/><Angle value="75"/></DefaultFrequency>
    <Frequency value="133.5" internal="3" max="180" min="90">
      <Angle value="0"/><ANGLE value="45"/><Angle value="bad"/>
    </Frequency>
    <Frequency value="150" internal="4"><Angle value="22"/></Frequency>
    <Unknown value="1"/>
    text between elements
  </Device>
  <Device id="1" value="20" name="Beta" EnableSeparations="yes" FrequencyEditable="0"
          ResolutionEditable=" 1" EnableOverrideScreening="-3">
    <RESOLUTIONX value="1200"/>
    <ResolutionX value="2400"/>
    <frequency value="60" internal="1"><Angle value="5"/></frequency>
    <Frequency Value="85" internal="2"/>
    <Frequency value="100" internal="0"/>
  </Device>
  <Device EnableSeparations="+" FrequencyEditable="99999999999"/>
  <Device value="10" name="Alpha again"/>
</RipDevices>
)";

class DeviceReader : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Write("Devices.xml", kDevices);
    // A fatal failure in SetUp keeps the test body from running against a half-filled reader.
    ASSERT_EQ(reader.LoadFile(path), 4);
  }

  ScratchFolder folder;
  wxString path;
  CDeviceTypeReader reader;
};

// Plain vectors can be compared with a braced list, and the test framework prints their contents
// on a mismatch.
std::vector<int> Ints(const wxArrayInt& array) { return std::vector<int>(array.begin(), array.end()); }
std::vector<double> Doubles(const wxArrayDouble& array) { return std::vector<double>(array.begin(), array.end()); }

TEST_F(DeviceReader, ListsTheDevicesInFileOrder) {
  EXPECT_TRUE(reader.IsOk());
  EXPECT_EQ(reader.GetDeviceCount(), 4);
  wxArrayInt ids, values;
  wxArrayString names;
  ids.Add(-5);  // appended to, not cleared
  EXPECT_EQ(reader.GetDevicesArray(&ids, &values, &names), 4);
  // The last two devices have no id attribute and read as 0, so ids need not be unique or equal to
  // positions.
  EXPECT_EQ(Ints(ids), (std::vector<int>{-5, 0, 1, 0, 0}));
  EXPECT_EQ(Ints(values), (std::vector<int>{10, 20, 0, 10}));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[2], "<none>");
  // Each array is optional, and the count is returned all the same.
  EXPECT_EQ(reader.GetDevicesArray(nullptr, nullptr, nullptr), 4);
}

// A flag is set when its whole text is a number other than 0 that fits an int. So "-3" counts as
// set, while a word, a leading blank, a lone sign or an overflowing number reads as not set.
TEST_F(DeviceReader, FlagsAreWholeSignedNumbers) {
  EXPECT_TRUE(reader.IsSeparationsEnabled_Val(10));
  EXPECT_TRUE(reader.IsFrequencyEditable_Val(10));
  EXPECT_TRUE(reader.IsResolutionEditable_Val(10));
  EXPECT_TRUE(reader.IsOverrideJobScreeningEnabled_Val(10));
  EXPECT_FALSE(reader.IsSeparationsEnabled_Val(20));       // "yes"
  EXPECT_FALSE(reader.IsResolutionEditable_Val(20));       // " 1"
  EXPECT_TRUE(reader.IsOverrideJobScreeningEnabled_Val(20));  // "-3"
  EXPECT_FALSE(reader.IsFrequencyEditable_Val(20));
  EXPECT_FALSE(reader.IsSeparationsEnabled_Val(0));  // "+"
  EXPECT_FALSE(reader.IsFrequencyEditable_Val(0));   // beyond int
  EXPECT_EQ(reader.GetDeviceName_Val(0), "<none>");
  EXPECT_EQ(reader.GetDeviceName_Val(10), "Alpha");  // the first device with the code
  EXPECT_EQ(reader.GetDeviceId_Val(20), 1);
}

// A queue whose device the descriptions lack is looked up many times a
// second by the editor's controls: only the check says so, once.
TEST_F(DeviceReader, UnknownValueCodesGiveTheFailureResultAndOnlyTheCheckLogsThem) {
  LogCapture log;
  EXPECT_EQ(reader.GetDeviceName_Val(99), "");
  EXPECT_EQ(reader.GetDeviceId_Val(99), -1);
  EXPECT_FALSE(reader.IsSeparationsEnabled_Val(99));
  EXPECT_FALSE(reader.IsFrequencyEditable_Val(99));
  EXPECT_FALSE(reader.IsResolutionEditable_Val(99));
  EXPECT_FALSE(reader.IsOverrideJobScreeningEnabled_Val(99));
  EXPECT_EQ(reader.GetResolutionCount_ValX(99), 0);
  EXPECT_EQ(reader.GetFrequencyCount_Val(99), 0);
  EXPECT_EQ(reader.GetResolutionDefault_ValY(99), nullptr);
  EXPECT_EQ(reader.GetFrequencyDefault_Val(99), nullptr);
  wxArrayInt dpis;
  // For a known device this call replaces the array's contents. The 7 shows that an unknown code
  // leaves them alone, so a caller that reuses an array would still hold the previous device's
  // entries.
  dpis.Add(7);
  reader.GetResolutionsArray_ValX(99, &dpis);
  EXPECT_EQ(Ints(dpis), std::vector<int>{7});  // untouched
  EXPECT_EQ(reader.GetResolutionEditableMax_ValX(99, 1200), 0);
  EXPECT_EQ(reader.GetResolutionNode_ValY(99, 1200), nullptr);
  EXPECT_EQ(reader.GetFrequencyNode_Val(99, 133.5), nullptr);
  EXPECT_EQ(reader.GetFrequencyEditableMin_Val(99, 133.5), 0);
  EXPECT_EQ(reader.GetAnglesArray_Val(99, 133.5, &dpis), 0);
  EXPECT_EQ(reader.GetAngleCount_Val(99, 133.5), 0);
  EXPECT_EQ(reader.GetAngleNode_Val(99, 133.5, 45), nullptr);
  EXPECT_EQ(reader.GetFrequencyClosestInternal_Val(99, 133.5), 0);
  EXPECT_TRUE(log.errors.empty());

  EXPECT_FALSE(reader.CheckDevice_Val(99));
  EXPECT_EQ(log.errors, std::vector<wxString>{"Unsupported device value 99."});
  log.errors.clear();
  EXPECT_TRUE(reader.CheckDevice_Val(20));
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(DeviceReader, Resolutions) {
  wxArrayInt dpis;
  dpis.Add(1);
  EXPECT_EQ(reader.GetResolutionsArray_ValX(10, &dpis), 0);
  // The old 1 is gone, and the default entry is not part of the list: its 1200 adds no second
  // 1200.
  EXPECT_EQ(Ints(dpis), (std::vector<int>{600, 1200}));
  reader.GetResolutionsArray_ValY(10, &dpis);
  EXPECT_EQ(Ints(dpis), (std::vector<int>{1200, 2400}));
  reader.GetResolutionsArray_ValX(20, &dpis);  // element names ignore case
  EXPECT_EQ(Ints(dpis), (std::vector<int>{1200, 2400}));
  EXPECT_EQ(reader.GetResolutionCount_ValY(10), 2);
  EXPECT_EQ(reader.GetResolutionCount_ValY(20), 0);

  const CResolutionData* x = reader.GetResolutionDefault_ValX(10);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->m_dpi, 1200);
  // A default entry takes its number from the id attribute, whereas a listed entry is numbered by
  // its position, as the 2400 entry below shows.
  EXPECT_EQ(x->m_number, 1);
  const CResolutionData* y = reader.GetResolutionDefault_ValY(10);  // the later default wins
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->m_dpi, 600);
  EXPECT_EQ(y->m_text, "600");
  // Alpha's resolution is editable, so the limits come from the default entry and the resolution
  // passed in, here 0, need not be listed.
  EXPECT_EQ(reader.GetResolutionEditableMax_ValX(10, 0), 2400);
  EXPECT_EQ(reader.GetResolutionEditableMin_ValX(10, 0), 300);
  EXPECT_EQ(reader.GetResolutionEditableMax_ValY(10, 0), 1200);
  EXPECT_EQ(reader.GetResolutionEditableMin_ValY(10, 0), 600);

  LogCapture log;
  // Beta is a known device, but with no Y default and no Y entries the result is 0 and both
  // messages are logged, the device one first.
  EXPECT_EQ(reader.GetResolutionEditableMax_ValY(20, 600), 0);  // no default entry
  EXPECT_EQ(log.errors, (std::vector<wxString>{"Unsupported device value 20.",
                                                "Unsupported resolution value 600 for device value 20."}));

  const CResolutionData* entry = reader.GetResolutionNode_ValY(10, 2400);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_number, 1);
  EXPECT_EQ(entry->m_max, 180);  // absent limits
  EXPECT_EQ(entry->m_min, 0);
  EXPECT_EQ(reader.GetResolutionId_ValX(10, 1200), 1);
  // 2400 appears on the X axis only as a limit, and limits are not entries. The same holds for 300
  // below.
  EXPECT_EQ(reader.GetResolutionId_ValX(10, 2400), -1);
  EXPECT_EQ(reader.GetResolutionNode_ValX(10, 300), nullptr);
}

TEST_F(DeviceReader, ClosestResolutionIsAlwaysARealEntry) {
  // The nearest entry wins: for 1000 the distances are 400 to 600 and 200 to 1200, so 1200 is
  // chosen. For 900 both are 300 away and the first is kept. The smallest int is written as a
  // subtraction because its digits alone do not fit an int, and its distance to 600 does not fit
  // one either. A result of 666 with number -1 means that there was nothing to choose from.
  const struct {
    int value;
    bool xAxis;
    int wanted;
    double result;
    int number;
  } cases[] = {
      {10, true, 1200, 1200, 1},  {10, true, 1000, 1200, 1}, {10, true, 300, 600, 0},
      {10, true, 700, 600, 0},    {10, true, 900, 600, 0},   // equally near: the first
      {10, true, -2147483647 - 1, 600, 0},                    // no overflow on extreme values
      {10, false, 1800, 1200, 0}, {10, false, 5000, 2400, 1}, {20, false, 600, 666, -1},  // no Y entries
      {99, true, 600, 666, -1},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // No case expects 42, so the check proves that the number is written on failure too.
    int number = 42;
    const double result = c.xAxis ? reader.GetResolutionClosestValue_ValX(c.value, c.wanted, &number)
                                  : reader.GetResolutionClosestValue_ValY(c.value, c.wanted, &number);
    EXPECT_EQ(result, c.result) << c.value << " " << c.wanted;
    EXPECT_EQ(number, c.number) << c.value << " " << c.wanted;
  }
  EXPECT_EQ(reader.GetResolutionClosestValue_ValX(10, 650), 600);  // the number is optional
}

TEST_F(DeviceReader, Frequencies) {
  wxArrayDouble lpis;
  lpis.Add(1);
  EXPECT_EQ(reader.GetFrequencysArray_Val(10, &lpis), 0);
  // As with resolutions, the array is replaced and the default of 100 lpi is left out.
  EXPECT_EQ(Doubles(lpis), (std::vector<double>{133.5, 150}));
  // A "Value" attribute is not "value": the entry reads the absent text "0".
  reader.GetFrequencysArray_Val(20, &lpis);
  // The text "0" is a valid number, so this entry stays in the list as 0 lpi.
  EXPECT_EQ(Doubles(lpis), (std::vector<double>{60, 0, 100}));
  EXPECT_EQ(reader.GetFrequencyCount_Val(20), 3);

  const CFrequencyData* fallback = reader.GetFrequencyNode_Id(1, 1);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->m_text, "0");
  EXPECT_EQ(fallback->m_internal, 2);

  const CFrequencyData* byDefault = reader.GetFrequencyDefault_Val(10);
  ASSERT_NE(byDefault, nullptr);
  EXPECT_EQ(byDefault->m_lpi, 100);
  EXPECT_EQ(byDefault->m_index, 0);
  EXPECT_EQ(byDefault->m_internal, 9);

  // Frequencies match within a small tolerance: 0.0004 away is still the 133.5 entry, while 0.002
  // away, tried below, is not. The entry comes back with its own text, not the wanted value.
  const CFrequencyData* node = reader.GetFrequencyNode_Val(10, 133.5004);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_text, "133.5");
  EXPECT_EQ(node->m_max, 180);
  EXPECT_EQ(node->m_min, 90);
  EXPECT_EQ(reader.GetFrequencyId_Val(10, 150), 1);
  LogCapture log;
  EXPECT_EQ(reader.GetFrequencyId_Val(10, 133.502), -1);
  EXPECT_EQ(log.errors, std::vector<wxString>{"Unsupported frequency value 133.502000 for device value 10."});
}

TEST_F(DeviceReader, FrequencyNumbersIgnoreTheLocale) {
  NumericLocale comma(kCommaLocale);
  // Without the locale the test would run under the usual decimal point and pass without proving
  // anything.
  if (!comma.ok()) GTEST_SKIP() << kCommaLocale << " is not installed";
  // SetUp has parsed the file under the earlier locale, so it must be loaded again for the comma
  // to matter.
  ASSERT_EQ(reader.LoadFile(path), 4);
  wxArrayDouble lpis;
  reader.GetFrequencysArray_Val(10, &lpis);
  EXPECT_EQ(Doubles(lpis), (std::vector<double>{133.5, 150}));
  const wxString comma133 = folder.Write(
      "comma.xml", "<RipDevices><Device><Frequency value='133,5'/><Frequency value='150'/></Device></RipDevices>");
  ASSERT_EQ(reader.LoadFile(comma133), 1);
  reader.GetFrequencysArray_Val(0, &lpis);
  EXPECT_EQ(Doubles(lpis), std::vector<double>{150});  // "133,5" is no XML number
  // The unreadable frequency is left out of the array but keeps its place among the entries. 150
  // is therefore item 0 of the array and entry 1 of the device, and the two indices must not be
  // mixed.
  EXPECT_EQ(reader.GetFrequencyNode_Id(0, 1)->m_index, 1);
}

TEST_F(DeviceReader, ClosestFrequency) {
  // A match within the tolerance returns the wanted value itself, 133.5004. Otherwise the nearest
  // entry is returned without its fraction: 140 is 6.5 from 133.5 and 10 from 150, which gives
  // 133.
  const struct {
    int value;
    double wanted;
    double result;
    int index;
  } cases[] = {{10, 133.5004, 133.5004, 0}, {10, 140, 133, 0},  // whole part of the nearer entry
               {10, 149.9, 150, 1},         {10, 1000, 150, 1},   // far away: still a real entry
               {10, 10, 133, 0},            {20, 70, 60, 0},     {99, 100, 666, -1},
               {0, 100, 666, -1}};  // a device without frequencies
  for (const auto& c : cases) {
    LogCapture log;
    int index = 42;
    EXPECT_DOUBLE_EQ(reader.GetFrequencyClosestValue_Val(c.value, c.wanted, &index), c.result) << c.wanted;
    EXPECT_EQ(index, c.index) << c.wanted;
  }
}

TEST_F(DeviceReader, ClosestInternalScreenCode) {
  // For Beta, 85 is 25 from 60, 85 from 0 and 15 from 100, so entry 2 with code 0 is chosen. Code
  // 0 is also the result when nothing is found, so a caller must look at the index, which is then
  // -1. Unlike the closest value above, lpiOut keeps the fraction and gives 133.5.
  const struct {
    int value;
    double wanted;
    int code;
    int index;
    double lpiOut;
  } cases[] = {{10, 150.0005, 4, 1, -1},  // exact: lpiOut is not written
               {10, 140, 3, 0, 133.5},    {10, 1000, 4, 1, 150},  {10, 0, 3, 0, 133.5},
               {20, 85, 0, 2, 100},        // the "Value" entry reads 0 lpi
               {20, 61, 1, 0, 60},         {0, 100, 0, -1, 666}, {99, 100, 0, -1, 666}};
  for (const auto& c : cases) {
    LogCapture log;
    int index = 42;
    // No frequency is -1, so the value shows whether the call wrote to lpiOut. A caller that needs
    // it after an exact match must fill it in beforehand.
    double lpiOut = -1;
    EXPECT_EQ(reader.GetFrequencyClosestInternal_Val(c.value, c.wanted, &index, &lpiOut), c.code) << c.wanted;
    EXPECT_EQ(index, c.index) << c.wanted;
    EXPECT_DOUBLE_EQ(lpiOut, c.lpiOut) << c.wanted;
  }
  LogCapture log;
  // 60 is 73.5 from 133.5 and 90 from 150, so the first entry's code 3 is returned.
  EXPECT_EQ(reader.GetFrequencyClosestInternal_Val(10, 60), 3);  // out-parameters are optional
  EXPECT_TRUE(log.errors.empty());
  reader.GetFrequencyClosestInternal_Val(99, 100.5);
  EXPECT_TRUE(log.errors.empty());  // an unknown device is told by CheckDevice_Val
}

TEST_F(DeviceReader, LimitsAndAnglesComeFromTheDefaultWhenTheFrequencyIsEditable) {
  // 12345 is no listed frequency. It is not looked up, because an editable device answers from its
  // default entry.
  EXPECT_EQ(reader.GetFrequencyEditableMin_Val(10, 12345), 50);
  EXPECT_EQ(reader.GetFrequencyEditableMax_Val(10, 12345), 200);
  EXPECT_EQ(reader.GetFrequencyEditableMax_Val(20, 60), 180);
  EXPECT_EQ(reader.GetFrequencyEditableMin_Val(20, 60), 0);
  {
    LogCapture log;
    // 61 is not within the tolerance of 60, so the lookup fails, returns 0 and logs two messages.
    EXPECT_EQ(reader.GetFrequencyEditableMax_Val(20, 61), 0);
    EXPECT_EQ(log.errors.size(), 2u);
  }

  wxArrayInt angles;
  angles.Add(1);
  EXPECT_EQ(reader.GetAnglesArray_Val(10, 133.5, &angles), 0);
  // Angles are appended, unlike resolutions and frequencies, so callers must clear the array
  // themselves. They are the default's 15 and 75, although 133.5 lists angles of its own.
  EXPECT_EQ(Ints(angles), (std::vector<int>{1, 15, 75}));  // appended
  EXPECT_EQ(reader.GetAngleCount_Val(10, 0), 2);
  const CAngleData* angle = reader.GetAngleNode_Val(10, 0, 75);
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->m_index, 1);
  EXPECT_EQ(angle->m_text, "75");
  LogCapture log;
  // 45 is listed under 133.5, but the search runs over the default's angles and does not find it.
  EXPECT_EQ(reader.GetAngleNode_Val(10, 100, 45), nullptr);
  EXPECT_EQ(log.errors, std::vector<wxString>{"Unsupported angle value 45 in frequency 100.000000 for device value 10."});

  // Angles under a fixed-frequency device are never read.
  angles.Clear();
  reader.GetAnglesArray_Val(20, 60, &angles);
  EXPECT_TRUE(angles.empty());
  EXPECT_EQ(reader.GetAngleCount_Val(20, 60), 0);
}

TEST_F(DeviceReader, AnglesAreReadOnlyUnderTheDefaultAndFirstFrequency) {
  const CFrequencyData* first = reader.GetFrequencyNode_Id(0, 0);
  ASSERT_NE(first, nullptr);
  // The unreadable angle is kept as an entry, so it still counts and holds its position. It reads
  // as 0 degrees, and its text alone tells it from a real 0.
  ASSERT_EQ(first->m_angles.GetCount(), 3u);
  EXPECT_EQ(first->m_angles.Item(1)->GetData()->m_degrees, 45);  // "ANGLE" matches too
  EXPECT_EQ(first->m_angles.Item(2)->GetData()->m_degrees, 0);   // "bad"
  EXPECT_EQ(first->m_angles.Item(2)->GetData()->m_text, "bad");
  // The file gives 150 an angle of 22, but it is the second frequency. Beta's first frequency has
  // one too, which is skipped because its frequency is not editable.
  EXPECT_EQ(reader.GetFrequencyNode_Id(0, 1)->m_angles.GetCount(), 0u);
  EXPECT_EQ(reader.GetFrequencyNode_Id(1, 0)->m_angles.GetCount(), 0u);
}

TEST_F(DeviceReader, LookupsByPosition) {
  EXPECT_EQ(reader.GetDeviceVal_Id(0), 10);
  // Position 3 reaches the second device with code 10, which lookups by code cannot. Positions
  // count from 0 in file order and are not the id attribute, which that device lacks.
  EXPECT_EQ(reader.GetDeviceVal_Id(3), 10);
  EXPECT_TRUE(reader.IsResolutionEditable_Id(0));
  EXPECT_FALSE(reader.IsFrequencyEditable_Id(1));
  EXPECT_EQ(reader.GetResolutionDefault_IdX(0)->m_dpi, 1200);
  EXPECT_EQ(reader.GetResolutionDefault_IdY(0)->m_dpi, 600);
  EXPECT_EQ(reader.GetFrequencyDefault_Id(0)->m_lpi, 100);
  EXPECT_EQ(reader.GetResolutionNode_IdX(0, 1)->m_dpi, 1200);
  EXPECT_EQ(reader.GetResolutionValue_IdX(0, 0), 600);
  EXPECT_EQ(reader.GetResolutionValue_IdY(0, 1), 2400);  // numbered within its own list
  EXPECT_EQ(reader.GetFrequencyValue_Id(0, 1), 150);

  wxArrayInt angles;
  reader.GetAnglesArray_Id(0, 1, &angles);  // editable: the default frequency's angles
  EXPECT_EQ(Ints(angles), (std::vector<int>{15, 75}));
  // The frequency position is ignored for an editable device, so even 99 gives the default's two
  // angles.
  EXPECT_EQ(reader.GetAngleCount_Id(0, 99), 2);
  EXPECT_EQ(reader.GetAngleNode_Id(0, 5, 1)->m_degrees, 75);
  EXPECT_EQ(reader.GetAngleCount_Id(1, 0), 0);

  LogCapture log;
  EXPECT_EQ(reader.GetDeviceVal_Id(4), -1);
  // One failed call logs the same message twice, so the check must come before the further lookups
  // add theirs.
  EXPECT_EQ(log.errors, (std::vector<wxString>{"Unsupported device id 4.", "Unsupported device id 4."}));
  EXPECT_EQ(reader.GetDeviceVal_Id(-1), -1);
  EXPECT_FALSE(reader.IsResolutionEditable_Id(9));
  EXPECT_EQ(reader.GetResolutionDefault_IdX(1), nullptr);  // Beta has no default
  EXPECT_EQ(reader.GetFrequencyDefault_Id(1), nullptr);
  // Alpha has two X entries, so position 2 is the first one past the end.
  EXPECT_EQ(reader.GetResolutionValue_IdX(0, 2), -1);
  EXPECT_EQ(reader.GetResolutionNode_IdY(1, 0), nullptr);
  EXPECT_EQ(reader.GetFrequencyValue_Id(0, -1), -1);
  log.errors.clear();
  EXPECT_EQ(reader.GetAngleNode_Id(0, 0, 2), nullptr);
  // The message gives the positions that were passed in, not degrees or lpi, and does so even
  // though the angles searched are the default's.
  EXPECT_EQ(log.errors, std::vector<wxString>{"Unsupported angle id 2 in frequency 0 for device id 0."});
  angles.Clear();
  reader.GetAnglesArray_Id(7, 0, &angles);
  EXPECT_TRUE(angles.empty());
}

TEST(DeviceReaderFiles, BadFilesLeaveTheReaderNotOk) {
  ScratchFolder folder;
  // A count of 0 does not tell a failure from an empty list: a readable file with another root
  // gives no devices but leaves the reader ok. Root and device names match in any case here, so
  // lowercase.xml gives both of its devices.
  const struct {
    const char* name;
    const char* text;  // null: no file at all
    int count;
    bool ok;
  } cases[] = {
      {"missing.xml", nullptr, 0, false},
      {"truncated.xml", "<RipDevices><Device value='1'><Frequency value='1", 0, false},
      {"empty.xml", "", 0, false},
      {"binary.xml", "\x01\x02\xff\xfe garbage", 0, false},
      {"otherroot.xml", "<Devices><Device value='1'/></Devices>", 0, true},
      {"lowercase.xml", "<ripdevices><device value='1'/><DEVICE value='2'/></ripdevices>", 2, true},
  };
  for (const auto& c : cases) {
    const wxString path = c.text ? folder.Write(c.name, c.text) : folder.File(c.name);
    LogCapture log;
    CDeviceTypeReader reader;
    EXPECT_FALSE(reader.IsOk());
    // Loading good devices first makes the count below meaningful, since a failed load that kept
    // them would still report 4.
    EXPECT_EQ(reader.LoadFile(folder.Write("good.xml", kDevices)), 4);
    EXPECT_EQ(reader.LoadFile(path), c.count) << c.name;
    EXPECT_EQ(reader.IsOk(), c.ok) << c.name;
    EXPECT_EQ(reader.GetDeviceCount(), c.count) << c.name;  // the earlier devices are gone
  }
}

}  // namespace
