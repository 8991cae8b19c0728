/*
 * Keeps one process-wide transport behind a mutex: the first request creates a libusb one, and an
 * installed one serves later requests.
 */
#include "UsbTransport.h"

#include "LibUsbTransport.h"

#include <mutex>

namespace varnix {

namespace {
std::mutex transportMutex;
std::shared_ptr<UsbTransport> installedTransport;
}  // namespace

std::shared_ptr<UsbTransport> CurrentUsbTransport() {
  std::lock_guard<std::mutex> lock(transportMutex);
  if (!installedTransport) installedTransport = std::make_shared<LibUsbTransport>();
  return installedTransport;
}

void InstallUsbTransport(std::shared_ptr<UsbTransport> transport) {
  std::lock_guard<std::mutex> lock(transportMutex);
  // Installing null makes the next request create a libusb transport.
  installedTransport = std::move(transport);
}

}  // namespace varnix
