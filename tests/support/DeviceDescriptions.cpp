/*
 * Streams device descriptions out as XML text. The three factories start from the struct's default
 * member values and overwrite what differs, so a change to those defaults reaches them too.
 * DevicesXml wraps the devices in a RipDevices root and hands each to WriteDevice, which writes
 * the default resolutions, the resolution lists and then the frequencies.
 */
#include "DeviceDescriptions.h"

#include <sstream>

namespace {

// A null id leaves the attribute out, as for the list entries. Zero could not stand for "none",
// since it is an id in use: defaultXId is 0.
void WriteResolution(std::ostream& out, const char* element, const ResolutionEntry& entry,
                     const int* id = nullptr) {
  out << "    <" << element;
  if (id) out << " id=\"" << *id << "\"";
  out << " value=\"" << entry.dpi << "\" min=\"" << entry.min << "\" max=\"" << entry.max << "\"/>\n";
}

// Writes the attributes alone and leaves the tag open: DefaultFrequency goes on to hold Angle
// children, while Frequency is closed at once.
void WriteFrequencyAttributes(std::ostream& out, const FrequencyEntry& entry) {
  out << " value=\"" << entry.lpi << "\" internal=\"" << entry.internal << "\" min=\"" << entry.min
      << "\" max=\"" << entry.max << "\"";
}

void WriteDevice(std::ostream& out, const DeviceDescription& device) {
  // The stream from DevicesXml has no boolalpha set, so the flags come out as 1 or 0.
  out << "  <Device id=\"" << device.id << "\" value=\"" << device.value << "\" name=\"" << device.name
      << "\" EnableSeparations=\"" << device.separations << "\" EnableOverrideScreening=\""
      << device.overrideScreening << "\" FrequencyEditable=\"" << device.frequencyEditable
      << "\" ResolutionEditable=\"" << device.resolutionEditable << "\">\n";
  WriteResolution(out, "DefaultResolutionX", device.defaultX, &device.defaultXId);
  WriteResolution(out, "DefaultResolutionY", device.defaultY, &device.defaultYId);
  for (const ResolutionEntry& entry : device.resolutionsX) WriteResolution(out, "ResolutionX", entry);
  for (const ResolutionEntry& entry : device.resolutionsY) WriteResolution(out, "ResolutionY", entry);
  out << "    <DefaultFrequency";
  WriteFrequencyAttributes(out, device.defaultFrequency);
  out << ">";
  for (int angle : device.angles) out << "<Angle value=\"" << angle << "\"/>";
  out << "</DefaultFrequency>\n";
  for (const FrequencyEntry& entry : device.frequencies) {
    out << "    <Frequency";
    WriteFrequencyAttributes(out, entry);
    out << "/>\n";
  }
  out << "  </Device>\n";
}

}  // namespace

DeviceDescription SeparatedDevice() { return DeviceDescription(); }

DeviceDescription GrayscaleDevice() {
  DeviceDescription device;
  device.id = device.value = 1;
  device.name = "Grayscale";
  device.separations = false;
  device.frequencies = {{100, 0, 50, 175}};
  return device;
}

DeviceDescription DitherDevice() {
  DeviceDescription device;
  device.id = device.value = 2;
  device.name = "Grayscale (OrvoDither)";
  device.separations = false;
  device.overrideScreening = false;
  device.frequencyEditable = false;
  // Replaces the inherited 1; with the next line this gives id="0" value="600" min="600"
  // max="600".
  device.defaultYId = 0;
  device.defaultY = {600, 600, 600};
  device.resolutionsY = {{600, 600, 600}};
  device.defaultFrequency = {100, 0, 60, 100};
  // Each minimum equals its maximum, so an entry has no range: 85 allows 85 alone.
  device.frequencies = {{60, 1, 60, 60}, {85, 2, 85, 85}, {100, 0, 100, 100}};
  return device;
}

std::string DevicesXml(const std::vector<DeviceDescription>& devices) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RipDevices>\n";
  for (const DeviceDescription& device : devices) WriteDevice(out, device);
  out << "</RipDevices>\n";
  return out.str();
}

std::string StandardDevicesXml() { return DevicesXml({SeparatedDevice(), GrayscaleDevice(), DitherDevice()}); }
