/* Walking UTF-8 text one character at a time, for the checks of the
 * printer list and the file names of the CUPS filter. */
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

#ifdef __cplusplus
}
#endif

#endif
