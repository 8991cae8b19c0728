/*
 * Brings typed text into one form, trimmed and with a point as separator, and leaves the verdict
 * to ParseCNumber. The whole-number readers build on that and add their own tests.
 */
#include "TypedNumber.h"

#include <cmath>
#include <limits>

#include "CNumbers.h"

bool ReadTypedNumber(const wxString& text, double* value) {
  wxString number = text;
  number.Trim(true).Trim(false);
  // Both separators: a thousands separator, or a slip; either way not
  // one number.
  if (number.Contains(".") && number.Contains(",")) return false;
  // A single comma is a decimal separator, so "1,000" reads as one, not as a thousand.
  number.Replace(",", ".");
  return ParseCNumber(number, value);
}

bool ReadTypedWholeNumber(const wxString& text, int* value) {
  double number = 0;
  if (!ReadTypedNumber(text, &number) || number != std::trunc(number)) return false;
  // Must come before the cast: converting a double outside int's range is undefined.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    return false;
  *value = int(number);
  return true;
}

TypedWhole ReadTypedWholeNumber(const wxString& text, int minimum, int maximum, int* value) {
  double number = 0;
  if (!ReadTypedNumber(text, &number)) return TypedWhole::kNoNumber;
  if (number != std::trunc(number) || number < minimum || number > maximum)
    return TypedWhole::kRefused;
  *value = int(number);
  return TypedWhole::kWithin;
}
