// A 1-bit TIFF file read back with libtiff: its tags and its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TiffImage {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, compression = 0;
    uint16_t photometric = 0, fillOrder = 0;
    uint32_t rowsPerStrip = 0, stripCount = 0, group4Options = 0;
    bool hasGroup4Options = false;
    float xResolution = 0, yResolution = 0;
    std::vector<uint8_t> bits;  // rows of (width + 7) / 8 bytes, 1 = set bit

    // Reads the first page; throws std::runtime_error when it cannot.
    explicit TiffImage(const std::string& path);

    size_t bytesPerRow() const { return (width + 7) / 8; }
    bool isSet(uint32_t x, uint32_t y) const;
    // Set bits in the rectangle [x0, x1) x [y0, y1).
    long countSet(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
    long countSet() const { return countSet(0, 0, width, height); }
};
