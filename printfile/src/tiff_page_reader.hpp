// Reads a 1-bit page TIFF one row at a time, so memory stays at one row
// whatever the page height.
#pragma once

#include <cstdint>

#include "placement.hpp"

typedef struct tiff TIFF;

namespace printfile {

class TiffPageReader {
public:
    TiffPageReader() = default;
    TiffPageReader(const TiffPageReader&) = delete;
    TiffPageReader& operator=(const TiffPageReader&) = delete;
    ~TiffPageReader();

    bool open(const char* path);
    // False when the TIFF has no resolution tags.
    bool readResolution(float& x_resolution, float& y_resolution) const;
    // Size and resolution; call after readResolution() succeeded.
    PageImage pageImage(float x_resolution, float y_resolution) const;

    bool allocateRow();
    // Decodes the next row into row() with the bits past the image width
    // cleared, so that padding never reaches the plate.
    bool readNextRow();
    const std::uint8_t* row() const { return row_; }

private:
    TIFF* tiff_ = nullptr;
    std::uint8_t* row_ = nullptr;
    std::int64_t row_bytes_ = 0;
    std::uint32_t next_row_ = 0;
    std::uint8_t last_byte_mask_ = 0xFF;
};

}  // namespace printfile
