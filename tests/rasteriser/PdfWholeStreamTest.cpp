// Streams that the PDF interpreter reads whole into memory (mesh shading
// data, sampled and calculator functions, ICC profiles, font files, image
// masks, halftones) from a crafted file of a few kilobytes whose stream
// decodes to 3 GB of NUL bytes: the run neither crashes nor takes the
// memory; the stream is left out with a clear error and the page is
// written.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// The zlib form of `mebibytes` MiB of NUL bytes, made from one deflate block
// of a MiB repeated (each block ends with a full flush, so they are alike).
std::string zlibZeros(uint64_t mebibytes)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string zeros(kMiB, '\0'), block(2 * kMiB, '\0'), end(64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    z.next_out = reinterpret_cast<Bytef*>(end.data());
    z.avail_out = static_cast<uInt>(end.size());
    deflate(&z, Z_FINISH);
    end.resize(end.size() - z.avail_out);
    deflateEnd(&z);

    std::string out = "\x78\xda";
    for (uint64_t i = 0; i < mebibytes; i++)
        out += block;
    out += end;
    // The Adler-32 of n NUL bytes is (n mod 65521) << 16 | 1.
    const uint32_t adler = static_cast<uint32_t>(((mebibytes * kMiB) % 65521) << 16 | 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((adler >> shift) & 0xFF);
    return out;
}

std::string zlibCompress(const std::string& data)
{
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(size);
    return out;
}

// A stream object whose data decode, through two Flate filters, to 3 GiB of
// NUL bytes (a count that no longer fits a signed 32-bit number).
std::string bombStream(const std::string& entries)
{
    static const std::string data = zlibCompress(zlibZeros(3 * 1024));
    return pdfStream(entries + " /Filter [/FlateDecode /FlateDecode]", data);
}

long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct BombCase {
    const char* title;
    std::string resources;             // the page's; object 5 is the bomb
    std::string content;
    std::string bombEntries;           // of the bomb stream's dictionary
    std::vector<std::string> more;     // objects 6 and on
};

void PrintTo(const BombCase& c, std::ostream* os)
{
    *os << c.title;
}

BombCase meshShading(const char* title, int type, const char* entries)
{
    return {title, "<< /Shading << /Sh1 5 0 R >> >>", "/Sh1 sh",
            "/ShadingType " + std::to_string(type) +
                " /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8"
                " /Decode [0 200 0 100 0 1] " + entries,
            {}};
}

BombCase functionShading(const char* title, const char* entries)
{
    return {title,
            "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0]"
            " /Function 5 0 R >> >> >>",
            "/Sh1 sh", entries, {}};
}

const std::vector<BombCase> kBombs = {
    meshShading("FreeFormMesh", 4, "/BitsPerFlag 8"),
    meshShading("LatticeMesh", 5, "/VerticesPerRow 2"),
    meshShading("CoonsPatchMesh", 6, "/BitsPerFlag 8"),
    meshShading("TensorPatchMesh", 7, "/BitsPerFlag 8"),
    functionShading("SampledFunction",
                    "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [256] /BitsPerSample 8"),
    functionShading("CalculatorFunction", "/FunctionType 4 /Domain [0 1] /Range [0 1]"),
    {"IccProfile", "<< /ColorSpace << /CS0 [/ICCBased 5 0 R] >> >>",
     "/CS0 cs 0.5 sc 0 0 50 50 re f", "/N 1", {}},
    {"FontFile", "<< /Font << /F1 6 0 R >> >>", "BT /F1 12 Tf 10 10 Td (A) Tj ET", "",
     {"<< /Type /Font /Subtype /TrueType /BaseFont /Bomb /FirstChar 65 /LastChar 65 /Widths [500]"
      " /FontDescriptor 7 0 R >>",
      "<< /Type /FontDescriptor /FontName /Bomb /Flags 32 /FontBBox [0 0 500 700] /ItalicAngle 0"
      " /Ascent 700 /Descent 0 /CapHeight 700 /StemV 80 /FontFile2 5 0 R >>"}},
    {"ImageMask", "<< /XObject << /Im1 6 0 R >> >>", "q 50 0 0 50 0 0 cm /Im1 Do Q",
     "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1",
     {pdfStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray"
                " /BitsPerComponent 8 /Mask 5 0 R",
                std::string(1, '\x80'))}},
    {"Halftone", "<< /ExtGState << /GS1 << /HT 5 0 R >> >> >>", "/GS1 gs 0.5 g 0 0 50 50 re f",
     "/Type /Halftone /HalftoneType 6 /Width 8 /Height 8", {}},
};

class PdfWholeStream : public ::testing::TestWithParam<BombCase> {
protected:
    ScratchHome scratch{"rasteriser"};
};

TEST_P(PdfWholeStream, TooLargeIsLeftOutWithAnError)
{
    const BombCase& c = GetParam();
    PdfPage page;
    page.resources = c.resources;
    page.content = "0 0 0 1 k 100 10 20 20 re f " + c.content;
    std::vector<std::string> objects = {bombStream(c.bombEntries)};
    objects.insert(objects.end(), c.more.begin(), c.more.end());
    ASSERT_EQ(firstExtraObject(1), 5);

    InterpreterRun run;
    run.workingFolder = scratch.Path();
    run.outputFolder = scratch.File("job");
    run.writablePaths = {run.outputFolder + "/*"};
    run.jobFile = scratch.Write("bomb.pdf", makePdf({page}, objects));
    ASSERT_LT(std::filesystem::file_size(run.jobFile), 100u * 1024) << "the crafted file is small";

    EXPECT_EQ(run.run(), 0) << run.err;
    EXPECT_NE(run.err.find("has more than 256 MB: left out"), std::string::npos) << run.err;
    EXPECT_EQ(run.markerLines("%%TWORVOENDPAGE").size(), 1u) << run.err;
    EXPECT_LT(peakMemoryMiB(), 1024) << "the stream was read into memory";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PdfWholeStream, ::testing::ValuesIn(kBombs),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
