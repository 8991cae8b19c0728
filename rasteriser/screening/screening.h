/*
 * Threshold screening of 8-bit gray lines into 1-bit plate output.
 *
 * A gray value of 0 means no ink and 255 full ink. Each pixel is compared
 * with the threshold at its place in one of the system's threshold matrices;
 * the matrix rows are 600-dpi lines and its columns 1200-dpi pixels.
 *
 * This code is compiled into the interpreter library and also stand-alone
 * (unit tests, benchmark); it has no dependency on the interpreter.
 */
#ifndef VARNIX_SCREENING_H
#define VARNIX_SCREENING_H

#include <stdint.h>

/* The interpreter library is built with hidden visibility, and its build
 * defines GSDLLEXPORT so that HDNDither is exported from it. Built
 * stand-alone the macro is empty. */
#ifndef GSDLLEXPORT
#define GSDLLEXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Room for the largest matrix (28 x 56) and a little more. */
#define THRESHOLD_MATRIX_CAPACITY 1596
#define THRESHOLD_MATRIX_COUNT 5

/* A threshold matrix: the threshold for column x of row y is
 * thresholds[columns * y + x]. */
typedef struct ThresholdMatrix {
    int16_t rows;
    int16_t columns;
    unsigned char thresholds[THRESHOLD_MATRIX_CAPACITY];
} ThresholdMatrix;

/* Request kinds: the plate number plus this base (22 plate 0, 23 plate 1). */
#define DITHER_KIND_PLATE_BASE 22

/* What to screen: line_count lines of line_width 8-bit pixels, consecutive
 * in memory; the first is matrix row first_line, each next one the next
 * row. The resolutions describe the output and are not used by the
 * screening itself. */
typedef struct DitherRequest {
    int32_t kind;
    int32_t screen;
    int32_t line_count;
    int32_t line_width;
    int32_t first_line;
    int32_t x_resolution;
    int32_t y_resolution;
} DitherRequest;

extern const ThresholdMatrix OrvoplateDither100;
extern const ThresholdMatrix OrvoplateDither085;
extern const ThresholdMatrix OrvoplateDither060;
extern const ThresholdMatrix LumaretDither085;
extern const ThresholdMatrix LumaretDither060;

/* The five matrices in this order: OrvoplateDither100, OrvoplateDither085,
 * OrvoplateDither060, LumaretDither085, LumaretDither060. */
extern const ThresholdMatrix *const HALDENDitherInfoTable[THRESHOLD_MATRIX_COUNT];

/* Screens the request's lines in place with the given matrix: 0 gives no
 * ink, 255 full ink, any other value ink when it is at least the threshold.
 * Each line becomes (line_width + 7) / 8 bytes, most significant bit first,
 * written from the start of the buffer with the packed lines following each
 * other without gaps. Returns 1, or 0 (and changes nothing) when the
 * request or the matrix is unusable. */
int Dither1BitPerPixel(unsigned char *lines, const DitherRequest *request,
                       const ThresholdMatrix *matrix);

/* Returns the matrix for a plate and a screen frequency number:
 * plate 0: screen 1 the 60 lpi matrix, 2 the 85 lpi one, others 100 lpi;
 * plate 1: screen 1 the Lumaret 60 lpi matrix, others Lumaret 85 lpi;
 * any other plate: Lumaret 85 lpi. */
const ThresholdMatrix *ThresholdMatrixFor(int plate, int screen);

/* Screens the request's lines with the matrix of its kind and screen
 * (kind 22 plate 0, 23 plate 1, any other kind as an unknown plate).
 * Returns 1. */
int StdGrayDither(unsigned char *lines, const DitherRequest *request);

/* Screens one line of width pixels, matrix row y, in place with the matrix
 * of the plate and screen. Returns 1. */
GSDLLEXPORT int HDNDither(unsigned char *line, int width, int plate, int screen, int y);

#ifdef __cplusplus
}
#endif

#endif
