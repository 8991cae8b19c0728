/*
 * Copies the current numeric locale's name before switching to "C", then sets it again on
 * destruction.
 */
#include "NumericLocale.h"

#include <clocale>

namespace orvogs {

NumericLocaleSwitch::NumericLocaleSwitch() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

NumericLocaleSwitch::~NumericLocaleSwitch() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

}  // namespace orvogs
