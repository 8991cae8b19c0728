// How the print and status threads reach the device: the application's one
// connection, kept by its device access object, made and released here for
// both. Always with the device lock held.
#pragma once
#include <functional>

#include <wx/string.h>

class CRipAppCore;

struct DeviceConnectResult {
  int result = 0;       // the device's initialisation; negative: not connected
  bool isNew = false;   // the connection was made by this call
  int model = 0;        // USB product id of the device, 0 when none
  wxString serial;
};

// Uses the connection that is there, with the identity stored for it.
// Without one, calls `announce` (a thread's trace), makes the connection
// with the USB trace level `usbDebugMode`, initialises the device and
// stores its identity in the application; when that fails, the connection
// is released and the identity cleared.
DeviceConnectResult ConnectDevice(CRipAppCore& app, int usbDebugMode,
                                  const std::function<void()>& announce);
