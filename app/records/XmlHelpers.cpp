/*
 * Parses XML description files from memory and turns text into ints. Both integer readers share
 * ReadDigits, which clamps a number that is too large and reports it: StrictInt then gives 0,
 * LeadingInt the clamped value.
 */
#include "XmlHelpers.h"

#include <climits>
#include <string>

#include <wx/mstream.h>
#include <wx/wxcrt.h>

#include "SupportFiles.h"

namespace xmlhelpers {

namespace {

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Reads the digits from *pos on into *value, saturating at the int range;
// false when they do not fit an int.
bool ReadDigits(const wxString& text, size_t* pos, bool negative, int* value) {
  // Widened before the negation, because -INT_MIN does not fit an int.
  const long long limit = negative ? -(long long)INT_MIN : INT_MAX;
  long long number = 0;
  bool fits = true;
  for (; *pos < text.length() && IsDigit(text[*pos]); ++*pos) {
    number = number * 10 + (text[*pos] - '0');
    if (number > limit) {
      // Clamping at each digit keeps the next multiplication within long long, while the loop
      // still consumes the remaining digits: "99999999999" ends as 2147483647.
      number = limit;
      fits = false;
    }
  }
  *value = int(negative ? -number : number);
  return fits;
}

}  // namespace

bool LoadDocument(wxXmlDocument& document, const wxString& path) {
  std::string bytes;
  if (!twLoadSupportFile(path, &bytes)) return false;
  // The stream reads from bytes without copying, so bytes must outlive the parse.
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  return document.Load(stream, "UTF-8") && document.GetRoot();
}

int StrictInt(const wxString& text) {
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) pos = 1;
  const size_t start = pos;
  int value = 0;
  const bool fits = ReadDigits(text, &pos, negative, &value);
  // "12px" gives 0 because pos stops at 2, a lone "-" because no digit was read.
  return pos > start && pos == text.length() && fits ? value : 0;
}

int LeadingInt(const wxString& text) {
  size_t pos = 0;
  while (pos < text.length() && wxIsspace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.length() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int value = 0;
  ReadDigits(text, &pos, negative, &value);
  return value;
}

}  // namespace xmlhelpers
