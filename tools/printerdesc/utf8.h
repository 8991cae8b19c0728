/* Walking UTF-8 text one character at a time, for the checks of the
 * printer list and the file names of the CUPS filter, and the one escaping
 * of text from outside (names, paths, a print job's output) that every
 * program applies before a log, a terminal or a window shows it. */
#ifndef VARNIX_UTF8_H
#define VARNIX_UTF8_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The length in bytes of the character at text, with its code point in
 * *code; 0 at the end of the text or for a sequence that is not valid
 * UTF-8 (overlong, a surrogate, beyond U+10FFFF, cut short). */
size_t varnix_utf8_next(const char* text, unsigned long* code);

/* Whether a code point is a control character (C0, DEL or C1). */
int varnix_utf8_is_control(unsigned long code);

/* Where to cut text (length bytes) so that it takes at most max bytes and
 * no character is cut in two: the length of its longest beginning within
 * max bytes that does not end inside a UTF-8 sequence (the byte after the
 * cut is no continuation byte). The whole length when it fits. Every name
 * that has to fit a limit (a file name of the file systems, a field of a
 * record) is cut here. */
size_t varnix_utf8_cut(const char* text, size_t length, size_t max);

/* Text from outside as it may stand in a log line, on a terminal or in a
 * window: every control character (C0, DEL, C1; a NUL too) becomes a
 * visible escape ("\n", "\r", "\t", else "\x" and two hexadecimal digits
 * of its code), a backslash becomes "\\", and a byte that is no part of
 * valid UTF-8 becomes "\x" and its two digits. So a name can neither start
 * a line of its own nor move a terminal's cursor, and an escape that a
 * name spells out itself cannot be taken for one made here.
 * Reads length bytes of text. Writes as much of the result as fits into
 * size bytes with a terminating NUL, never part of an escape or of a
 * character, and returns the length of the whole result (without the
 * NUL), as snprintf does: with size 0 nothing is written. */
size_t varnix_escape_text(const char* text, size_t length, char* out, size_t size);

#ifdef __cplusplus
}

#include <string>

namespace varnix {

// varnix_utf8_cut for C++ callers: the beginning of text it keeps.
inline std::string CutUtf8(const std::string& text, std::size_t max) {
  return text.substr(0, varnix_utf8_cut(text.data(), text.size(), max));
}

// varnix_escape_text for C++ callers.
inline std::string EscapeText(const std::string& text) {
  std::string escaped(varnix_escape_text(text.data(), text.size(), nullptr, 0), '\0');
  varnix_escape_text(text.data(), text.size(), &escaped[0], escaped.size() + 1);
  return escaped;
}

}  // namespace varnix
#endif

#endif
