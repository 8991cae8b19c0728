/* The public header must stay valid C: the call's shape, seen from C. */
#include "plateprint.h"

int (*const plateprint_from_c)(const char *, const char *, float, float, float, float, float,
                               float, float, float, int, int, int, unsigned char, signed char,
                               int, int *, int *) = plateprint;
