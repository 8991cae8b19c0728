// Where the image lands: the table of placements on a 2 x 1 inch medium
// (2400 x 1200 dots at 1200 dpi) of an 801 x 301 page (101 bytes a row).
#include <gtest/gtest.h>

#include <functional>

#include "plateprint_call.hpp"
#include "test_pages.hpp"

using namespace printfile_test;

namespace {

struct Expected {
    int data_bytes;     // n: PW / 8
    int record_offset;  // first record byte that gets image data (X / 8)
    int skipped_bytes;  // bytes dropped from the start of each TIFF row
    int copied_bytes;   // bytes copied a row
    int top;            // Y, rows above the image
    int skipped_rows;   // TIFF rows dropped at the top
    int rows;           // R: image rows in the page length
    int written_rows;   // image records actually written
};

struct PlacementCase {
    const char* name;
    std::function<void(PlateprintCall&)> set_up;
    Expected expected;
    float y_resolution = 1200;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PutsTheImageWhereTheDeviceExpectsIt) {
    const PlacementCase& c = GetParam();
    const Expected& e = c.expected;
    ScratchFolder folder;
    const Bitmap page = randomBitmap(801, 301, 42);
    TiffOptions options;
    options.y_resolution = c.y_resolution;
    writeTiff(folder.File("page.tif"), page, options);

    PlateprintCall call;
    c.set_up(call);
    ASSERT_EQ(call.run(folder.File("page.tif"), folder.File("page.prt")), PLATEPRINT_OK);
    EXPECT_EQ(call.row_record_size, e.data_bytes + 8);

    const std::vector<std::uint8_t> file = readBytes(folder.File("page.prt"));
    const HeaderValues header = readHeaderValues(file, call.model);
    EXPECT_EQ(header.printable_width, e.data_bytes * 8);
    EXPECT_EQ(header.page_length, e.top + e.rows);
    EXPECT_EQ(header.top, std::min(e.top, 11300));

    const DecodedPrintFile decoded = decodePrintFile(file, call.raster_start);
    ASSERT_TRUE(decoded.records_ok);
    EXPECT_TRUE(decoded.trailer_ok);
    const int blank = std::max(e.top - 11300, 0);
    ASSERT_EQ(decoded.records.size(), static_cast<std::size_t>(blank + e.written_rows));
    const std::vector<std::uint8_t> zeros(e.data_bytes, 0);
    for (int i = 0; i < blank; ++i) ASSERT_EQ(decoded.records[i], zeros) << "blank record " << i;
    for (int i = 0; i < e.written_rows; ++i) {
        const std::vector<std::uint8_t> source = page.maskedRow(e.skipped_rows + i);
        std::vector<std::uint8_t> expected(e.data_bytes, 0);
        std::copy_n(source.begin() + e.skipped_bytes, e.copied_bytes,
                    expected.begin() + e.record_offset);
        ASSERT_EQ(decoded.records[blank + i], expected) << "image record " << i;
    }
}

const PlacementCase kCases[] = {
    {"TopLeft", [](PlateprintCall&) {}, {300, 0, 0, 101, 0, 0, 301, 301}},
    {"Centred", [](PlateprintCall& c) { c.center_x = c.center_y = 1; },
     // X = 1599 / 2 = 799, snapped to 800; Y = 899 / 2 = 449.
     {300, 100, 0, 101, 449, 0, 301, 301}},
    {"Rotation1AlignsRightAndClipsAtPrintableWidth", [](PlateprintCall& c) { c.rotation = 1; },
     // X = 1599 -> 1600; 808 + 1600 dots exceed 2400, so (2400 - 1600) / 8 bytes.
     {300, 200, 0, 100, 0, 0, 301, 301}},
    {"Rotation2AlignsRightAndBottom", [](PlateprintCall& c) { c.rotation = 2; },
     {300, 200, 0, 100, 899, 0, 301, 301}},
    {"Rotation3AlignsBottom", [](PlateprintCall& c) { c.rotation = 3; },
     {300, 0, 0, 101, 899, 0, 301, 301}},
    {"Rotation1Centred", [](PlateprintCall& c) { c.rotation = 1; c.center_x = 1; },
     {300, 100, 0, 101, 0, 0, 301, 301}},
    {"NegativeXSkipsBytes", [](PlateprintCall& c) { c.offset_x = -50.0f / 1200.0f; },
     // X = -49 snaps to -40: five bytes of each row fall off the left edge.
     {300, 0, 5, 96, 0, 0, 301, 301}},
    {"LeftMarginShiftsLeft", [](PlateprintCall& c) { c.margin_left = 0.1f; },
     // PW = 1.9 inch = 2280; X = -120 snaps to -112.
     {285, 0, 14, 87, 0, 0, 301, 301}},
    {"RightMarginClipsWidth", [](PlateprintCall& c) { c.margin_right = 1.5f; },
     {75, 0, 0, 75, 0, 0, 301, 301}},
    {"NegativeXAndWiderThanPrintable",
     [](PlateprintCall& c) { c.margin_right = 1.5f; c.offset_x = -80.0f / 1200.0f; },
     // X = -80 -> -72: 9 bytes skipped, 92 left, more than 600 dots: 75.
     {75, 0, 9, 75, 0, 0, 301, 301}},
    {"EntirelyRightOfPrintableWidth", [](PlateprintCall& c) { c.offset_x = 2.5f; },
     {300, 375, 0, 0, 0, 0, 301, 301}},
    {"TopMarginSkipsRows", [](PlateprintCall& c) { c.margin_top = 0.05f; },
     // Y = -60; PH = 1140.
     {300, 0, 0, 101, 0, 60, 241, 241}},
    {"NegativeYSkipsRows", [](PlateprintCall& c) { c.offset_y = -100.0f / 1200.0f; },
     // -100 + 0.5 truncates toward zero: 99 rows fall off the top.
     {300, 0, 0, 101, 0, 99, 202, 202}},
    {"BottomClipsRows", [](PlateprintCall& c) { c.offset_y = 1100.0f / 1200.0f; },
     {300, 0, 0, 101, 1100, 0, 100, 100}},
    {"BottomMarginClipsRows", [](PlateprintCall& c) { c.margin_bottom = 0.9f; },
     // PH = 0.1 inch = 120 rows.
     {300, 0, 0, 101, 0, 0, 120, 120}},
    {"EntirelyAboveKeepsPrintableHeight", [](PlateprintCall& c) { c.offset_y = -400.0f / 1200.0f; },
     {300, 0, 0, 101, 0, 400, 1200, 0}},
    {"EntirelyBelowWritesNoImageRows", [](PlateprintCall& c) { c.offset_y = 1.5f; },
     {300, 0, 0, 101, 1800, 0, 0, 0}},
    {"TopOffsetBeyondHeaderLimitBecomesBlankRecords",
     [](PlateprintCall& c) { c.media_height = 11.0f; c.offset_y = 10.0f; },
     {300, 0, 0, 101, 12000, 0, 301, 301}},
    {"TopOffsetBeyondHeaderLimitVarnixModel",
     [](PlateprintCall& c) { c.media_height = 11.0f; c.offset_y = 10.0f; c.model = 1; },
     {300, 0, 0, 101, 12000, 0, 301, 301}},
    {"HalfVerticalResolution", [](PlateprintCall& c) { c.center_y = 1; },
     // 600 rows an inch: Y = (600 - 301) / 2.
     {300, 0, 0, 101, 149, 0, 301, 301}, 600},
};

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
