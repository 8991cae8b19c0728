#include "utf8.h"

size_t varnix_utf8_next(const char* text, unsigned long* code) {
  const unsigned char* bytes = (const unsigned char*)text;
  const unsigned char lead = bytes[0];
  size_t length;
  unsigned long value, minimum;
  if (lead == 0) return 0;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

int varnix_utf8_is_control(unsigned long code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

size_t varnix_utf8_cut(const char* text, size_t length, size_t max) {
  if (length <= max) return length;
  size_t cut = max;
  /* A byte 10xxxxxx continues the character before it. */
  while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80) cut--;
  return cut;
}

/* The length of the valid UTF-8 character at text within length bytes, with
 * its code point; 0 when the bytes there are no such character. */
static size_t next_within(const char* text, size_t length, unsigned long* code) {
  const unsigned char lead = (unsigned char)text[0];
  const size_t needed = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  if (needed > length) return 0;
  return varnix_utf8_next(text, code);
}

/* The escape of one control character or stray byte into piece; its length. */
static size_t escape_of(unsigned value, char piece[4]) {
  static const char digits[] = "0123456789abcdef";
  piece[0] = '\\';
  switch (value) {
    case '\n': piece[1] = 'n'; return 2;
    case '\r': piece[1] = 'r'; return 2;
    case '\t': piece[1] = 't'; return 2;
    case '\\': piece[1] = '\\'; return 2;
    default:
      piece[1] = 'x';
      piece[2] = digits[(value >> 4) & 0xF];
      piece[3] = digits[value & 0xF];
      return 4;
  }
}

size_t varnix_escape_text(const char* text, size_t length, char* out, size_t size) {
  size_t total = 0;   /* the length of the whole result */
  size_t written = 0; /* what of it is in out */
  int fits = size > 0;
  for (size_t at = 0; at < length;) {
    char escape[4];
    const char* piece = text + at;
    unsigned long code = 0;
    size_t taken = text[at] == '\0' ? 0 : next_within(text + at, length - at, &code);
    size_t piece_length = taken;
    if (taken == 0) {
      /* A NUL, or a byte of no valid character. */
      piece_length = escape_of((unsigned char)text[at], escape);
      piece = escape;
      taken = 1;
    } else if (code == '\\' || varnix_utf8_is_control(code)) {
      /* A control character of C1 takes two bytes but is named by its code. */
      piece_length = escape_of((unsigned)code, escape);
      piece = escape;
    }
    if (fits && written + piece_length < size) {
      for (size_t i = 0; i < piece_length; ++i) out[written + i] = piece[i];
      written += piece_length;
    } else {
      fits = 0;
    }
    total += piece_length;
    at += taken;
  }
  if (size > 0) out[written] = '\0';
  return total;
}
