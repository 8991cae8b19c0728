// A real job rasterised by the interpreter's separation device, each
// separation converted, and the print file's records decoded back to the
// TIFF's own pixels.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <fstream>
#include <string>
#include <vector>

#include "plateprint_call.hpp"
#include "test_pages.hpp"

extern char** environ;

using namespace printfile_test;
namespace fs = std::filesystem;

namespace {

const char* const kInterpreter = ORVOGS_COMMAND_PATH;

// A 2 x 1 inch page: solid black, a cyan disc, a screened magenta tint and
// black text, so that every separation carries real, screened content.
const char* const kJob = R"(%!PS
<< /PageSize [144 72] >> setpagedevice
0 0 0 1 setcmykcolor 6 6 moveto 50 0 rlineto 0 20 rlineto -50 0 rlineto closepath fill
1 0 0 0 setcmykcolor 100 36 28 0 360 arc fill
0 0.4 0 0 setcmykcolor 60 10 70 50 rectfill
0 0 0 1 setcmykcolor /Helvetica findfont 18 scalefont setfont 8 44 moveto (VarnixRIP) show
showpage
)";

// Runs the interpreter with an argument vector (no shell); its output goes
// to `log` for when it fails.
int runInterpreter(const std::vector<std::string>& arguments, const fs::path& log) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> separationTiffs(const fs::path& folder) {
    std::vector<fs::path> tiffs;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".tif" && entry.file_size() > 0)
            tiffs.push_back(entry.path());
    std::sort(tiffs.begin(), tiffs.end());
    return tiffs;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Checks that `print` holds, from `top` rows down and `offset` bytes in,
// exactly the rows of `page` with the bits past its width cleared.
void expectRecordsMatchPage(const fs::path& print, const PlateprintCall& call, const Bitmap& page,
                            int top, int offset) {
    const std::vector<std::uint8_t> file = readBytes(print);
    const DecodedPrintFile decoded = decodePrintFile(file, call.raster_start);
    ASSERT_TRUE(decoded.records_ok);
    ASSERT_TRUE(decoded.trailer_ok);
    const HeaderValues header = readHeaderValues(file, call.model);
    EXPECT_EQ(header.top, top);
    EXPECT_EQ(header.page_length, top + static_cast<int>(page.height));
    ASSERT_EQ(decoded.records.size(), page.height);
    const std::size_t n = static_cast<std::size_t>(call.row_record_size - 8);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        std::vector<std::uint8_t> expected(n, 0);
        const std::vector<std::uint8_t> row = page.maskedRow(y);
        std::copy(row.begin(), row.end(), expected.begin() + offset);
        ASSERT_EQ(decoded.records[y], expected) << print << ", row " << y;
    }
}

bool hasInk(const Bitmap& page) {
    for (std::uint32_t y = 0; y < page.height; ++y) {
        const std::vector<std::uint8_t> row = page.maskedRow(y);
        for (std::uint8_t byte : row)
            if (byte != 0) return true;
    }
    return false;
}

TEST(EndToEnd, InterpreterSeparationsBecomeRecordsOfTheirPixels) {
    if (std::string(kInterpreter).empty())
        GTEST_SKIP() << "The interpreter is not part of this build (ORVOGS_COMMAND is unset): "
                        "the end-to-end test needs its command-line program.";
    ScratchFolder folder;
    std::ofstream(folder.File("job.ps")) << kJob;
    const fs::path output = folder.File("out");
    fs::create_directory(output);
    const int status = runInterpreter(
        {kInterpreter, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffsep1", "-r1200",
         "-sOutputFolder=" + output.string(), "-sOutputFile=" + (output / "page.tif").string(),
         folder.File("job.ps")},
        folder.File("interpreter.log"));
    ASSERT_EQ(status, 0) << readText(folder.File("interpreter.log"));

    const std::vector<fs::path> tiffs = separationTiffs(output);
    ASSERT_GE(tiffs.size(), 4u) << "expected one TIFF per process colour";
    int inked = 0;
    for (const fs::path& tiff : tiffs) {
        SCOPED_TRACE(tiff.string());
        const Bitmap page = readTiff(tiff);
        ASSERT_EQ(page.width, 2400u);
        ASSERT_EQ(page.height, 1200u);
        inked += hasInk(page);

        // The page on its own media size, for both header variants.
        for (int model : {0, 2}) {
            PlateprintCall call;
            call.model = model;
            const fs::path print = fs::path(tiff).replace_extension(".prt");
            ASSERT_EQ(call.run(tiff, print), PLATEPRINT_OK);
            expectRecordsMatchPage(print, call, page, 0, 0);
        }
        // Centred on a 3 x 2 inch medium: 600 dots (75 bytes) in, 600 rows down.
        PlateprintCall centred;
        centred.media_width = 3.0f;
        centred.media_height = 2.0f;
        centred.center_x = centred.center_y = 1;
        const fs::path print = fs::path(tiff).replace_extension(".centred.prt");
        ASSERT_EQ(centred.run(tiff, print), PLATEPRINT_OK);
        expectRecordsMatchPage(print, centred, page, 600, 75);
    }
    EXPECT_GE(inked, 3) << "cyan, magenta and black carry ink";
}

}  // namespace
