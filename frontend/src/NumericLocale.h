// Switches the process's numeric locale to "C" for its lifetime, so that
// the interpreter reads and writes numbers with a decimal point, and puts
// the caller's locale back on every way out.
#pragma once
#include <string>

namespace orvogs {

class NumericLocaleSwitch {
public:
    NumericLocaleSwitch();
    ~NumericLocaleSwitch();
    NumericLocaleSwitch(const NumericLocaleSwitch&) = delete;
    NumericLocaleSwitch& operator=(const NumericLocaleSwitch&) = delete;

private:
    std::string saved_;  // a copy: setlocale's own text is overwritten
};

}  // namespace orvogs
