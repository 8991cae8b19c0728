// The system's threshold matrices: their table, and the tone and dot
// structure they give.

#include "ScreeningTestSupport.h"
#include "screening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace screening_test;

namespace {

const char *const kNames[THRESHOLD_MATRIX_COUNT] = {
    "OrvoplateDither100", "OrvoplateDither085", "OrvoplateDither060", "LumaretDither085", "LumaretDither060"};

// One whole tile of the matrix screened at one level, as rows of bits.
std::vector<std::vector<bool>> ScreenedTile(const ThresholdMatrix &matrix, unsigned char level)
{
    const int rows = matrix.rows, columns = matrix.columns;
    std::vector<unsigned char> buffer(static_cast<size_t>(rows) * columns, level);
    const DitherRequest request = {22, 0, rows, columns, 0, 1200, 600};
    EXPECT_EQ(1, Dither1BitPerPixel(buffer.data(), &request, &matrix));
    std::vector<std::vector<bool>> tile(rows, std::vector<bool>(columns));
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < columns; x++)
            tile[y][x] = BitAt(buffer.data() + PackedWidth(columns) * y, x);
    return tile;
}

int InkedCount(const std::vector<std::vector<bool>> &tile)
{
    int count = 0;
    for (const auto &row : tile)
        for (bool bit : row)
            count += bit;
    return count;
}

using Area = std::vector<std::pair<int, int>>;   // places (x, y) of the tile

// The separate areas of the given kind (ink or paper) in a tile repeated
// endlessly, side neighbours counting as joined.
std::vector<Area> Areas(const std::vector<std::vector<bool>> &tile, bool ink)
{
    const int rows = static_cast<int>(tile.size()), columns = static_cast<int>(tile[0].size());
    std::vector<std::vector<bool>> seen(rows, std::vector<bool>(columns));
    std::vector<Area> areas;
    for (int y0 = 0; y0 < rows; y0++) {
        for (int x0 = 0; x0 < columns; x0++) {
            if (tile[y0][x0] != ink || seen[y0][x0])
                continue;
            Area area;
            std::vector<std::pair<int, int>> todo = {{x0, y0}};
            seen[y0][x0] = true;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                area.push_back({x, y});
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto &step : steps) {
                    const int nx = (x + step[0] + columns) % columns, ny = (y + step[1] + rows) % rows;
                    if (tile[ny][nx] == ink && !seen[ny][nx]) {
                        seen[ny][nx] = true;
                        todo.push_back({nx, ny});
                    }
                }
            }
            areas.push_back(area);
        }
    }
    return areas;
}

// Distance along one axis of a square tile of the given side, around its edges.
double AroundDistance(double a, double b, double side)
{
    const double d = std::fabs(std::fmod(a - b, side));
    return std::min(d, side - d);
}

// Centre of an area in 1200-dpi units (a row is two units high), taken
// around the tile's edges.
std::pair<double, double> Centre(const Area &area, int side)
{
    const double x0 = area[0].first, y0 = 2.0 * area[0].second;
    double sx = 0, sy = 0;
    for (const auto &[x, y] : area) {
        double dx = x - x0, dy = 2.0 * y - y0;
        dx -= side * std::round(dx / side);
        dy -= side * std::round(dy / side);
        sx += dx;
        sy += dy;
    }
    return {x0 + sx / area.size(), y0 + sy / area.size()};
}

}  // namespace

TEST(ThresholdMatrices, TableHoldsTheFiveMatricesInOrder)
{
    const ThresholdMatrix *const expected[THRESHOLD_MATRIX_COUNT] = {
        &OrvoplateDither100, &OrvoplateDither085, &OrvoplateDither060, &LumaretDither085, &LumaretDither060};
    const int sizes[THRESHOLD_MATRIX_COUNT][2] = {{16, 32}, {20, 40}, {28, 56}, {20, 40}, {28, 56}};
    for (int m = 0; m < THRESHOLD_MATRIX_COUNT; m++) {
        EXPECT_EQ(expected[m], HALDENDitherInfoTable[m]) << kNames[m];
        EXPECT_EQ(sizes[m][0], HALDENDitherInfoTable[m]->rows) << kNames[m];
        EXPECT_EQ(sizes[m][1], HALDENDitherInfoTable[m]->columns) << kNames[m];
    }
}

TEST(ThresholdMatrices, EveryLevelFromOneTo255IsUsed)
{
    for (int m = 0; m < THRESHOLD_MATRIX_COUNT; m++) {
        const ThresholdMatrix &matrix = *HALDENDitherInfoTable[m];
        const std::set<int> levels(matrix.thresholds, matrix.thresholds + matrix.rows * matrix.columns);
        EXPECT_EQ(255u, levels.size()) << kNames[m];
        EXPECT_EQ(1, *levels.begin()) << kNames[m];
        EXPECT_EQ(255, *levels.rbegin()) << kNames[m];
    }
}

// Ink coverage of a tile rises with every level, from none at 0 to all at
// 255, and stays within one pixel of the straight line between them.
TEST(ThresholdMatrices, InkCoverageRisesSmoothlyWithTheLevel)
{
    for (int m = 0; m < THRESHOLD_MATRIX_COUNT; m++) {
        const ThresholdMatrix &matrix = *HALDENDitherInfoTable[m];
        const int places = matrix.rows * matrix.columns;
        int previous = -1;
        for (int level = 0; level <= 255; level++) {
            const int inked = InkedCount(ScreenedTile(matrix, static_cast<unsigned char>(level)));
            EXPECT_GT(inked, previous) << kNames[m] << " level " << level;
            EXPECT_NEAR(static_cast<double>(places) * level / 255, inked, 1.0) << kNames[m] << " level " << level;
            previous = inked;
        }
        EXPECT_EQ(0, InkedCount(ScreenedTile(matrix, 0))) << kNames[m];
        EXPECT_EQ(places, InkedCount(ScreenedTile(matrix, 255))) << kNames[m];
    }
}

// Clustered dots: each tile holds eight halftone cells, so light tints show
// eight separate dots and dark tints eight separate holes, each growing
// around its own centre.
TEST(ThresholdMatrices, DotsAndHolesAreClusteredOnePerCell)
{
    for (int m = 0; m < THRESHOLD_MATRIX_COUNT; m++) {
        const ThresholdMatrix &matrix = *HALDENDitherInfoTable[m];
        for (int level : {13, 26, 64}) {
            EXPECT_EQ(8u, Areas(ScreenedTile(matrix, level), true).size()) << kNames[m] << " dots at level " << level;
        }
        for (int level : {191, 229, 242}) {
            EXPECT_EQ(8u, Areas(ScreenedTile(matrix, level), false).size()) << kNames[m] << " holes at level " << level;
        }
    }
}

// The dots sit on a square lattice at 45 degrees: from each dot's centre,
// one cell step along either diagonal leads to the centre of another dot.
TEST(ThresholdMatrices, ScreensRunAtFortyFiveDegrees)
{
    const int cellSteps[THRESHOLD_MATRIX_COUNT] = {8, 10, 14, 10, 14};   // in 1200-dpi units
    for (int m = 0; m < THRESHOLD_MATRIX_COUNT; m++) {
        const ThresholdMatrix &matrix = *HALDENDitherInfoTable[m];
        const int p = cellSteps[m], side = matrix.columns;
        const std::vector<Area> dots = Areas(ScreenedTile(matrix, 26), true);
        ASSERT_EQ(8u, dots.size()) << kNames[m];
        std::vector<std::pair<double, double>> centres;
        for (const Area &dot : dots)
            centres.push_back(Centre(dot, side));
        for (const auto &c : centres) {
            for (const auto &step : {std::pair<int, int>{p, p}, std::pair<int, int>{p, -p}}) {
                bool found = false;
                for (const auto &other : centres)
                    found |= AroundDistance(c.first + step.first, other.first, side) <= 1.5 &&
                             AroundDistance(c.second + step.second, other.second, side) <= 1.5;
                EXPECT_TRUE(found) << kNames[m] << ": no dot one step (" << step.first << ", " << step.second
                                   << ") from the dot at " << c.first << ", " << c.second;
            }
        }
    }
}
