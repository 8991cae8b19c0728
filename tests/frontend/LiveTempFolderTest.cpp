// What a job may reach besides its input and output: no temporary folder
// but the run's own, which is gone when the run ends; and only regular
// files are taken as jobs, without ever blocking on one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveJob.h"

using varnix_test::LiveJobTest;
using varnix_test::Record;

namespace {

namespace fs = std::filesystem;

// The temporary folder this process would hand an interpreter that has
// none of its own, as the interpreter picks it.
std::string ProcessTemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The names a job listed, but for its own input file: that one the job may
// read, and it lies in the temporary folder whenever the build tree does.
std::vector<std::string> ListedBesides(const std::vector<std::string>& lines, const std::string& own) {
    const std::string mark = "LISTED:";
    std::vector<std::string> listed;
    for (const std::string& line : lines)
        if (line.rfind(mark, 0) == 0 && line.substr(mark.size()) != own) listed.push_back(line);
    return listed;
}

class LiveTempFolder : public LiveJobTest {
protected:
    void SetUp() override {
        LiveJobTest::SetUp();
        // Files of this user in the temporary folder, as another program
        // of the desktop user would leave them there.
        const std::string base = ProcessTemporaryFolder() + "/varnix-victim-" + std::to_string(getpid());
        secret_ = base + "-secret.txt";
        victim_ = base + "-keep.txt";
        pattern_ = base + "-*";
        std::ofstream(secret_) << "SECRETDATA";
        std::ofstream(victim_) << "keep me";
        chmod(secret_.c_str(), 0600);
    }
    void TearDown() override {
        std::remove(secret_.c_str());
        std::remove(victim_.c_str());
        std::remove((ProcessTemporaryFolder() + "/varnix-written").c_str());
        LiveJobTest::TearDown();
    }

    std::string secret_, victim_, pattern_;
};

TEST_F(LiveTempFolder, AJobCannotReadDeleteWriteOrListTheTemporaryFilesOfOthers) {
    const std::string job =
        "%!PS\n"
        "{ (" + secret_ + ") (r) file 100 string readstring pop (READ:) print print (\\n) print }"
        " stopped { (READ DENIED\\n) print } if\n"
        "{ (" + victim_ + ") deletefile (DELETED\\n) print } stopped { (DELETE DENIED\\n) print } if\n"
        "{ (" + ProcessTemporaryFolder() + "/varnix-written) (w) file closefile (WRITTEN\\n) print }"
        " stopped { (WRITE DENIED\\n) print } if\n"
        "{ (" + pattern_ + ") { (LISTED:) print print (\\n) print } 256 string filenameforall }"
        " stopped { (LIST DENIED\\n) print } if\n"
        "{ (/tmp/*) { (LISTED:) print print (\\n) print } 256 string filenameforall }"
        " stopped { (LIST DENIED\\n) print } if\n"
        "showpage\n";
    const std::string input = WriteFile("hostile.ps", job);
    ASSERT_EQ(Run(input), 0) << Transcript();
    const std::vector<std::string>& out = Record().stdout_lines;
    EXPECT_FALSE(AnyLineStartsWith(out, "READ:")) << Transcript();
    EXPECT_FALSE(AnyLineStartsWith(out, "DELETED")) << Transcript();
    EXPECT_FALSE(AnyLineStartsWith(out, "WRITTEN")) << Transcript();
    EXPECT_TRUE(ListedBesides(out, input).empty()) << Transcript();
    EXPECT_TRUE(AnyLineStartsWith(out, "READ DENIED")) << Transcript();
    EXPECT_EQ("keep me", ReadAll(victim_));
    EXPECT_FALSE(fs::exists(ProcessTemporaryFolder() + "/varnix-written"));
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
    EXPECT_EQ(ProcessTemporaryFolder() + "/orvogs-", folder.substr(0, folder.size() - 6))
        << "the job's temporary file lies in the run's folder: " << file;
    EXPECT_FALSE(fs::exists(folder)) << "the run's folder is removed with what it held";
    EXPECT_FALSE(fs::exists(Path("lll"))) << "the nominal output file stays out of the working folder";
    struct stat info;
    EXPECT_EQ(stat((OutputFolder() + "/Page_0001/01-Cyan.tif").c_str(), &info), 0);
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
