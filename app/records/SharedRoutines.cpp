/*
 * Helpers for reading decimal numbers, shortening job paths, copying strings to C buffers and
 * turning user and group ids into names. The number reader gives the same result in every locale.
 * The jobs folder comes from a callback that is shared between threads under a mutex; the other
 * helpers keep no state here.
 */
#include "SharedRoutines.h"

#include <grp.h>
#include <pwd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <wx/filename.h>

#include "utf8.h"

namespace {

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Leading decimal digits of text from pos on, read like strtol: no digits
// give 0. Capped, since anything beyond a few hundred only gives 0 or
// infinity and must not cost a long loop.
long ReadExponent(const wxString& text, size_t pos) {
  long n = 0;
  for (; pos < text.length() && IsDigit(text[pos]); ++pos) {
    n = n * 10 + (text[pos] - '0');
    if (n > 9999) return 9999;
  }
  return n;
}

std::mutex jobsFolderMutex;
std::function<wxString()> jobsFolderLookup;

// The caller owns the copy and frees it with delete[]. A buffer without data gives an empty
// string, not null.
char* CopyBytes(const wxCharBuffer& bytes) {
  const char* source = bytes.data() ? bytes.data() : "";
  char* copy = new char[std::strlen(source) + 1];
  std::strcpy(copy, source);
  return copy;
}

}  // namespace

// Reads the number at the start of the text and ignores what follows it: "12,5 lpi" gives 12.5.
// False, with 0 stored, when the first character after trimming cannot start a number.
bool twDouble(const wxString& rawText, double* value) {
  double dummy;
  // With a null pointer the caller learns only whether the text was accepted.
  if (!value) value = &dummy;
  *value = 0;
  wxString text = rawText;
  text.Trim(true).Trim(false);
  if (text.empty()) return false;
  const wxUniChar first = text[0];
  if (!IsDigit(first) && first != '.' && first != ',' && first != '+' && first != '-' && first != 'e')
    return false;

  size_t pos = 0;
  double sign = 1;
  if (first == '-' || first == '+') {
    sign = first == '-' ? -1 : 1;
    ++pos;
  }
  // Collect the digits as text and convert them in one go: exact, and
  // independent of the locale.
  std::string digits;
  // The sign is already consumed, as from_chars takes no leading plus; a decimal comma is stored
  // as the point it expects.
  for (; pos < text.length() && IsDigit(text[pos]); ++pos) digits += char(text[pos]);
  bool hasFraction = false;
  if (pos < text.length() && (text[pos] == '.' || text[pos] == ',')) {
    hasFraction = true;
    digits += '.';
    for (++pos; pos < text.length() && IsDigit(text[pos]); ++pos) digits += char(text[pos]);
  }
  double number = 0;
  if (digits.find_first_of("0123456789") != std::string::npos)
    std::from_chars(digits.data(), digits.data() + digits.size(), number);

  // An exponent counts only after a fraction part. Without a sign it is
  // read as positive.
  if (hasFraction && pos < text.length() && text[pos] == 'e') {
    // "1,5e2" gives 150, while "2e3" stops at the e and gives 2.
    ++pos;
    bool negative = false;
    if (pos < text.length() && (text[pos] == '+' || text[pos] == '-')) {
      negative = text[pos] == '-';
      ++pos;
    }
    const long n = ReadExponent(text, pos);
    if (n > 0) number = negative ? number / std::pow(10.0, n) : number * std::pow(10.0, n);
  }
  *value = sign * number;
  return true;
}

double twDouble(const wxString& text) {
  double value = 0;
  return twDouble(text, &value) ? value : 0;
}

void twSetJobsFolderLookup(std::function<wxString()> lookup) {
  std::lock_guard<std::mutex> lock(jobsFolderMutex);
  jobsFolderLookup = std::move(lookup);
}

wxString GetShortJobName(const wxString& path) {
  std::function<wxString()> lookup;
  {
    // The callback is copied under the lock and called after its release, so it may take its time
    // or set a new lookup without a deadlock.
    std::lock_guard<std::mutex> lock(jobsFolderMutex);
    lookup = jobsFolderLookup;
  }
  return GetShortJobName(path, lookup ? lookup() : wxString());
}

wxString GetShortJobName(const wxString& path, const wxString& jobsFolder) {
  if (path.empty()) return path;
  wxFileName name(path, wxPATH_NATIVE);
  // With the folder "/jobs", "/jobs/a/b.tif" becomes "a/b.tif". An empty folder is skipped because
  // wxFileName would take the current directory in its place.
  if (!jobsFolder.empty()) name.MakeRelativeTo(jobsFolder, wxPATH_NATIVE);
  return name.GetFullPath(wxPATH_NATIVE);
}

int CountRibbonPercent(int steps) {
  if (steps < 0 || steps > 160) return 0;
  if (steps <= 65) return 1;
  if (steps <= 75) return int((steps - 66) * 4.0);
  if (steps <= 91) return int((steps - 76) / 0.8 + 40);
  if (steps <= 101) return int((steps - 92) * 4.0 + 60);
  return 100;
}

char* twCopyToPChar(const wxString& text) { return twCopyFNToPChar(text); }

char* twCopyFNToPChar(const wxString& text) { return CopyBytes(text.fn_str()); }

std::string UserName(uid_t uid) {
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // An unknown id also returns 0 but leaves found null, so both are tested. An entry too big for
  // the buffer is an error and gives the "uid" text. The name lies in the local buffer and is
  // copied into the returned string.
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  struct group entry;
  struct group* found = nullptr;
  char buffer[4096];
  if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->gr_name;
  return "gid " + std::to_string(gid);
}

wxString EscapeForLog(const wxString& text) {
  return wxString::FromUTF8(varnix::EscapeText(text.utf8_string()));
}
