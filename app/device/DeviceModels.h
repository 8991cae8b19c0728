// The Varnix printer family as it shows on the USB bus.
#pragma once

#include <wx/string.h>

constexpr int kVarnixVendorId = 0x3F21;

// Whether a USB product id is one of the family's printers.
bool IsVarnixProductId(int productId);

// The name shown for a connected model: "Varnix 200", "Varnix 100",
// "Varnix 100i", or "Varnix" for an id the program does not know.
wxString DeviceModelName(int model);
