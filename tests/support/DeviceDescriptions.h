// Device descriptions ("Devices.xml") for tests: the three screening styles
// of the shipped file, with shorter lists of frequencies, and other devices
// a test describes by what differs from one of them.
#pragma once
#include <string>
#include <vector>

// A resolution of a device, with the bounds a typed one keeps to.
struct ResolutionEntry {
  int dpi;
  int min;
  int max;
};

// A screen frequency, with the screen code handed to the rasteriser.
struct FrequencyEntry {
  double lpi;
  int internal;
  int min;
  int max;
};

// One <Device> element; the defaults are those of SeparatedDevice().
struct DeviceDescription {
  int id = 0;
  int value = 0;
  std::string name = "Separated";
  bool separations = true;
  bool overrideScreening = true;
  bool frequencyEditable = true;
  bool resolutionEditable = false;
  // A default resolution's "id" is its number in its own list.
  int defaultXId = 0;
  ResolutionEntry defaultX{1200, 1200, 1200};
  int defaultYId = 1;
  ResolutionEntry defaultY{600, 600, 1200};
  std::vector<ResolutionEntry> resolutionsX{{1200, 1200, 1200}};
  std::vector<ResolutionEntry> resolutionsY{{600, 600, 1200}};
  FrequencyEntry defaultFrequency{100, 0, 50, 175};
  // The angles recommended for the default frequency.
  std::vector<int> angles;
  std::vector<FrequencyEntry> frequencies{{60, 1, 50, 175}, {85, 2, 50, 175}, {100, 0, 50, 175}};
};

// Value 0: one file per separation, screens set by the queue.
DeviceDescription SeparatedDevice();
// Value 1: one gray page, screens set by the queue.
DeviceDescription GrayscaleDevice();
// Value 2: one gray page, the device's own threshold screens at fixed
// frequencies and resolution.
DeviceDescription DitherDevice();

// A whole Devices.xml of these devices, in this order.
std::string DevicesXml(const std::vector<DeviceDescription>& devices);
// The three screening styles above.
std::string StandardDevicesXml();
