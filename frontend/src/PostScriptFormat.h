// Locale-independent formatting of numbers and strings for PostScript text.
#pragma once
#include <string>
#include <string_view>

namespace orvogs {

// A number with a fixed count of decimals and a point as separator, as
// printf's "%.Nf" writes it in the "C" locale, whatever the process locale.
std::string FixedDecimal(double value, int decimals);

// A PostScript string literal "(...)" that the interpreter reads back as
// exactly these bytes: backslash and parentheses are escaped, and bytes
// outside printable ASCII are written as octal escapes, so the text also
// passes unchanged through the interpreter's UTF-8 argument decoding.
std::string PostScriptString(std::string_view bytes);

}  // namespace orvogs
