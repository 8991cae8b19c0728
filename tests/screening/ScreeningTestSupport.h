// Helpers shared by the screening tests: a plain reading of the screening
// rule to compare the fast code with, and bit access to packed lines.
#pragma once

#include "screening.h"

#include <cstddef>
#include <vector>

namespace screening_test {

// The rule for one pixel, written as plainly as possible.
inline bool ReferenceInk(unsigned char value, const ThresholdMatrix &matrix, long x, long y)
{
    if (value == 0)
        return false;
    if (value == 255)
        return true;
    const long row = ((y % matrix.rows) + matrix.rows) % matrix.rows;
    return value >= matrix.thresholds[matrix.columns * row + x % matrix.columns];
}

inline bool BitAt(const unsigned char *packed, size_t x)
{
    return (packed[x / 8] >> (7 - x % 8)) & 1;
}

inline size_t PackedWidth(size_t width)
{
    return (width + 7) / 8;
}

// Screens one line of constant value and returns the packed result.
inline std::vector<unsigned char> ScreenedFlatLine(unsigned char value, int width, int plate, int screen, int y)
{
    std::vector<unsigned char> line(width, value);
    HDNDither(line.data(), width, plate, screen, y);
    line.resize(PackedWidth(width));
    return line;
}

}  // namespace screening_test
