/*
 * Builds the input pages of the print file tests and takes the results apart again. A bitmap is
 * generated in memory and stored with writeTiff; readTiff loads such an image back. For a finished
 * print file, readBytes supplies one byte vector, which readHeaderValues and decodePrintFile each
 * examine on their own. TIFF failures throw, while malformed print files show up as -1 values or
 * false flags, so that a test can report them as failed expectations.
 */
#include "test_pages.hpp"

#include <tiffio.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace printfile_test {

std::vector<std::uint8_t> Bitmap::maskedRow(std::uint32_t y) const {
    std::vector<std::uint8_t> out(row(y), row(y) + rowBytes());
    // At width 801 one pixel is left in the last byte: 0xFF << 7 cut to a byte is 0x80, which
    // keeps the top bit. Multiples of 8 must skip this, since a shift by 8 would clear a full byte
    // of pixels.
    if (width % 8 != 0) out.back() &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    return out;
}

Bitmap randomBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    Bitmap bitmap{width, height, {}};
    bitmap.bits.resize(bitmap.rowBytes() * height);
    // The standard fixes the mt19937 sequence, so a seed gives the same page on every platform.
    std::mt19937 random(seed);
    for (auto& byte : bitmap.bits) byte = static_cast<std::uint8_t>(random());
    return bitmap;
}

Bitmap filledBitmap(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    Bitmap bitmap{width, height, {}};
    bitmap.bits.assign(bitmap.rowBytes() * height, value);
    return bitmap;
}

void writeTiff(const std::filesystem::path& path, const Bitmap& bitmap, const TiffOptions& options) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot create " + path.string());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, bitmap.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, bitmap.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, options.compression);
    // libtiff knows this tag only once the Group 4 codec is chosen, so the compression has to be
    // set first.
    if (options.compression == COMPRESSION_CCITTFAX4) TIFFSetField(tiff, TIFFTAG_GROUP4OPTIONS, 0);
    // Strips of at most 32 KiB of decoded rows, as the separation devices write them.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 std::max<std::uint32_t>(1, 32768 / static_cast<std::uint32_t>(bitmap.rowBytes())));
    if (options.with_resolution) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, options.x_resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, options.y_resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::vector<std::uint8_t> row(bitmap.rowBytes());
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, so the const bitmap's row goes through a
        // copy.
        row.assign(bitmap.row(y), bitmap.row(y) + bitmap.rowBytes());
        if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) {
            TIFFClose(tiff);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    TIFFClose(tiff);
}

// The image must have one bit per pixel: the row buffers are sized from the width alone.
Bitmap readTiff(const std::filesystem::path& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) throw std::runtime_error("cannot open " + path.string());
    Bitmap bitmap;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &bitmap.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &bitmap.height);
    bitmap.bits.resize(bitmap.rowBytes() * bitmap.height);
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        if (TIFFReadScanline(tiff, bitmap.row(y), y, 0) != 1) {
            TIFFClose(tiff);
            throw std::runtime_error("cannot decode " + path.string());
        }
    }
    TIFFClose(tiff);
    return bitmap;
}

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// Low byte first: 0x60 0x09 reads as 2400. Real values span 0 to 65535, so -1 can only mean that
// the file is too short.
int le16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 1 >= bytes.size()) return -1;
    return bytes[at] | (bytes[at + 1] << 8);
}

int byteAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : -1;
}

}  // namespace

HeaderValues readHeaderValues(const std::vector<std::uint8_t>& file, int model) {
    // Offsets of the parameter bytes, counted from the command tables.
    HeaderValues values;
    if (model == 2) {
        values.line_feed_byte = byteAt(file, 8);
        values.media_type = byteAt(file, 25);
        values.printable_width = le16At(file, 47);
        values.page_length = le16At(file, 53);
        values.top = le16At(file, 71);
    } else {
        values.printable_width = le16At(file, 31);
        values.page_length = le16At(file, 49);
        values.top = le16At(file, 55);
        values.media_type = byteAt(file, 61);
        values.line_feed_byte = byteAt(file, 66);
    }
    return values;
}

DecodedPrintFile decodePrintFile(const std::vector<std::uint8_t>& file, std::size_t raster_start) {
    static const std::vector<std::uint8_t> trailer = {0x0C, 0x1B, 0x2A, 0x72, 0x43,
                                                      0x1B, 0x25, 0x00, 0x58};
    DecodedPrintFile decoded;
    if (raster_start > file.size()) {
        decoded.records_ok = false;
        return decoded;
    }
    decoded.header.assign(file.begin(), file.begin() + raster_start);
    std::size_t at = raster_start;
    int first_length = -1;
    // The length test comes first so that the prefix reads stay inside the file. The trailer
    // starts with 0x0C, which ends the loop.
    while (at + 8 <= file.size() && file[at] == 0x1B && file[at + 1] == 0x2A && file[at + 2] == 0x62) {
        // A record of 300 data bytes carries 0x2C 0x01 here and takes 308 bytes in all.
        const int length = file[at + 3] | (file[at + 4] << 8);
        if (first_length < 0) first_length = length;
        if (length != first_length || file[at + 5] != 0x54 || file[at + 6] != 0 ||
            file[at + 7] != 0 || at + 8 + length > file.size()) {
            decoded.records_ok = false;
            return decoded;
        }
        decoded.records.emplace_back(file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 8 + length;
    }
    // Everything left must match, so a missing trailer, extra bytes or a cut-off record prefix
    // leave this false.
    decoded.trailer_ok = std::vector<std::uint8_t>(file.begin() + at, file.end()) == trailer;
    return decoded;
}

}  // namespace printfile_test
