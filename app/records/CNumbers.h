// Decimal numbers in files, written and read with "." whatever the
// process's locale, so that a file means the same under every language setting.
#pragma once

#include <wx/string.h>

// value as "%g" writes it (six significant digits) when decimals is -1,
// otherwise with that many digits after the point ("%.2f" for 2).
wxString FormatCNumber(double value, int decimals = -1);

// value with as few digits as read back to the very same double
// ("16.535433070866142", "100"), for numbers that must survive a save
// and a reload unchanged.
wxString FormatCNumberExactly(double value);

// Reads text as one finite decimal number in C notation ("-12.5", "1e3"),
// nothing before or after it. False, with *value untouched, otherwise.
bool ParseCNumber(const wxString& text, double* value);
