// The description files that the build installs into the support folder
// load with their readers and agree with what the rest of the system
// accepts (rasteriser devices and screens, print-file resolutions, the
// default queue).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "CalibrationReader.h"
#include "DeviceTypeReader.h"
#include "MediaSizeReader.h"
#include "MediaTypes.h"
#include "QueueDocument.h"
#include "RecommendedAngles.h"
#include "SupportFolder.h"
#include "TestSupport.h"

namespace {

class InstalledData : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VARNIXRIP_SUPPORT_DIR", VARNIX_STAGE_SUPPORT_DIR, 1); }
  static wxString DataFile(const char* name) { return SupportFile(std::string("Data/") + name); }
  static wxString SupportFile(const std::string& name) { return wxString::FromUTF8(varnix::SupportPath(name)); }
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

// USB product ids of the models and the id of the custom size.
const int kModels[] = {24836, 24839, 24840, 24841, 20739};
constexpr int kCustomSize = 0;
double TMediaLengths::*const kLengths[] = {&TMediaLengths::width,      &TMediaLengths::height,
                                           &TMediaLengths::marginLeft, &TMediaLengths::marginRight,
                                           &TMediaLengths::marginTop,  &TMediaLengths::marginBottom};

TEST_F(InstalledData, MediaSizesAgreeInBothUnitsAndFitTheirModels) {
  LogCapture log;
  CMediaSizeReader inches(kUnitInch), mm(kUnitMm);
  const int count = inches.LoadFile(DataFile("MediaSizes.xml"));
  ASSERT_GT(count, 1);
  ASSERT_EQ(mm.LoadFile(DataFile("MediaSizes.xml")), count);  // every entry has both units

  std::map<int, TMediaLengths> marginsById;
  std::set<int> modelsWithMedia;
  for (int i = 0; i < count; ++i) {
    const CMediaSize* entry = inches.GetMediaItem(i);
    const CMediaSize* metric = mm.GetMediaItem(i);
    SCOPED_TRACE(entry->m_name.utf8_string());
    EXPECT_FALSE(entry->m_name.empty());
    EXPECT_FALSE(metric->m_name.empty());
    // Choosing a size in millimetres must store the same inches.
    for (double TMediaLengths::*length : kLengths) {
      if (entry->m_size.*length < 0) continue;  // not given (the custom size)
      EXPECT_NEAR(metric->m_size.*length / 25.4, entry->m_size.*length, 0.001);
      EXPECT_DOUBLE_EQ(metric->m_inches.*length, entry->m_size.*length);
    }
    // Margins are looked up by Id alone: an Id means one plate for every model.
    auto known = marginsById.emplace(entry->m_id, entry->m_inches);
    EXPECT_EQ(known.first->second.marginTop, entry->m_inches.marginTop);
    EXPECT_EQ(known.first->second.marginLeft, entry->m_inches.marginLeft);
    EXPECT_EQ(known.first->second.width, entry->m_inches.width);
    if (entry->m_id == kCustomSize) {
      EXPECT_EQ(entry->m_printerId, 0);
      continue;
    }
    EXPECT_GT(entry->m_inches.width - entry->m_inches.marginLeft - entry->m_inches.marginRight, 0);
    if (entry->m_printerId == 0) continue;
    modelsWithMedia.insert(entry->m_printerId);
    double max = 0, min = 0;
    ASSERT_TRUE(inches.GetMinMaxWidth_Inch(entry->m_printerId, &max, &min));
    EXPECT_LE(entry->m_inches.width, max);
    EXPECT_GE(entry->m_inches.width, min);
    ASSERT_TRUE(inches.GetMinMaxHeight_Inch(entry->m_printerId, &max, &min));
    EXPECT_LE(entry->m_inches.height, max);
    EXPECT_GE(entry->m_inches.height, min);
  }
  EXPECT_EQ(modelsWithMedia.size(), std::size(kModels));
  EXPECT_EQ(inches.GetMediaItem(0)->m_id, kCustomSize);

  // The default queue's A3 plate passes every model's check, in both units.
  CQueueDocument queue;
  queue.CreateNewQueue();
  for (int model : kModels) {
    SCOPED_TRACE(model);
    double max = 0, min = 0;
    ASSERT_TRUE(inches.GetMinMaxWidth_Inch(model, &max, &min));
    EXPECT_TRUE(queue.GetMediaSizeX() <= max && queue.GetMediaSizeX() >= min);
    ASSERT_TRUE(inches.GetMinMaxHeight_Inch(model, &max, &min));
    EXPECT_TRUE(queue.GetMediaSizeY() <= max && queue.GetMediaSizeY() >= min);
    double maxMm = 0, minMm = 0;
    ASSERT_TRUE(mm.GetMinMaxWidth(model, &maxMm, &minMm));
    ASSERT_TRUE(mm.GetMinMaxWidth_Inch(model, &max, &min));
    EXPECT_NEAR(maxMm / 25.4, max, 0.001);
    EXPECT_NEAR(minMm / 25.4, min, 0.001);
  }
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(InstalledData, MediaTypesCoverTheDefaultQueue) {
  CMediaTypes types;
  ASSERT_EQ(types.LoadFile(DataFile("MediaTypes.xml")), 2);
  CQueueDocument queue;
  queue.CreateNewQueue();
  EXPECT_EQ(types.GetItem(0)->m_id, queue.GetPrintMediaTypeId());
  EXPECT_EQ(types.GetItem(0)->m_name, "Black");
  EXPECT_EQ(types.GetItem(1)->m_name, "Blue");
  for (int i = 0; i < types.GetCount(); ++i) {
    EXPECT_GE(types.GetItem(i)->m_value, 0);  // one byte of the print file
    EXPECT_LE(types.GetItem(i)->m_value, 255);
  }
}

TEST_F(InstalledData, RecommendedAnglesForEveryListedFrequency) {
  CDeviceTypeReader devices;
  ASSERT_EQ(devices.LoadFile(DataFile("Devices.xml")), 3);
  wxArrayDouble lpis;
  devices.GetFrequencysArray_Val(0, &lpis);
  ASSERT_FALSE(lpis.empty());
  for (double lpi : lpis) {
    for (int wts : {0, 1}) {
      CRecommendedAngles angles;
      EXPECT_EQ(angles.LoadFile(DataFile("RecommendedScreeningAngles.xml"), int(lpi), wts), 4) << lpi << " " << wts;
    }
  }
}

TEST_F(InstalledData, SampleCalibrationCurveLoadsAndRisesSteadily) {
  CCalibrationReader curve;
  ASSERT_TRUE(curve.LoadFile(SupportFile("Calibration/SampleCurve.xml")));
  EXPECT_TRUE(curve.GetCalibrationItemPoint(0));
  EXPECT_TRUE(curve.GetCalibrationItemPoint(20));
  EXPECT_EQ(curve.GetCalibrationItemValue(20), 100);
  double previous = -1;
  for (int i = 0; i < 21; ++i) {
    if (!curve.GetCalibrationItemPoint(i)) continue;
    EXPECT_GT(curve.GetCalibrationItemValue(i), previous) << i;
    previous = curve.GetCalibrationItemValue(i);
  }
}

}  // namespace
