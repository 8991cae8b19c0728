// What the user types into a number field of a dialog, read one way for
// every field (lengths, frequencies, resolutions, angles, curve values,
// spin controls): the whole text, blanks around it aside, is one decimal
// number ("12", "-0.5", ",5", "1e3") with "." or "," as its separator,
// whatever the user's locale. Anything before or after the number makes
// the text no number, so that nothing typed is dropped unseen: a field
// stores exactly the number it shows, or stores nothing and is refused.
#pragma once
#include <wx/string.h>

// False, with *value untouched, when the text is no number.
bool ReadTypedNumber(const wxString& text, double* value);

// A field of whole numbers: the number must be whole and fit an int
// ("1200", "1.2e3"). False, with *value untouched, otherwise.
bool ReadTypedWholeNumber(const wxString& text, int* value);

// A field of whole numbers within limits (inclusive), such as a spin
// control: no number yet (an empty text, a sign alone: the user is still
// typing), a whole number within the limits (*value set), or a number the
// field refuses (outside the limits, or not whole).
enum class TypedWhole { kNoNumber, kWithin, kRefused };
TypedWhole ReadTypedWholeNumber(const wxString& text, int minimum, int maximum, int* value);
