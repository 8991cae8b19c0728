// A numeric locale whose decimal separator is a comma, for tests that must
// show that numbers reach the interpreter with a point.
#pragma once
#include <string>

namespace varnix_test {

// Sets the process's LC_NUMERIC to a decimal-comma locale and returns its
// name; returns an empty text (and leaves the locale alone) when none can
// be had. Uses an installed locale when there is one, else compiles one
// with localedef once per build tree into the test scratch folder.
std::string SwitchToCommaLocale();

}  // namespace varnix_test
