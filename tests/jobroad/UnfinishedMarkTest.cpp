// The mark of a job folder whose run has not ended: this process's own
// mark says the run goes on; one whose process is gone, or whose process
// id now belongs to a later process, says the folder holds no whole job.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "UnfinishedMark.h"

namespace {

namespace fs = std::filesystem;

std::string OnlyEntry(const std::string& folder) {
  std::string name;
  for (const auto& entry : fs::directory_iterator(folder)) name += entry.path().filename().string();
  return name;
}

TEST(UnfinishedMark, TellsARunThatGoesOnFromOneWhoseProcessIsGone) {
  ScratchFolder scratch;
  const wxString job = wxString::FromUTF8(scratch.Path() + "/job.ps[Q]");
  fs::create_directory(job.ToStdString());

  ASSERT_TRUE(MarkJobUnfinished(job));
  const std::string mark = OnlyEntry(job.ToStdString());
  EXPECT_EQ(mark.rfind(".unfinished-" + std::to_string(getpid()) + "-", 0), 0u) << mark;
  EXPECT_FALSE(IsLeftUnfinished(job)) << "this process runs on";
  UnmarkJob(job);
  EXPECT_TRUE(fs::is_empty(job.ToStdString()));

  // A process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string dead = job.ToStdString() + "/.unfinished-" + std::to_string(child) + "-1";
  std::ofstream{dead};
  EXPECT_TRUE(IsLeftUnfinished(job));
  fs::remove(dead);

  // This process's id with another start: an earlier process had the id.
  const std::string earlier = job.ToStdString() + "/.unfinished-" + std::to_string(getpid()) + "-1";
  std::ofstream{earlier};
  EXPECT_TRUE(IsLeftUnfinished(job));
  fs::remove(earlier);

  // Only a plain file is a mark.
  fs::create_directory_symlink(scratch.Path(), job.ToStdString() + "/.unfinished-1-1");
  EXPECT_FALSE(IsLeftUnfinished(job));
}

}  // namespace
