// Refused inputs and failures: the result code, what stays on disk, and
// that nothing opened stays open.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>

#include <tiffio.h>

#include "plateprint_call.hpp"
#include "test_pages.hpp"

using namespace printfile_test;
namespace fs = std::filesystem;

namespace {

// Drives plateprint() into its refusals and failures, and checks the result code, what is left on
// disk and that no descriptor stays open. Most tests build a TIFF in a scratch folder, damage it
// or choose awkward arguments, and then convert it through the leak-checking wrapper, which calls
// this function before and after. Counting the entries of /proc/self/fd includes the descriptor of
// the listing itself, but equally in both counts, so their comparison holds. Fixture files must be
// closed before the wrapper runs, since it takes its baseline on entry.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Runs the call and checks that it left no file or TIFF handle open.
int runWithoutLeaks(PlateprintCall& call, const fs::path& tiff, const fs::path& print) {
    // The baseline is taken after the caller has built its fixture, so the comparison covers the
    // conversion alone. A mismatch is a non-fatal failure, and the result still reaches the
    // caller's own check.
    const std::size_t before = openDescriptors();
    const int result = call.run(tiff, print);
    EXPECT_EQ(openDescriptors(), before) << "a descriptor stayed open";
    return result;
}

// One resolution setting for the fixture TIFF and the code expected for it. The row without the
// tag carries zeros for x and y.
struct ResolutionCase {
    const char* name;
    bool with_resolution;
    float x, y;
    int result;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.name; }

class Resolution : public ::testing::TestWithParam<ResolutionCase> {};

// A wrong resolution is refused with the print file already created, so the file must exist in
// both outcomes and its size tells them apart.
TEST_P(Resolution, OnlyFullHorizontalAndFullOrHalfVerticalAreAccepted) {
    const ResolutionCase& c = GetParam();
    ScratchFolder folder;
    TiffOptions options;
    options.with_resolution = c.with_resolution;
    options.x_resolution = c.x;
    options.y_resolution = c.y;
    writeTiff(folder.File("page.tif"), randomBitmap(64, 8, 1), options);
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, folder.File("page.tif"), folder.File("page.prt")), c.result);
    ASSERT_TRUE(fs::exists(folder.File("page.prt")));
    if (c.result == PLATEPRINT_ERR_RESOLUTION)
        EXPECT_EQ(fs::file_size(folder.File("page.prt")), 0u) << "refused print file stays, empty";
    else
        EXPECT_GT(fs::file_size(folder.File("page.prt")), 0u);
}

// The two directions are not alike: 1200 by 600 passes while 600 by 1200 is refused. 1199.5 is
// refused too, so the value must not be rounded to 1200 before it is compared.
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

// Three ways to fail at opening: no file, a file that is not a TIFF, and a file of zero length.
// The page has to be opened before the print file is created, or a stray empty print file would be
// left behind.
TEST(UnreadableTiff, GivesTiffOpenErrorAndCreatesNoPrintFile) {
    ScratchFolder folder;
    std::ofstream(folder.File("text.tif")) << "%!PS-Adobe-3.0\nshowpage\n";
    std::ofstream(folder.File("empty.tif")).close();
    for (const char* name : {"missing.tif", "text.tif", "empty.tif"}) {
        PlateprintCall call;
        EXPECT_EQ(runWithoutLeaks(call, folder.File(name), folder.File("page.prt")), PLATEPRINT_ERR_TIFF_OPEN)
            << name;
        EXPECT_FALSE(fs::exists(folder.File("page.prt"))) << name;
    }
}

// A pixel layout other than one sample of one bit, given as the TIFF tag values to write.
struct SampleCase {
    const char* name;
    std::uint16_t bits_per_sample;
    std::uint16_t samples_per_pixel;
    std::uint16_t photometric;
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }

class NotOneBitPage : public ::testing::TestWithParam<SampleCase> {};

// Its bytes would go to the plate as if they were dots.
TEST_P(NotOneBitPage, GivesTiffOpenErrorAndCreatesNoPrintFile) {
    const SampleCase& c = GetParam();
    ScratchFolder folder;
    const fs::path tiff = folder.File("page.tif");
    {
        // The fixture is written with libtiff directly, because the layout tags vary from case to
        // case. The enclosing block ends with TIFFClose(), which writes the directory and releases
        // the descriptor before the leak check takes its baseline.
        TIFF* out = TIFFOpen(tiff.c_str(), "w");
        ASSERT_NE(out, nullptr);
        const std::uint32_t width = 64, height = 8;
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, c.bits_per_sample);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, c.samples_per_pixel);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // A min-is-white image has one colour sample, so the second one is declared as an extra
        // sample to keep the file well formed.
        if (c.samples_per_pixel == 2) {
            const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(out, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 1200.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 1200.0f);
        // The row size follows from the tags set above, so it has to be asked for after them: 64
        // pixels take 64 bytes as Gray8, 192 as Rgb and 16 as two one-bit samples.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(out)), 0x5A);
        for (std::uint32_t y = 0; y < height; ++y) ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, 0), 1);
        TIFFClose(out);
    }
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, tiff, folder.File("page.prt")), PLATEPRINT_ERR_TIFF_OPEN);
    EXPECT_FALSE(fs::exists(folder.File("page.prt")));
}

// The last row has the right bit depth but two samples per pixel, so checking the depth alone
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotOneBitPage,
    ::testing::Values(SampleCase{"Gray8", 8, 1, PHOTOMETRIC_MINISWHITE},
                      SampleCase{"Gray16", 16, 1, PHOTOMETRIC_MINISBLACK},
                      SampleCase{"Rgb", 8, 3, PHOTOMETRIC_RGB},
                      SampleCase{"TwoSamplesOfOneBit", 1, 2, PHOTOMETRIC_MINISWHITE}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the TIFF opens well and the failure comes afterwards, so the leak check shows that the
// error path closes it again.
TEST(UnwritablePrintFile, GivesCreateErrorAndClosesTheTiff) {
    ScratchFolder folder;
    writeTiff(folder.File("page.tif"), randomBitmap(64, 8, 1));
    fs::create_directory(folder.File("folder.prt"));
    // A missing parent folder and a path that is itself a folder fail for any user, root included,
    // which a read-only file would not.
    for (const fs::path print : {folder.File("no-such-folder/page.prt"), folder.File("folder.prt")}) {
        PlateprintCall call;
        EXPECT_EQ(runWithoutLeaks(call, folder.File("page.tif"), print), PLATEPRINT_ERR_PRINT_FILE_CREATE)
            << print;
    }
}

// Page size in dots and rows, with a function that adjusts the default call before it runs.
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
    writeTiff(folder.File("page.tif"), randomBitmap(c.width, c.height, 2));
    PlateprintCall call;
    // Changes only what the case is about; the rest stays at the defaults of a 2 x 1 inch medium.
    c.set_up(call);
    EXPECT_EQ(runWithoutLeaks(call, folder.File("page.tif"), folder.File("page.prt")), c.result);
    ASSERT_TRUE(fs::exists(folder.File("page.prt")));
    if (c.result == PLATEPRINT_ERR_FIELD_RANGE) {
        EXPECT_EQ(fs::file_size(folder.File("page.prt")), 0u) << "refused print file stays, empty";
        return;
    }
    const std::vector<std::uint8_t> file = readBytes(folder.File("page.prt"));
    const DecodedPrintFile decoded = decodePrintFile(file, call.raster_start);
    EXPECT_TRUE(decoded.records_ok && decoded.trailer_ok);
    const HeaderValues header = readHeaderValues(file, call.model);
    // Records cover blank rows as well as image rows, so the rows skipped by TOP plus the number
    // of records must give LEN. In the case at the limit both sides are 65535.
    EXPECT_EQ(decoded.records.size() + header.top, static_cast<std::size_t>(header.page_length));
}

// At 1200 dots per inch, 60 inches are 72000 dots and a 55 inch offset is 66000 rows, both above
// 65535. Margins of 2.5 inches on a 2 inch medium leave a negative width, which must not wrap into
// a large one. In the 70000 row case the offset is zero, so the length alone is out of range. The
// limit cases use a medium 0.1 inch wide, 120 dots, which keeps their many records short.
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
    // On Linux this device opens like any file and fails each write with "no space left", so the
    // error appears at whatever moment buffered data is really written.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    ScratchFolder folder;
    // Ten rows make 112 + 10 x 308 + 9 = 3201 bytes, little enough to sit in a buffer until the
    // final flush or close, whose result therefore has to be checked. 5000 rows come to about 1.5
    // MB and fail while rows are still being written.
    for (std::uint32_t rows : {10u, 5000u}) {
        writeTiff(folder.File("page.tif"), randomBitmap(801, rows, 4));
        PlateprintCall call;
        // Five inches are 6000 rows, enough room for the 5000 row page.
        call.media_height = 5.0f;
        EXPECT_EQ(runWithoutLeaks(call, folder.File("page.tif"), "/dev/full"),
                  PLATEPRINT_ERR_PRINT_FILE_WRITE)
            << rows << " rows";
    }
}

// Points the last strip of a classic little-endian TIFF past the end of the
// file, as a TIFF cut short on disk would.
void breakLastStrip(const fs::path& path) {
    // The file is edited in memory and written back whole. The ASSERTs leave only this helper, not
    // the calling test; the file is then unchanged and the caller's expected read error does not
    // come.
    std::vector<std::uint8_t> bytes = readBytes(path);
    auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
    };
    // Bytes 4 to 7 of the TIFF header hold the offset of the first directory.
    const std::uint32_t directory = u32(4);
    for (int i = 0; i < u16(directory); ++i) {
        // A directory starts with a two-byte entry count, followed by entries of 12 bytes: tag
        // (2), type (2), count (4), then a value or an offset (4).
        const std::size_t entry = directory + 2 + 12 * i;
        if (u16(entry) != 273) continue;  // StripOffsets
        ASSERT_EQ(u16(entry + 2), 4) << "LONG offsets expected";
        // With a single strip its offset would sit in the entry itself, and the field read below
        // would not point to an array.
        ASSERT_GT(u32(entry + 4), 1u) << "several strips expected";
        // With ten strips the last offset lies 4 x 9 = 36 bytes into the array.
        const std::size_t last = u32(entry + 8) + 4 * (u32(entry + 4) - 1);
        // Little-endian, so this is the top byte: the strip now starts at 0x7F000000 or beyond,
        // about 2 GB into a small file.
        bytes[last + 3] = 0x7F;
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// 300 rows in strips of 32 make ten strips, the last starting at row 288. The rows before it read
// well, so the error shows up with the page partly converted and must still become the result.
TEST(DamagedTiff, GivesReadErrorNotAPrintFileWithMissingRows) {
    ScratchFolder folder;
    writeTiff(folder.File("page.tif"), randomBitmap(8000, 300, 6));  // strips of 32 rows
    breakLastStrip(folder.File("page.tif"));
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, folder.File("page.tif"), folder.File("page.prt")),
              PLATEPRINT_ERR_TIFF_READ);
    EXPECT_TRUE(fs::exists(folder.File("page.prt")));
}

// Collects what libtiff says while it reads a file.
struct Complaints {
    std::vector<std::string> messages;
    // Has the signature of libtiff's per-handle handlers, with self as the pointer registered
    // beside it. Returning 1 marks the message as handled, which keeps libtiff from passing it on
    // to its global handler. Text beyond 511 characters is cut off.
    static int note(TIFF*, void* self, const char*, const char* format, va_list arguments) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        static_cast<Complaints*>(self)->messages.push_back(text);
        return 1;
    }
    // A case-sensitive substring search, since libtiff's messages also carry details such as row
    // numbers.
    bool mention(const std::string& text) const {
        for (const std::string& message : messages)
            if (message.find(text) != std::string::npos) return true;
        return false;
    }
};

// Reads every row with plain libtiff: whether all rows "decode", and what
// libtiff complained about on the way.
bool decodesEveryRow(const fs::path& path, Complaints& complaints) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The same function takes warnings and errors, so a complaint is caught under either heading.
    TIFFOpenOptionsSetWarningHandlerExtR(options, Complaints::note, &complaints);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Complaints::note, &complaints);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
    // libtiff copies the settings into the handle when it opens the file, so the options can go at
    // once, before the early return. The handle still points at complaints, which has to outlive
    // it.
    TIFFOpenOptionsFree(options);
    if (!tiff) return false;
    bool all = true;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Rows are read in order from the top, as compressed strips require. After the first failure
    // the short circuit skips the remaining reads.
    for (std::uint32_t y = 0; y < height; ++y) all = all && TIFFReadScanline(tiff, row.data(), y, 0) == 1;
    TIFFClose(tiff);
    return all;
}

// One byte to overwrite in a valid G4 strip, and the complaint which proves that the damage took
// effect.
struct DamageCase {
    const char* name;
    std::size_t strip_byte;  // offset into the G4 data of the one strip
    std::uint8_t value;
    const char* complaint;   // what libtiff says about the damaged rows
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedG4Rows : public ::testing::TestWithParam<DamageCase> {};

// G4 data that libtiff decodes with only a complaint, handing out rows of
// wrong dots as if they were fine.
TEST_P(DamagedG4Rows, GiveReadErrorThoughLibtiffDecodesThem) {
    const DamageCase& c = GetParam();
    ScratchFolder folder;
    const fs::path tiff = folder.File("page.tif");
    // Rows alternate between 0x0F and 0xF0 bytes. G4 codes a row by its differences from the row
    // above, so unlike neighbours give every row real codes for the damage to upset.
    Bitmap stripes = filledBitmap(64, 16, 0x0F);
    for (std::uint32_t y = 1; y < stripes.height; y += 2) std::fill_n(stripes.row(y), 8, 0xF0);
    writeTiff(tiff, stripes);
    std::vector<std::uint8_t> bytes = readBytes(tiff);
    ASSERT_EQ(bytes[0], 'I') << "a little-endian TIFF with its strip right after the header expected";
    // The classic TIFF header is 8 bytes long, so strip byte 12 is file byte 20. at() throws if
    // the strip is shorter than expected.
    bytes.at(8 + c.strip_byte) = c.value;
    std::ofstream(tiff, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    Complaints complaints;
    // These two checks guard the fixture itself: the rows must come back as successes and the
    // complaint must be made. Otherwise the final check could pass on an ordinary read failure.
    ASSERT_TRUE(decodesEveryRow(tiff, complaints)) << "the fixture must decode";
    ASSERT_TRUE(complaints.mention(c.complaint)) << "the fixture must draw the complaint";

    PlateprintCall call;
    // TIFFReadScanline() reports success for these rows, so its return value is not enough for the
    // conversion to give a read error; libtiff's messages have to count as well.
    EXPECT_EQ(runWithoutLeaks(call, tiff, folder.File("page.prt")), PLATEPRINT_ERR_TIFF_READ);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedG4Rows,
    ::testing::Values(DamageCase{"LineLengthMismatch", 0, 0xFF, "Line length mismatch"},
                      DamageCase{"PrematureEol", 12, 0x00, "Premature EOL"},
                      DamageCase{"BadCodeWord", 1, 0x00, "Bad code word"}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes a function rather than a path because the scratch folder is known only at run time, and
// some cases must create a link first.
struct SamePathCase {
    const char* name;
    // Makes, in the folder holding page.tif, a print path that ends at it.
    std::function<fs::path(const fs::path& folder)> print_path;
};

void PrintTo(const SamePathCase& c, std::ostream* out) { *out << c.name; }

class PrintPathIsTheTiff : public ::testing::TestWithParam<SamePathCase> {};

// Creating the print file would truncate the page it is made from.
TEST_P(PrintPathIsTheTiff, GivesCreateErrorAndLeavesTheTiffAsItWas) {
    ScratchFolder folder;
    const fs::path tiff = folder.File("page.tif");
    // The page has to exist before print_path() runs, since a hard link can be made only to an
    // existing file.
    writeTiff(tiff, randomBitmap(64, 8, 7));
    const std::vector<std::uint8_t> before = readBytes(tiff);
    const fs::path print = GetParam().print_path(folder.Path());
    PlateprintCall call;
    EXPECT_EQ(runWithoutLeaks(call, tiff, print), PLATEPRINT_ERR_PRINT_FILE_CREATE) << print;
    // Comparing the bytes catches a conversion that returns the right code after it has already
    // truncated the page.
    EXPECT_EQ(readBytes(tiff), before);
}

// Comparing path strings catches only the first case. Resolving dots and symbolic links covers the
// next three, but a hard link is a second full name for the same file, so the test has to be on
// file identity.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintPathIsTheTiff,
    ::testing::Values(
        SamePathCase{"SamePath", [](const fs::path& f) { return f / "page.tif"; }},
        SamePathCase{"OtherSpelling", [](const fs::path& f) { return f / "." / ".." / f.filename() / "page.tif"; }},
        SamePathCase{"SymbolicLink",
                     [](const fs::path& f) {
                         // A relative link target is resolved from the folder holding the link, so
                         // the bare name is enough.
                         fs::create_symlink("page.tif", f / "link.prt");
                         return f / "link.prt";
                     }},
        SamePathCase{"LinkedFolder",
                     [](const fs::path& f) {
                         // The link points back at its own folder, so again/page.tif is page.tif.
                         fs::create_directory_symlink(f, f / "again");
                         return f / "again" / "page.tif";
                     }},
        SamePathCase{"HardLink",
                     [](const fs::path& f) {
                         fs::create_hard_link(f / "page.tif", f / "hard.prt");
                         return f / "hard.prt";
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Caps the address space at what the process holds plus 64 MiB; run only
// in a death-test child.
int convertWithCappedMemory(const fs::path& tiff, const fs::path& print) {
    // The first number in statm is the total virtual size in pages, the same quantity that
    // RLIMIT_AS limits. Measuring it leaves 64 MiB of room however much the test program has
    // mapped already.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
    // The hard limit is lowered too, and an unprivileged process cannot raise it again.
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    PlateprintCall call;
    return call.run(tiff, print);
}

// A TIFF row of 256 MiB with the address space capped below that: the
// row buffer cannot be had, and the print file keeps its header only.
TEST(NoMemory, GivesMemoryErrorAndLeavesTheHeader) {
    ScratchFolder folder;
    const fs::path tiff = folder.File("wide.tif");
    {
        TIFF* out = TIFFOpen(tiff.c_str(), "w");
        ASSERT_NE(out, nullptr);
        // 0x7FFFFFF8 one-bit pixels make a row of 268435455 bytes, one short of 256 MiB and far
        // above the 64 MiB allowance.
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 0x7FFFFFF8u);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 1200.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 1200.0f);
        char strip[16] = {};
        // A raw strip of 16 bytes keeps the fixture tiny and spares the test from allocating a
        // full row itself. The row counts as wide because of its width tag, not its data.
        TIFFWriteRawStrip(out, 0, strip, sizeof strip);
        TIFFClose(out);
    }
    const fs::path print = folder.File("wide.prt");
    // Forked, not re-run: the child must write into this test's folder.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    // The child's exit code is the only result that comes back: 0 for the expected error, 1 for
    // anything else. Its call object is lost with it, so the parent goes on to examine the file.
    EXPECT_EXIT(std::exit(convertWithCappedMemory(tiff, print) == PLATEPRINT_ERR_NO_MEMORY ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    const std::vector<std::uint8_t> file = readBytes(print);
    // Exactly the header, with no record and no trailer. Its width is that of the 2 inch medium,
    // 2400 dots, not of the huge page.
    ASSERT_EQ(file.size(), 112u) << "the header of the model 2 variant";
    EXPECT_EQ(readHeaderValues(file, 2).printable_width, 2400);
}

}  // namespace
