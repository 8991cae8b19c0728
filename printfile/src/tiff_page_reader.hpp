// Reads a 1-bit page TIFF one row at a time, so memory stays at one row
// whatever the page height.
#pragma once

#include <cstdarg>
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

    // False when the file cannot be read as a TIFF or is not a page of
    // one sample of one bit per pixel.
    bool open(const char* path);
    // Whether path names the open TIFF itself (also through a link or
    // another spelling); writing there would destroy the input.
    bool isSameFile(const char* path) const;
    // False when the TIFF has no resolution tags.
    bool readResolution(float& x_resolution, float& y_resolution) const;
    // Size and resolution; call after readResolution() succeeded.
    PageImage pageImage(float x_resolution, float y_resolution) const;

    bool allocateRow();
    // Decodes the next row into row() with the bits past the image width
    // cleared, so that padding never reaches the plate. False when the row
    // cannot be decoded, also when libtiff decoded it with a complaint about
    // the data (a damaged G4 row still "decodes", to wrong dots).
    bool readNextRow();
    const std::uint8_t* row() const { return row_; }

private:
    static int noteComplaint(TIFF*, void* reader, const char*, const char*, va_list);

    TIFF* tiff_ = nullptr;
    bool complained_ = false;
    std::uint8_t* row_ = nullptr;
    std::int64_t row_bytes_ = 0;
    std::uint32_t next_row_ = 0;
    std::uint8_t last_byte_mask_ = 0xFF;
};

}  // namespace printfile
