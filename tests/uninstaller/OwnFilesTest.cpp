// What the uninstaller removes with the user's rights: job folders and the
// jobs folder, the log and settings files, what the RIP left in a spool
// folder - only what the RIP made, never through a link, never in a folder
// that may not be the jobs folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobsFolderCheck.h"
#include "OwnFiles.h"
#include "UninstallWorld.h"

namespace {

using namespace uninstalltest;
using tooltest::ScratchFolder;

wxString W(const std::string& text) { return wxString::FromUTF8(text); }

std::vector<std::string> Lines(const wxArrayString& lines) {
  std::vector<std::string> result;
  for (const wxString& line : lines) result.push_back(line.utf8_string());
  return result;
}

TEST(JobFolderNames, OnlyTheJobRoadsNames) {
  const std::vector<std::pair<const char*, bool>> names = {
      {"doc.pdf[Default]", true},        {"my brochure.ps[Offset Plates]", true},
      {"a[b]", true},                    {"[x][Default]", true},
      {"notes[1].txt[Default]", true},   {"README-1[Default]", true},
      {"[Default]", false},              {"doc.pdf[]", false},
      {"doc.pdf", false},                {"doc.pdf]", false},
      {"doc.pdf[Default", false},        {"Photos", false}};
  for (const auto& [name, isJob] : names) EXPECT_EQ(twIsJobFolderName(name), isJob) << name;
}

class OwnFilesTest : public ::testing::Test {
 protected:
  OwnFilesTest() : scratch("ownfiles"), world(scratch.Path()), check(W(world.Home()), W(world.Support())) {}

  ScratchFolder scratch;
  UninstallWorld world;
  CJobsFolderCheck check;
  wxArrayString notRemoved;
};

TEST_F(OwnFilesTest, JobFoldersGoAndTheJobsFolderWhenThatEmptiesIt) {
  world.MakeUserFiles();
  twRemoveJobFolders(W(world.JobsFolder() + "/"), check, &notRemoved);
  EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(world.JobsFolder()));
  EXPECT_TRUE(fs::exists(fs::path(world.JobsFolder()).parent_path()));
  // A folder that is not there is nothing to do.
  twRemoveJobFolders(W(world.JobsFolder()), check, &notRemoved);
  twRemoveJobFolders(wxString(), check, &notRemoved);
  EXPECT_TRUE(notRemoved.empty());
}

TEST_F(OwnFilesTest, WhatTheRipDidNotMakeStaysInTheJobsFolder) {
  world.MakeUserFiles();
  const std::string jobs = world.JobsFolder();
  const std::string outside = scratch.File("outside");
  Write(outside + "/precious.tif", "the user's");
  Write(jobs + "/notes.txt", "the user's");
  Write(jobs + "/Photos/holiday.jpg", "the user's");
  // A link with a job folder's name, and a link inside a job folder, to a
  // folder outside.
  fs::create_directory_symlink(outside, jobs + "/linked.pdf[Default]");
  fs::create_directory_symlink(outside, jobs + "/card.ps[Default]/Pages/outside");

  twRemoveJobFolders(W(jobs), check, &notRemoved);
  EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{jobs + " (holds files that VarnixRIP did not make)"});
  EXPECT_EQ(Tree(jobs), (std::vector<std::string>{"d /Photos", "f /Photos/holiday.jpg", "f /notes.txt",
                                                  "l /linked.pdf[Default]"}));
  EXPECT_EQ(Tree(outside), std::vector<std::string>{"f /precious.tif"});
}

TEST_F(OwnFilesTest, AJobsFolderThatMayNotBeOneIsNotTouched) {
  world.MakeUserFiles();
  // Folders named like job folders where the user keeps other things.
  Write(world.Home() + "/report.pdf[Final]/page.txt", "the user's");
  Write(world.Support() + "Queues/a.pdf[Default]/x", "not the user's jobs");
  const std::vector<std::string> before = Tree(scratch.Path());
  const std::vector<std::string> refused = {world.Home(),
                                            world.Home() + "/",
                                            world.Home() + "/Documents/..",
                                            fs::path(world.Home()).parent_path().string(),
                                            scratch.Path(),
                                            "/",
                                            world.Support(),
                                            world.Support() + "Queues",
                                            "/usr/share"};
  for (const std::string& folder : refused) {
    notRemoved.clear();
    twRemoveJobFolders(W(folder), check, &notRemoved);
    ASSERT_EQ(notRemoved.size(), 1u) << folder;
    EXPECT_NE(Lines(notRemoved)[0].find(folder), std::string::npos) << Lines(notRemoved)[0];
    EXPECT_EQ(Tree(scratch.Path()), before) << folder;
  }
  // A link to the home folder is the home folder.
  fs::create_directory_symlink(world.Home(), scratch.File("jobs link"));
  notRemoved.clear();
  twRemoveJobFolders(W(scratch.File("jobs link")), check, &notRemoved);
  EXPECT_EQ(notRemoved.size(), 1u);
  EXPECT_TRUE(fs::exists(world.Home() + "/report.pdf[Final]/page.txt"));
}

TEST_F(OwnFilesTest, AJobsFolderThatIsALinkLosesItsJobsAndStaysALink) {
  world.MakeUserFiles();
  const std::string link = scratch.File("Jobs on disk 2");
  fs::create_directory_symlink(world.JobsFolder(), link);
  twRemoveJobFolders(W(link + "/"), check, &notRemoved);
  EXPECT_TRUE(notRemoved.empty()) << Lines(notRemoved)[0];
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Tree(world.JobsFolder()), std::vector<std::string>{});
}

TEST_F(OwnFilesTest, OnlyAPlainFileIsRemovedByItsPath) {
  const std::string log = world.LogFile();
  Write(log, "log");
  twRemovePlainFile(W(log), &notRemoved);
  EXPECT_FALSE(fs::exists(log));

  // A link stays and so does what it leads to; a folder stays.
  const std::string precious = scratch.File("precious.txt");
  Write(precious, "the user's");
  fs::create_symlink(precious, log);
  const std::string folder = scratch.File("a folder");
  fs::create_directories(folder);
  twRemovePlainFile(W(log), &notRemoved);
  twRemovePlainFile(W(folder), &notRemoved);
  EXPECT_EQ(Lines(notRemoved), (std::vector<std::string>{log + " (not a plain file)", folder + " (not a plain file)"}));
  EXPECT_EQ(ReadText(precious), "the user's");
  EXPECT_TRUE(fs::is_symlink(log));
  EXPECT_TRUE(fs::is_directory(folder));

  // Nothing there, or no path: nothing to say.
  notRemoved.clear();
  twRemovePlainFile(W(scratch.File("missing.log")), &notRemoved);
  twRemovePlainFile(wxString(), &notRemoved);
  EXPECT_TRUE(notRemoved.empty());
}

TEST_F(OwnFilesTest, SpoolFoldersLoseWhatTheRipAndTheFilterLeftOnly) {
  const std::string spool = world.SpoolParent() + "/Press 1/";
  const std::string outside = scratch.File("outside.ps");
  Write(outside, "the user's");
  Write(spool + ".ripping/brochure.ps");
  Write(spool + ".failed/broken.ps");
  Write(spool + ".failed/broken_1_.ps");
  Write(spool + "Report 1.ps");
  Write(spool + "Report 1_2_.ps");
  Write(spool + ".orvostarter-4711-0.tmp");
  Write(spool + "readme.txt", "the user's");
  Write(spool + ".hidden.ps", "not the filter's");
  Write(spool + "Archive.ps/inside.ps", "a folder, not a job");
  fs::create_symlink(outside, spool + "linked.ps");

  twCleanSpoolFolder(spool, world.Home(), &notRemoved);
  EXPECT_TRUE(notRemoved.empty()) << Lines(notRemoved)[0];
  EXPECT_EQ(Tree(spool), (std::vector<std::string>{"d /Archive.ps", "f /.hidden.ps", "f /Archive.ps/inside.ps",
                                                   "f /readme.txt", "l /linked.ps"}));
  EXPECT_EQ(ReadText(outside), "the user's");
  // A folder that is gone already is nothing to do.
  twCleanSpoolFolder(world.SpoolParent() + "/Gone/", world.Home(), &notRemoved);
  EXPECT_TRUE(notRemoved.empty());
}

TEST_F(OwnFilesTest, ASpoolFolderTheAddToolWouldRefuseIsNotTouched) {
  // In the home folder, in the support folder, a system folder, relative.
  const std::string inHome = world.Home() + "/Spool/";
  Write(inHome + "Report.ps", "the user's");
  Write(world.Support() + "Spool/Report.ps", "not a spool folder");
  const std::vector<std::string> before = Tree(scratch.Path());
  for (const std::string& folder : {inHome, world.Support() + "Spool/", std::string("/usr/share/"),
                                    std::string("spool/Press1/")}) {
    notRemoved.clear();
    twCleanSpoolFolder(folder, world.Home(), &notRemoved);
    EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{folder + " (not a spool folder that VarnixRIP may clean)"});
  }
  EXPECT_EQ(Tree(scratch.Path()), before);

  // Reached through a link, anywhere on the way.
  Write(world.SpoolParent() + "/Press1/Report.ps");
  fs::create_directory_symlink(world.SpoolParent() + "/Press1", world.SpoolParent() + "/Linked");
  fs::create_directory_symlink(world.SpoolParent(), scratch.File("spool link"));
  for (const std::string& folder : {world.SpoolParent() + "/Linked/", scratch.File("spool link") + "/Press1/"}) {
    notRemoved.clear();
    twCleanSpoolFolder(folder, world.Home(), &notRemoved);
    EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{folder + " (reached through a link)"});
  }
  EXPECT_TRUE(fs::exists(world.SpoolParent() + "/Press1/Report.ps"));
}

}  // namespace
