/*
 * Writes numbers and byte strings as PostScript tokens, keeping no state between calls.
 */
#include "PostScriptFormat.h"

#include <charconv>
#include <cstdio>

namespace orvogs {

std::string FixedDecimal(double value, int decimals) {
    // The largest double has 309 integer digits, so any finite value fits with up to 80 decimals;
    // a result that does not fit becomes "0".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string PostScriptString(std::string_view bytes) {
    std::string literal = "(";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '(' || c == ')') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Always three digits, so that a digit following in the text is not read into the
            // escape.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            literal += octal;
        } else {
            literal += static_cast<char>(c);
        }
    }
    literal += ')';
    return literal;
}

}  // namespace orvogs
