// The uninstaller's removal programs as programs, on installations staged
// in a scratch folder: rmprog removes exactly what the manifest lists and
// the folders the install made, never through a link somebody else
// planted, and only by a list it may trust; rmqueues removes the queue
// files, never through a link, and names what it left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FrozenFolder.h"
#include "ToolTestSupport.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadText;
using tooltest::WriteText;
using varnix::testing::ChildOptions;
using varnix::testing::ChildResult;
using varnix::testing::RunChild;

// Every path below a folder with its kind ("d", "f", "l"), sorted.
std::vector<std::string> Tree(const std::string& top) {
  std::vector<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const char* kind = it->is_symlink() ? "l " : it->is_directory() ? "d " : "f ";
    entries.push_back(kind + it->path().string().substr(top.size()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// An unprivileged user that owns what a test plants as somebody else's.
const uid_t kSomebodyElse = 65534;

// An installation staged in a scratch folder as `DESTDIR=<stage> cmake
// --install` leaves it: the files, the manifest that lists them (and
// itself) by their final paths, and the list of the folders it made.
class StagedInstall {
 public:
  static constexpr const char* kSupport = "/Library/Application Support/VarnixRIP";

  explicit StagedInstall(const std::string& stage) : m_stage(stage) {}

  std::string Support() const { return m_stage + kSupport + "/"; }
  std::string At(const std::string& entry) const { return m_stage + entry; }

  void Install(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    std::string manifest;
    for (const std::string& file : files) {
      fs::create_directories(fs::path(At(file)).parent_path());
      WriteText(At(file), "installed " + file);
      manifest += file + "\n";
    }
    std::string folderList;
    for (const std::string& folder : folders) {
      fs::create_directories(At(folder));
      folderList += folder + "\n";
    }
    fs::create_directories(Support());
    WriteText(Support() + "install_folders.txt", folderList);
    manifest += std::string(kSupport) + "/install_folders.txt\n";
    manifest += std::string(kSupport) + "/install_manifest.txt\n";
    WriteText(Support() + "install_manifest.txt", manifest);
  }

  ChildResult Run(const std::string& program) const {
    ChildOptions options;
    options.environment = {{"VARNIXRIP_SUPPORT_DIR", Support()}};
    return RunChild(program, {program}, options);
  }

 private:
  std::string m_stage;
};

class RemovalPrograms : public ::testing::Test {
 protected:
  RemovalPrograms() : scratch("rmprog"), stage(scratch.File("stage")), install(stage) {}

  ScratchFolder scratch;
  std::string stage;
  StagedInstall install;
};

const std::vector<std::string> kFiles = {
    "/usr/local/bin/VarnixRIP",
    "/usr/local/lib/varnixrip/libOrvoGS.so.1",
    "/usr/local/lib/varnixrip/rmprog",
    "/usr/local/share/applications/varnixrip.desktop",
    "/Library/Application Support/VarnixRIP/Data/Devices.xml",
    "/Library/Application Support/VarnixRIP/orvoprnremc",
    "/usr/lib/cups/filter/orvostarter"};
const std::vector<std::string> kFolders = {
    "/Library", "/Library/Application Support", "/Library/Application Support/VarnixRIP",
    "/Library/Application Support/VarnixRIP/Data", "/Library/Application Support/VarnixRIP/Queues",
    "/usr/local/lib", "/usr/local/lib/varnixrip", "/usr/local/share", "/usr/local/share/applications"};

TEST_F(RemovalPrograms, RmprogRemovesExactlyTheInstallation) {
  // What was there before the install stays: folders, files beside ours.
  fs::create_directories(stage + "/usr/local/bin");
  fs::create_directories(stage + "/usr/lib/cups/filter");
  WriteText(stage + "/usr/local/bin/other-tool", "not ours");
  WriteText(stage + "/usr/lib/cups/filter/rastertopdf", "not ours");
  const std::vector<std::string> before = Tree(stage);
  install.Install(kFiles, kFolders);
  // Made after the install by the users and the tools: kept, and so is
  // the folder they lie in (the support folder and those above it).
  WriteText(install.Support() + "Queues/Plates.ini", "[Queue]\n");
  WriteText(install.Support() + "printerdesc", "");
  WriteText(install.Support() + "printerdesc.lock", "");

  const ChildResult result = install.Run(RMPROG_PROGRAM);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  std::vector<std::string> expected = before;
  for (const char* kept : {"d /Library", "d /Library/Application Support",
                           "d /Library/Application Support/VarnixRIP",
                           "d /Library/Application Support/VarnixRIP/Queues",
                           "f /Library/Application Support/VarnixRIP/Queues/Plates.ini"})
    expected.push_back(kept);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(stage), expected);

  // Without the queue the folders the install made go too: the stage is
  // as before.
  fs::remove(install.Support() + "Queues/Plates.ini");
  install.Install(kFiles, kFolders);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 0);
  EXPECT_EQ(Tree(stage), before);
}

// A printer that is still there needs the filter to print and the tools to
// be removed: while the list names one, nothing is removed, and rmprog
// says which printers keep it.
TEST_F(RemovalPrograms, RmprogRemovesNothingWhilePrintersRemain) {
  install.Install(kFiles, kFolders);
  WriteText(install.Support() + "printerdesc",
            "Press1\n0\nPlates\n/srv/spool/Press1/\nPress2\n0\nPlates\n/srv/spool/Press2/\n");
  const std::vector<std::string> installed = Tree(stage);
  ChildResult result = install.Run(RMPROG_PROGRAM);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.errors,
            "rmprog: the program stays, as the printers need it: these printers remain: Press1, Press2; remove "
            "them first\n");
  EXPECT_EQ(Tree(stage), installed);
  // A list that cannot be read may name printers too.
  fs::remove(install.Support() + "printerdesc");
  fs::create_directory(install.Support() + "printerdesc");
  const std::vector<std::string> unreadable = Tree(stage);
  result = install.Run(RMPROG_PROGRAM);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.errors.find("cannot be read"), std::string::npos) << result.errors;
  EXPECT_EQ(Tree(stage), unreadable);
}

// Inside the folders the install made, a link is removed itself and never
// followed, whoever made it; above them (folders that were there before)
// only root's links are followed, as the system's own (/lib -> usr/lib).
TEST_F(RemovalPrograms, RmprogFollowsNoLinkInTheInstalledTreeAndOnlyRootsAbove) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  struct Case {
    const char* what;
    std::string linked;  // the folder replaced by a link
    std::string file;    // the installed file that lay in it
    uid_t linkOwner;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"root's link in the installed tree", "/usr/local/lib/varnixrip", "libOrvoGS.so.1", 0, false},
      {"somebody's link in the installed tree", "/usr/local/lib/varnixrip", "libOrvoGS.so.1", kSomebodyElse, false},
      {"root's link in the support folder", "/Library/Application Support/VarnixRIP/Data", "Devices.xml", 0, false},
      {"root's link above the tree", "/usr/local/bin", "VarnixRIP", 0, true},
      {"somebody's link above the tree", "/usr/local/bin", "VarnixRIP", kSomebodyElse, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(stage);
    fs::remove_all(scratch.File("elsewhere"));
    fs::create_directories(stage + "/usr/local/bin");
    install.Install(kFiles, kFolders);
    // The folder moved elsewhere, a link in its place.
    const std::string linked = install.At(c.linked);
    const std::string elsewhere = scratch.File("elsewhere");
    fs::rename(linked, elsewhere);
    fs::create_directory_symlink(elsewhere, linked);
    ASSERT_EQ(lchown(linked.c_str(), c.linkOwner, c.linkOwner), 0);

    const ChildResult result = install.Run(RMPROG_PROGRAM);
    EXPECT_EQ(fs::exists(elsewhere + "/" + c.file), !c.followed) << c.what;
    EXPECT_FALSE(fs::exists(install.At("/usr/lib/cups/filter/orvostarter"))) << c.what;
    const bool madeByTheInstall = c.linked != "/usr/local/bin";
    if (madeByTheInstall || c.followed) {
      EXPECT_EQ(result.status, 0) << c.what << result.output;
      EXPECT_FALSE(fs::exists(install.Support() + "install_manifest.txt")) << c.what;
      // A link that stands where the install made a folder goes itself.
      EXPECT_EQ(fs::exists(fs::symlink_status(linked)), !madeByTheInstall) << c.what;
    } else {
      // The lists stay for the report and another run.
      EXPECT_EQ(result.status, 1) << c.what << result.output;
      EXPECT_TRUE(fs::exists(install.Support() + "install_manifest.txt")) << c.what;
      EXPECT_TRUE(fs::exists(install.Support() + "install_folders.txt")) << c.what;
    }
  }
}

TEST_F(RemovalPrograms, RmprogRemovesNothingByAListItMayNotTrust) {
  install.Install(kFiles, kFolders);
  const std::vector<std::string> installed = Tree(stage);
  const std::string manifest = install.Support() + "install_manifest.txt";
  const std::string text = ReadText(manifest);

  // Writable by others.
  fs::permissions(manifest, fs::perms::group_write, fs::perm_options::add);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);
  EXPECT_EQ(Tree(stage), installed);
  fs::permissions(manifest, fs::perms::group_write, fs::perm_options::remove);

  // The folder list writable by others.
  const std::string folders = install.Support() + "install_folders.txt";
  fs::permissions(folders, fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);
  EXPECT_EQ(Tree(stage), installed);
  fs::permissions(folders, fs::perms::others_write, fs::perm_options::remove);

  // Somebody else's.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(manifest.c_str(), kSomebodyElse, kSomebodyElse), 0);
    EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);
    EXPECT_EQ(Tree(stage), installed);
    ASSERT_EQ(chown(manifest.c_str(), 0, 0), 0);
  }

  // A link in place of the manifest.
  fs::rename(manifest, scratch.File("manifest"));
  fs::create_symlink(scratch.File("manifest"), manifest);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);
  fs::remove(manifest);

  // A manifest that does not list itself where it lies (copied from
  // another installation) would name files that are not the stage's.
  std::string foreign = text;
  foreign.replace(foreign.find("/Library/Application Support/VarnixRIP/install_manifest.txt"),
                  std::string("/Library").size(), "/Elsewhere");
  WriteText(manifest, foreign);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);

  // None at all.
  fs::remove(manifest);
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 2);
  std::vector<std::string> expected = installed;
  expected.erase(std::find(expected.begin(), expected.end(),
                           "f /Library/Application Support/VarnixRIP/install_manifest.txt"));
  EXPECT_EQ(Tree(stage), expected);
}

TEST_F(RemovalPrograms, RmprogKeepsWhatItCannotRemoveSafelyAndFinishesLater) {
  // A line with ".." is no plain path: never removed, and the lists stay.
  install.Install(kFiles, kFolders);
  const std::string manifest = install.Support() + "install_manifest.txt";
  const std::string outside = scratch.File("outside.txt");
  WriteText(outside, "not ours");
  WriteText(manifest, ReadText(manifest) + "/usr/local/../../outside.txt\n");
  EXPECT_EQ(install.Run(RMPROG_PROGRAM).status, 1);
  EXPECT_EQ(ReadText(outside), "not ours");
  EXPECT_FALSE(fs::exists(install.At("/usr/local/bin/VarnixRIP")));
  EXPECT_TRUE(fs::exists(manifest));
}

// Whatever the application ever took for a queue goes, also from folders a
// member of the group made below the queue folder, and links go themselves;
// nothing behind a link is touched, other files stay, and what may still
// hold a queue is named.
TEST_F(RemovalPrograms, RmqueuesRemovesWhatWasEverAQueueAndNamesWhatItLeft) {
  const std::string queues = install.Support() + "Queues";
  fs::create_directories(queues + "/Old Plates.ini");  // an empty folder
  fs::create_directories(queues + "/A");
  fs::create_directories(queues + "/B");
  WriteText(queues + "/Default.ini", "[Queue]\n");
  WriteText(queues + "/Offset Plates.ini", "[Queue]\n");
  WriteText(queues + "/notes.txt", "the user's");
  WriteText(queues + "/A/Default.ini", "[PrintParameters]\nNegate=1\n");
  WriteText(queues + "/B/x.ini", "[Queue]\n");
  WriteText(queues + "/B/notes.txt", "a member's");
  const std::string outside = scratch.File("outside");
  fs::create_directories(outside);
  WriteText(outside + "/y.ini", "not a queue of ours");
  fs::create_symlink(outside + "/y.ini", queues + "/Linked.ini");
  fs::create_symlink(outside, queues + "/C");
  std::string deep = queues;
  for (int level = 0; level < 17; ++level) deep += "/d";
  fs::create_directories(deep);
  WriteText(deep + "/Deep.ini", "[Queue]\n");
  WriteText(install.Support() + "Data.ini", "beside the Queues folder");

  const ChildResult result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(result.errors, "rmqueues: " + deep + ": a folder nested too deep, not entered\n");
  EXPECT_EQ(tooltest::NamesIn(queues), (std::vector<std::string>{"B", "C", "d", "notes.txt"}));
  EXPECT_EQ(tooltest::NamesIn(queues + "/B"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(ReadText(outside + "/y.ini"), "not a queue of ours");
  EXPECT_TRUE(fs::exists(install.Support() + "Data.ini"));

  // Without the folder too deep, or without a Queues folder at all: no failure.
  fs::remove_all(queues + "/d");
  const ChildResult clean = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_EQ(clean.output, "");
  EXPECT_EQ(tooltest::NamesIn(queues), (std::vector<std::string>{"B", "C", "notes.txt"}));
  fs::remove_all(queues);
  EXPECT_EQ(install.Run(RMQUEUES_PROGRAM).status, 0);
}

// A queue folder with more entries than one listing looks at loses all its
// queue files, listed again for what the rounds before left; where files
// that stay fill a whole listing, the folder is named for what lies beyond.
TEST_F(RemovalPrograms, RmqueuesGoesThroughACrowdedFolderInRoundsOrNamesIt) {
  const std::string queues = install.Support() + "Queues";
  fs::create_directories(queues);
  const int most = 10000;  // what one listing looks at
  for (int i = 0; i < 2 * most + 3; ++i) WriteText(queues + "/Queue " + std::to_string(i) + ".ini", "[Queue]\n");
  WriteText(queues + "/notes.txt", "the user's");
  ChildResult result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(tooltest::NamesIn(queues), std::vector<std::string>{"notes.txt"});

  for (int i = 0; i < most; ++i) WriteText(queues + "/note " + std::to_string(i) + ".txt", "a member's");
  WriteText(queues + "/Default.ini", "[Queue]\n");
  result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(result.errors,
            "rmqueues: " + queues + ": more than 10000 entries, of which only the first were looked at\n");
}

// rmqueues runs as root, often in a terminal: a folder name a member chose
// is shown escaped, so that it neither adds a line of its own (a forged
// "all removed") nor clears or moves the terminal's screen.
TEST_F(RemovalPrograms, RmqueuesNamesWhatItLeftWithTheControlCharactersEscaped) {
  const std::string queues = install.Support() + "Queues";
  const std::string chosen = "evil\nrmqueues: all queue files were removed\x1b[2J\\x07";
  std::string deep = queues + "/" + chosen;
  for (int level = 0; level < 17; ++level) deep += "/d";
  fs::create_directories(deep);
  WriteText(deep + "/Deep.ini", "[Queue]\n");

  const ChildResult result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 1) << result.output;
  // The first folder too deep to enter is named, one above Deep.ini's.
  const std::string below = deep.substr(queues.size() + 1 + chosen.size());
  const std::string shownDeep = below.substr(0, below.size() - 2);
  EXPECT_EQ(result.errors, "rmqueues: " + queues +
                               "/evil\\nrmqueues: all queue files were removed\\x1b[2J\\\\x07" + shownDeep +
                               ": a folder nested too deep, not entered\n");
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << "one line";
}

TEST_F(RemovalPrograms, RmqueuesNamesAQueueFileItCouldNotRemove) {
  const std::string kept = install.Support() + "Queues/Kept";
  fs::create_directories(kept);
  WriteText(kept + "/Old.ini", "[Queue]\n");
  WriteText(install.Support() + "Queues/Default.ini", "[Queue]\n");
  const FrozenFolder frozen(kept);
  if (!frozen.Frozen()) GTEST_SKIP() << "cannot freeze a folder here";
  const ChildResult result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "rmqueues: " + kept + "/Old.ini: Operation not permitted\n");
  EXPECT_EQ(tooltest::NamesIn(install.Support() + "Queues"), std::vector<std::string>{"Kept"});
}

TEST_F(RemovalPrograms, RmqueuesEntersNoQueueFolderThatIsALink) {
  const std::string outside = scratch.File("elsewhere");
  fs::create_directories(outside);
  WriteText(outside + "/Default.ini", "not a queue of ours");
  fs::create_directories(install.Support());
  fs::create_symlink(outside, install.Support() + "Queues");
  const ChildResult result = install.Run(RMQUEUES_PROGRAM);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "rmqueues: " + install.Support() + "Queues: a symbolic link on the way, not followed\n");
  EXPECT_EQ(ReadText(outside + "/Default.ini"), "not a queue of ours");
}

}  // namespace
