/*
 * Threshold screening of 8-bit gray lines (see screening.h).
 *
 * Speed matters: the gray page device screens every line of every page
 * (a 1200-dpi plate line is 10000 pixels and more). For each line the
 * matrix row is laid out once as a "threshold row" long enough that the
 * thresholds of any run of pixels are contiguous in memory; the pixels are
 * then compared 32, 16 or 8 at a time without branches on the data.
 */
#include "screening.h"

#include <string.h>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define SCREENING_HAVE_SSE2 1
#if defined(__GNUC__)
#define SCREENING_HAVE_AVX2 1
#endif
#endif

/* The interpreter is compiled with -fno-builtin, which would turn the
 * small fixed-size copies of the inner loops into calls. */
#if defined(__GNUC__)
#define COPY_BYTES __builtin_memcpy
#else
#define COPY_BYTES memcpy
#endif

/* The widest run of pixels compared at once. */
#define WIDEST_RUN 32

/*
 * One matrix row repeated over `period` bytes (a multiple of the matrix
 * width, at least WIDEST_RUN), followed by WIDEST_RUN more bytes, so that
 * the thresholds of pixels x .. x + 31 start at offset x mod period.
 * A threshold of 0 is stored as 1: a pixel of value 0 never gets ink.
 */
typedef struct ThresholdRow {
    size_t period;
    unsigned char thresholds[THRESHOLD_MATRIX_CAPACITY + 2 * WIDEST_RUN];
} ThresholdRow;

static int MatrixIsUsable(const ThresholdMatrix *matrix)
{
    return matrix != NULL && matrix->rows > 0 && matrix->columns > 0 &&
           (long)matrix->rows * matrix->columns <= THRESHOLD_MATRIX_CAPACITY;
}

static void PrepareThresholdRow(ThresholdRow *row, const ThresholdMatrix *matrix, long y)
{
    const size_t columns = (size_t)matrix->columns;
    const long rowIndex = ((y % matrix->rows) + matrix->rows) % matrix->rows;
    const unsigned char *source = matrix->thresholds + columns * (size_t)rowIndex;
    size_t length, filled, i;

    row->period = columns * ((WIDEST_RUN + columns - 1) / columns);
    length = row->period + WIDEST_RUN;
    for (i = 0; i < columns; i++)
        row->thresholds[i] = source[i] == 0 ? 1 : source[i];
    /* Repeat the row by doubling what is already there. */
    for (filled = columns; filled < length; filled *= 2)
        COPY_BYTES(row->thresholds + filled, row->thresholds,
               filled < length - filled ? filled : length - filled);
}

static size_t NextPhase(const ThresholdRow *row, size_t phase, size_t step)
{
    phase += step;
    return phase >= row->period ? phase - row->period : phase;
}

/* Eight pixels at once in a 64-bit word: the byte-wise unsigned test
 * pixel >= threshold, gathered into one byte with pixel 0 in the top bit. */
static unsigned char PackEight(const unsigned char *pixels, const unsigned char *thresholds)
{
    const uint64_t highBits = 0x8080808080808080ULL;
    uint64_t v, t, lowAtLeast, atLeast;

    COPY_BYTES(&v, pixels, 8);
    COPY_BYTES(&t, thresholds, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
    t = __builtin_bswap64(t);
#endif
    /* Top bit of each byte: the low seven bits of v are >= those of t
     * (no borrow can cross a byte because of the forced top bit). */
    lowAtLeast = (v | highBits) - (t & ~highBits);
    /* v >= t: v's top bit set and t's clear, or equal top bits and the low
     * bits decide. */
    atLeast = ((v & ~t) | (~(v ^ t) & lowAtLeast)) & highBits;
    /* Byte i's flag moves to bit 63 - i; the products never overlap. */
    return (unsigned char)(((atLeast >> 7) * 0x8040201008040201ULL) >> 56);
}

#if defined(SCREENING_HAVE_SSE2)
/* Reverses the bits of a byte: movemask puts pixel 0 into the low bit. */
#define R2(n) (n), (n) + 128, (n) + 64, (n) + 192
#define R4(n) R2(n), R2((n) + 32), R2((n) + 16), R2((n) + 48)
#define R6(n) R4(n), R4((n) + 8), R4((n) + 4), R4((n) + 12)
static const unsigned char kReversedBits[256] = {
    R6(0), R6(2), R6(1), R6(3)
};
#undef R2
#undef R4
#undef R6

/* Sixteen pixels at a time; returns the number of pixels done. */
static size_t DitherRunsOf16(const unsigned char *in, unsigned char *out, size_t width,
                             const ThresholdRow *row, size_t *phase)
{
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128((const __m128i *)(in + x));
        const __m128i t = _mm_loadu_si128((const __m128i *)(row->thresholds + *phase));
        const unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, t), v));
        out[x / 8] = kReversedBits[mask & 0xFF];
        out[x / 8 + 1] = kReversedBits[mask >> 8];
        *phase = NextPhase(row, *phase, 16);
    }
    return x;
}
#endif

#if defined(SCREENING_HAVE_AVX2)
/* Thirty-two pixels at a time; the byte shuffle reverses each group of
 * eight, so that the mask comes out most significant bit first. */
__attribute__((target("avx2")))
static size_t DitherRunsOf32(const unsigned char *in, unsigned char *out, size_t width,
                             const ThresholdRow *row, size_t *phase)
{
    const __m256i reverseEach8 = _mm256_setr_epi8(
        7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
        7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    size_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i v = _mm256_loadu_si256((const __m256i *)(in + x));
        const __m256i t = _mm256_loadu_si256((const __m256i *)(row->thresholds + *phase));
        const __m256i atLeast = _mm256_cmpeq_epi8(_mm256_max_epu8(v, t), v);
        const uint32_t mask = (uint32_t)_mm256_movemask_epi8(_mm256_shuffle_epi8(atLeast, reverseEach8));
        COPY_BYTES(out + x / 8, &mask, 4);
        *phase = NextPhase(row, *phase, 32);
    }
    return x;
}

static int CpuHasAvx2(void)
{
    return __builtin_cpu_supports("avx2");
}
#endif

/*
 * Screens one line. The output byte of pixels x .. x + 7 lies at or before
 * pixel x, and every run is read before its bits are written, so the line
 * may be packed over itself (out == in) or over an earlier place.
 */
static void DitherLine(const unsigned char *in, unsigned char *out, size_t width,
                       const ThresholdRow *row)
{
    size_t phase = 0;
    size_t x = 0;

#if defined(SCREENING_HAVE_AVX2)
    if (CpuHasAvx2())
        x = DitherRunsOf32(in, out, width, row, &phase);
#endif
#if defined(SCREENING_HAVE_SSE2)
    x += DitherRunsOf16(in + x, out + x / 8, width - x, row, &phase);
#endif
    for (; x + 8 <= width; x += 8) {
        out[x / 8] = PackEight(in + x, row->thresholds + phase);
        phase = NextPhase(row, phase, 8);
    }
    if (x < width) {
        unsigned char last = 0;
        size_t i;
        for (i = 0; x + i < width; i++) {
            if (in[x + i] >= row->thresholds[phase + i])
                last |= (unsigned char)(0x80u >> i);
        }
        out[x / 8] = last;
    }
}

int Dither1BitPerPixel(unsigned char *lines, const DitherRequest *request,
                       const ThresholdMatrix *matrix)
{
    ThresholdRow row;
    size_t width, packedWidth;
    long line;

    if (lines == NULL || request == NULL || !MatrixIsUsable(matrix) ||
        request->line_width <= 0 || request->line_count <= 0)
        return 0;

    width = (size_t)request->line_width;
    packedWidth = (width + 7) / 8;
    for (line = 0; line < request->line_count; line++) {
        PrepareThresholdRow(&row, matrix, (long)request->first_line + line);
        DitherLine(lines + width * (size_t)line, lines + packedWidth * (size_t)line, width, &row);
    }
    return 1;
}

const ThresholdMatrix *ThresholdMatrixFor(int plate, int screen)
{
    if (plate == 0) {
        if (screen == 1)
            return &OrvoplateDither060;
        if (screen == 2)
            return &OrvoplateDither085;
        return &OrvoplateDither100;
    }
    if (plate == 1 && screen == 1)
        return &LumaretDither060;
    return &LumaretDither085;
}

int StdGrayDither(unsigned char *lines, const DitherRequest *request)
{
    int plate = -1;

    if (request == NULL)
        return 1;
    if (request->kind == DITHER_KIND_PLATE_BASE)
        plate = 0;
    else if (request->kind == DITHER_KIND_PLATE_BASE + 1)
        plate = 1;
    Dither1BitPerPixel(lines, request, ThresholdMatrixFor(plate, request->screen));
    return 1;
}

GSDLLEXPORT int HDNDither(unsigned char *line, int width, int plate, int screen, int y)
{
    DitherRequest request;

    /* Any plate but 0 and 1 gets a kind that names no plate. */
    request.kind = (plate == 0 || plate == 1) ? DITHER_KIND_PLATE_BASE + plate : 0;
    request.screen = screen;
    request.line_count = 1;
    request.line_width = width;
    request.first_line = y;
    request.x_resolution = 1200;
    request.y_resolution = 600;
    return StdGrayDither(line, &request);
}
