// The shared folders of the support folder (queues, calibration curves)
// with two members of the shared group: whatever one saves, the next may
// save again. And the start-up check of the queue folder.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "CalibrationReader.h"
#include "QueueDocument.h"
#include "ScratchFolder.h"
#include "SharedFolderCheck.h"
#include "TestUsers.h"

namespace {

namespace fs = std::filesystem;

class SharedFolderTest : public testing::Test {
 protected:
  // The members enter it.
  void SetUp() override { chmod(base_.c_str(), 0755); }

  // A folder as the install makes the shared ones: the group's, writable
  // by it, set-group-id.
  std::string MakeSharedFolder(gid_t group) {
    const std::string folder = base_ + "/Queues";
    fs::create_directory(folder);
    EXPECT_EQ(0, chown(folder.c_str(), 0, group));
    EXPECT_EQ(0, chmod(folder.c_str(), 02775));
    return folder;
  }

  // Two members of the shared group and the folder they share; false with
  // the reason when this process cannot make the accounts.
  bool MakeMembers(std::string* why) {
    const std::string group = std::string(twSharedGroupName().utf8_str());
    first_ = DesktopTestUser(why);
    if (first_) second_ = EnsureTestUser("varnixdesk2", {group}, why);
    const struct group* shared = getgrnam(group.c_str());
    if (!first_ || !second_ || !shared) return false;
    sharedGid_ = shared->gr_gid;
    folder_ = MakeSharedFolder(sharedGid_);
    return true;
  }

  const ScratchFolder scratch_{"shared"};
  const std::string base_ = scratch_.Path();
  std::optional<TestUser> first_, second_;
  gid_t sharedGid_ = 0;
  std::string folder_;
};

struct SharedFile {
  const char* kind;
  const char* name;
};

// Saves as the writer does, as this process's user (root when the members
// can be made).
bool SaveHere(const std::string& kind, const std::string& path) {
  if (kind == "queue") {
    CQueueDocument queue;
    queue.CreateNewQueue();
    return queue.SaveAs(wxString::FromUTF8(path));
  }
  CCalibrationReader curve;
  return curve.SaveFile(wxString::FromUTF8(path));
}

TEST_F(SharedFolderTest, EveryMemberOfTheGroupMaySaveAgainWhatAnotherSaved) {
  std::string why;
  if (!MakeMembers(&why)) GTEST_SKIP() << why;
  for (const SharedFile& file : {SharedFile{"queue", "Default.ini"}, SharedFile{"curve", "Curve.xml"}}) {
    const std::string path = folder_ + "/" + file.name;
    for (const TestUser& user : {*first_, *second_, *first_}) {
      const RunResult run = RunAsUser(user, {SHARED_FOLDER_WRITER, file.kind, path});
      ASSERT_EQ(0, run.status) << file.name << " saved by " << user.name << ": " << run.output;
      struct stat info;
      ASSERT_EQ(0, stat(path.c_str(), &info));
      EXPECT_EQ(user.uid, info.st_uid) << file.name;
      EXPECT_EQ(sharedGid_, info.st_gid) << file.name;
      EXPECT_EQ(0060u, info.st_mode & 0060) << file.name << " saved by " << user.name
                                            << " is not writable by the group";
      EXPECT_EQ(0u, info.st_mode & 0002) << file.name;
    }
  }
}

TEST_F(SharedFolderTest, AFileItsOwnerMadeReadOnlyStaysSo) {
  std::string why;
  if (!MakeMembers(&why)) GTEST_SKIP() << why;
  const std::string path = folder_ + "/Locked.ini";
  ASSERT_EQ(0, RunAsUser(*first_, {SHARED_FOLDER_WRITER, "queue", path}).status);
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  const RunResult refused = RunAsUser(*second_, {SHARED_FOLDER_WRITER, "queue", path});
  EXPECT_EQ(1, refused.status);
  EXPECT_NE(std::string::npos, refused.output.find("Permission denied")) << refused.output;
  struct stat info;
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(first_->uid, info.st_uid);
  EXPECT_EQ(0444u, info.st_mode & 07777);
}

TEST_F(SharedFolderTest, AFolderOutsideTheGroupIsReportedWithTheReason) {
  EXPECT_EQ(wxString(), twFolderWriteProblem(wxString::FromUTF8(base_)));
  EXPECT_EQ(wxString("No such file or directory"), twFolderWriteProblem(wxString::FromUTF8(base_ + "/none")));
  std::string why;
  const auto other = OtherTestUser(&why);
  if (!other) GTEST_SKIP() << why;
  // As a user outside the group, through a program that asks the same.
  const std::string folder = MakeSharedFolder(0);
  const RunResult run = RunAsUser(*other, {SHARED_FOLDER_WRITER, "queue", folder + "/Default.ini"});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.output.find("Permission denied")) << run.output;
}

// The temporary file of a save lies beside the file under a longer name:
// a queue named near the name limit could never be saved.
TEST_F(SharedFolderTest, AFileNamedNearTheNameLimitCanBeSaved) {
  std::string accents;  // é: the name is cut at a character boundary
  for (int i = 0; i < 125; ++i) accents += "\xc3\xa9";
  for (const std::string& name : {std::string(251, 'q') + ".ini", accents + ".ini", "x" + accents + ".ini"}) {
    ASSERT_LE(name.size(), 255u);
    const std::string path = base_ + "/" + name;
    for (const char* text : {"first", "second"})
      ASSERT_EQ(0, twReplaceFile(path, text, std::strlen(text))) << name.size();
    std::ifstream in(path);
    EXPECT_EQ("second", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(base_), {})) << "no temporary file is left";
    fs::remove(path);
  }
}

// What one member plants in the shared folder for another: a link to a
// file of the victim's own, under the name of a queue or a curve.
class PlantedLinkTest : public SharedFolderTest {
 protected:
  bool MakeVictimsFile(std::string* why) {
    if (!MakeMembers(why)) return false;
    const std::string home = base_ + "/victim";
    fs::create_directory(home);
    EXPECT_EQ(0, chown(home.c_str(), first_->uid, first_->gid));
    EXPECT_EQ(0, chmod(home.c_str(), 0700));
    important_ = home + "/important.txt";
    std::ofstream(important_) << kImportant;
    EXPECT_EQ(0, chown(important_.c_str(), first_->uid, first_->gid));
    EXPECT_EQ(0, chmod(important_.c_str(), 0600));
    return true;
  }
  // The link at path, made by the second member.
  void PlantLink(const std::string& target, const std::string& path) {
    fs::remove(path);
    const RunResult run = RunAsUser(*second_, {"/bin/ln", "-s", target, path});
    ASSERT_EQ(0, run.status) << run.output;
  }
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static constexpr const char* kImportant = "the victim's own";
  std::string important_;
};

TEST_F(PlantedLinkTest, AMembersLinkNeverLeadsAnotherMembersSaveIntoTheirFile) {
  std::string why;
  if (!MakeVictimsFile(&why)) GTEST_SKIP() << why;
  for (const SharedFile& file : {SharedFile{"queue", "Shop.ini"}, SharedFile{"curve", "Shop.xml"}}) {
    const std::string path = folder_ + "/" + file.name;
    // The victim saves, and so does root (a RIP run as root).
    for (const bool asRoot : {false, true}) {
      PlantLink(important_, path);
      if (asRoot) {
        ASSERT_TRUE(SaveHere(file.kind, path)) << file.name;
      } else {
        const RunResult run = RunAsUser(*first_, {SHARED_FOLDER_WRITER, file.kind, path});
        ASSERT_EQ(0, run.status) << file.name << ": " << run.output;
      }
      EXPECT_EQ(kImportant, Text(important_)) << file.name << (asRoot ? " saved by root" : "");
      struct stat info;
      ASSERT_EQ(0, stat(important_.c_str(), &info));
      EXPECT_EQ(first_->uid, info.st_uid);
      EXPECT_EQ(0600u, info.st_mode & 07777);
      ASSERT_EQ(0, lstat(path.c_str(), &info));
      EXPECT_TRUE(S_ISREG(info.st_mode)) << file.name << ": the link itself is replaced";
      EXPECT_EQ(asRoot ? 0 : first_->uid, info.st_uid) << file.name;
    }
  }
}

// In a folder the group shares no link is followed, whoever made it: the
// other member's, the member's own (which the other could have swapped
// for theirs meanwhile) and root's. The member's own link in a folder of
// their own is.
TEST_F(PlantedLinkTest, NoLinkInTheSharedFolderIsLoadedOrListed) {
  std::string why;
  if (!MakeVictimsFile(&why)) GTEST_SKIP() << why;
  for (const SharedFile& file : {SharedFile{"queue", "Mine.ini"}, SharedFile{"curve", "Mine.xml"}}) {
    const std::string own = base_ + "/victim/" + file.name;
    ASSERT_EQ(0, RunAsUser(*first_, {SHARED_FOLDER_WRITER, file.kind, own}).status);
    const std::string theirs = folder_ + "/Theirs-" + file.name;
    const std::string linked = folder_ + "/Own-" + file.name;
    const std::string roots = folder_ + "/Roots-" + file.name;
    const std::string privately = base_ + "/victim/Linked-" + file.name;
    PlantLink(own, theirs);
    ASSERT_EQ(0, RunAsUser(*first_, {"/bin/ln", "-s", own, linked}).status);
    ASSERT_EQ(0, RunAsUser(*first_, {"/bin/ln", "-s", own, privately}).status);
    ASSERT_EQ(0, symlink(own.c_str(), roots.c_str()));

    const std::string load = std::string("load-") + file.kind;
    const RunResult refused = RunAsUser(*first_, {SHARED_FOLDER_WRITER, load, theirs});
    EXPECT_EQ(1, refused.status) << file.name;
    EXPECT_NE(std::string::npos, refused.output.find("The file <" + theirs + "> is skipped: <" + theirs +
                                                     "> is a symbolic link made by the user " + second_->name + "."))
        << refused.output;
    for (const std::string& path : {linked, roots}) {
      const RunResult shared = RunAsUser(*first_, {SHARED_FOLDER_WRITER, load, path});
      EXPECT_EQ(1, shared.status) << path;
      EXPECT_NE(std::string::npos, shared.output.find("The file <" + path + "> is skipped: <" + path +
                                                      "> is a symbolic link in a folder that other users may write."))
          << shared.output;
    }
    const RunResult loaded = RunAsUser(*first_, {SHARED_FOLDER_WRITER, load, privately});
    EXPECT_EQ(0, loaded.status) << privately << ": " << loaded.output;
  }
  const RunResult listed = RunAsUser(*first_, {SHARED_FOLDER_WRITER, "list", folder_});
  EXPECT_EQ(0, listed.status);
  for (const char* link : {"Theirs-", "Own-", "Roots-"})
    for (const char* name : {"Mine.ini", "Mine.xml"})
      EXPECT_EQ(std::string::npos, listed.output.find(folder_ + "/" + link + name + "\n")) << listed.output;
  EXPECT_NE(std::string::npos, listed.output.find("The folder <" + folder_ + "> passes over 6 of its entries: "))
      << listed.output;
  EXPECT_NE(std::string::npos, listed.output.find("is a symbolic link made by the user " + second_->name + ")"))
      << listed.output;
  EXPECT_NE(std::string::npos, listed.output.find("is a symbolic link in a folder that other users may write)"))
      << listed.output;
}

TEST(SharedQueueFolderWarning, NamesTheFolderTheReasonAndTheGroup) {
  EXPECT_EQ(wxString(), twSharedQueueFolderWarning(TestScratchRoot()));
  const wxString warning = twSharedQueueFolderWarning("/nonexistent/Queues/");
  const wxString group = twSharedGroupName();
  EXPECT_EQ("The shared queue folder </nonexistent/Queues/> cannot be written (No such file or "
            "directory): queues cannot be created or saved.\nMembers of the group \"" + group +
                "\" may write it. An administrator gives a user access with \"usermod -aG " + group +
                " USER\"; the user then logs in again.",
            warning);
}

}  // namespace
