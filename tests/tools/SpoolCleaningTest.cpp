// What a printer's removal takes from its spool folder (orvoprnremc runs
// it as root): what the RIP and the filter left there and nothing else,
// never through a link, never in a folder that may not be a spool folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FrozenFolder.h"
#include "ScratchFolder.h"
#include "ToolTestSupport.h"
#include "folderlisting.h"
#include "nofollowpath.h"
#include "queuetools.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadText;
using tooltest::Tree;

void Write(const std::string& path, const std::string& text = "x") {
  fs::create_directories(fs::path(path).parent_path());
  tooltest::WriteText(path, text);
}

// What a cleaning left, as it tells it.
struct Left {
  std::vector<std::pair<std::string, int>> paths;
  static void Note(void* context, const char* path, int error) {
    static_cast<Left*>(context)->paths.emplace_back(path, error);
  }
};

class SpoolCleaning : public ::testing::Test {
 protected:
  SpoolCleaning() { setenv("VARNIXRIP_SUPPORT_DIR", Support().c_str(), 1); }
  ~SpoolCleaning() override { unsetenv("VARNIXRIP_SUPPORT_DIR"); }

  std::string Home() const { return scratch.File("home/user one"); }
  std::string Support() const { return scratch.File("support") + "/"; }
  std::string SpoolParent() const { return scratch.File("spool"); }
  int Clean(const std::string& folder) { return queuetools_clean_spool_folder(folder.c_str(), Home().c_str(), Left::Note, &left); }

  ScratchFolder scratch{"spool-cleaning"};
  Left left;
};

TEST_F(SpoolCleaning, SpoolFoldersLoseWhatTheRipAndTheFilterLeftOnly) {
  const std::string spool = SpoolParent() + "/Press 1/";
  const std::string outside = scratch.File("outside.ps");
  Write(outside, "the user's");
  Write(spool + ".ripping/brochure.ps");
  Write(spool + ".failed/broken.ps");
  Write(spool + ".failed/broken_1_.ps");
  Write(spool + ".failed/a member's folder/deeper/kept.ps");
  fs::create_symlink(outside, spool + ".failed/linked.ps");
  Write(spool + "Report 1.ps");
  Write(spool + "Report 1_2_.ps");
  Write(spool + ".orvostarter-4711-0.tmp");
  Write(spool + "readme.txt", "the user's");
  Write(spool + ".hidden.ps", "not the filter's");
  Write(spool + "Archive.ps/inside.ps", "a folder, not a job");
  fs::create_symlink(outside, spool + "linked.ps");

  EXPECT_EQ(Clean(spool), 0);
  EXPECT_TRUE(left.paths.empty()) << left.paths[0].first;
  EXPECT_EQ(Tree(spool), (std::vector<std::string>{"d /Archive.ps", "f /.hidden.ps", "f /Archive.ps/inside.ps",
                                                   "f /readme.txt", "l /linked.ps"}));
  EXPECT_EQ(ReadText(outside), "the user's");
  // A folder that is gone already is nothing to do.
  EXPECT_EQ(Clean(SpoolParent() + "/Gone/"), 0);
  EXPECT_TRUE(left.paths.empty());
}

TEST_F(SpoolCleaning, ASpoolFolderTheAddToolWouldRefuseIsNotTouched) {
  // In the home folder, in the support folder, a system folder, relative.
  const std::string inHome = Home() + "/Spool/";
  Write(inHome + "Report.ps", "the user's");
  Write(Support() + "Spool/Report.ps", "not a spool folder");
  const std::vector<std::string> before = Tree(scratch.Path());
  for (const std::string& folder : {inHome, Support() + "Spool/", std::string("/usr/share/"),
                                    std::string("spool/Press1/")})
    EXPECT_EQ(Clean(folder), EPERM) << folder;
  EXPECT_EQ(Tree(scratch.Path()), before);

  // Reached through a link, anywhere on the way.
  Write(SpoolParent() + "/Press1/Report.ps");
  fs::create_directory_symlink(SpoolParent() + "/Press1", SpoolParent() + "/Linked");
  fs::create_directory_symlink(SpoolParent(), scratch.File("spool link"));
  for (const std::string& folder : {SpoolParent() + "/Linked/", scratch.File("spool link") + "/Press1/"})
    EXPECT_EQ(Clean(folder), ELOOP) << folder;
  EXPECT_TRUE(fs::exists(SpoolParent() + "/Press1/Report.ps"));
  EXPECT_TRUE(left.paths.empty());
}

// A spool folder with more jobs than one listing looks at loses them all,
// listed again for what the rounds before left. Where entries that stay
// fill a whole listing, what lies beyond cannot be reached: the folder is
// named with that reason.
TEST_F(SpoolCleaning, AFolderLargerThanAListingIsCleanedInRoundsOrNamed) {
  const std::string spool = SpoolParent() + "/Press1";
  fs::create_directories(spool);
  for (int i = 0; i < 2 * VARNIX_LISTING_MOST + 3; ++i)
    tooltest::WriteText(spool + "/Report " + std::to_string(i) + ".ps", "");
  Write(spool + "/readme.txt", "the user's");
  EXPECT_EQ(Clean(spool + "/"), 0);
  EXPECT_TRUE(left.paths.empty());
  EXPECT_EQ(Tree(spool), std::vector<std::string>{"f /readme.txt"});

  for (int i = 0; i < VARNIX_LISTING_MOST; ++i) tooltest::WriteText(spool + "/note " + std::to_string(i) + ".txt", "");
  Write(spool + "/Report.ps");
  EXPECT_EQ(Clean(spool + "/"), VARNIX_LISTING_CUT);
  EXPECT_EQ(left.paths, (std::vector<std::pair<std::string, int>>{{spool, VARNIX_LISTING_CUT}}));
  EXPECT_TRUE(fs::exists(spool + "/note 0.txt"));
}

// A member may nest folders in the shared ".failed" without end: the
// removal stops at a depth and says what stayed, and what it could not
// remove is named too.
TEST_F(SpoolCleaning, WhatStaysIsNamedWithItsReason) {
  const std::string spool = SpoolParent() + "/Press1";
  std::string deep = spool + "/.failed";
  for (int level = 0; level < NOFOLLOW_TREE_DEPTH + 2; ++level) deep += "/d";
  Write(deep + "/job.ps");
  Write(spool + "/.ripping/frozen/taken.ps");
  Write(spool + "/waiting.ps");
  {
    FrozenFolder frozen(spool + "/.ripping/frozen");
    if (!frozen.Frozen()) GTEST_SKIP() << "this file system cannot keep root from deleting";
    EXPECT_NE(Clean(spool + "/"), 0);
  }
  std::string tooDeep = spool + "/.failed";
  for (int level = 0; level <= NOFOLLOW_TREE_DEPTH; ++level) tooDeep += "/d";
  // Each path with what stayed below it first; the job in the frozen
  // folder with the reason the system gave.
  std::vector<std::string> ripping;
  std::vector<std::pair<std::string, int>> failed;
  for (const auto& path : left.paths)
    if (path.first.rfind(spool + "/.ripping", 0) == 0)
      ripping.push_back(path.first);
    else
      failed.push_back(path);
  EXPECT_EQ(ripping, (std::vector<std::string>{spool + "/.ripping/frozen/taken.ps", spool + "/.ripping/frozen",
                                               spool + "/.ripping"}));
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed[0], std::make_pair(tooDeep, ELOOP)) << "too deep";
  EXPECT_EQ(failed.back().first, spool + "/.failed");
  EXPECT_TRUE(fs::exists(tooDeep + "/d/job.ps"));
  EXPECT_FALSE(fs::exists(spool + "/waiting.ps"));
}

}  // namespace
