/*
 * libPlateprint: turns one rasterised 1-bit page or separation TIFF into the
 * device print file that the print thread streams to the plate printer
 * unchanged.
 */
#ifndef PLATEPRINT_H
#define PLATEPRINT_H

#if defined(PLATEPRINT_BUILDING)
#define PLATEPRINT_API __attribute__((visibility("default")))
#else
#define PLATEPRINT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of plateprint(). Every failure closes what it opened; a print file
 * created before the failure stays on disk as described for each code. */
#define PLATEPRINT_OK 0
/* The TIFF cannot be opened, or it is not a page of one sample of one bit
 * per pixel (8-bit, 16-bit, RGB, two samples ...); no print file is created. */
#define PLATEPRINT_ERR_TIFF_OPEN (-2)
/* The print file cannot be created, or print_path names the input TIFF
 * itself (also through a link or another spelling of the path), which is
 * left untouched. */
#define PLATEPRINT_ERR_PRINT_FILE_CREATE (-3)
/* The TIFF's resolution is not 1200 x 1200 or 1200 x 600 dpi, or it has none;
 * the print file stays, empty. */
#define PLATEPRINT_ERR_RESOLUTION (-4)
/* No memory for the row buffers; the print file stays with its header only. */
#define PLATEPRINT_ERR_NO_MEMORY (-5)
/* The printable width, page length or top offset does not fit the 16-bit
 * fields of the header (or is negative); the print file stays, empty. */
#define PLATEPRINT_ERR_FIELD_RANGE (-6)
/* A row of the TIFF cannot be decoded, or libtiff reports damaged data
 * while decoding it ("Line length mismatch", "Premature EOL", "Bad code
 * word"); the print file stays, incomplete. */
#define PLATEPRINT_ERR_TIFF_READ (-7)
/* The print file cannot be written completely (disk full, I/O error); what
 * was written stays, incomplete. */
#define PLATEPRINT_ERR_PRINT_FILE_WRITE (-8)

/* Device models as the header variants know them. */
#define PLATEPRINT_MODEL_VARNIX_100 0
#define PLATEPRINT_MODEL_VARNIX_200 1
#define PLATEPRINT_MODEL_OTHER 2

/*
 * Converts tiff_path (1-bit, 1200 x 1200 or 1200 x 600 dpi) into the print
 * file print_path (created or truncated).
 *
 * Lengths are in inches. center_x / center_y are 1 to centre the image on
 * the media width / height; rotation 0..3 aligns rotated pages to the right
 * (1, 2) and bottom (2, 3) edges. media_type and line_feed go into the header
 * as they are; model selects the header variant (2: the "other device"
 * variant, anything else: the Varnix 100 / 200 variant).
 *
 * On success raster_start (when not null) receives the byte offset of the
 * first row record and row_record_size (when not null) the size of every row
 * record, so that the file can be cut at raster_start + k * row_record_size
 * on a record boundary.
 */
PLATEPRINT_API int plateprint(const char *tiff_path, const char *print_path,
                              float offset_x, float offset_y,
                              float media_width, float media_height,
                              float margin_left, float margin_right,
                              float margin_top, float margin_bottom,
                              int center_x, int center_y, int rotation,
                              unsigned char media_type, signed char line_feed,
                              int model, int *raster_start,
                              int *row_record_size);

#ifdef __cplusplus
}
#endif

#endif /* PLATEPRINT_H */
