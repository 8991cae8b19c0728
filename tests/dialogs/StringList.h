// A string array from a list (the toolkit's has no such constructor).
#pragma once
#include <initializer_list>

#include <wx/arrstr.h>

inline wxArrayString Strings(std::initializer_list<const char*> items) {
  wxArrayString strings;
  for (const char* item : items) strings.Add(item);
  return strings;
}
