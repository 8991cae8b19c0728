// The production transport: libusb-1.0. Where the system has no usbfs
// (containers, build machines) the library does not start, and the bus
// simply shows no device.
#pragma once

#include "UsbTransport.h"

#include <atomic>
#include <mutex>

struct libusb_context;
struct libusb_device;

namespace varnix {

class LibUsbTransport : public UsbTransport {
 public:
  LibUsbTransport();
  ~LibUsbTransport() override;

  std::vector<UsbDeviceInfo> FindDevices() override;
  std::unique_ptr<UsbDeviceHandle> Open(const UsbDeviceInfo& device,
                                        int* result) override;
  std::string LastErrorText() override;
  void SetDebug(int level) override;

  // Records the outcome of a libusb call for LastErrorText; passes it on.
  int Note(int result);

 private:
  void ForgetDevices();

  std::mutex mutex_;
  libusb_context* context_ = nullptr;
  int initResult_ = 0;
  std::atomic<int> lastResult_{0};
  std::vector<libusb_device*> devices_;  // referenced, from the last scan
};

}  // namespace varnix
