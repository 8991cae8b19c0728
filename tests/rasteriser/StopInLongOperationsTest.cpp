// A stop reaches single operations of the interpreter that a job makes
// long: a fill, clip or stroke of a path of many segments, a pattern of
// tiny steps, a mesh shading of many triangles, a string search, and
// reading a job file or a PDF stream of gigabytes. The stop is asked while the operation runs;
// the run ends with the interrupt inside it: what the job does after the
// operation never happens, and a read stops within a buffer or two. (How
// soon in time is measured apart; ctest's timeout guards the suite.)

#include <gtest/gtest.h>

#include <ierrors.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Random segments across a 200 pt page (the interpreter's rand is the same
// on every run).
std::string randomPath(int segments)
{
    return "0 0 moveto 1 1 " + std::to_string(segments) +
           " { pop rand 200 mod rand 200 mod lineto } for\n";
}

std::string psJob(const std::string& setup, const std::string& operation)
{
    return "%!PS\n<< /PageSize [200 200] >> setpagedevice\n" + setup +
           "(BEGIN\\n) print flush " + operation + "\n(AFTER\\n) print flush showpage\n";
}

struct OperationCase {
    const char* title;
    std::string job;
    const char* resolution;
};

void PrintTo(const OperationCase& c, std::ostream* os)
{
    *os << c.title;
}

const std::vector<OperationCase> kOperations = {
    {"FillOf120000Segments", psJob(randomPath(120000), "fill"), "1200"},
    {"EvenOddFillOf120000Segments", psJob(randomPath(120000), "eofill"), "1200"},
    {"ClipOf120000Segments", psJob(randomPath(120000), "clip"), "1200"},
    {"StrokeOf120000Segments", psJob(randomPath(120000), "2 setlinewidth 1 setlinejoin stroke"),
     "1200"},
    {"StrokepathOf300000Segments", psJob(randomPath(300000), "1 setlinejoin strokepath"), "72"},
    // The job's stopped does not catch what the stop made fail.
    {"FillInsideStopped", psJob(randomPath(120000), "{ fill } stopped pop"), "1200"},
    {"PatternOfTinySteps",
     psJob("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 0.01 /YStep 0.01"
           " /PaintProc { pop 0 0 1 1 rectfill } >> matrix makepattern setpattern\n",
           "0 0 200 200 rectfill"),
     "600"},
    {"MeshShadingOf20000Triangles",
     psJob("/data 20000 3 mul 4 mul array def\n"
           "0 4 data length 1 sub { /i exch def data i 0 put data i 1 add rand 200 mod put"
           " data i 2 add rand 200 mod put data i 3 add rand 100 mod 100 div put } for\n",
           "<< /ShadingType 4 /ColorSpace /DeviceGray /DataSource data >> shfill"),
     "1200"},
    // A pattern of 2 MB that nearly matches at each of 2 million places.
    {"SearchForANearMatch",
     psJob("/s 4000000 string def /p 2000000 string def p p length 1 sub 1 put\n", "s p search"),
     "72"},
};

// A run whose output goes into the scratch folder's "job" folder.
InterpreterRun runIn(const ScratchFolder& scratch)
{
    InterpreterRun run;
    run.workingFolder = scratch.Path();
    run.outputFolder = scratch.File("job");
    run.writablePaths = {run.outputFolder + "/*"};
    return run;
}

class StopInLongOperation : public ::testing::TestWithParam<OperationCase> {
protected:
    ScratchHome scratch{"rasteriser"};
};

TEST_P(StopInLongOperation, EndsTheRunInsideTheOperation)
{
    const OperationCase& c = GetParam();
    InterpreterRun run = runIn(scratch);
    run.resolution = c.resolution;
    run.jobFile = scratch.Write("job.ps", c.job);
    // The first poll after BEGIN may come before the operation starts; the
    // second comes from inside it (or, were it not polling, after it).
    int pollsAfterBegin = 0;
    run.poll = [&] {
        if (run.out.find("BEGIN") != std::string::npos)
            pollsAfterBegin++;
        return pollsAfterBegin >= 2 ? 1 : 0;
    };

    EXPECT_EQ(run.run(), gs_error_interrupt) << run.err;
    EXPECT_EQ(run.out.find("AFTER"), std::string::npos) << "the operation ran to its end";
    EXPECT_TRUE(run.markerLines("%%TWORVOBEGINPAGE").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StopInLongOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.title); });

// ---- Reading gigabytes: job files and PDF streams of NUL bytes ----

// Writes head, then `nuls` NUL bytes as a hole (the file takes no room for
// them), then tail.
void writeSparse(const std::string& path, const std::string& head, uintmax_t nuls,
                 const std::string& tail)
{
    std::ofstream(path, std::ios::binary) << head;
    fs::resize_file(path, head.size() + nuls);
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

// A PDF of the objects given, numbered from 1: the object `sparse` is a
// stream of `nuls` NUL bytes, its dictionary given.
void writeSparsePdf(const std::string& path, const std::vector<std::string>& objects,
                    size_t sparse, uintmax_t nuls)
{
    std::string head = "%PDF-1.4\n", tail;
    std::vector<uint64_t> offsets;
    for (size_t number = 1; number <= objects.size(); number++) {
        const std::string object = std::to_string(number) + " 0 obj\n" + objects[number - 1];
        if (number < sparse) {
            offsets.push_back(head.size());
            head += object + "\nendobj\n";
        } else if (number == sparse) {
            offsets.push_back(head.size());
            head += object + "\nstream\n";
            tail += "\nendstream\nendobj\n";
        } else {
            offsets.push_back(head.size() + nuls + tail.size());
            tail += object + "\nendobj\n";
        }
    }
    tail += pdfXrefAndTrailer(offsets, head.size() + nuls + tail.size());
    writeSparse(path, head, nuls, tail);
}

constexpr uintmax_t kGiB = 1024ull * 1024 * 1024;
const std::string kReadPosition = "%%OTWGSFPS: ";

struct ReadCase {
    const char* title;
    const char* jobName;
    void (*write)(const std::string& path);
    size_t stopAfter;   // read positions inside the NUL bytes before the stop
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.title;
}

const std::vector<ReadCase> kReads = {
    // The scanner skips NUL bytes as white space.
    {"JobFileOf20GBOfNuls", "nuls.ps",
     [](const std::string& path) {
         writeSparse(path, "%!PS\n(BEGIN\\n) print flush\n", 20 * kGiB,
                     "\n(AFTER\\n) print flush showpage\n");
     },
     512},
    // So does the PDF interpreter in a content stream.
    {"PdfContentOf1GBOfNuls", "nuls.pdf",
     [](const std::string& path) {
         writeSparsePdf(path,
                        {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                         "<< /Length " + std::to_string(kGiB) + " >>"},
                        4, kGiB);
     },
     512},
    // One form of 256 MB drawn 30 times reads it 30 times.
    {"PdfFormOf256MBDrawn30Times", "form.pdf",
     [](const std::string& path) {
         std::string draws;
         for (int i = 0; i < 30; i++)
             draws += "/Fm1 Do\n";
         writeSparsePdf(path,
                        {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]"
                         " /Resources << /XObject << /Fm1 5 0 R >> >> /Contents 4 0 R >>",
                         "<< /Length " + std::to_string(draws.size()) + " >>\nstream\n" + draws +
                             "\nendstream",
                         "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Length " +
                             std::to_string(256 * 1024 * 1024) + " >>"},
                        5, 256 * 1024 * 1024);
     },
     256 * 512 + 512},   // inside the second drawing
};

class StopInLongRead : public ::testing::TestWithParam<ReadCase> {
protected:
    ScratchHome scratch{"rasteriser"};
};

TEST_P(StopInLongRead, EndsTheRunWithinABufferOrTwo)
{
    const ReadCase& c = GetParam();
    InterpreterRun run = runIn(scratch);
    // The positions come as lines on the error output, read by the poll on
    // the interpreter's own thread.
    run.markerSink = false;
    run.jobFile = scratch.File(c.jobName);
    c.write(run.jobFile);
    // The run reports the read positions of the job file as it goes (one a
    // buffer of 2048 bytes); those inside the NUL bytes (not the file's
    // head or tail, which a PDF's start reads) are counted, and the stop is
    // asked after stopAfter of them. Then the run may report the refill
    // that sees the stop, and no other.
    const uintmax_t nulsEnd = fs::file_size(run.jobFile) - 65536;
    size_t parsed = 0, positionsRead = 0, inNuls = 0, positionsAtStop = 0;
    auto newPositionsInNuls = [&] {   // reads only what came since the last call
        size_t end;
        while ((end = run.err.find('\n', parsed)) != std::string::npos) {
            const std::string line = run.err.substr(parsed, end - parsed);
            parsed = end + 1;
            if (line.compare(0, kReadPosition.size(), kReadPosition) != 0)
                continue;
            const uintmax_t position = std::stoull(line.substr(kReadPosition.size()));
            positionsRead++;
            if (position >= 4096 && position < nulsEnd)
                inNuls++;
        }
    };
    run.poll = [&] {
        if (positionsAtStop == 0) {
            newPositionsInNuls();
            if (inNuls >= c.stopAfter)
                positionsAtStop = positionsRead;
        }
        return positionsAtStop > 0 ? 1 : 0;
    };

    EXPECT_EQ(run.run(), gs_error_interrupt) << run.out;
    ASSERT_GT(positionsAtStop, 0u) << "the stop was never asked";
    EXPECT_LE(run.markerLines(kReadPosition).size(), positionsAtStop + 2)
        << "read on after the stop";
    EXPECT_EQ(run.out.find("AFTER"), std::string::npos);
    EXPECT_TRUE(run.markerLines("%%TWORVOBEGINPAGE").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StopInLongRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
