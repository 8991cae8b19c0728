// The temporary folder of one run: private, and gone with what it held.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "FrozenFolder.h"
#include "RunFolder.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a scratch folder, makes RunFolder objects and checks on disk what they create,
// lock and remove. TMPDIR has to be set before a RunFolder is made, and since the environment
// belongs to the whole process, the fixture puts the old value back after each test. Tests of
// removal keep the path in an outer variable and let the object end in an inner block.
class RunFolderTest : public testing::Test {
protected:
    // The flag tells an unset variable from an empty one. The value is copied because a later
    // setenv may invalidate the pointer from getenv.
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        if (old)
            old_tmpdir_ = old;
    }
    void TearDown() override {
        if (had_tmpdir_)
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Must stay declared before base_, which is initialised from it.
    const ScratchFolder scratch_{"runfolder"};
    const std::string base_ = scratch_.Path();
    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

TEST_F(RunFolderTest, IsMadeForItsUserAloneInTheProcesssTemporaryFolder) {
    setenv("TMPDIR", base_.c_str(), 1);
    const orvogs::RunFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << folder.Error();
    EXPECT_EQ(base_ + "/orvogs-", folder.Path().substr(0, base_.size() + 8));
    struct stat info;
    ASSERT_EQ(0, lstat(folder.Path().c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask 07777 also covers the setuid, setgid and sticky bits, so none of them may be set.
    EXPECT_EQ(0700u, info.st_mode & 07777);
    EXPECT_EQ(geteuid(), info.st_uid);
    const orvogs::RunFolder second;
    EXPECT_NE(folder.Path(), second.Path()) << "each run has its own";
}

// A folder that no run holds locked was left by a run that never ended.
TEST_F(RunFolderTest, IsHeldLockedWhileTheRunLasts) {
    setenv("TMPDIR", base_.c_str(), 1);
    std::string path;
    {
        const orvogs::RunFolder folder;
        path = folder.Path();
        // flock locks belong to the open file description, so this separate open conflicts with
        // the folder's lock even within one process. LOCK_NB makes the attempt fail at once
        // instead of waiting.
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(0, flock(fd, LOCK_EX | LOCK_NB));
        EXPECT_EQ(EWOULDBLOCK, errno);
        close(fd);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunFolderTest, GoesWithWhatItHoldsButNotWhatItsLinksPointTo) {
    setenv("TMPDIR", base_.c_str(), 1);
    const std::string outside = base_ + "/outside.txt";
    std::ofstream(outside) << "stays";
    std::string path;
    {
        const orvogs::RunFolder folder;
        path = folder.Path();
        std::ofstream(path + "/gs_scratch") << "x";
        fs::create_directories(path + "/inner/deeper");
        std::ofstream(path + "/inner/deeper/file") << "x";
        fs::create_symlink(outside, path + "/link");
        // This link leads to the folder's own parent, so a removal that followed it would delete
        // outside.txt as well.
        fs::create_directory_symlink(base_, path + "/folder-link");
    }
    // symlink_status does not follow links, so even a dangling link left at the path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(RunFolderTest, AFolderThatIsNoFolderGivesWayToTmp) {
    setenv("TMPDIR", (base_ + "/missing").c_str(), 1);
    const orvogs::RunFolder folder;
    EXPECT_EQ("/tmp/orvogs-", folder.Path().substr(0, 12));
    setenv("TMPDIR", "relative", 1);
    const orvogs::RunFolder relative;
    EXPECT_EQ("/tmp/orvogs-", relative.Path().substr(0, 12));
}

// The output switch takes % as the start of a page number format, so a literal one is doubled:
// "50%off" becomes "50%%off". Path() itself keeps the single sign.
TEST_F(RunFolderTest, NamesTheNominalOutputFileAsTheOutputSwitchReadsIt) {
    const std::string percent = base_ + "/50%off";
    fs::create_directory(percent);
    setenv("TMPDIR", percent.c_str(), 1);
    const orvogs::RunFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    EXPECT_EQ(base_ + "/50%%off/" + folder.Path().substr(percent.size() + 1) + "/lll",
              folder.NominalOutputFile());
}

// A folder that exists but refuses new entries is an error, with an empty path and a nonzero code;
// only a missing or relative one gives way to /tmp.
TEST_F(RunFolderTest, AnUnusableTemporaryFolderIsReported) {
    const FrozenFolder frozen(base_);
    if (!frozen.Frozen())
        GTEST_SKIP() << "the file system here keeps no immutable flag";
    setenv("TMPDIR", base_.c_str(), 1);
    const orvogs::RunFolder folder;
    EXPECT_TRUE(folder.Path().empty());
    EXPECT_NE(0, folder.Error());
}

}  // namespace
