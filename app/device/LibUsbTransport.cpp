/*
 * Lists the USB devices, opens one of them and moves data to and from it through libusb. A scan
 * copies the descriptors into plain structs and keeps a reference to each listed device; opening
 * then looks among those references, so a scan has to come first. The handle it returns reports
 * the results of its calls back to the transport, where the last one is kept for the error text. A
 * mutex guards the device list, while the last result is atomic because handles write it without
 * that lock.
 */
#include "LibUsbTransport.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>

namespace varnix {

namespace {

// Copies the nested descriptor by value, so the caller can free libusb's copy as soon as this
// returns.
UsbConfigInfo DescribeConfig(const libusb_config_descriptor& config) {
  UsbConfigInfo info;
  info.totalLength = config.wTotalLength;
  info.configurationValue = config.bConfigurationValue;
  info.attributes = config.bmAttributes;
  info.maxPower = config.MaxPower;
  for (int i = 0; i < config.bNumInterfaces; ++i) {
    const libusb_interface& interface = config.interface[i];
    UsbInterfaceInfo interfaceInfo;
    for (int a = 0; a < interface.num_altsetting; ++a) {
      const libusb_interface_descriptor& alt = interface.altsetting[a];
      UsbAltSettingInfo altInfo;
      altInfo.interfaceNumber = alt.bInterfaceNumber;
      altInfo.alternateSetting = alt.bAlternateSetting;
      altInfo.interfaceClass = alt.bInterfaceClass;
      altInfo.interfaceSubClass = alt.bInterfaceSubClass;
      altInfo.interfaceProtocol = alt.bInterfaceProtocol;
      for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& endpoint = alt.endpoint[e];
        altInfo.endpoints.push_back({endpoint.bEndpointAddress, endpoint.bmAttributes,
                                     endpoint.wMaxPacketSize, endpoint.bInterval});
      }
      interfaceInfo.altSettings.push_back(altInfo);
    }
    info.interfaces.push_back(interfaceInfo);
  }
  return info;
}

class LibUsbHandle : public UsbDeviceHandle {
 public:
  LibUsbHandle(LibUsbTransport& transport, libusb_device_handle* handle)
      : transport_(transport), handle_(handle) {}
  ~LibUsbHandle() override { Close(); }

  int GetStringDescriptor(uint8_t index, std::string* text) override {
    unsigned char buffer[256] = {};
    // On success the result is the text length, at most 255 here, and assign uses it instead of
    // looking for a terminator. On an error the caller's text is left as it was.
    int result = transport_.Note(libusb_get_string_descriptor_ascii(
        handle_, index, buffer, sizeof buffer - 1));
    if (result >= 0) text->assign(reinterpret_cast<char*>(buffer), result);
    return result;
  }
  int SetConfiguration(int value) override {
    // The kernel configures a device when it is plugged in. Asking for the
    // same configuration again is refused (busy) while a kernel driver,
    // such as the printer-class driver, holds one of its interfaces; that
    // driver is only detached when the interface is claimed.
    int current = 0;
    // The call is skipped only when the current value was read successfully and matches; a failed
    // read falls through to setting it.
    if (transport_.Note(libusb_get_configuration(handle_, &current)) == 0 && current == value)
      return 0;
    return transport_.Note(libusb_set_configuration(handle_, value));
  }
  int ClaimInterface(int number) override {
    // A printer-class interface may be held by the kernel's printer driver.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    return transport_.Note(libusb_claim_interface(handle_, number));
  }
  int SetAltInterface(int number, int alternate) override {
    return transport_.Note(libusb_set_interface_alt_setting(handle_, number, alternate));
  }
  int ReleaseInterface(int number) override {
    return transport_.Note(libusb_release_interface(handle_, number));
  }
  int Reset() override { return transport_.Note(libusb_reset_device(handle_)); }
  int ClearHalt(unsigned endpoint) override {
    return transport_.Note(libusb_clear_halt(handle_, static_cast<unsigned char>(endpoint)));
  }
  int BulkWrite(unsigned endpoint, const unsigned char* data, int size,
                unsigned timeoutMs) override {
    // The direction bit (0x80) is forced here and in BulkRead, so either form of an endpoint
    // address works: 0x82 is written to as 0x02, and 0x02 is read from as 0x82. The cast is needed
    // because libusb takes one non-const pointer for both directions; an outgoing transfer only
    // reads the buffer.
    return Transfer(endpoint & ~LIBUSB_ENDPOINT_IN, const_cast<unsigned char*>(data), size,
                    timeoutMs);
  }
  int BulkRead(unsigned endpoint, unsigned char* data, int size, unsigned timeoutMs) override {
    return Transfer(endpoint | LIBUSB_ENDPOINT_IN, data, size, timeoutMs);
  }
  int Close() override {
    if (handle_) libusb_close(handle_);
    // Clearing the pointer lets the destructor call Close again after an explicit Close without
    // closing the handle twice.
    handle_ = nullptr;
    return 0;
  }

 private:
  // Bytes moved, or the error; a time-out after part of the data went
  // through counts as the part, so that callers see a short transfer.
  int Transfer(unsigned endpoint, unsigned char* data, int size, unsigned timeoutMs) {
    int moved = 0;
    int result = libusb_bulk_transfer(handle_, static_cast<unsigned char>(endpoint), data, size,
                                      &moved, timeoutMs);
    // If 100 of 512 bytes moved before the time-out, the caller gets 100; if none moved, it gets
    // the time-out error. Other errors are returned even when some bytes went through.
    if (result == LIBUSB_ERROR_TIMEOUT && moved > 0) result = 0;
    transport_.Note(result);
    return result == 0 ? moved : result;
  }

  // A plain reference, so the transport must outlive its handles. CvUSB declares transport_ before
  // handle_, and members are destroyed in reverse order, so the handle goes first.
  LibUsbTransport& transport_;
  libusb_device_handle* handle_;
};

}  // namespace

LibUsbTransport::LibUsbTransport() {
  initResult_ = libusb_init(&context_);
  // A null context marks a library that did not start; the scan, the debug setting and the
  // destructor test for it.
  if (initResult_ != 0) context_ = nullptr;
  lastResult_ = initResult_;
}

LibUsbTransport::~LibUsbTransport() {
  // The device references must be dropped while the context still exists.
  ForgetDevices();
  if (context_) libusb_exit(context_);
}

int LibUsbTransport::Note(int result) {
  // Positive results are counts, not errors: a string of 18 characters is recorded as 0 but still
  // returned as 18.
  lastResult_ = result < 0 ? result : 0;
  return result;
}

// Takes no lock itself: FindDevices calls it with mutex_ already held, and locking that again
// would deadlock.
void LibUsbTransport::ForgetDevices() {
  for (libusb_device* device : devices_) libusb_unref_device(device);
  devices_.clear();
}

std::vector<UsbDeviceInfo> LibUsbTransport::FindDevices() {
  std::lock_guard<std::mutex> lock(mutex_);
  ForgetDevices();
  std::vector<UsbDeviceInfo> found;
  if (!context_) {
    // A failed Open may have overwritten the last result, so the start-up error is put back for
    // LastErrorText.
    lastResult_ = initResult_;
    return found;
  }
  libusb_device** list = nullptr;
  ssize_t count = libusb_get_device_list(context_, &list);
  if (Note(static_cast<int>(count)) < 0) return found;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device* device = list[i];
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0) continue;
    UsbDeviceInfo info;
    info.bus = libusb_get_bus_number(device);
    info.address = libusb_get_device_address(device);
    info.vendorId = descriptor.idVendor;
    info.productId = descriptor.idProduct;
    info.manufacturerIndex = descriptor.iManufacturer;
    info.productIndex = descriptor.iProduct;
    info.serialIndex = descriptor.iSerialNumber;
    for (int c = 0; c < descriptor.bNumConfigurations; ++c) {
      libusb_config_descriptor* config = nullptr;
      // An unreadable configuration is left out, so configs can be shorter than the device's own
      // count and a position in it need not equal c.
      if (libusb_get_config_descriptor(device, c, &config) != 0) continue;
      info.configs.push_back(DescribeConfig(*config));
      libusb_free_config_descriptor(config);
    }
    // This extra reference keeps the device valid after the list is freed below, which drops the
    // list's own references.
    devices_.push_back(libusb_ref_device(device));
    found.push_back(info);
  }
  libusb_free_device_list(list, 1);
  // libusb lists devices in no fixed order; the link expects bus order.
  std::stable_sort(found.begin(), found.end(), [](const UsbDeviceInfo& a, const UsbDeviceInfo& b) {
    // Bus 1 address 9 comes before bus 2 address 3. Only the result is sorted; devices_ keeps
    // libusb's order, which is why Open matches by bus and address and not by position.
    return a.bus != b.bus ? a.bus < b.bus : a.address < b.address;
  });
  return found;
}

std::unique_ptr<UsbDeviceHandle> LibUsbTransport::Open(const UsbDeviceInfo& info, int* result) {
  std::lock_guard<std::mutex> lock(mutex_);
  *result = LIBUSB_ERROR_NO_DEVICE;
  for (libusb_device* device : devices_) {
    if (libusb_get_bus_number(device) != info.bus ||
        libusb_get_device_address(device) != info.address)
      continue;
    libusb_device_handle* handle = nullptr;
    *result = Note(libusb_open(device, &handle));
    if (*result != 0) return nullptr;
    return std::make_unique<LibUsbHandle>(*this, handle);
  }
  Note(*result);
  return nullptr;
}

std::string LibUsbTransport::LastErrorText() {
  // Read once, so that the test and the lookup see the same value even if another thread records a
  // result in between.
  int last = lastResult_;
  if (last == 0) return "No error";
  return libusb_strerror(static_cast<libusb_error>(last));
}

void LibUsbTransport::SetDebug(int level) {
  if (context_) libusb_set_option(context_, LIBUSB_OPTION_LOG_LEVEL, level);
}

}  // namespace varnix
