// The temporary folder of one run: private, held locked while the run
// lasts, gone with what it held; and the folders runs of a killed program
// left, removed at a start-up, also while another program of the same
// user runs runs of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrozenFolder.h"
#include "RunTempFolders.h"
#include "ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class RunTempFolderTest : public testing::Test {
protected:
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
    const ScratchFolder scratch_{"runfolder"};
    const std::string base_ = scratch_.Path();
    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

TEST_F(RunTempFolderTest, IsMadeForItsUserAloneInTheProcesssTemporaryFolder) {
    setenv("TMPDIR", base_.c_str(), 1);
    const orvogs::RunTempFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << folder.Error();
    EXPECT_EQ(base_ + "/orvogs-", folder.Path().substr(0, base_.size() + 8));
    EXPECT_EQ(base_.size() + 14, folder.Path().size());
    struct stat info;
    ASSERT_EQ(0, lstat(folder.Path().c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 07777);
    EXPECT_EQ(geteuid(), info.st_uid);
    const orvogs::RunTempFolder second;
    EXPECT_NE(folder.Path(), second.Path()) << "each run has its own";
    EXPECT_EQ(2, std::distance(fs::directory_iterator(base_), fs::directory_iterator()))
        << "nothing but the two folders";
}

// A folder that no run holds locked was left by a run that never ended.
TEST_F(RunTempFolderTest, IsHeldLockedWhileTheRunLasts) {
    setenv("TMPDIR", base_.c_str(), 1);
    std::string path;
    {
        const orvogs::RunTempFolder folder;
        path = folder.Path();
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(0, flock(fd, LOCK_EX | LOCK_NB));
        EXPECT_EQ(EWOULDBLOCK, errno);
        close(fd);
        EXPECT_TRUE(orvogs::RemoveStaleRunTempFolders(base_).empty());
        EXPECT_TRUE(Exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunTempFolderTest, GoesWithWhatItHoldsButNotWhatItsLinksPointTo) {
    setenv("TMPDIR", base_.c_str(), 1);
    const std::string outside = base_ + "/outside.txt";
    std::ofstream(outside) << "stays";
    std::string path;
    {
        const orvogs::RunTempFolder folder;
        path = folder.Path();
        std::ofstream(path + "/gs_scratch") << "x";
        fs::create_directories(path + "/inner/deeper");
        std::ofstream(path + "/inner/deeper/file") << "x";
        fs::create_symlink(outside, path + "/link");
        fs::create_directory_symlink(base_, path + "/folder-link");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(RunTempFolderTest, AFolderThatIsNoFolderGivesWayToTmp) {
    setenv("TMPDIR", (base_ + "/missing").c_str(), 1);
    EXPECT_EQ("/tmp", orvogs::RunTempFolderPlace());
    setenv("TMPDIR", "relative", 1);
    EXPECT_EQ("/tmp", orvogs::RunTempFolderPlace());
    setenv("TMPDIR", base_.c_str(), 1);
    EXPECT_EQ(base_, orvogs::RunTempFolderPlace());
}

TEST_F(RunTempFolderTest, NamesTheNominalOutputFileAsTheOutputSwitchReadsIt) {
    const std::string percent = base_ + "/50%off";
    fs::create_directory(percent);
    setenv("TMPDIR", percent.c_str(), 1);
    const orvogs::RunTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    EXPECT_EQ(base_ + "/50%%off/" + folder.Path().substr(percent.size() + 1) + "/lll",
              folder.NominalOutputFile());
}

TEST_F(RunTempFolderTest, AnUnusableTemporaryFolderIsReported) {
    const FrozenFolder frozen(base_);
    if (!frozen.Frozen())
        GTEST_SKIP() << "the file system here keeps no immutable flag";
    setenv("TMPDIR", base_.c_str(), 1);
    const orvogs::RunTempFolder folder;
    EXPECT_TRUE(folder.Path().empty());
    EXPECT_NE(0, folder.Error());
}

// What a killed program's runs left goes; runs that go on, other users',
// links and other names stay.
TEST_F(RunTempFolderTest, OnlyTheUsersOwnFoldersThatNoRunHoldsAreRemoved) {
    const std::string place = base_ + "/tmp/";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    // Left by a killed run, with what it held, and by one killed while it
    // made its folder.
    ASSERT_EQ(mkdir((place + "orvogs-Ab3xYz").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((place + "orvogs-Ab3xYz/scratch").c_str(), 0700), 0);
    std::ofstream(place + "orvogs-Ab3xYz/scratch/lll") << "page";
    ASSERT_EQ(mkdir((place + ".orvogs-m4king").c_str(), 0700), 0);
    // Held by a run that goes on.
    ASSERT_EQ(mkdir((place + "orvogs-held00").c_str(), 0700), 0);
    const int held = open((place + "orvogs-held00").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // A link of that name, and names of another kind.
    ASSERT_EQ(mkdir((base_ + "/elsewhere").c_str(), 0755), 0);
    std::ofstream(base_ + "/elsewhere/precious") << "keep";
    ASSERT_EQ(symlink((base_ + "/elsewhere").c_str(), (place + "orvogs-link00").c_str()), 0);
    ASSERT_EQ(mkdir((place + "orvogs-longer00").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((place + "mine").c_str(), 0700), 0);
    // Another user's (a number nobody has).
    ASSERT_EQ(mkdir((place + "orvogs-theirs").c_str(), 0700), 0);
    if (geteuid() == 0)
        ASSERT_EQ(chown((place + "orvogs-theirs").c_str(), 54321, 54321), 0);

    std::vector<std::string> removed = orvogs::RemoveStaleRunTempFolders(place);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{base_ + "/tmp/.orvogs-m4king", base_ + "/tmp/orvogs-Ab3xYz"}));
    EXPECT_FALSE(Exists(place + "orvogs-Ab3xYz"));
    EXPECT_FALSE(Exists(place + ".orvogs-m4king"));
    EXPECT_TRUE(Exists(place + "orvogs-held00"));
    EXPECT_TRUE(Exists(place + "orvogs-link00"));
    std::ifstream precious(base_ + "/elsewhere/precious");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "keep");
    EXPECT_TRUE(Exists(place + "orvogs-longer00"));
    EXPECT_TRUE(Exists(place + "mine"));
    if (geteuid() == 0)
        EXPECT_TRUE(Exists(place + "orvogs-theirs"));

    // Once its run has ended (or was killed), it goes too.
    close(held);
    EXPECT_EQ(orvogs::RemoveStaleRunTempFolders(place), std::vector<std::string>{base_ + "/tmp/orvogs-held00"});
    EXPECT_FALSE(Exists(place + "orvogs-held00"));
}

// The second program: removes stale run folders of a place over and over.
class Remover {
public:
    explicit Remover(const std::string& place) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(STALE_RUN_TEMP_FOLDER_REMOVER), const_cast<char*>(place.c_str()), nullptr};
        if (posix_spawn(&pid_, STALE_RUN_TEMP_FOLDER_REMOVER, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        stop_ = input[1];
        passes_ = output[0];
    }
    ~Remover() {
        close(stop_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        close(passes_);
    }
    bool Started() const { return pid_ > 0; }
    // Waits for the remover's next whole pass over the place.
    bool NextPass() {
        char pass;
        return read(passes_, &pass, 1) == 1 && read(passes_, &pass, 1) == 1;
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int passes_ = -1;
};

// Two programs of one user: one makes run after run while the other, as a
// start-up does, removes the stale run folders of the same place all the
// while. No run may lose its folder.
TEST_F(RunTempFolderTest, NoRunLosesItsFolderToAnotherProgramsStartUp) {
    setenv("TMPDIR", base_.c_str(), 1);
    Remover remover(base_);
    ASSERT_TRUE(remover.Started());
    ASSERT_TRUE(remover.NextPass());
    constexpr int kRuns = 300;
    int lost = 0;
    for (int run = 0; run < kRuns; ++run) {
        const orvogs::RunTempFolder folder;
        ASSERT_FALSE(folder.Path().empty()) << folder.Error();
        // The run writes into its folder and finds its file again.
        const std::string file = folder.Path() + "/lll";
        std::ofstream(file) << "page " << run;
        std::ifstream back(file);
        std::string text;
        std::getline(back, text);
        if (text != "page " + std::to_string(run))
            ++lost;
        // Now and then the run lasts over a whole pass of the remover.
        if (run % 30 == 0)
            ASSERT_TRUE(remover.NextPass());
        if (!Exists(folder.Path()))
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << kRuns << " runs";
    ASSERT_TRUE(remover.NextPass());
    EXPECT_EQ(fs::directory_iterator(base_), fs::directory_iterator()) << "every run removed its folder";
}

}  // namespace
