// Small free routines shared by the readers, the dialogs and the device threads.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include <wx/string.h>

// The name of a user id ("uid 1234" when it has none), and of a group id
// ("gid 1234"). Safe on any thread.
std::string UserName(uid_t uid);
std::string GroupName(gid_t gid);

// A text from outside (a file name, a path, a print job's output) as it may
// stand in a log line or on the screen: every control character is written
// as a visible escape (a line end as a backslash and "n", the escape
// character as "\x1b"), and a backslash as two, so that a text can neither
// start a line of its own in the log nor change what a terminal shows, nor
// spell out an escape that reads as one made here. Other text comes back
// unchanged. The rule is varnix_escape_text's (utf8.h), which the programs
// without the toolkit apply.
wxString EscapeForLog(const wxString& text);

// Reads a decimal number with either "." or "," as decimal separator,
// whatever the user's locale: an optional sign, digits, a separator with
// digits, and after such a fraction an exponent ("1.5e+2"). Blanks around
// the text are ignored and so is anything after the number.
// Returns whether the text starts like a number; *value is 0 when it does not.
bool twDouble(const wxString& text, double* value);

// The number at the start of text, or 0 when there is none.
double twDouble(const wxString& text);

// The jobs folder against which GetShortJobName shortens paths. The
// application installs a lookup at start-up; the folder may change while
// the program runs, so it is asked for on every call.
void twSetJobsFolderLookup(std::function<wxString()> lookup);

// path relative to the jobs folder (e.g. "a.ps[Default]/Page_0001/01-Cyan.tif"),
// for the names that the print step shows and logs. An empty path stays empty.
wxString GetShortJobName(const wxString& path);
wxString GetShortJobName(const wxString& path, const wxString& jobsFolder);

// Remaining ribbon in percent for the ribbon sensor's step count.
int CountRibbonPercent(int steps);

// New NUL-terminated copies of text in the file-name encoding (UTF-8);
// the caller releases them with delete[]. Empty when the text cannot be converted.
char* twCopyToPChar(const wxString& text);
char* twCopyFNToPChar(const wxString& text);
