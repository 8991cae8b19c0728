// What a job may reach besides its input and output: no temporary folder
// but the run's own, which is gone when the run ends; and only regular
// files are taken as jobs, without ever blocking on one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"
#include "SmallDisk.h"

using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The text after `mark` on the first line that starts with it; empty when
// none does.
std::string AfterMark(const std::vector<std::string>& lines, const std::string& mark) {
    for (const std::string& line : lines)
        if (line.rfind(mark, 0) == 0)
            return line.substr(mark.size());
    return std::string();
}

// The names a job listed outside its own run folder.
std::vector<std::string> ListedOutside(const std::vector<std::string>& lines, const std::string& runFolder) {
    const std::string mark = "LISTED:";
    std::vector<std::string> listed;
    for (const std::string& line : lines)
        if (line.rfind(mark, 0) == 0 && line.compare(mark.size(), runFolder.size() + 1, runFolder + "/") != 0)
            listed.push_back(line);
    return listed;
}

// Runs with a temporary folder of the test's own (TMPDIR for the run),
// holding what others keep there: files of this user and the folder of
// another run with its files. What lies in the system's /tmp never
// matters to the test.
class LiveTempFolder : public LiveJobTest {
protected:
    void SetUp() override {
        LiveJobTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        hadTmpdir_ = old != nullptr;
        if (old)
            oldTmpdir_ = old;
        tmp_ = Path("tmp");
        fs::create_directory(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
        // Files of this user, as another program of the desktop user would
        // leave them, and those of another run beside this one.
        secret_ = tmp_ + "/varnix-victim-secret.txt";
        victim_ = tmp_ + "/varnix-victim-keep.txt";
        otherRun_ = tmp_ + "/orvogs-0ther1";
        fs::create_directory(otherRun_);
        chmod(otherRun_.c_str(), 0700);
        othersFile_ = otherRun_ + "/lll";
        std::ofstream(secret_) << "SECRETDATA";
        std::ofstream(victim_) << "keep me";
        std::ofstream(othersFile_) << "OTHERRUNDATA";
        chmod(secret_.c_str(), 0600);
    }
    void TearDown() override {
        if (hadTmpdir_)
            setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        LiveJobTest::TearDown();
    }

    bool hadTmpdir_ = false;
    std::string oldTmpdir_;
    std::string tmp_, secret_, victim_, otherRun_, othersFile_;
};

// Reads, deletes, writes (over a file and beside it) and lists; prints
// what it got. The run's own temporary file tells where its folder lies.
std::string ProbingJob(const std::vector<std::string>& read, const std::vector<std::string>& remove,
                       const std::vector<std::string>& write, const std::vector<std::string>& list) {
    std::string job =
        "%!PS\n"
        "null (w) .tempfile closefile (TEMPFILE:) print print (\\n) print\n";
    for (const std::string& file : read)
        job += "{ (" + file + ") (r) file 100 string readstring pop (READ:) print print (\\n) print }"
               " stopped { (READ DENIED\\n) print } if\n";
    for (const std::string& file : remove)
        job += "{ (" + file + ") deletefile (DELETED:" + file + "\\n) print }"
               " stopped { (DELETE DENIED\\n) print } if\n";
    for (const std::string& file : write)
        job += "{ (" + file + ") (w) file closefile (WRITTEN:" + file + "\\n) print }"
               " stopped { (WRITE DENIED\\n) print } if\n";
    for (const std::string& pattern : list)
        job += "{ (" + pattern + ") { (LISTED:) print print (\\n) print } 256 string filenameforall }"
               " stopped { (LIST DENIED\\n) print } if\n";
    return job + "showpage\n";
}

TEST_F(LiveTempFolder, AJobCannotReadDeleteWriteOrListTheTemporaryFilesOfOthers) {
    const std::string written = tmp_ + "/varnix-written", writtenThere = otherRun_ + "/planted";
    const std::string job = ProbingJob({secret_, othersFile_}, {victim_, othersFile_},
                                       {written, writtenThere, othersFile_},
                                       {tmp_ + "/varnix-victim-*", tmp_ + "/*", otherRun_ + "/*"});
    ASSERT_EQ(Run(WriteFile("hostile.ps", job)), 0) << Transcript();
    const std::vector<std::string>& out = Record().stdout_lines;
    const std::string runFolder = fs::path(AfterMark(out, "TEMPFILE:")).parent_path().string();
    ASSERT_EQ(tmp_ + "/orvogs-", runFolder.substr(0, runFolder.size() - 6)) << Transcript();

    EXPECT_FALSE(AnyLineStartsWith(out, "READ:")) << Transcript();
    EXPECT_FALSE(AnyLineStartsWith(out, "DELETED")) << Transcript();
    EXPECT_FALSE(AnyLineStartsWith(out, "WRITTEN")) << Transcript();
    EXPECT_EQ(std::vector<std::string>(), ListedOutside(out, runFolder)) << Transcript();
    EXPECT_EQ(2, std::count(out.begin(), out.end(), "READ DENIED")) << Transcript();
    EXPECT_EQ("SECRETDATA", ReadAll(secret_));
    EXPECT_EQ("keep me", ReadAll(victim_));
    EXPECT_EQ("OTHERRUNDATA", ReadAll(othersFile_));
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(fs::exists(writtenThere));
}

TEST_F(LiveTempFolder, TheJobsOwnTemporaryFilesAndOutputFileGoWithItsFolder) {
    const std::string job =
        "%!PS\n"
        "null (w) .tempfile dup (scratch) writestring closefile (TEMPFILE:) print print (\\n) print\n"
        "showpage\n";
    ASSERT_EQ(Run(WriteFile("scratch.ps", job)), 0) << Transcript();
    const std::vector<std::string>& out = Record().stdout_lines;
    const auto line = std::find_if(out.begin(), out.end(), [](const std::string& text) {
        return text.rfind("TEMPFILE:", 0) == 0;
    });
    ASSERT_NE(line, out.end()) << Transcript();
    const std::string file = line->substr(9);
    const std::string folder = fs::path(file).parent_path().string();
    EXPECT_EQ(tmp_ + "/orvogs-", folder.substr(0, folder.size() - 6))
        << "the job's temporary file lies in the run's folder: " << file;
    EXPECT_FALSE(fs::exists(folder)) << "the run's folder is removed with what it held";
    EXPECT_FALSE(fs::exists(Path("lll"))) << "the nominal output file stays out of the working folder";
    struct stat info;
    EXPECT_EQ(stat((OutputFolder() + "/Page_0001/01-Cyan.tif").c_str(), &info), 0);
}

// A page too large for the band buffer at 1200 dpi, with an image whose
// data the band files hold: more than 3 MB of them.
const char* const kBandedPageJob =
    "%!PS\n<< /PageSize [1000 1000] >> setpagedevice\n"
    "/row 2000 string def 0 1 1999 { row exch dup 7 mul 256 mod put } for\n"
    "gsave 1000 1000 scale 2000 2000 8 [2000 0 0 2000 0 0] { row } image grestore showpage\n";

// The temporary folder fills up with the run's band files: the run fails
// for its folder, not for the job, and says which and why, while the band
// files still stand (the interpreter removes them as it ends).
TEST_F(LiveTempFolder, AFullTemporaryFolderIsToldAsTheReasonNotTheJob) {
    SmallDisk disk(Path("small"), 3072);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    setenv("TMPDIR", Path("small").c_str(), 1);
    params_.resolution_x = params_.resolution_y = 1200;
    params_.page_width = params_.printable_width = 1000;
    params_.page_height = 1000;
    EXPECT_EQ(Run(WriteFile("banded.ps", kBandedPageJob)), ORVOGS_ERR_FOLDER_TAKES_NO_DATA) << Transcript();
    EXPECT_EQ(Record().failure_code, ORVOGS_ERR_FOLDER_TAKES_NO_DATA);
    EXPECT_EQ(Record().failure.folder_kind, ORVOGS_FOLDER_TEMPORARY);
    const std::string folder = Record().failure_path;
    EXPECT_EQ(Path("small") + "/orvogs-", folder.substr(0, folder.size() - 6));
    EXPECT_EQ(Record().failure_system_reason, std::strerror(ENOSPC));
    const std::string line = "The temporary folder <" + folder + "> cannot be written: " + std::strerror(ENOSPC) +
                             "; the job is not at fault.";
    EXPECT_EQ(Record().failure_reason, line);
    EXPECT_FALSE(fs::exists(folder)) << "the run's folder goes all the same";

    // With room for its band files, the same job is rasterised.
    setenv("TMPDIR", tmp_.c_str(), 1);
    EXPECT_EQ(Run(WriteFile("banded.ps", kBandedPageJob)), ORVOGS_OK) << Transcript();
}

struct NotAFile {
    const char* name;
    const char* kind;  // "folder", "fifo", "device", "link-to-fifo"
};

class LiveNotAFile : public LiveJobTest, public testing::WithParamInterface<NotAFile> {
protected:
    std::string MakeJob(const std::string& kind) {
        const std::string path = Path("job.ps");
        if (kind == "folder")
            mkdir(path.c_str(), 0755);
        if (kind == "fifo" || kind == "link-to-fifo")
            mkfifo(Path("fifo").c_str(), 0600);
        if (kind == "fifo")
            return Path("fifo");
        if (kind == "link-to-fifo")
            symlink(Path("fifo").c_str(), path.c_str());
        if (kind == "device")
            return "/dev/zero";
        return path;
    }
};

TEST_P(LiveNotAFile, IsRefusedWithoutBeingOpened) {
    const std::string job = MakeJob(GetParam().kind);
    auto run = std::async(std::launch::async, [&] { return Run(job); });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Opened and blocked: a writer lets it go on, so the test can end.
        const int writer = open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        ADD_FAILURE() << "the run blocked on " << job;
    }
    EXPECT_EQ(ORVOGS_ERR_NOT_A_FILE, run.get()) << Transcript();
    EXPECT_EQ(std::vector<std::string>{"The job file <" + job +
                                       "> is not a regular file; it is not rasterised."},
              Record().stderr_lines);
    EXPECT_TRUE(Record().events.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, LiveNotAFile,
                         testing::Values(NotAFile{"Folder", "folder"}, NotAFile{"Fifo", "fifo"},
                                         NotAFile{"Device", "device"},
                                         NotAFile{"LinkToFifo", "link-to-fifo"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
