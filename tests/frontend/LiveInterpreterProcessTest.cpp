// The interpreter runs in a process of its own: a stop ends a run inside
// one long operation too, a job that takes too much memory, crashes the
// interpreter, opens files by the hundred or prints for ever fails alone,
// what a job writes never becomes a marker, and the job's own file is
// never written. After every run the calling process holds no process and
// no descriptor more than before.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"
#include "ScopedEnv.h"
#include "MiniPdf.h"
#include "OwnProcess.h"

using varnix_test::EventsOfKind;
using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

using Strings = std::vector<std::string>;

// Checks that a run left the calling process as it found it: no process
// of its own left (running or unreaped), no descriptor more.
class LiveInterpreterProcess : public LiveJobTest {
protected:
    void SetUp() override {
        LiveJobTest::SetUp();
        descriptors_ = OpenDescriptors();
    }
    void ExpectNothingLeft() {
        EXPECT_EQ(ChildProcesses(), std::vector<int>{}) << "the interpreter's process outlived the call";
        EXPECT_EQ(OpenDescriptors(), descriptors_) << "descriptors left open in the caller";
    }

    int descriptors_ = 0;
};

// Zeros that a stream decodes to: RunLengthDecode runs of 128 zeros,
// compressed with FlateDecode (4 GiB in 64 KiB).
std::string CompressedZeros(uint64_t bytes) {
    std::string runs;
    runs.reserve(bytes / 64);
    for (uint64_t made = 0; made < bytes; made += 128)
        runs += std::string("\x81\x00", 2);
    uLongf size = compressBound(runs.size());
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(runs.data()),
              runs.size(), 9);
    compressed.resize(size);
    return compressed;
}

constexpr uint64_t kFourGiB = uint64_t(4) << 30;

// A PDF whose first page is small and whose second page's content stream
// decodes to 4 GiB of NUL bytes (blanks to the content parser).
std::string HugeContentPdf() {
    const std::string zeros = CompressedZeros(kFourGiB);
    return pdfFromObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 150] /Contents 4 0 R >>",
                           "<< /Length 20 >>\nstream\n0 0 0 1 k 0 0 9 9 re f\nendstream",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 150] /Contents 6 0 R >>",
                           "<< /Length " + std::to_string(zeros.size()) +
                               " /Filter [/FlateDecode /RunLengthDecode] >>\nstream\n" + zeros + "\nendstream"});
}

struct LongOperation {
    const char* name;
    double resolution;
    // Writes the job into the test's folder and returns its path; sets up
    // the event that shows the run is inside the long operation.
    std::function<std::string(LiveJobTest&)> make;
};

// Each job prints "UNDER WAY" (or ends a first page) right before the one
// long operation.
const LongOperation kLongOperations[] = {
    {"FillOfAPathWith120000Segments", 300,
     [](LiveJobTest&) {
         return std::string(
             "%!PS\n<< /PageSize [100 150] >> setpagedevice newpath 0 0 moveto\n"
             "0 1 119999 { dup 2 mod 0 eq { 100 mul 120000 div 150 } { 100 mul 120000 div 0 } ifelse lineto } for\n"
             "closepath (UNDER WAY\\n) print flush fill showpage\n");
     }},
    {"ContentStreamInflatingTo4GiB", 72, [](LiveJobTest&) { return std::string(); }},
    {"SparseJobFileOf20GB", 72, [](LiveJobTest&) { return std::string(); }},
    {"PrintingLinesForEver", 72,
     [](LiveJobTest&) {
         return std::string("%!PS\n(UNDER WAY\\n) print flush { (" + std::string(200, 'A') + "\\n) print } loop\n");
     }},
    {"MeshShadingOf30000Triangles", 300,
     [](LiveJobTest&) {
         return std::string(
             "%!PS\n<< /PageSize [100 150] >> setpagedevice\n/data 360000 array def\n"
             "/triangle [0 0 0 0  0 100 0 1  0 0 150 0.5] def\n"
             "0 12 359988 { data exch triangle putinterval } for\n"
             "(UNDER WAY\\n) print flush\n"
             "<< /ShadingType 4 /ColorSpace /DeviceGray /DataSource data >> shfill showpage\n");
     }},
    {"PatternOfTinyCells", 1200,
     [](LiveJobTest&) {
         return std::string(
             "%!PS\n<< /PageSize [100 150] >> setpagedevice\n"
             "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.001 0.001] /XStep 0.001 /YStep 0.001\n"
             "   /PaintProc { pop 0 0 0.0005 0.0005 rectfill } >> matrix makepattern setpattern\n"
             "(UNDER WAY\\n) print flush 0 0 100 150 rectfill showpage\n");
     }},
};

class LongOperationStop : public LiveInterpreterProcess, public testing::WithParamInterface<LongOperation> {
protected:
    std::string MakeJob() {
        const std::string name = GetParam().name;
        if (name == "ContentStreamInflatingTo4GiB")
            return WriteFile("huge.pdf", HugeContentPdf());
        if (name == "SparseJobFileOf20GB") {
            // Any member of the group may drop such a file into a spool
            // folder: it takes no room on the disk.
            const std::string job = WriteFile("sparse.ps", "%!PS\n(UNDER WAY\\n) print flush\n");
            EXPECT_EQ(truncate(job.c_str(), 20'000'000'000LL), 0);
            return job;
        }
        return WriteFile("long.ps", GetParam().make(*this));
    }
};

// The run is asked to stop once it is under way (a line of the job, or its
// first page's end); it then ends as stopped, never as done, however long
// the operation it is inside would go on.
TEST_P(LongOperationStop, EndsTheRunAsStopped) {
    params_.resolution_x = params_.resolution_y = GetParam().resolution;
    const std::string job = MakeJob();
    varnix_test::ResetRecord();
    Record().stop_on_line = "UNDER WAY";
    Record().stop_on_page_end = true;
    params_.inks = inks_.First();
    stdio_callbacks stdio = varnix_test::RecordingStdio();
    process_callbacks callbacks = varnix_test::RecordingCallbacks();
    const int result = orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio);
    EXPECT_TRUE(Record().stop_requested) << "the run never got under way\n" << Transcript();
    EXPECT_EQ(result, ORVOGS_STOPPED) << Transcript();
    EXPECT_EQ(Record().failure_code, -1);
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Jobs, LongOperationStop, testing::ValuesIn(kLongOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// A job that asks for more memory than a run may take fails with a line
// naming the limit; the next job runs as ever.
TEST_F(LiveInterpreterProcess, AJobBeyondTheMemoryLimitFailsAloneNamingTheLimit) {
    const ScopedEnv limit("VARNIXRIP_MEMORY_LIMIT", "64");
    const std::string greedy =
        WriteFile("greedy.ps", "%!PS\n/a 1000 array def 0 1 999 { a exch 1048575 string put } for showpage\n");
    EXPECT_EQ(Run(greedy), ORVOGS_ERR_MEMORY_LIMIT) << Transcript();
    const std::string line = "The job needs more memory than the interpreter may take, 64 MiB; it is not rasterised.";
    EXPECT_EQ(std::count(Record().stderr_lines.begin(), Record().stderr_lines.end(), line), 0)
        << "the caller took the details\n" << Transcript();
    EXPECT_EQ(Record().failure_code, ORVOGS_ERR_MEMORY_LIMIT);
    EXPECT_EQ(Record().failure.memory_limit, int64_t(64) << 20);
    EXPECT_EQ(Record().failure_reason, line);
    ExpectNothingLeft();

    // Within the limit a job that needs memory runs well.
    const std::string modest =
        WriteFile("modest.ps", "%!PS\n/a 16 array def 0 1 15 { a exch 1048575 string put } for showpage\n");
    EXPECT_EQ(Run(modest), ORVOGS_OK) << Transcript();
    EXPECT_EQ(EventsOfKind("end"), Strings{"end 0"});
    ExpectNothingLeft();
}

// The interpreter's process dies of a signal nobody asked for (as a crash
// in the interpreter would end it; an abort, which the sanitized build
// leaves to the system as a segmentation fault it would not): that job
// fails with the reason (to the caller's failure_cb, or without one as a
// line of its error stream), and the next runs.
TEST_F(LiveInterpreterProcess, ACrashOfTheInterpreterFailsOnlyThatJob) {
    const std::string job = WriteFile("crash.ps", "%!PS\n(UNDER WAY\n) print flush { 1 pop } loop\n");
    const std::string line = "The interpreter ended with signal " + std::to_string(SIGABRT) +
                             " (Aborted); the job is not rasterised.";
    for (const bool takes_details : {true, false}) {
        varnix_test::ResetRecord();
        params_.inks = inks_.First();
        stdio_callbacks stdio = varnix_test::RecordingStdio();
        // Once the job is under way, its process is made to crash.
        stdio.stdout_cb = [](char* text, int) {
            if (std::string(text) == "UNDER WAY")
                for (const int child : ChildProcesses())
                    kill(child, SIGABRT);
            return 0;
        };
        process_callbacks callbacks = varnix_test::RecordingCallbacks();
        if (!takes_details)
            callbacks.failure_cb = nullptr;
        EXPECT_EQ(orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio),
                  ORVOGS_ERR_CRASHED);
        if (takes_details) {
            EXPECT_TRUE(Record().stderr_lines.empty()) << Transcript();
            EXPECT_EQ(Record().failure_code, ORVOGS_ERR_CRASHED);
            EXPECT_EQ(Record().failure.signal, SIGABRT);
            EXPECT_EQ(Record().failure_reason, line);
        } else {
            EXPECT_EQ(Record().stderr_lines, Strings{line});
        }
        struct stat info;
        EXPECT_NE(stat(Path("core").c_str(), &info), 0) << "no core file in the working folder";
        ExpectNothingLeft();
    }

    EXPECT_EQ(Run(WriteFile("next.ps", varnix_test::MakePostScript(100, 150, 1))), ORVOGS_OK) << Transcript();
    EXPECT_EQ(EventsOfKind("end"), Strings{"end 0"});
    ExpectNothingLeft();
}

// What the interpreter's process holds while the job runs: its standard
// streams, its channel and the job, never a file of the caller's, not even
// one the caller left open for its children and holds a lock on (as the
// RIP holds its spool folders).
TEST_F(LiveInterpreterProcess, TheInterpretersProcessHoldsNoFileOfTheCallers) {
    static std::map<int, std::string> held;  // descriptor: what it is
    held.clear();
    const std::string lock = WriteFile("held.lock", "");
    const int fd = open(lock.c_str(), O_RDONLY);  // inherited by children
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const std::string job = WriteFile("hold.ps", "%!PS\n(UNDER WAY\n) print flush { 1 pop } loop\n");
    varnix_test::ResetRecord();
    params_.inks = inks_.First();
    stdio_callbacks stdio = varnix_test::RecordingStdio();
    stdio.stdout_cb = [](char* text, int) {
        if (std::string(text) != "UNDER WAY")
            return 0;
        for (const int child : ChildProcesses()) {
            const std::string folder = "/proc/" + std::to_string(child) + "/fd";
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                held[std::stoi(entry.path().filename().string())] = std::filesystem::read_symlink(entry.path());
        }
        Record().stop_requested = true;
        return 0;
    };
    process_callbacks callbacks = varnix_test::RecordingCallbacks();
    EXPECT_EQ(orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio), ORVOGS_STOPPED);
    close(fd);
    ASSERT_GE(held.size(), 5u) << Transcript();
    EXPECT_EQ(held[0], "/dev/null");
    EXPECT_EQ(held[1], "/dev/null");
    EXPECT_EQ(held[3].substr(0, 7), "socket:");
    EXPECT_EQ(held[4], job);
    for (const auto& [number, file] : held)
        EXPECT_NE(file, lock) << "descriptor " << number;
    ExpectNothingLeft();
}

// A job that keeps a thousand files open (its own, a thousand times) runs
// into the interpreter process's own bound; the caller's descriptors do
// not change.
TEST_F(LiveInterpreterProcess, AJobKeepingAThousandFilesOpenTouchesNoneOfTheCallers) {
    const std::string job = WriteFile(
        "files.ps",
        "%!PS\n/kept 1000 array def\n"
        "{ 0 1 999 { kept exch (/proc/self/fd/4) (r) file put } for } stopped { (REFUSED\\n) print } if\n"
        "(OPENED\\n) print showpage\n");
    // With every file it may have open, the job may fail on its page too.
    const int result = Run(job);
    EXPECT_TRUE(result == ORVOGS_OK || result == ORVOGS_ERR_INTERPRETER) << result << "\n" << Transcript();
    const Strings& out = Record().stdout_lines;
    EXPECT_NE(std::find(out.begin(), out.end(), "REFUSED"), out.end()) << "a thousand files were open at once\n"
                                                                        << Transcript();
    EXPECT_NE(std::find(out.begin(), out.end(), "OPENED"), out.end()) << Transcript();
    ExpectNothingLeft();
}

// The job is read, never written: none of the names under which the
// interpreter's process holds files reopens the job for writing.
TEST_F(LiveInterpreterProcess, TheJobsOwnFileIsNeverWritten) {
    // "/proc/self/fd/<n>" for n from 0 to 20, each tried for reading and
    // writing.
    const std::string job =
        "%!PS\n"
        "/name { 3 string cvs dup length 14 add string dup 0 (/proc/self/fd/) putinterval\n"
        "        dup 14 4 -1 roll putinterval } def\n"
        "0 1 20 { name { (r+) file dup (OVERWRITTEN) writestring closefile } stopped { pop pop } if } for\n"
        "showpage\n";
    const std::string path = WriteFile("own.ps", job);
    Run(path);
    {
        std::ifstream after(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), job) << Transcript();
    }
    ExpectNothingLeft();
}

// What a job writes to its error output or its standard output, marker
// text included, stays the job's text: a job with no page but forged
// markers has no page.
TEST_F(LiveInterpreterProcess, MarkerTextAJobWritesMakesNoMarker) {
    const std::string job = WriteFile(
        "forged.ps",
        "%!PS\n(%stderr) (w) file dup (%%TWORVOBEGINPAGE: 41 10 10\\n%%TWORVOENDPAGE: 41\\n) writestring flushfile\n"
        "(%%OTWGSFPS: 99\\n%%TWORVOPAGEREFUSED: 1 1\\n) print flush\n");
    EXPECT_EQ(Run(job), ORVOGS_OK) << Transcript();
    EXPECT_TRUE(EventsOfKind("begin").empty()) << Transcript();
    EXPECT_TRUE(EventsOfKind("end").empty());
    EXPECT_TRUE(EventsOfKind("refused").empty());
    EXPECT_EQ(EventsOfKind("read"), Strings{"read 0"});
    EXPECT_NE(std::find(Record().stderr_lines.begin(), Record().stderr_lines.end(), "%%TWORVOBEGINPAGE: 41 10 10"),
              Record().stderr_lines.end())
        << Transcript();
    EXPECT_NE(std::find(Record().stdout_lines.begin(), Record().stdout_lines.end(), "%%OTWGSFPS: 99"),
              Record().stdout_lines.end())
        << Transcript();
    ExpectNothingLeft();
}

// The resident memory of this process, in kB.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long value = 0;
    while (status >> field) {
        if (field == "VmRSS:") {
            status >> value;
            return value;
        }
    }
    return -1;
}

// A job that prints without end: the caller takes its lines at its own
// pace and its memory stays flat however much the job prints.
TEST_F(LiveInterpreterProcess, AJobPrintingForEverCostsTheCallerNoMemory) {
    static long before = 0;
    static long most = 0;
    static long long taken = 0;
    before = ResidentKilobytes();
    most = before;
    taken = 0;
    const std::string job = WriteFile("flood.ps", "%!PS\n{ (" + std::string(1000, 'A') + "\\n) print } loop\n");
    varnix_test::ResetRecord();
    params_.inks = inks_.First();
    stdio_callbacks stdio{};
    // 100 MB of lines, then the stop.
    stdio.stdout_cb = [](char*, int length) {
        taken += length;
        if (taken % (1 << 20) < length)
            most = std::max(most, ResidentKilobytes());
        if (taken > 100LL * 1000 * 1000)
            Record().stop_requested = true;
        return 0;
    };
    process_callbacks callbacks = varnix_test::RecordingCallbacks();
    EXPECT_EQ(orvogs_process(job.c_str(), OutputFolder().c_str(), &params_, &callbacks, &stdio), ORVOGS_STOPPED);
    EXPECT_GT(taken, 100LL * 1000 * 1000);
    EXPECT_LT(most - before, 64 * 1024) << "kB more while the job printed " << taken << " bytes";
    ExpectNothingLeft();
}

}  // namespace
