// Measures plateprint on a 1200 dpi G4 page against libtiff decoding the
// same file to nothing: wall time (best of several runs) and peak resident
// memory, each measurement in a fresh process of its own.
//
//   plateprint_bench [--width N] [--heights H1,H2,...] [--runs N] [--folder DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plateprint.h"

namespace fs = std::filesystem;

namespace {

// A 45 degree round-dot screen of about 141 lpi at 1200 dpi: its cells
// (6, 6) and (6, -6) repeat every 12 rows and every 24 dots (3 bytes).
constexpr int kScreenRows = 12;
// Across a row the dots repeat every 12 pixels, a byte and a half, so the table holds two repeats
// to end on a byte boundary.
constexpr int kScreenBytes = 3;
// Tint t gives dots of squared radius 0.5 * t / 64, measured in cell sides: 0 is blank, at 32 the
// dots touch the cell edges, and 63 leaves the cell corners white.
constexpr int kTints = 64;

// The table is filled on the first call and looked up afterwards, so the floating-point work is
// not repeated per row. tint must be below kTints, which makeRow() ensures because its y is less
// than height.
std::uint8_t halftoneByte(int tint, std::uint32_t y, std::size_t byte) {
    static std::uint8_t table[kTints][kScreenRows][kScreenBytes];
    static bool made = false;
    if (!made) {
        for (int t = 0; t < kTints; ++t)
            for (int row = 0; row < kScreenRows; ++row)
                for (int x = 0; x < kScreenBytes * 8; ++x) {
                    // u and v run along the screen's two diagonals, one unit per cell. The 48 is
                    // four whole cells: it keeps v positive (x - row goes down to -11) without
                    // changing its fractional part.
                    const double u = (x + row) / 12.0, v = (x - row + 48) / 12.0;
                    const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
                    if (du * du + dv * dv < 0.5 * t / kTints)
                        table[t][row][x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
        made = true;
    }
    return table[tint][y % kScreenRows][byte % kScreenBytes];
}

// A separation-like page: a halftone vignette on the left half, lines of
// "text" (glyph-sized stroke blocks) on the right, a solid bar, white margins.
void makeRow(std::vector<std::uint8_t>& row, std::uint32_t y, std::uint32_t height) {
    // Draws a row from y alone and keeps nothing between calls. At the default width a row has
    // 1750 bytes, a margin of 87 and its middle at byte 875; at height 20000 the first and last
    // 500 rows stay white.
    const std::size_t bytes = row.size();
    std::fill(row.begin(), row.end(), 0);
    const std::size_t margin = bytes / 20;
    if (y < height / 40 || y >= height - height / 40) return;
    const std::size_t middle = bytes / 2;
    // Row 10000 of 20000 gives tint 32. With the white rows already gone, the tints at that height
    // run from 1 to 62.
    const int tint = static_cast<int>(static_cast<double>(kTints) * y / height);
    for (std::size_t i = margin; i < middle; ++i) row[i] = halftoneByte(tint, y, i);

    const std::uint32_t line = y / 200, line_row = y % 200;
    if (line % 10 == 9) {
        if (line_row < 120) std::fill(row.begin() + middle + 20, row.end() - margin, 0xFF);
        return;
    }
    if (line_row < 40 || line_row >= 160) return;
    for (std::size_t glyph = middle + 20; glyph + 6 < bytes - margin; glyph += 7) {
        // Seeding from the line and the position gives a glyph the same shape on all of its 120
        // rows, and gives the same page on each run of the benchmark.
        std::minstd_rand random(static_cast<std::uint32_t>(line * 7919 + glyph));
        const std::uint32_t shape = static_cast<std::uint32_t>(random());
        if (shape % 9 == 0) continue;  // word space
        for (int k = 0; k < 6; ++k) {
            const bool stroke = (shape >> k) & 1;
            // Text rows 40 to 159 form three bands (line_row / 40 is 1 to 3), so bits 9 to 11 of
            // shape choose which bands open with a 10-row bar. The bar also fills the gaps between
            // strokes.
            const bool bar = ((shape >> (8 + (line_row / 40))) & 1) && line_row % 40 < 10;
            row[glyph + k] = bar ? 0xFF : stroke ? 0x3C : 0x00;
        }
    }
}

// The result becomes the exit status that measureChild() checks. The tags have to be set before
// the first scanline, because libtiff lays out the strips and sets up the encoder from them.
int makePage(const char* path, std::uint32_t width, std::uint32_t height) {
    TIFF* tiff = TIFFOpen(path, "w");
    if (!tiff) return 1;
    // 14000 dots take 1750 bytes, so a strip gets 32768 / 1750 = 18 rows.
    const std::uint32_t row_bytes = (width + 7) / 8;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_GROUP4OPTIONS, 0);
    // Strips of at most 32 KiB of decoded rows, as the separation devices write.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::max<std::uint32_t>(1, 32768 / row_bytes));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1200.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1200.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<std::uint8_t> row(row_bytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        makeRow(row, y, height);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) {
            TIFFClose(tiff);
            return 1;
        }
    }
    TIFFClose(tiff);
    return 0;
}

// libtiff alone: every row decoded, nothing done with it.
int decodePage(const char* path, const char* mode) {
    // With "r" libtiff may map the file into memory; the m in "rm" turns mapping off, which
    // changes both the time and the resident memory.
    TIFF* tiff = TIFFOpen(path, mode);
    if (!tiff) return 1;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    void* row = _TIFFmalloc(TIFFScanlineSize(tiff));
    int result = 0;
    // Rows are read in order because a Group 4 row is coded against the row above it.
    for (std::uint32_t y = 0; y < height && result == 0; ++y)
        if (TIFFReadScanline(tiff, row, y, 0) != 1) result = 1;
    _TIFFfree(row);
    TIFFClose(tiff);
    return result;
}

// The media is 14031 dots wide, cut to 14024, so the default 14000-dot page lands whole, starting
// at dot 16; a wider page than the media loses its edges. The page length has to fit 16 bits, so
// heights beyond roughly 65475 rows fail.
int convertPage(const char* tiff, const char* print, std::uint32_t height) {
    // The whole page on a medium just larger than it, no margins.
    const float media_height = static_cast<float>(height) / 1200.0f + 0.1f;
    int raster_start = 0, record_size = 0;
    const int result = plateprint(tiff, print, 0, 0, 11.692913f, media_height, 0, 0, 0, 0, 1, 1,
                                  0, 0, 0, 2, &raster_start, &record_size);
    return result == PLATEPRINT_OK ? 0 : 1;
}

struct Measurement {
    double seconds = 0;      // wall clock
    double cpu_seconds = 0;  // user + system, all threads
    long peak_kib = 0;
    bool ok = false;
};

// Runs this program again with `arguments` and measures that process alone.
Measurement measureChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string self = fs::read_symlink("/proc/self/exe").string();
    argv.push_back(self.data());
    // execv() wants pointers to non-const characters, hence the copy. argv holds bare pointers, so
    // self and copies must stay unchanged until the child has called execv().
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached when execv() fails; 127 makes ok false in the parent. _exit() also keeps the
        // child from flushing stdio text inherited from the parent, which would print it twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4() reports the resources of this one child, where RUSAGE_CHILDREN would mix in the
    // earlier ones.
    wait4(child, &status, 0, &usage);
    Measurement m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peak_kib = usage.ru_maxrss;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    m.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// `fresh_output` is removed before each run: the application always writes
// a print file of a new name.
Measurement bestOf(int runs, const std::vector<std::string>& arguments,
                   const fs::path& fresh_output = {}) {
    Measurement best;
    for (int i = 0; i < runs; ++i) {
        if (!fresh_output.empty()) fs::remove(fresh_output);
        const Measurement m = measureChild(arguments);
        // One failed run voids the whole series, so no figures are printed for that height.
        if (!m.ok) return m;
        // Wall and CPU minimum are taken separately and may come from different runs, while memory
        // keeps its maximum. The i == 0 test is needed because best starts at zero, below any real
        // time.
        if (i == 0 || m.seconds < best.seconds) best.seconds = m.seconds;
        if (i == 0 || m.cpu_seconds < best.cpu_seconds) best.cpu_seconds = m.cpu_seconds;
        best.peak_kib = std::max(best.peak_kib, m.peak_kib);
        best.ok = true;
    }
    return best;
}

std::vector<std::uint32_t> parseHeights(const std::string& text) {
    std::vector<std::uint32_t> heights;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) heights.push_back(static_cast<std::uint32_t>(std::stoul(item)));
    return heights;
}

int benchmark(int argc, char** argv) {
    std::uint32_t width = 14000;
    std::vector<std::uint32_t> heights = {20000, 40000};
    int runs = 5;
    fs::path folder = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--width") width = static_cast<std::uint32_t>(std::stoul(value));
        else if (option == "--heights") heights = parseHeights(value);
        else if (option == "--runs") runs = std::stoi(value);
        else if (option == "--folder") folder = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::string pattern = (folder / "plateprint-bench-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;

    std::printf("%7s %7s %7s | %9s %9s %9s %6s | %7s %7s %6s | %12s %13s %11s\n", "width",
                "height", "G4 MiB", "decode r", "decode rm", "convert", "ratio", "cpu dec",
                "cpu cnv", "ratio", "decode r KiB", "decode rm KiB", "convert KiB");
    int failures = 0;
    // The page is made once per height and shared by the three series. A failure moves on to the
    // next height and makes the final exit status 1; files it leaves go with the folder.
    for (const std::uint32_t height : heights) {
        const std::string tiff = (work / ("page-" + std::to_string(height) + ".tif")).string();
        const std::string print = (work / "page.prt").string();
        if (!measureChild({"make", tiff, std::to_string(width), std::to_string(height)}).ok) {
            std::fprintf(stderr, "cannot make %s\n", tiff.c_str());
            ++failures;
            continue;
        }
        const Measurement mapped = bestOf(runs, {"decode", tiff, "r"});
        const Measurement read = bestOf(runs, {"decode", tiff, "rm"});
        const Measurement convert = bestOf(runs, {"convert", tiff, print, std::to_string(height)}, print);
        if (!mapped.ok || !read.ok || !convert.ok) {
            std::fprintf(stderr, "a run failed for height %u\n", height);
            ++failures;
            continue;
        }
        // The wall ratio is against the quicker decode: a 2.0 s conversion against decodes of 1.6
        // s and 1.8 s gives 1.25. The CPU ratio uses the "rm" run alone.
        const double decode = std::min(mapped.seconds, read.seconds);
        std::printf("%7u %7u %7.1f | %8.3fs %8.3fs %8.3fs %6.3f | %6.3fs %6.3fs %6.3f | %12ld %13ld "
                    "%11ld\n",
                    width, height, fs::file_size(tiff) / 1048576.0, mapped.seconds, read.seconds,
                    convert.seconds, convert.seconds / decode, read.cpu_seconds,
                    convert.cpu_seconds, convert.cpu_seconds / read.cpu_seconds, mapped.peak_kib,
                    read.peak_kib, convert.peak_kib);
        fs::remove(tiff);
        fs::remove(print);
    }
    std::printf("decode r: libtiff mapping the file; decode rm: reading it (as plateprint does)\n"
                "ratio = convert / fastest decode (wall clock, best of the runs); cpu: user + system\n"
                "time, best of the runs, against decode rm; KiB = peak resident set of the process\n");
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

}  // namespace

// The child modes need their exact argument count; other command lines go to benchmark(), which
// starts those modes through measureChild().
int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "make") == 0 && argc == 5)
        return makePage(argv[2], static_cast<std::uint32_t>(std::stoul(argv[3])),
                        static_cast<std::uint32_t>(std::stoul(argv[4])));
    if (argc >= 2 && std::strcmp(argv[1], "decode") == 0 && argc == 4)
        return decodePage(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0 && argc == 5)
        return convertPage(argv[2], argv[3], static_cast<std::uint32_t>(std::stoul(argv[4])));
    return benchmark(argc, argv);
}
