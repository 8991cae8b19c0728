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
