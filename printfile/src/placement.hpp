// Where a page TIFF lands on the media, in device dots and rows, and which
// part of it fits the printable area.
#pragma once

#include <cstdint>

namespace printfile {

// What the TIFF says about itself.
struct PageImage {
    float x_resolution = 0;      // dpi
    float y_resolution = 0;      // dpi
    std::int64_t width = 0;      // pixels
    std::int64_t height = 0;     // rows
    std::int64_t row_bytes = 0;  // bytes of one decoded TIFF row
};

// The caller's media and positioning settings, lengths in inches.
struct MediaLayout {
    float offset_x = 0, offset_y = 0;
    float media_width = 0, media_height = 0;
    float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
    bool center_x = false, center_y = false;
    int rotation = 0;
};

class Placement {
public:
    Placement(const PageImage& image, const MediaLayout& layout);

    // The header holds at most this many top rows; the rest become blank
    // row records before the image.
    static constexpr std::int64_t kMaxHeaderTop = 11300;

    std::int64_t printableWidth() const { return printable_width_; }  // PW, dots
    std::int64_t recordDataBytes() const { return printable_width_ / 8; }
    std::int64_t topRows() const { return top_rows_; }  // Y
    std::int64_t pageLength() const { return top_rows_ + image_rows_; }  // LEN
    std::int64_t headerTop() const;
    std::int64_t blankRecords() const;

    std::int64_t recordOffset() const { return record_offset_; }  // X / 8
    std::int64_t skippedRowBytes() const { return skipped_row_bytes_; }
    std::int64_t copiedRowBytes() const { return copied_row_bytes_; }
    // Rows read and dropped before the first placed row.
    std::int64_t discardedRows() const;
    // Image rows that become records: stops at the TIFF's last row.
    std::int64_t writtenRows() const;

    // PW, LEN and TOP are 16-bit fields of the header: a value outside
    // 0..65535 would be written wrapped and place the plate wrongly.
    bool fitsHeaderFields() const;

private:
    void placeHorizontally(const PageImage& image, const MediaLayout& layout);
    void placeVertically(const PageImage& image, const MediaLayout& layout);

    std::int64_t image_height_ = 0;
    std::int64_t printable_width_ = 0;
    std::int64_t record_offset_ = 0;
    std::int64_t skipped_row_bytes_ = 0;
    std::int64_t copied_row_bytes_ = 0;
    std::int64_t top_rows_ = 0;
    std::int64_t skipped_rows_ = 0;
    std::int64_t image_rows_ = 0;
};

}  // namespace printfile
