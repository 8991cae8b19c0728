// The seam between the device link and the USB bus. Production talks to
// libusb-1.0; tests put an emulated device behind the same interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnix {

struct UsbEndpointInfo {
  uint8_t address = 0;
  uint8_t attributes = 0;
  uint16_t maxPacketSize = 0;
  uint8_t interval = 0;
};

struct UsbAltSettingInfo {
  uint8_t interfaceNumber = 0;
  uint8_t alternateSetting = 0;
  uint8_t interfaceClass = 0;
  uint8_t interfaceSubClass = 0;
  uint8_t interfaceProtocol = 0;
  std::vector<UsbEndpointInfo> endpoints;
};

struct UsbInterfaceInfo {
  std::vector<UsbAltSettingInfo> altSettings;
};

struct UsbConfigInfo {
  uint16_t totalLength = 0;
  uint8_t configurationValue = 0;
  uint8_t attributes = 0;
  uint8_t maxPower = 0;
  std::vector<UsbInterfaceInfo> interfaces;
};

// What the bus tells about one device before it is opened.
struct UsbDeviceInfo {
  int bus = 0;
  int address = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint8_t manufacturerIndex = 0;
  uint8_t productIndex = 0;
  uint8_t serialIndex = 0;  // 0: the device has no serial-number string
  std::vector<UsbConfigInfo> configs;
};

// An opened device. Results follow libusb: 0 or a count on success, a
// negative error code on failure. Transfers return the bytes moved.
class UsbDeviceHandle {
 public:
  virtual ~UsbDeviceHandle() = default;
  virtual int GetStringDescriptor(uint8_t index, std::string* text) = 0;
  virtual int SetConfiguration(int value) = 0;
  virtual int ClaimInterface(int number) = 0;
  virtual int SetAltInterface(int number, int alternate) = 0;
  virtual int ReleaseInterface(int number) = 0;
  virtual int Reset() = 0;
  virtual int ClearHalt(unsigned endpoint) = 0;
  virtual int BulkWrite(unsigned endpoint, const unsigned char* data, int size,
                        unsigned timeoutMs) = 0;
  virtual int BulkRead(unsigned endpoint, unsigned char* data, int size,
                       unsigned timeoutMs) = 0;
  // Closes the device; the handle may not be used afterwards.
  virtual int Close() = 0;
};

class UsbTransport {
 public:
  virtual ~UsbTransport() = default;
  // Scans the busses: every device, in bus order and then device order.
  virtual std::vector<UsbDeviceInfo> FindDevices() = 0;
  // Opens a device found by the last scan; null and a negative *result on
  // failure.
  virtual std::unique_ptr<UsbDeviceHandle> Open(const UsbDeviceInfo& device,
                                                int* result) = 0;
  // Text of the last failure, "No error" when the last call succeeded.
  virtual std::string LastErrorText() = 0;
  virtual void SetDebug(int level) = 0;
};

// The transport that new device links use: libusb-1.0 unless a test
// installed another one.
std::shared_ptr<UsbTransport> CurrentUsbTransport();
void InstallUsbTransport(std::shared_ptr<UsbTransport> transport);

}  // namespace varnix
