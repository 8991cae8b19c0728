// The description files that the build installs into the support folder
// load with their readers and agree with what the rest of the system
// accepts (rasteriser devices and screens, print-file resolutions, the
// default queue).
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceTypeReader.h"
#include "QueueDocument.h"
#include "SupportFolder.h"
#include "TestSupport.h"

namespace {

class InstalledData : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VARNIXRIP_SUPPORT_DIR", VARNIX_STAGE_SUPPORT_DIR, 1); }
  static wxString DataFile(const char* name) { return wxString::FromUTF8(varnix::SupportPath(std::string("Data/") + name)); }
};

// The lpi of the threshold screen that the dithering device picks for a
// screen code: 1 the 60 lpi screen, 2 the 85 lpi one, any other the 100 lpi one.
double DitherScreenLpi(int code) { return code == 1 ? 60 : code == 2 ? 85 : 100; }

TEST_F(InstalledData, DevicesMatchTheRasteriserAndThePrintFileWriter) {
  LogCapture log;
  CDeviceTypeReader reader;
  ASSERT_EQ(reader.LoadFile(DataFile("Devices.xml")), 3);
  ASSERT_TRUE(reader.IsOk());
  wxArrayInt ids, values;
  wxArrayString names;
  reader.GetDevicesArray(&ids, &values, &names);
  EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{0, 1, 2}));  // ids are positions
  EXPECT_EQ(names[0], "Separated");
  EXPECT_EQ(names[1], "Grayscale");
  EXPECT_EQ(names[2], "Grayscale (OrvoDither)");

  for (int value : {0, 1, 2}) {
    SCOPED_TRACE(value);
    wxArrayInt xs, ys;
    reader.GetResolutionsArray_ValX(value, &xs);
    reader.GetResolutionsArray_ValY(value, &ys);
    ASSERT_FALSE(xs.empty());
    ASSERT_FALSE(ys.empty());
    // The print-file writer takes 1200 x 1200 and 1200 x 600 dpi only; the
    // dithering screens are built for 1200 x 600.
    for (int x : xs) EXPECT_EQ(x, 1200);
    for (int y : ys) EXPECT_TRUE(value == 2 ? y == 600 : y == 600 || y == 1200) << y;
    // Every listed resolution passes the queue editor's check against the
    // default entry's limits.
    for (int x : xs) {
      EXPECT_GE(x, reader.GetResolutionEditableMin_ValX(value, x));
      EXPECT_LE(x, reader.GetResolutionEditableMax_ValX(value, x));
    }
    for (int y : ys) {
      EXPECT_GE(y, reader.GetResolutionEditableMin_ValY(value, y));
      EXPECT_LE(y, reader.GetResolutionEditableMax_ValY(value, y));
    }

    const CFrequencyData* byDefault = reader.GetFrequencyDefault_Val(value);
    ASSERT_NE(byDefault, nullptr);
    ASSERT_EQ(reader.GetFrequencyCount_Val(value), int([&] {
                wxArrayDouble lpis;
                reader.GetFrequencysArray_Val(value, &lpis);
                return lpis.size();
              }()));  // every frequency is a number
    for (int i = 0; i < reader.GetFrequencyCount_Val(value); ++i) {
      const CFrequencyData* entry = reader.GetFrequencyNode_Id(value, i);  // position == value code here
      ASSERT_NE(entry, nullptr);
      if (reader.IsFrequencyEditable_Val(value)) {
        EXPECT_GE(entry->m_lpi, byDefault->m_min);
        EXPECT_LE(entry->m_lpi, byDefault->m_max);
      } else {
        EXPECT_EQ(DitherScreenLpi(entry->m_internal), entry->m_lpi);  // the code picks its own screen
      }
    }
    if (reader.IsFrequencyEditable_Val(value)) {
      wxArrayInt angles;
      reader.GetAnglesArray_Val(value, 100, &angles);
      for (int angle : {0, 15, 45, 75})  // the default queue's angles are all recommended
        EXPECT_NE(std::find(angles.begin(), angles.end(), angle), angles.end()) << angle;
    }
  }
  EXPECT_FALSE(reader.IsSeparationsEnabled_Val(2));
  EXPECT_TRUE(reader.IsSeparationsEnabled_Val(0));
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(InstalledData, TheDefaultQueueFitsTheDevices) {
  CDeviceTypeReader reader;
  ASSERT_EQ(reader.LoadFile(DataFile("Devices.xml")), 3);
  CQueueDocument queue;
  queue.CreateNewQueue();
  LogCapture log;
  int index = -1;
  EXPECT_EQ(reader.GetDeviceId_Val(queue.GetDevice()), 2);
  EXPECT_EQ(reader.GetFrequencyClosestInternal_Val(queue.GetDevice(), queue.GetFrequencyLPI(), &index), 0);
  EXPECT_GE(index, 0);
  EXPECT_EQ(DitherScreenLpi(reader.GetFrequencyClosestInternal_Val(2, 60)), 60);
  EXPECT_EQ(DitherScreenLpi(reader.GetFrequencyClosestInternal_Val(2, 85)), 85);
  EXPECT_EQ(DitherScreenLpi(reader.GetFrequencyClosestInternal_Val(2, 133)), 100);
  for (int value : {0, 1, 2}) {
    int number = -1;
    EXPECT_EQ(reader.GetResolutionClosestValue_ValX(value, queue.GetResolutionX(), &number), 1200);
    EXPECT_EQ(reader.GetResolutionClosestValue_ValY(value, queue.GetResolutionY(), &number), 600);
  }
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace
