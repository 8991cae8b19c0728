// Test pages: 1-bit bitmaps written as real TIFFs with libtiff, and the
// print files read back into header fields and row records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace printfile_test {

// A 1-bit image, rows packed most significant bit first; a set bit is black.
struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bits;

    std::size_t rowBytes() const { return (width + 7) / 8; }
    const std::uint8_t* row(std::uint32_t y) const { return bits.data() + y * rowBytes(); }
    std::uint8_t* row(std::uint32_t y) { return bits.data() + y * rowBytes(); }
    // The row as the device should get it: bits past the width cleared.
    std::vector<std::uint8_t> maskedRow(std::uint32_t y) const;
};

// Random bits everywhere, padding bits of the last byte included.
Bitmap randomBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed);
Bitmap filledBitmap(std::uint32_t width, std::uint32_t height, std::uint8_t value);

struct TiffOptions {
    std::uint16_t compression = 4;  // COMPRESSION_CCITTFAX4; 1 is none
    bool with_resolution = true;
    float x_resolution = 1200;
    float y_resolution = 1200;
};

void writeTiff(const std::filesystem::path& path, const Bitmap& bitmap,
               const TiffOptions& options = {});
Bitmap readTiff(const std::filesystem::path& path);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

// Header fields found at their places in the header variant of the model.
struct HeaderValues {
    int printable_width = -1;
    int page_length = -1;
    int top = -1;
    int media_type = -1;
    int line_feed_byte = -1;
};
HeaderValues readHeaderValues(const std::vector<std::uint8_t>& file, int model);

// A print file split at raster_start into records; `trailer_ok` tells that
// exactly the trailer follows the last record.
struct DecodedPrintFile {
    std::vector<std::uint8_t> header;
    std::vector<std::vector<std::uint8_t>> records;
    bool records_ok = true;  // every record has the prefix and the same length
    bool trailer_ok = false;
};
DecodedPrintFile decodePrintFile(const std::vector<std::uint8_t>& file, std::size_t raster_start);

}  // namespace printfile_test
