/*
 * Converts between doubles and text without the process's locale, through a stream imbued with the
 * classic locale for rounded output and through to_chars and from_chars for shortest output and
 * strict input.
 */
#include "CNumbers.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

wxString FormatCNumber(double value, int decimals) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  if (decimals >= 0) text << std::fixed;
  text.precision(decimals >= 0 ? decimals : 6);
  text << value;
  return wxString::FromUTF8(text.str().c_str());
}

wxString FormatCNumberExactly(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return wxString::FromUTF8(text, size_t(result.ptr - text));
}

bool ParseCNumber(const wxString& text, double* value) {
  std::string bytes = text.utf8_string();
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  // from_chars takes no leading plus, so one is skipped, but not before a minus: "+-5" stays
  // refused.
  if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') ++begin;
  double number;
  const auto result = std::from_chars(begin, end, number);
  // from_chars also reads "inf" and "nan", hence the finite test.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(number)) return false;
  *value = number;
  return true;
}
