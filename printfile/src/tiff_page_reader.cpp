#include "tiff_page_reader.hpp"

#include <sys/stat.h>
#include <tiffio.h>

namespace printfile {

TiffPageReader::~TiffPageReader() {
    if (row_) _TIFFfree(row_);
    if (tiff_) TIFFClose(tiff_);
}

// Any warning or error libtiff reports about this file is noted; the
// default handlers still print it.
int TiffPageReader::noteComplaint(TIFF*, void* reader, const char*, const char*, va_list) {
    static_cast<TiffPageReader*>(reader)->complained_ = true;
    return 0;
}

bool TiffPageReader::open(const char* path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetWarningHandlerExtR(options, noteComplaint, this);
    TIFFOpenOptionsSetErrorHandlerExtR(options, noteComplaint, this);
    // "m": read through a small buffer instead of mapping the file, so that
    // resident memory does not grow with the size of the page.
    tiff_ = TIFFOpenExt(path, "rm", options);
    TIFFOpenOptionsFree(options);
    if (!tiff_) return false;
    // Anything but one bit of one sample would be sent as dots it is not.
    std::uint16_t bits_per_sample = 0, samples_per_pixel = 0;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits_per_sample);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples_per_pixel);
    if (bits_per_sample != 1 || samples_per_pixel != 1) return false;
    row_bytes_ = TIFFScanlineSize(tiff_);
    std::uint32_t width = 0;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    if (width % 8 != 0) last_byte_mask_ = static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    return true;
}

bool TiffPageReader::readResolution(float& x_resolution, float& y_resolution) const {
    return TIFFGetField(tiff_, TIFFTAG_XRESOLUTION, &x_resolution) == 1 &&
           TIFFGetField(tiff_, TIFFTAG_YRESOLUTION, &y_resolution) == 1;
}

PageImage TiffPageReader::pageImage(float x_resolution, float y_resolution) const {
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    PageImage image;
    image.x_resolution = x_resolution;
    image.y_resolution = y_resolution;
    image.width = width;
    image.height = height;
    image.row_bytes = row_bytes_;
    return image;
}

bool TiffPageReader::allocateRow() {
    if (row_bytes_ <= 0) return false;
    row_ = static_cast<std::uint8_t*>(_TIFFmalloc(row_bytes_));
    return row_ != nullptr;
}

bool TiffPageReader::isSameFile(const char* path) const {
    struct stat input, output;
    return fstat(TIFFFileno(tiff_), &input) == 0 && stat(path, &output) == 0 &&
           input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

bool TiffPageReader::readNextRow() {
    complained_ = false;
    if (TIFFReadScanline(tiff_, row_, next_row_, 0) != 1 || complained_) return false;
    ++next_row_;
    row_[row_bytes_ - 1] &= last_byte_mask_;
    return true;
}

}  // namespace printfile
