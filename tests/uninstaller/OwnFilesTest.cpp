// What the uninstaller removes with the user's rights: job folders and the
// jobs folder, the log and settings files - only what the RIP made, never
// through a link, never in a folder that may not be the jobs folder. (The
// jobs of a spool folder go with its printer: tests/tools.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "JobsFolderCheck.h"
#include "OwnFiles.h"
#include "UninstallWorld.h"

namespace {

using namespace uninstalltest;

wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// A Unix-domain socket at path, as the RIP's IPC service leaves it. It is
// bound through the open folder, so that a deep build tree does not cut
// the name at the address's length.
void MakeSocket(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const int folder = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0) << path;
  const std::string shortPath = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(shortPath.size(), sizeof address.sun_path) << shortPath;
  std::strncpy(address.sun_path, shortPath.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
  close(folder);
}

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

// More job folders than one listing looks at go all the same, listed
// again for what the rounds before left.
TEST_F(OwnFilesTest, AJobsFolderLargerThanAListingIsEmptiedInRounds) {
  const std::string jobs = world.JobsFolder();
  for (int i = 0; i <= 10000; ++i) fs::create_directories(jobs + "/job " + std::to_string(i) + ".ps[Default]");
  twRemoveJobFolders(W(jobs), check, &notRemoved);
  EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(jobs));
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
  // The nominal output file's name on a link is not the RIP's file.
  fs::remove(jobs + "/lll");
  fs::create_symlink(outside + "/precious.tif", jobs + "/lll");

  twRemoveJobFolders(W(jobs), check, &notRemoved);
  EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{jobs + " (holds files that VarnixRIP did not make)"});
  EXPECT_EQ(Tree(jobs), (std::vector<std::string>{"d /Photos", "f /Photos/holiday.jpg", "f /notes.txt",
                                                  "l /linked.pdf[Default]", "l /lll"}));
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

// "Remove configuration data" takes the IPC folder the RIP made in the home
// folder: its socket, then the folder when empty; nothing through a link,
// nothing of somebody else's.
TEST_F(OwnFilesTest, TheIpcFolderGoesWithItsSocketOnly) {
  const std::string home = world.Home();
  const std::string folder = home + "/.VarnixRIP-ipc";
  const std::string socket = folder + "/vRIP_Spool_Client";
  const std::string elsewhere = scratch.File("elsewhere");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> left;  // the tree below the home folder's IPC entry
    std::string line;               // what the user is told; empty: nothing
  };
  const std::vector<Case> cases = {
      {"the socket alone", [&] { fs::create_directories(folder); MakeSocket(socket); }, {}, ""},
      {"an empty folder", [&] { fs::create_directories(folder); }, {}, ""},
      {"nothing", [] {}, {}, ""},
      {"a file beside the socket",
       [&] { fs::create_directories(folder); MakeSocket(socket); Write(folder + "/notes", "x"); },
       {"f /notes"}, folder + " (holds files that VarnixRIP did not make)"},
      {"a link in the socket's place",
       [&] { fs::create_directories(folder); Write(elsewhere + "/file", "x");
             fs::create_symlink(elsewhere + "/file", socket); },
       {"l /vRIP_Spool_Client"}, folder + " (holds files that VarnixRIP did not make)"},
      {"a link in the folder's place",
       [&] { fs::create_directories(elsewhere); MakeSocket(elsewhere + "/vRIP_Spool_Client");
             fs::create_directory_symlink(elsewhere, folder); },
       {"s /vRIP_Spool_Client"}, folder + " (reached through a link)"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    notRemoved.clear();
    c.make();
    twRemoveIpcFolder(home, &notRemoved);
    EXPECT_EQ(Lines(notRemoved), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
        << c.what;
    const bool kept = !c.left.empty();
    EXPECT_EQ(fs::exists(fs::symlink_status(folder)), kept) << c.what;
    if (kept) {
      std::vector<std::string> tree;
      const std::string top = fs::is_symlink(folder) ? elsewhere : folder;
      for (const auto& entry : fs::directory_iterator(top))
        tree.push_back((entry.is_symlink() ? "l /" : entry.is_socket() ? "s /" : "f /") +
                       entry.path().filename().string());
      EXPECT_EQ(tree, c.left) << c.what;
    }
  }
  if (geteuid() == 0) {
    // Somebody else's folder of that name.
    fs::remove_all(folder);
    fs::create_directories(folder);
    MakeSocket(socket);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    notRemoved.clear();
    twRemoveIpcFolder(home, &notRemoved);
    EXPECT_EQ(Lines(notRemoved), std::vector<std::string>{folder + " (not the user's own)"});
    EXPECT_TRUE(fs::is_socket(socket));
  }
}

}  // namespace
