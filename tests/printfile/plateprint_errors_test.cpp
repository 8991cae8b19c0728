// Refused inputs and failures: the result code, what stays on disk, and
// that nothing opened stays open.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <tiffio.h>

#include "plateprint_call.hpp"
#include "test_pages.hpp"

using namespace printfile_test;
namespace fs = std::filesystem;

namespace {

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Runs the call and checks that it left no file or TIFF handle open.
int runWithoutLeaks(PlateprintCall& call, const fs::path& tiff, const fs::path& print) {
    const std::size_t before = openDescriptors();
    const int result = call.run(tiff, print);
    EXPECT_EQ(openDescriptors(), before) << "a descriptor stayed open";
    return result;
}

struct ResolutionCase {
    const char* name;
    bool with_resolution;
    float x, y;
    int result;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.name; }

class Resolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(Resolution, OnlyFullHorizontalAndFullOrHalfVerticalAreAccepted) {
    const ResolutionCase& c = GetParam();
    ScratchFolder folder;
    TiffOptions options;
    options.with_resolution = c.with_resolution;
    options.x_resolution = c.x;
    options.y_resolution = c.y;
    writeTiff(folder / "page.tif", randomBitmap(64, 8, 1), options);
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, folder / "page.tif", folder / "page.prt"), c.result);
    ASSERT_TRUE(fs::exists(folder / "page.prt"));
    if (c.result == PLATEPRINT_ERR_RESOLUTION)
        EXPECT_EQ(fs::file_size(folder / "page.prt"), 0u) << "refused print file stays, empty";
    else
        EXPECT_GT(fs::file_size(folder / "page.prt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolution,
    ::testing::Values(ResolutionCase{"Full", true, 1200, 1200, PLATEPRINT_OK},
                      ResolutionCase{"HalfVertical", true, 1200, 600, PLATEPRINT_OK},
                      ResolutionCase{"Both600", true, 600, 600, PLATEPRINT_ERR_RESOLUTION},
                      ResolutionCase{"Vertical300", true, 1200, 300, PLATEPRINT_ERR_RESOLUTION},
                      ResolutionCase{"Horizontal600", true, 600, 1200, PLATEPRINT_ERR_RESOLUTION},
                      ResolutionCase{"Near1200", true, 1199.5f, 1200, PLATEPRINT_ERR_RESOLUTION},
                      ResolutionCase{"NoResolutionTag", false, 0, 0, PLATEPRINT_ERR_RESOLUTION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnreadableTiff, GivesTiffOpenErrorAndCreatesNoPrintFile) {
    ScratchFolder folder;
    std::ofstream(folder / "text.tif") << "%!PS-Adobe-3.0\nshowpage\n";
    std::ofstream(folder / "empty.tif").close();
    for (const char* name : {"missing.tif", "text.tif", "empty.tif"}) {
        PlateprintCall call;
        EXPECT_EQ(runWithoutLeaks(call, folder / name, folder / "page.prt"), PLATEPRINT_ERR_TIFF_OPEN)
            << name;
        EXPECT_FALSE(fs::exists(folder / "page.prt")) << name;
    }
}

TEST(UnwritablePrintFile, GivesCreateErrorAndClosesTheTiff) {
    ScratchFolder folder;
    writeTiff(folder / "page.tif", randomBitmap(64, 8, 1));
    fs::create_directory(folder / "folder.prt");
    for (const fs::path& print : {folder / "no-such-folder" / "page.prt", folder / "folder.prt"}) {
        PlateprintCall call;
        EXPECT_EQ(runWithoutLeaks(call, folder / "page.tif", print), PLATEPRINT_ERR_PRINT_FILE_CREATE)
            << print;
    }
}

struct FieldCase {
    const char* name;
    std::uint32_t width, height;
    std::function<void(PlateprintCall&)> set_up;
    int result;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class HeaderFieldRange : public ::testing::TestWithParam<FieldCase> {};

// PW, LEN and TOP are 16-bit: a value that does not fit must be refused,
// not written wrapped into a file that the device would misplace.
TEST_P(HeaderFieldRange, RefusesValuesThatDoNotFitSixteenBits) {
    const FieldCase& c = GetParam();
    ScratchFolder folder;
    writeTiff(folder / "page.tif", randomBitmap(c.width, c.height, 2));
    PlateprintCall call;
    c.set_up(call);
    EXPECT_EQ(runWithoutLeaks(call, folder / "page.tif", folder / "page.prt"), c.result);
    ASSERT_TRUE(fs::exists(folder / "page.prt"));
    if (c.result == PLATEPRINT_ERR_FIELD_RANGE) {
        EXPECT_EQ(fs::file_size(folder / "page.prt"), 0u) << "refused print file stays, empty";
        return;
    }
    const std::vector<std::uint8_t> file = readBytes(folder / "page.prt");
    const DecodedPrintFile decoded = decodePrintFile(file, call.raster_start);
    EXPECT_TRUE(decoded.records_ok && decoded.trailer_ok);
    const HeaderValues header = readHeaderValues(file, call.model);
    EXPECT_EQ(decoded.records.size() + header.top, static_cast<std::size_t>(header.page_length));
}

const FieldCase kFieldCases[] = {
    {"WidthBeyond16Bits", 64, 8, [](PlateprintCall& c) { c.media_width = 60.0f; },
     PLATEPRINT_ERR_FIELD_RANGE},
    {"MarginsWiderThanMedia", 64, 8,
     [](PlateprintCall& c) { c.margin_left = 1.5f; c.margin_right = 1.0f; },
     PLATEPRINT_ERR_FIELD_RANGE},
    {"TopOffsetBeyond16Bits", 64, 8,
     [](PlateprintCall& c) { c.media_height = 60.0f; c.offset_y = 55.0f; },
     PLATEPRINT_ERR_FIELD_RANGE},
    {"PageTallerThan16Bits", 8, 70000, [](PlateprintCall& c) { c.media_height = 60.0f; },
     PLATEPRINT_ERR_FIELD_RANGE},
    // 65235 + 301 rows is one too many; 65234 + 301 is the longest page.
    {"LengthOneBeyondTheLimit", 801, 301,
     [](PlateprintCall& c) { c.media_width = 0.1f; c.media_height = 60.0f; c.offset_y = 65235.0f / 1200.0f; },
     PLATEPRINT_ERR_FIELD_RANGE},
    {"LengthAtTheLimit", 801, 301,
     [](PlateprintCall& c) { c.media_width = 0.1f; c.media_height = 60.0f; c.offset_y = 65234.0f / 1200.0f; },
     PLATEPRINT_OK},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeaderFieldRange, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up must not pass for a written print file, whether it
// fills within the first buffer or in the middle of the page.
TEST(FullDisk, GivesWriteError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    ScratchFolder folder;
    for (std::uint32_t rows : {10u, 5000u}) {
        writeTiff(folder / "page.tif", randomBitmap(801, rows, 4));
        PlateprintCall call;
        call.media_height = 5.0f;
        EXPECT_EQ(runWithoutLeaks(call, folder / "page.tif", "/dev/full"),
                  PLATEPRINT_ERR_PRINT_FILE_WRITE)
            << rows << " rows";
    }
}

// Points the last strip of a classic little-endian TIFF past the end of the
// file, as a TIFF cut short on disk would.
void breakLastStrip(const fs::path& path) {
    std::vector<std::uint8_t> bytes = readBytes(path);
    auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
    };
    const std::uint32_t directory = u32(4);
    for (int i = 0; i < u16(directory); ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (u16(entry) != 273) continue;  // StripOffsets
        ASSERT_EQ(u16(entry + 2), 4) << "LONG offsets expected";
        ASSERT_GT(u32(entry + 4), 1u) << "several strips expected";
        const std::size_t last = u32(entry + 8) + 4 * (u32(entry + 4) - 1);
        bytes[last + 3] = 0x7F;
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(DamagedTiff, GivesReadErrorNotAPrintFileWithMissingRows) {
    ScratchFolder folder;
    writeTiff(folder / "page.tif", randomBitmap(8000, 300, 6));  // strips of 32 rows
    breakLastStrip(folder / "page.tif");
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, folder / "page.tif", folder / "page.prt"),
              PLATEPRINT_ERR_TIFF_READ);
    EXPECT_TRUE(fs::exists(folder / "page.prt"));
}

// Caps the address space at what the process holds plus 64 MiB; run only
// in a death-test child.
int convertWithCappedMemory(const fs::path& tiff, const fs::path& print) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    PlateprintCall call;
    return call.run(tiff, print);
}

// A TIFF row of 256 MiB with the address space capped below that: the
// row buffer cannot be had, and the print file keeps its header only.
TEST(NoMemory, GivesMemoryErrorAndLeavesTheHeader) {
    ScratchFolder folder;
    const fs::path tiff = folder / "wide.tif";
    {
        TIFF* out = TIFFOpen(tiff.c_str(), "w");
        ASSERT_NE(out, nullptr);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 0x7FFFFFF8u);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 1200.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 1200.0f);
        char strip[16] = {};
        TIFFWriteRawStrip(out, 0, strip, sizeof strip);
        TIFFClose(out);
    }
    const fs::path print = folder / "wide.prt";
    // Forked, not re-run: the child must write into this test's folder.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(std::exit(convertWithCappedMemory(tiff, print) == PLATEPRINT_ERR_NO_MEMORY ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    const std::vector<std::uint8_t> file = readBytes(print);
    ASSERT_EQ(file.size(), 112u) << "the header of the model 2 variant";
    EXPECT_EQ(readHeaderValues(file, 2).printable_width, 2400);
}

}  // namespace
