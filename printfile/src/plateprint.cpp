// The one exported call: page TIFF in, device print file out.
#include "plateprint.h"

#include <cstring>
#include <new>

#include "placement.hpp"
#include "print_file_writer.hpp"
#include "tiff_page_reader.hpp"

namespace printfile {
namespace {

// Exact comparison works here, as 1200 and 600 have exact float values. The lower resolution is
// accepted down the page but not across it.
bool acceptedResolution(float x_resolution, float y_resolution) {
    return x_resolution == 1200.0f && (y_resolution == 1200.0f || y_resolution == 600.0f);
}

// The casts keep the values intact only after fitsHeaderFields() has passed. top takes the capped
// headerTop(); writeRecords() supplies the rest as blank records.
HeaderFields headerFields(const Placement& placement, unsigned char media_type,
                          signed char line_feed) {
    HeaderFields fields;
    fields.printable_width = static_cast<std::uint16_t>(placement.printableWidth());
    fields.page_length = static_cast<std::uint16_t>(placement.pageLength());
    fields.top = static_cast<std::uint16_t>(placement.headerTop());
    fields.media_type = media_type;
    fields.line_feed = line_feed;
    return fields;
}

int writeRecords(TiffPageReader& tiff, PrintFileWriter& out, const Placement& placement) {
    // These must come before any image row, while the record still holds the zeros from
    // allocateRecord().
    for (std::int64_t i = 0; i < placement.blankRecords(); ++i)
        if (!out.writeRecord()) return PLATEPRINT_ERR_PRINT_FILE_WRITE;

    // Unwanted rows above the printable area are still decoded, to bring the reader to the first
    // placed row.
    for (std::int64_t i = 0; i < placement.discardedRows(); ++i)
        if (!tiff.readNextRow()) return PLATEPRINT_ERR_TIFF_READ;

    // Each row overwrites the same range of the record, so the bytes on either side stay zero and
    // need no clearing between rows.
    std::uint8_t* destination = out.recordData() + placement.recordOffset();
    const std::size_t copied = static_cast<std::size_t>(placement.copiedRowBytes());
    for (std::int64_t i = 0; i < placement.writtenRows(); ++i) {
        if (!tiff.readNextRow()) return PLATEPRINT_ERR_TIFF_READ;
        // With nothing to copy, skippedRowBytes() may lie beyond the row, so no pointer is formed;
        // the blank record still goes out to keep the row count.
        if (copied > 0) std::memcpy(destination, tiff.row() + placement.skippedRowBytes(), copied);
        if (!out.writeRecord()) return PLATEPRINT_ERR_PRINT_FILE_WRITE;
    }
    return PLATEPRINT_OK;
}

int convert(const char* tiff_path, const char* print_path, const MediaLayout& layout,
            unsigned char media_type, signed char line_feed, int model, int* raster_start,
            int* row_record_size) {
    TiffPageReader tiff;
    if (!tiff_path || !tiff.open(tiff_path)) return PLATEPRINT_ERR_TIFF_OPEN;
    PrintFileWriter out;
    // isSameFile() has to come before create(), which truncates the file it opens.
    if (!print_path || tiff.isSameFile(print_path) || !out.create(print_path))
        return PLATEPRINT_ERR_PRINT_FILE_CREATE;

    float x_resolution = 0, y_resolution = 0;
    if (!tiff.readResolution(x_resolution, y_resolution) ||
        !acceptedResolution(x_resolution, y_resolution))
        return PLATEPRINT_ERR_RESOLUTION;

    const Placement placement(tiff.pageImage(x_resolution, y_resolution), layout);
    if (!placement.fitsHeaderFields()) return PLATEPRINT_ERR_FIELD_RANGE;

    if (!out.writeHeader(model, headerFields(placement, media_type, line_feed)))
        return PLATEPRINT_ERR_PRINT_FILE_WRITE;
    if (!tiff.allocateRow() || !out.allocateRecord(placement.recordDataBytes()))
        return PLATEPRINT_ERR_NO_MEMORY;
    // Taken between the header and the first record, so the count is the header's size: 112 bytes
    // for model 2, 94 for the others.
    if (raster_start) *raster_start = static_cast<int>(out.bytesWritten());
    if (row_record_size) *row_record_size = static_cast<int>(out.recordSize());

    const int result = writeRecords(tiff, out, placement);
    if (result != PLATEPRINT_OK) return result;
    // close() must be checked too, since a failed write of the last chunk shows up there.
    if (!out.writeTrailer() || !out.close()) return PLATEPRINT_ERR_PRINT_FILE_WRITE;
    return PLATEPRINT_OK;
}

}  // namespace
}  // namespace printfile

// Packs the C arguments into a MediaLayout and keeps a failed allocation from leaving as a C++
// exception. A rotation outside 1 to 3 acts like 0.
extern "C" int plateprint(const char* tiff_path, const char* print_path, float offset_x,
                          float offset_y, float media_width, float media_height,
                          float margin_left, float margin_right, float margin_top,
                          float margin_bottom, int center_x, int center_y, int rotation,
                          unsigned char media_type, signed char line_feed, int model,
                          int* raster_start, int* row_record_size) {
    printfile::MediaLayout layout;
    layout.offset_x = offset_x;
    layout.offset_y = offset_y;
    layout.media_width = media_width;
    layout.media_height = media_height;
    layout.margin_left = margin_left;
    layout.margin_right = margin_right;
    layout.margin_top = margin_top;
    layout.margin_bottom = margin_bottom;
    layout.center_x = center_x != 0;
    layout.center_y = center_y != 0;
    layout.rotation = rotation;
    try {
        return printfile::convert(tiff_path, print_path, layout, media_type, line_feed, model,
                                   raster_start, row_record_size);
    } catch (const std::bad_alloc&) {
        return PLATEPRINT_ERR_NO_MEMORY;
    }
}
