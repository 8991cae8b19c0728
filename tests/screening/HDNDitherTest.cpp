// The screening calls: packing, the pixel rule, rows, and the choice of matrix.

#include "ScreeningTestSupport.h"
#include "screening.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace screening_test;

namespace {

struct MatrixChoice {
    int plate;
    int screen;
    const ThresholdMatrix *expected;
    const char *name;
};

// Every plate and screen that the gray device or a caller can pass.
const std::vector<MatrixChoice> &MatrixChoices()
{
    // Plate 0 falls back to its 100 matrix for a screen other than 1 and 2, plate 1 to its 085
    // one. Plate 2 with screen 1 expects 085 where plate 1 gives 060, so an unknown plate is not
    // simply treated as plate 1.
    static const std::vector<MatrixChoice> choices = {
        {0, 0, &OrvoplateDither100, "OrvoplateDither100"},
        {0, 1, &OrvoplateDither060, "OrvoplateDither060"},
        {0, 2, &OrvoplateDither085, "OrvoplateDither085"},
        {0, 3, &OrvoplateDither100, "OrvoplateDither100"},
        {0, -1, &OrvoplateDither100, "OrvoplateDither100"},
        {0, 99, &OrvoplateDither100, "OrvoplateDither100"},
        {1, 0, &LumaretDither085, "LumaretDither085"},
        {1, 1, &LumaretDither060, "LumaretDither060"},
        {1, 2, &LumaretDither085, "LumaretDither085"},
        {1, 3, &LumaretDither085, "LumaretDither085"},
        {2, 1, &LumaretDither085, "LumaretDither085"},
        {-1, 2, &LumaretDither085, "LumaretDither085"},
    };
    return choices;
}

std::string Describe(const MatrixChoice &choice)
{
    return "plate " + std::to_string(choice.plate) + " screen " + std::to_string(choice.screen);
}

// The generator comes in by reference, so each call goes on in the caller's sequence, and a fixed
// seed there makes a failure repeatable.
std::vector<unsigned char> RandomGray(size_t count, std::mt19937 &random)
{
    std::vector<unsigned char> pixels(count);
    for (auto &pixel : pixels) {
        // Plenty of the special values 0, 1, 254 and 255 besides the rest.
        const unsigned pick = random() % 8;
        // Picks 0 to 3 give one special value each, so about half of the pixels are special; picks
        // 4 to 7 draw a second number over the whole range.
        pixel = pick == 0 ? 0 : pick == 1 ? 255 : pick == 2 ? 1 : pick == 3 ? 254 : random() % 256;
    }
    return pixels;
}

// Threshold of every place of a region as HDNDither sees it: the lowest
// level that inks the place.
std::vector<int> RecoveredThresholds(int plate, int screen, int rows, int width)
{
    // A place that no level inks would keep 0.
    std::vector<int> thresholds(static_cast<size_t>(rows) * width, 0);
    for (int y = 0; y < rows; y++) {
        // Levels run downwards so that the last write wins: a place with threshold 40 is written
        // at 255, 254 and so on down to 40, and keeps 40. The bits must be read anew per level,
        // since screening overwrites its line.
        for (int level = 255; level >= 1; level--) {
            const std::vector<unsigned char> packed = ScreenedFlatLine(level, width, plate, screen, y);
            for (int x = 0; x < width; x++)
                if (BitAt(packed.data(), x))
                    thresholds[static_cast<size_t>(y) * width + x] = level;
        }
    }
    return thresholds;
}

// Compares each place with the one dx to the right and dy below, as far as both lie in the field.
// A shift as large as the field compares nothing and returns true, so callers must keep it
// smaller.
bool HasPeriod(const std::vector<int> &field, int rows, int width, int dx, int dy)
{
    for (int y = 0; y + dy < rows; y++)
        for (int x = 0; x + dx < width; x++)
            if (field[static_cast<size_t>(y) * width + x] != field[static_cast<size_t>(y + dy) * width + x + dx])
                return false;
    return true;
}

// Tries periods from 1 upwards and returns 0 when none fits. The limit of half the field means
// that at least one full repeat is compared, so the field must span two periods: 32 rows are just
// enough to find a height of 16.
int SmallestPeriod(const std::vector<int> &field, int rows, int width, bool horizontal)
{
    const int limit = horizontal ? width / 2 : rows / 2;
    for (int period = 1; period <= limit; period++)
        if (HasPeriod(field, rows, width, horizontal ? period : 0, horizontal ? 0 : period))
            return period;
    return 0;
}

}  // namespace

TEST(HDNDither, TenFullInkPixelsPackIntoFFC0)
{
    // The first pixel goes to the highest bit, so ten inked pixels fill one byte and the top two
    // bits of the next, 0xC0. That value also requires the six padding bits to be clear.
    for (const MatrixChoice &choice : MatrixChoices()) {
        for (int y : {0, 7, 1001}) {
            unsigned char line[10];
            // Filled again for every call, because HDNDither packs its result into the same
            // buffer.
            std::memset(line, 255, sizeof line);
            EXPECT_EQ(1, HDNDither(line, 10, choice.plate, choice.screen, y));
            EXPECT_EQ(0xFF, line[0]) << Describe(choice) << " row " << y;
            EXPECT_EQ(0xC0, line[1]) << Describe(choice) << " row " << y;
        }
    }
}

TEST(HDNDither, ZeroGivesNoInk)
{
    for (const MatrixChoice &choice : MatrixChoices()) {
        // The widths cover less than a byte, exactly one byte, both sides of 32 pixels, and a line
        // much longer than a matrix row.
        for (int width : {1, 8, 31, 33, 4001}) {
            // Thirty rows go past the tallest system matrix, which has 28, so every matrix row is
            // reached.
            for (int y = 0; y < 30; y++) {
                const std::vector<unsigned char> packed = ScreenedFlatLine(0, width, choice.plate, choice.screen, y);
                for (unsigned char byte : packed)
                    ASSERT_EQ(0, byte) << Describe(choice) << " width " << width << " row " << y;
            }
        }
    }
}

TEST(HDNDither, ValueOneInksOnlyWhereTheThresholdIsAtMostOne)
{
    for (const MatrixChoice &choice : MatrixChoices()) {
        const ThresholdMatrix &matrix = *choice.expected;
        // Three tiles and five pixels more make the line end inside both a tile and a byte: 32
        // columns give 101 pixels, which is twelve bytes and five bits.
        const int width = 3 * matrix.columns + 5;
        int inked = 0;
        for (int y = 0; y < matrix.rows; y++) {
            const std::vector<unsigned char> packed = ScreenedFlatLine(1, width, choice.plate, choice.screen, y);
            for (int x = 0; x < width; x++) {
                const bool expected = matrix.thresholds[matrix.columns * y + x % matrix.columns] <= 1;
                ASSERT_EQ(expected, BitAt(packed.data(), x)) << Describe(choice) << " x " << x << " y " << y;
                inked += expected;
            }
        }
        // Without this count the test would also pass for a matrix with no threshold of 1, where
        // nothing is inked and nothing is expected.
        EXPECT_GT(inked, 0) << Describe(choice) << ": the lightest level should ink a few places";
    }
}

TEST(HDNDither, RowsWrapAtTheMatrixHeight)
{
    std::mt19937 random(7);
    for (const MatrixChoice &choice : MatrixChoices()) {
        const int rows = choice.expected->rows;
        const int width = 1000;
        const std::vector<unsigned char> gray = RandomGray(width, random);
        // Works on a copy, so each row starts from the same gray pixels. The resize drops the
        // bytes behind the packed line, leaving 125 for 1000 pixels, so only the result is
        // compared.
        auto screened = [&](int y) {
            std::vector<unsigned char> line = gray;
            HDNDither(line.data(), width, choice.plate, choice.screen, y);
            line.resize(PackedWidth(width));
            return line;
        };
        for (int y : {0, 1, 5}) {
            EXPECT_EQ(screened(y), screened(y + rows)) << Describe(choice) << " row " << y;
            EXPECT_EQ(screened(y), screened(y + 37 * rows)) << Describe(choice) << " row " << y;
        }
        // Guards against a result that ignores y, which would satisfy the comparisons above.
        EXPECT_NE(screened(0), screened(1)) << Describe(choice);
    }
}

TEST(HDNDither, PlateAndScreenChooseTheMatrix)
{
    for (const MatrixChoice &choice : MatrixChoices()) {
        const ThresholdMatrix &matrix = *choice.expected;
        // Two full tiles each way let SmallestPeriod see a whole repeat; 32 columns give a width
        // of 76 and a search limit of 38.
        const int rows = 2 * matrix.rows, width = 2 * matrix.columns + 12;
        const std::vector<int> field = RecoveredThresholds(choice.plate, choice.screen, rows, width);

        EXPECT_EQ(matrix.columns, SmallestPeriod(field, rows, width, true)) << Describe(choice);
        EXPECT_EQ(matrix.rows, SmallestPeriod(field, rows, width, false)) << Describe(choice);
        // The periods alone cannot tell the two 085 matrices apart, as both are 20 by 40, so every
        // threshold is compared as well.
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < width; x++)
                ASSERT_EQ(matrix.thresholds[matrix.columns * (y % matrix.rows) + x % matrix.columns],
                          field[static_cast<size_t>(y) * width + x])
                    << Describe(choice) << " should use " << choice.name << "; x " << x << " y " << y;
    }
}

TEST(Dither1BitPerPixel, FollowsThePixelRuleForEveryWidthAndRow)
{
    std::mt19937 random(11);

    // Besides the system's matrices, small and odd ones with zero thresholds.
    std::vector<ThresholdMatrix> extra(3);
    // One place, a row length that is no multiple of 8, and a single row that fills the whole
    // capacity.
    const int sizes[3][2] = {{1, 1}, {3, 5}, {1, THRESHOLD_MATRIX_CAPACITY}};
    for (int m = 0; m < 3; m++) {
        std::memset(&extra[m], 0, sizeof(ThresholdMatrix));
        extra[m].rows = sizes[m][0];
        extra[m].columns = sizes[m][1];
        // About a third of the thresholds become 0. Every value reaches such a threshold, yet a
        // pixel of 0 must still give no ink, so these places show whether zero is handled before
        // the comparison.
        for (int i = 0; i < sizes[m][0] * sizes[m][1]; i++)
            extra[m].thresholds[i] = random() % 3 == 0 ? 0 : random() % 256;
    }
    std::vector<const ThresholdMatrix *> matrices(HALDENDitherInfoTable, HALDENDitherInfoTable + THRESHOLD_MATRIX_COUNT);
    // The pointers stay valid because extra got its full size at the start and must not grow from
    // here on.
    for (const ThresholdMatrix &matrix : extra)
        matrices.push_back(&matrix);

    std::vector<int> widths;
    // Up to 80, every remainder of a division by 8 occurs ten times, and the widths pass the 56
    // columns of the widest clustered matrices.
    for (int width = 1; width <= 80; width++)
        widths.push_back(width);
    for (int width : {255, 1000, 4096, 10007})
        widths.push_back(width);

    for (const ThresholdMatrix *matrix : matrices) {
        for (int width : widths) {
            const int lineCount = 1 + random() % 3;
            // Ranges from -100 to 99, so negative lines occur too. ReferenceInk folds them
            // upwards: line -1 of a 16-row matrix uses row 15. The cast keeps the subtraction
            // signed.
            const int firstLine = static_cast<int>(random() % 200) - 100;
            const std::vector<unsigned char> gray = RandomGray(static_cast<size_t>(width) * lineCount, random);
            // The packed lines overwrite the buffer, so gray is kept to work out the expected
            // bits.
            std::vector<unsigned char> buffer = gray;
            const DitherRequest request = {22, 0, lineCount, width, firstLine, 1200, 600};
            ASSERT_EQ(1, Dither1BitPerPixel(buffer.data(), &request, matrix));

            // Packed lines follow each other without the gaps of the gray ones: at width 10, the
            // second line starts at byte 2, while its gray pixels started at byte 10.
            const size_t packedWidth = PackedWidth(width);
            for (int line = 0; line < lineCount; line++) {
                const unsigned char *packed = buffer.data() + packedWidth * line;
                for (int x = 0; x < width; x++) {
                    const bool expected = ReferenceInk(gray[static_cast<size_t>(width) * line + x], *matrix, x, firstLine + line);
                    ASSERT_EQ(expected, BitAt(packed, x))
                        << matrix->rows << "x" << matrix->columns << " width " << width << " line " << line << " x " << x;
                }
                // The rest of the last byte must be clear: at width 10 these are bits 10 to 15.
                for (size_t x = width; x < packedWidth * 8; x++)
                    ASSERT_FALSE(BitAt(packed, x)) << "padding bit " << x << " of width " << width;
            }
        }
    }
}

TEST(Dither1BitPerPixel, RefusesUnusableRequestsAndMatrices)
{
    // Each copy differs from a usable matrix in one dimension only. The first claims 29 rows of 56
    // columns, 1624 thresholds, where the original has 1568.
    ThresholdMatrix tooLarge = OrvoplateDither060;
    tooLarge.rows = 29;
    ThresholdMatrix noRows = OrvoplateDither060;
    noRows.rows = 0;
    ThresholdMatrix negativeColumns = OrvoplateDither060;
    negativeColumns.columns = -4;

    struct Case {
        const char *what;
        DitherRequest request;
        const ThresholdMatrix *matrix;
        bool nullLines;
    };
    const Case cases[] = {
        {"no lines", {22, 0, 1, 16, 0, 1200, 600}, &OrvoplateDither100, true},
        {"no matrix", {22, 0, 1, 16, 0, 1200, 600}, nullptr, false},
        {"zero width", {22, 0, 1, 0, 0, 1200, 600}, &OrvoplateDither100, false},
        {"negative width", {22, 0, 1, -16, 0, 1200, 600}, &OrvoplateDither100, false},
        {"no line count", {22, 0, 0, 16, 0, 1200, 600}, &OrvoplateDither100, false},
        {"matrix beyond its capacity", {22, 0, 1, 16, 0, 1200, 600}, &tooLarge, false},
        {"matrix without rows", {22, 0, 1, 16, 0, 1200, 600}, &noRows, false},
        {"matrix with negative columns", {22, 0, 1, 16, 0, 1200, 600}, &negativeColumns, false},
    };
    for (const Case &c : cases) {
        // A refusal must return 0 and leave the pixels alone, so the buffer is checked for its
        // 200s after each call.
        std::vector<unsigned char> line(16, 200);
        EXPECT_EQ(0, Dither1BitPerPixel(c.nullLines ? nullptr : line.data(), &c.request, c.matrix)) << c.what;
        EXPECT_EQ(std::vector<unsigned char>(16, 200), line) << c.what;
    }
    std::vector<unsigned char> line(16, 200);
    EXPECT_EQ(0, Dither1BitPerPixel(line.data(), nullptr, &OrvoplateDither100));
    // The two calls answer a missing request differently: Dither1BitPerPixel returns 0,
    // StdGrayDither returns 1.
    EXPECT_EQ(1, StdGrayDither(line.data(), nullptr));
}

TEST(StdGrayDither, KindNamesThePlate)
{
    struct Case {
        int kind;
        int screen;
        const ThresholdMatrix *expected;
    };
    // Kind 22 selects as plate 0 does and kind 23 as plate 1; the other kinds get LumaretDither085
    // even with screen 1. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int.
    const Case cases[] = {
        {22, 1, &OrvoplateDither060}, {22, 2, &OrvoplateDither085}, {22, 0, &OrvoplateDither100},
        {23, 1, &LumaretDither060},   {23, 2, &LumaretDither085},   {0, 1, &LumaretDither085},
        {24, 1, &LumaretDither085},   {-2147483647 - 1, 1, &LumaretDither085},
    };
    std::mt19937 random(5);
    for (const Case &c : cases) {
        const int width = 300, lineCount = 4, firstLine = 9;
        const std::vector<unsigned char> gray = RandomGray(width * lineCount, random);
        std::vector<unsigned char> actual = gray, expected = gray;
        const DitherRequest request = {c.kind, c.screen, lineCount, width, firstLine, 1200, 600};
        EXPECT_EQ(1, StdGrayDither(actual.data(), &request));
        // Here the matrix is passed directly, so it decides the result instead of the kind and
        // screen. Both buffers start from the same pixels, which lets the comparison below cover
        // all 1200 bytes, not just the 152 packed ones.
        Dither1BitPerPixel(expected.data(), &request, c.expected);
        EXPECT_EQ(expected, actual) << "kind " << c.kind << " screen " << c.screen;
    }
}
