/*
 * Two switches over USB product ids decide which devices belong to the family and what each is
 * called; an id added to the first needs a name in the second.
 */
#include "DeviceModels.h"

bool IsVarnixProductId(int productId) {
  switch (productId) {
    case 0x6104:
    case 0x6107:
    case 0x5103:
    case 0x6108:
    case 0x6109:
      return true;
    default:
      return false;
  }
}

wxString DeviceModelName(int model) {
  switch (model) {
    case 0x5103:
      return "Varnix 200";
    case 0x6104:
    case 0x6107:
      return "Varnix 100";
    case 0x6108:
    case 0x6109:
      return "Varnix 100i";
    default:
      return "Varnix";
  }
}
