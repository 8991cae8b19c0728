// The bytes of the print file: header variants, row records, trailer.
#include <gtest/gtest.h>

#include "plateprint_call.hpp"
#include "test_pages.hpp"

using namespace printfile_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins down the print file byte by byte: a header that depends on the model, records of equal size
// for the rows, and a fixed trailer. This helper joins short sequences, in order, into the
// expected headers, which one test compares with a whole converted file. The other tests decode or
// slice the output to check record width, the masking of padding bits, independence from the
// TIFF's compression, and the offsets at which a file may be cut. They rely on raster_start and
// row_record_size, which are valid only after a successful run().
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// PW 2400 (60 09), LEN 901 (85 03), TOP 600 (58 02), MT 7, LF -3 (FD).
const Bytes kOtherModelHeader = concat({
    {0x1B, 0x65},
    {0x1B, 0x25, 0x80, 0x41},
    {0x1B, 0x1A, 0xFD, 0x00, 0x4C},
    {0x1B, 0x1A, 0x00, 0x00, 0x56},
    {0x1B, 0x26, 0x6C, 0x01, 0x00, 0x48},
    {0x1B, 0x26, 0x6C, 0x07, 0x00, 0x4D},
    {0x1B, 0x26, 0x6C, 0x00, 0x00, 0x41},
    {0x1B, 0x2A, 0x72, 0x00, 0x55},
    {0x1B, 0x2A, 0x74, 0x04, 0x52},
    {0x1B, 0x26, 0x6C, 0x60, 0x09, 0x4F},
    {0x1B, 0x26, 0x6C, 0x85, 0x03, 0x50},
    {0x1B, 0x26, 0x61, 0x00, 0x00, 0x4C},
    {0x1B, 0x26, 0x61, 0x00, 0x00, 0x4D},
    {0x1B, 0x26, 0x6C, 0x58, 0x02, 0x45},
    {0x1B, 0x1A, 0x00, 0x00, 0x41},
    {0x1B, 0x26, 0x6C, 0x01, 0x00, 0x43, 0x15},
    {0x1B, 0x1A, 0x00, 0x00, 0x55},
    {0x1B, 0x1A, 0x05, 0x00, 0x49},
    {0x1B, 0x2A, 0x72, 0x01, 0x41},
    {0x1B, 0x2A, 0x62, 0x00, 0x00, 0x4D},
    {0x1B, 0x1A, 0x00, 0x80, 0x72},
});

// Built for the same call as the header above, but with its own order and selection of sequences:
// 94 bytes against 112. Two-byte values are stored low byte first, so 60 09 is 0x0960 = 2400.
const Bytes kVarnixHeader = concat({
    {0x1B, 0x65},
    {0x1B, 0x25, 0x80, 0x41},
    {0x1B, 0x1A, 0x00, 0x00, 0x41},
    {0x1B, 0x26, 0x6C, 0x00, 0x00, 0x41},
    {0x1B, 0x26, 0x6C, 0x01, 0x00, 0x48},
    {0x1B, 0x2A, 0x74, 0x04, 0x52},
    {0x1B, 0x26, 0x6C, 0x60, 0x09, 0x4F},
    {0x1B, 0x26, 0x61, 0x00, 0x00, 0x4C},
    {0x1B, 0x26, 0x61, 0x00, 0x00, 0x4D},
    {0x1B, 0x26, 0x6C, 0x85, 0x03, 0x50},
    {0x1B, 0x26, 0x6C, 0x58, 0x02, 0x45},
    {0x1B, 0x26, 0x6C, 0x07, 0x00, 0x4D},
    {0x1B, 0x1A, 0xFD, 0x00, 0x4C},
    {0x1B, 0x2A, 0x72, 0x08, 0x55},
    {0x1B, 0x1A, 0x0A, 0x00, 0x49},
    {0x1B, 0x1A, 0x02, 0x00, 0x55},
    {0x1B, 0x2A, 0x72, 0x01, 0x41},
    {0x1B, 0x1A, 0x00, 0x80, 0x72},
});

// Nine bytes that follow the last record directly, with no padding between.
const Bytes kTrailer = {0x0C, 0x1B, 0x2A, 0x72, 0x43, 0x1B, 0x25, 0x00, 0x58};

// Pairs a model number with the header it must produce; the pointer refers to one of the constants
// above.
struct HeaderCase {
    int model;
    const Bytes* header;
};

class HeaderVariant : public ::testing::TestWithParam<HeaderCase> {};

// A 801 x 301 page half an inch down a 2 x 1 inch medium: the whole file is
// known byte for byte.
TEST_P(HeaderVariant, WholeFileIsHeaderRecordsAndTrailer) {
    ScratchFolder folder;
    const Bitmap page = randomBitmap(801, 301, 11);
    writeTiff(folder.File("page.tif"), page);
    PlateprintCall call;
    // Half an inch is 600 rows, which gives TOP 600 and, with the 301 rows of the page, LEN 901.
    call.offset_y = 0.5f;
    call.media_type = 7;
    call.line_feed = -3;
    call.model = GetParam().model;
    ASSERT_EQ(call.run(folder.File("page.tif"), folder.File("page.prt")), PLATEPRINT_OK);

    const Bytes& header = *GetParam().header;
    EXPECT_EQ(call.raster_start, static_cast<int>(header.size()));
    // The 2400 dots of the medium fill 300 data bytes, and 8 prefix bytes come before them. The
    // page's own width plays no part.
    EXPECT_EQ(call.row_record_size, 300 + 8);

    Bytes expected = header;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        // The length in the prefix is low byte first: 2C 01 is 0x012C = 300, the data bytes
        // without the prefix.
        const Bytes prefix = {0x1B, 0x2A, 0x62, 0x2C, 0x01, 0x54, 0x00, 0x00};
        Bytes data = page.maskedRow(y);
        // A row of 801 dots takes 101 bytes; the other 199 are blank up to the width of the
        // medium.
        data.resize(300, 0);
        expected.insert(expected.end(), prefix.begin(), prefix.end());
        expected.insert(expected.end(), data.begin(), data.end());
    }
    expected.insert(expected.end(), kTrailer.begin(), kTrailer.end());
    EXPECT_EQ(readBytes(folder.File("page.prt")), expected);
}

// Model 2 alone has its own header. 0, 1 and 5 share the other, which shows that it is the
// fallback and not tied to one number.
INSTANTIATE_TEST_SUITE_P(Models, HeaderVariant,
                         ::testing::Values(HeaderCase{2, &kOtherModelHeader},
                                           HeaderCase{0, &kVarnixHeader},
                                           HeaderCase{1, &kVarnixHeader},
                                           HeaderCase{5, &kVarnixHeader}),
                         [](const auto& info) { return "Model" + std::to_string(info.param.model); });

// 297 x 420 mm media: 14031 dots truncate to 14024, so n = 1753.
TEST(RowRecord, A3MediaGivesRecordsOf1761Bytes) {
    ScratchFolder folder;
    // The page is as wide as the medium before truncation, so its last 7 dots have no place in a
    // record.
    writeTiff(folder.File("page.tif"), randomBitmap(14031, 20, 3));
    PlateprintCall call;
    call.media_width = 11.692913f;
    call.media_height = 16.535433f;
    ASSERT_EQ(call.run(folder.File("page.tif"), folder.File("page.prt")), PLATEPRINT_OK);
    EXPECT_EQ(call.row_record_size, 1761);
    const Bytes file = readBytes(folder.File("page.prt"));
    EXPECT_EQ(readHeaderValues(file, 2).printable_width, 14024);
    const DecodedPrintFile decoded = decodePrintFile(file, call.raster_start);
    ASSERT_TRUE(decoded.records_ok);
    // One record per image row: the rest of the medium, nearly 20000 rows high, is not filled up
    // with blank records.
    ASSERT_EQ(decoded.records.size(), 20u);
    EXPECT_EQ(decoded.records[0].size(), 1753u);
}

// Image width in dots, TIFF compression tag (1 is none, 4 is G4) and the value expected in the
// last byte the image touches.
struct MaskCase {
    std::uint32_t width;
    std::uint16_t compression;
    std::uint8_t last_byte;
};

class LastByteMask : public ::testing::TestWithParam<MaskCase> {};

// An all-black page whose padding bits are black too (uncompressed TIFFs
// keep them): only the image's own bits of the last byte may be inked.
TEST_P(LastByteMask, KeepsOnlyTheImageBitsOfTheLastByte) {
    const MaskCase& c = GetParam();
    ScratchFolder folder;
    TiffOptions options;
    options.compression = c.compression;
    writeTiff(folder.File("page.tif"), filledBitmap(c.width, 4, 0xFF), options);
    PlateprintCall call;
    // Nine inches are 10800 dots or 1350 bytes, wider than any of these images, so a record has a
    // byte after the image's last one to examine.
    call.media_width = 9.0f;
    ASSERT_EQ(call.run(folder.File("page.tif"), folder.File("page.prt")), PLATEPRINT_OK);

    const DecodedPrintFile decoded = decodePrintFile(readBytes(folder.File("page.prt")), call.raster_start);
    ASSERT_TRUE(decoded.records_ok);
    ASSERT_EQ(decoded.records.size(), 4u);
    // Rounding up gives the bytes in use: 9601 dots need 1201, so the last index is 1200; 9600
    // dots need 1200, so it is 1199.
    const std::size_t last = (c.width + 7) / 8 - 1;
    for (const auto& record : decoded.records) {
        for (std::size_t i = 0; i < last; ++i) ASSERT_EQ(record[i], 0xFF) << i;
        EXPECT_EQ(record[last], c.last_byte);
        EXPECT_EQ(record[last + 1], 0x00);
    }
}

// 9601 dots leave one bit in the last byte (0x80), 9603 leave three (0xE0) and 9607 seven (0xFE).
// 9600 leaves a remainder of zero, which must keep the full 0xFF and not clear the byte.
INSTANTIATE_TEST_SUITE_P(Widths, LastByteMask,
                         ::testing::Values(MaskCase{9601, 1, 0x80}, MaskCase{9601, 4, 0x80},
                                           MaskCase{9603, 1, 0xE0}, MaskCase{9607, 1, 0xFE},
                                           MaskCase{9600, 1, 0xFF}));

// The same pixels give the same print file, whatever the TIFF's compression.
TEST(Compression, G4AndUncompressedGiveTheSameFile) {
    ScratchFolder folder;
    // 1001 dots fill 126 bytes with 7 bits to spare. Those spare bits are stored in the
    // uncompressed TIFF but not coded in G4, so they must not influence the output.
    const Bitmap page = randomBitmap(1001, 77, 5);
    TiffOptions uncompressed;
    uncompressed.compression = 1;
    writeTiff(folder.File("g4.tif"), page);
    writeTiff(folder.File("raw.tif"), page, uncompressed);
    PlateprintCall call;
    call.center_x = call.center_y = 1;
    ASSERT_EQ(call.run(folder.File("g4.tif"), folder.File("g4.prt")), PLATEPRINT_OK);
    ASSERT_EQ(call.run(folder.File("raw.tif"), folder.File("raw.prt")), PLATEPRINT_OK);
    EXPECT_EQ(readBytes(folder.File("g4.prt")), readBytes(folder.File("raw.prt")));
}

// The print thread cuts a cancelled job at raster_start + k x record size:
// every such cut must fall where a record (or the trailer) begins, blank
// records beyond the header's top offset included.
TEST(RecordBoundaries, EveryCutFallsOnARecordStart) {
    ScratchFolder folder;
    writeTiff(folder.File("page.tif"), randomBitmap(803, 40, 9));
    for (int model : {0, 2}) {
        PlateprintCall call;
        call.model = model;
        // Eleven inches are 13200 rows, so the page still fits below its offset of 11400.
        call.media_height = 11.0f;
        call.offset_y = 9.5f;  // 11400 rows: 100 blank records
        ASSERT_EQ(call.run(folder.File("page.tif"), folder.File("page.prt")), PLATEPRINT_OK);
        const Bytes file = readBytes(folder.File("page.prt"));
        const std::size_t records = 100 + 40;
        // For model 2 this is 112 + 140 x 308 + 9 = 43241 bytes. It is an ASSERT because the
        // slices below would run past the end of a shorter file.
        ASSERT_EQ(file.size(), call.raster_start + records * call.row_record_size + kTrailer.size());
        for (std::size_t k = 0; k < records; ++k) {
            const std::size_t cut = call.raster_start + k * call.row_record_size;
            ASSERT_EQ(Bytes(file.begin() + cut, file.begin() + cut + 3), (Bytes{0x1B, 0x2A, 0x62}))
                << "model " << model << ", k = " << k;
        }
        // The cut after the last record leaves the trailer and nothing else.
        const std::size_t end = call.raster_start + records * call.row_record_size;
        EXPECT_EQ(Bytes(file.begin() + end, file.end()), kTrailer);
    }
}

}  // namespace
