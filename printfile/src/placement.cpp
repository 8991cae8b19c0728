/*
 * Works out, once in the constructor, where a page lands on the media and which part of it is
 * kept. Both axes go the same way: take the aligned start on the media, subtract the margin to
 * measure from the printable area, add the offset, then cut what sticks out. A negative start
 * turns into image bytes or rows to skip, a positive one into blank space before the image. The
 * row counts for the conversion loop are derived from these results, and fitsHeaderFields() has to
 * pass before they are narrowed to 16 bits.
 */
#include "placement.hpp"

#include <algorithm>
#include <cmath>

namespace printfile {
namespace {

// Device sizes are single-precision products truncated toward zero, as the
// devices' own drivers compute them; out-of-range and NaN values saturate so
// that they fail the header-field check instead of overflowing.
std::int64_t truncated(double value) {
    // Far beyond real sizes, yet small enough that the later sums and products by 8 stay within 64
    // bits.
    constexpr double kLimit = 1e15;
    // Tested first because converting NaN to an integer is undefined.
    if (std::isnan(value)) return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

// The float variable rounds the product to single precision before the cut: 1200 * 11.692913 gives
// 14031.
std::int64_t dots(float resolution, float inches) {
    const float product = resolution * inches;
    return truncated(product);
}

std::int64_t downToMultipleOf8(std::int64_t value) { return value / 8 * 8; }

// Rounds the single-precision product half up by truncation (so -49.5
// becomes -49: placement then snaps to a multiple of 8 anyway).
std::int64_t nearDots(float resolution, float inches) {
    const float product = resolution * inches;
    return truncated(static_cast<double>(product) + 0.5);
}

// Centring wins over the far edge. The result is negative when the image is larger than the media.
std::int64_t alignedStart(std::int64_t media, std::int64_t image, bool center,
                          bool alignToFarEdge) {
    if (center) return (media - image) / 2;
    return alignToFarEdge ? media - image : 0;
}

}  // namespace

Placement::Placement(const PageImage& image, const MediaLayout& layout)
    : image_height_(image.height) {
    placeHorizontally(image, layout);
    placeVertically(image, layout);
}

void Placement::placeHorizontally(const PageImage& image, const MediaLayout& layout) {
    const float xr = image.x_resolution;
    const std::int64_t media_width = downToMultipleOf8(dots(xr, layout.media_width));
    printable_width_ = downToMultipleOf8(
        dots(xr, (layout.media_width - layout.margin_left) - layout.margin_right));

    const bool right_aligned = layout.rotation == 1 || layout.rotation == 2;
    std::int64_t x = alignedStart(media_width, image.width, layout.center_x, right_aligned);
    x -= nearDots(xr, layout.margin_left);
    x += nearDots(xr, layout.offset_x);
    // Snaps to a byte boundary so that rows can be copied without shifting bits: 11 becomes 8 and
    // 12 becomes 16. Below zero the division cuts toward zero, so -12 becomes -8.
    x = (x + 4) / 8 * 8;

    const std::int64_t row_bytes = image.row_bytes;
    if (x >= 0) {
        skipped_row_bytes_ = 0;
        copied_row_bytes_ = row_bytes;
        // A 1750-byte row at x = 40 in 14024 dots would end at 14040, so (14024 - 40) / 8 = 1748
        // bytes are kept.
        if (row_bytes * 8 + x > printable_width_)
            copied_row_bytes_ = (printable_width_ - x) / 8;
    } else {
        skipped_row_bytes_ = -x / 8;
        x = 0;
        copied_row_bytes_ = row_bytes - skipped_row_bytes_;
        if (copied_row_bytes_ * 8 > printable_width_)
            copied_row_bytes_ = printable_width_ / 8;
    }
    // Negative when the image lies wholly beside the printable area; zero then means blank
    // records.
    copied_row_bytes_ = std::max<std::int64_t>(copied_row_bytes_, 0);
    record_offset_ = x / 8;
}

void Placement::placeVertically(const PageImage& image, const MediaLayout& layout) {
    const float yr = image.y_resolution;
    const std::int64_t media_height = dots(yr, layout.media_height);
    const std::int64_t printable_height =
        dots(yr, (layout.media_height - layout.margin_top) - layout.margin_bottom);

    const bool bottom_aligned = layout.rotation == 2 || layout.rotation == 3;
    std::int64_t y = alignedStart(media_height, image.height, layout.center_y, bottom_aligned);
    y -= nearDots(yr, layout.margin_top);
    y += nearDots(yr, layout.offset_y);

    if (y >= 0) {
        skipped_rows_ = 0;
        image_rows_ = image.height;
        if (image.height + y > printable_height) image_rows_ = printable_height - y;
    } else {
        skipped_rows_ = -y;
        y = 0;
        // Compared as unsigned: when every row is skipped the page keeps the
        // printable height and no image row is written.
        const std::int64_t remaining = image.height - skipped_rows_;
        image_rows_ = static_cast<std::uint64_t>(remaining) <
                              static_cast<std::uint64_t>(printable_height)
                          ? remaining
                          : printable_height;
    }
    // Negative when the image starts below the printable area.
    image_rows_ = std::max<std::int64_t>(image_rows_, 0);
    top_rows_ = y;
}

std::int64_t Placement::headerTop() const { return std::min(top_rows_, kMaxHeaderTop); }

// A top of 11360 rows is split into 11300 in the header and 60 blank records; pageLength() still
// counts all 11360.
std::int64_t Placement::blankRecords() const {
    return std::max<std::int64_t>(top_rows_ - kMaxHeaderTop, 0);
}

std::int64_t Placement::discardedRows() const { return std::min(skipped_rows_, image_height_); }

// The cap matters when the whole image is skipped: image_rows_ then keeps the printable height
// although no TIFF row is left.
std::int64_t Placement::writtenRows() const {
    const std::int64_t available = std::max<std::int64_t>(image_height_ - skipped_rows_, 0);
    return std::min(image_rows_, available);
}

bool Placement::fitsHeaderFields() const {
    const auto fits = [](std::int64_t value) { return value >= 0 && value <= 0xFFFF; };
    return fits(printable_width_) && fits(pageLength()) && fits(headerTop());
}

}  // namespace printfile
