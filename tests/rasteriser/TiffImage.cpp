/*
 * Decodes a one-bit TIFF into memory once, so pixel queries need no further file access. Tags come
 * first because width and height size the buffer. Photometric is not applied, so a set bit may
 * mean black or white.
 */
#include "TiffImage.h"

#include <tiffio.h>

#include <memory>
#include <stdexcept>

TiffImage::TiffImage(const std::string& path)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), TIFFClose);
    if (!tif)
        throw std::runtime_error("cannot open TIFF " + path);
    TIFF* t = tif.get();
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &yResolution);
    hasGroup4Options = TIFFGetField(t, TIFFTAG_GROUP4OPTIONS, &group4Options) == 1;
    stripCount = TIFFNumberOfStrips(t);
    // Must precede the reads: at 8 bits a sample, a scanline would overrun its row of (width + 7)
    // / 8 bytes.
    if (bitsPerSample != 1 || samplesPerPixel != 1)
        throw std::runtime_error("not a 1-bit TIFF: " + path);

    bits.resize(bytesPerRow() * height);
    for (uint32_t y = 0; y < height; y++)
        if (TIFFReadScanline(t, bits.data() + y * bytesPerRow(), y, 0) < 0)
            throw std::runtime_error("cannot read row of " + path);
}

bool TiffImage::isSet(uint32_t x, uint32_t y) const
{
    // The leftmost pixel is the high bit: x = 10 is byte 1, shifted right by 5.
    return (bits[y * bytesPerRow() + x / 8] >> (7 - x % 8)) & 1;
}

long TiffImage::countSet(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    long n = 0;
    // Clipped to the image, so isSet stays within bits; an empty rectangle gives 0.
    for (uint32_t y = y0; y < y1 && y < height; y++)
        for (uint32_t x = x0; x < x1 && x < width; x++)
            n += isSet(x, y);
    return n;
}
