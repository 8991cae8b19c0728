// Designs the system's threshold matrices and writes them as C source
// (threshold_matrices.c). Run it through the build target
// update_threshold_matrices after changing a design; a test checks that the
// committed tables are what this program writes.
//
// The screens are clustered-dot screens at 45 degrees for 1200 x 600 dpi
// output. A matrix row is one 600-dpi line and a column one 1200-dpi pixel,
// so a matrix of R rows and 2R columns covers a square tile. Measured in
// 1200-dpi units (a pixel is 1 wide and 2 high), the halftone cells are
// squares spanned by (p, p) and (p, -p); a tile of side 4p holds 8 of them,
// and the screen ruling is 1200 / (p * sqrt 2) lines per inch.
//
// Each pixel gets the value of the dot-shape ("spot") function at its place
// in its cell; the pixels are ranked by that value (the dot grows from the
// cell centre), with ties spread over the 8 cells of the tile and around
// each dot, so that the tile's dots grow one pixel at a time in turn. Rank
// r of N pixels gets the threshold 1 + floor(255 r / N): every level 1..255
// is used, and the ink coverage at input level v is ceil(v N / 255) / N,
// which rises strictly with v from 0 at 0 to the whole tile at 255.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Value of a dot shape at (u, v), the place inside a cell with the cell
// centre at (0, 0) and its sides at -1 and 1. Larger values get ink first.
using SpotFunction = std::function<double(double u, double v)>;

// Round in the highlights and the shadows, a checkerboard at 50%
// (the Euclidean dot).
double RoundDot(double u, double v)
{
    const double a = std::fabs(u), b = std::fabs(v);
    if (a + b <= 1)
        return 1 - (a * a + b * b);
    return (1 - a) * (1 - a) + (1 - b) * (1 - b) - 1;
}

// Elliptical chain dot: highlight dots are ellipses with axes 4:3 that join
// their neighbours along the long axis at 37.5% and along the short axis at
// 62.5%, so the midtones have no single jump where all dots touch; the
// shadows are elliptical holes.
double EllipticalDot(double u, double v)
{
    const double aspect = 0.75;
    const double a = std::fabs(u), b = std::fabs(v) / aspect;
    const double band = a + b - 1;   // 0 at the first join, 1/3 at the second
    if (band < 0)
        return 10 + 1 - (a * a + b * b);
    if (band <= (1 / aspect) - 1)
        return -band;
    const double da = 1 - a, db = (1 - std::fabs(v)) / aspect;
    return -10 + da * da + db * db;
}

struct ScreenDesign {
    std::string name;
    int rows;
    int cellStep;   // p: the cell sides are (p, p) and (p, -p) in 1200-dpi units
    SpotFunction spot;
    std::string dotName;
};

struct Pixel {
    int index;            // row * columns + column
    long long spotValue;  // quantised, so that mirror-image places tie exactly
    int aroundRank;       // order among the tied places of its own dot
    int cellRank;         // order of its cell in the tile's fill sequence
};

// Order of n tied places: sorted by angle, then taken in bit-reversed order
// (0, n/2, n/4, 3n/4, ...) so that a dot grows on opposite sides in turn.
std::vector<int> SpreadOrder(int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        bits++;
    std::vector<std::pair<int, int>> keyed;
    for (int i = 0; i < n; i++) {
        int reversed = 0;
        for (int b = 0; b < bits; b++)
            if (i & (1 << b))
                reversed |= 1 << (bits - 1 - b);
        keyed.push_back({reversed, i});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> rankOfPosition(n);
    for (int r = 0; r < n; r++)
        rankOfPosition[keyed[r].second] = r;
    return rankOfPosition;
}

// Fill order of the cells whose centres are given (in a square tile of the
// given side): each next cell is the one farthest from those already taken,
// measured around the tile's edges, so that neighbouring dots never grow
// one after the other.
std::vector<int> DispersedCellRanks(const std::vector<std::pair<double, double>> &centres, double side)
{
    auto distance = [side](std::pair<double, double> p, std::pair<double, double> q) {
        double dx = std::fabs(p.first - q.first), dy = std::fabs(p.second - q.second);
        dx = std::min(dx, side - dx);
        dy = std::min(dy, side - dy);
        return std::hypot(dx, dy);
    };
    const int n = static_cast<int>(centres.size());
    std::vector<int> rank(n, -1);
    rank[0] = 0;
    for (int r = 1; r < n; r++) {
        int best = -1;
        double bestDistance = -1;
        for (int c = 0; c < n; c++) {
            if (rank[c] >= 0)
                continue;
            double nearest = 1e300;
            for (int d = 0; d < n; d++)
                if (rank[d] >= 0)
                    nearest = std::min(nearest, distance(centres[c], centres[d]));
            if (nearest > bestDistance + 1e-9) {
                bestDistance = nearest;
                best = c;
            }
        }
        rank[best] = r;
    }
    return rank;
}

std::vector<int> DesignThresholds(const ScreenDesign &design)
{
    const int rows = design.rows, columns = 2 * design.rows;
    const double p = design.cellStep;
    const double side = columns;   // the tile in 1200-dpi units

    // Cell centres lie on pixel centres; the first one on pixel (0, 0).
    const double originX = 0.5 - p, originY = 1.0;

    struct Place { double u, v; int cell; };
    std::vector<Place> places;
    std::vector<std::pair<double, double>> centres;
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < columns; x++) {
            const double px = x + 0.5 - originX, py = 2 * y + 1 - originY;
            const double s = (px + py) / (2 * p), t = (px - py) / (2 * p);
            const double i = std::floor(s), j = std::floor(t);
            // The cell's centre, brought into the tile, names the cell.
            double cx = originX + (i + j + 1) * p, cy = originY + (i - j) * p;
            cx = std::fmod(std::fmod(cx, side) + side, side);
            cy = std::fmod(std::fmod(cy, side) + side, side);
            int cell = -1;
            for (size_t c = 0; c < centres.size(); c++)
                if (std::fabs(centres[c].first - cx) < 1e-6 && std::fabs(centres[c].second - cy) < 1e-6)
                    cell = static_cast<int>(c);
            if (cell < 0) {
                cell = static_cast<int>(centres.size());
                centres.push_back({cx, cy});
            }
            places.push_back({2 * (s - i) - 1, 2 * (t - j) - 1, cell});
        }
    }
    if (centres.size() != 8)
        throw std::runtime_error(design.name + ": the tile does not hold 8 whole cells");
    const std::vector<int> cellRank = DispersedCellRanks(centres, side);

    std::vector<Pixel> pixels;
    for (int k = 0; k < rows * columns; k++) {
        const double value = design.spot(places[k].u, places[k].v);
        pixels.push_back({k, std::llround(value * 1e9), 0, cellRank[places[k].cell]});
    }

    // Tied places within one dot: spread them around the dot.
    std::vector<int> order(pixels.size());
    for (size_t k = 0; k < order.size(); k++)
        order[k] = static_cast<int>(k);
    auto angle = [&](int k) {
        const double a = std::atan2(places[k].v, places[k].u);
        return a < 0 ? a + 2 * M_PI : a;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (places[a].cell != places[b].cell)
            return places[a].cell < places[b].cell;
        if (pixels[a].spotValue != pixels[b].spotValue)
            return pixels[a].spotValue < pixels[b].spotValue;
        return angle(a) < angle(b);
    });
    for (size_t start = 0; start < order.size();) {
        size_t end = start;
        while (end < order.size() && places[order[end]].cell == places[order[start]].cell &&
               pixels[order[end]].spotValue == pixels[order[start]].spotValue)
            end++;
        const std::vector<int> spread = SpreadOrder(static_cast<int>(end - start));
        for (size_t k = start; k < end; k++)
            pixels[order[k]].aroundRank = spread[k - start];
        start = end;
    }

    std::sort(pixels.begin(), pixels.end(), [](const Pixel &a, const Pixel &b) {
        if (a.spotValue != b.spotValue)
            return a.spotValue > b.spotValue;
        if (a.aroundRank != b.aroundRank)
            return a.aroundRank < b.aroundRank;
        if (a.cellRank != b.cellRank)
            return a.cellRank < b.cellRank;
        return a.index < b.index;
    });

    const long long count = static_cast<long long>(pixels.size());
    if (count < 255)
        throw std::runtime_error(design.name + ": too few pixels to use every level");
    std::vector<int> thresholds(pixels.size());
    for (long long r = 0; r < count; r++)
        thresholds[pixels[r].index] = static_cast<int>(1 + (255 * r) / count);
    return thresholds;
}

std::string MatrixSource(const ScreenDesign &design, const std::vector<int> &thresholds)
{
    const int rows = design.rows, columns = 2 * design.rows;
    std::ostringstream out;
    char ruling[32];
    std::snprintf(ruling, sizeof ruling, "%.1f", 1200 / (design.cellStep * std::sqrt(2.0)));
    out << "/* " << rows << " x " << columns << ", " << ruling << " lpi at 45 degrees, "
        << design.dotName << " */\n";
    out << "const ThresholdMatrix " << design.name << " = {\n    " << rows << ", " << columns << ", {\n";
    for (int y = 0; y < rows; y++) {
        out << "        /* row " << y << " */";
        for (int x = 0; x < columns; x++) {
            if (x % 16 == 0)
                out << "\n       ";
            out << ' ' << thresholds[y * columns + x] << ',';
        }
        out << '\n';
    }
    out << "    }\n};\n\n";
    return out.str();
}

std::vector<ScreenDesign> Designs()
{
    return {
        {"OrvoplateDither100", 16, 8, RoundDot, "round (Euclidean) dot"},
        {"OrvoplateDither085", 20, 10, RoundDot, "round (Euclidean) dot"},
        {"OrvoplateDither060", 28, 14, RoundDot, "round (Euclidean) dot"},
        {"LumaretDither085", 20, 10, EllipticalDot, "elliptical chain dot"},
        {"LumaretDither060", 28, 14, EllipticalDot, "elliptical chain dot"},
    };
}

std::string TablesSource()
{
    std::ostringstream out;
    out << "/* Generated by generate_threshold_matrices.cpp; do not edit by hand. */\n"
        << "#include \"screening.h\"\n\n";
    std::string table = "const ThresholdMatrix *const HALDENDitherInfoTable[THRESHOLD_MATRIX_COUNT] = {\n";
    for (const ScreenDesign &design : Designs()) {
        out << MatrixSource(design, DesignThresholds(design));
        table += "    &" + design.name + ",\n";
    }
    out << table << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT.c  (\"-\" writes to standard output)\n";
        return 2;
    }
    try {
        const std::string source = TablesSource();
        if (std::string(argv[1]) == "-") {
            std::cout << source;
            return 0;
        }
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << source;
        file.close();
        if (!file) {
            std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception &error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
