// Deleting inside the jobs folder: never outside it, never through a link,
// folders from the inside out.
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FrozenFolder.h"
#include "FolderTreeRemover.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fixture of its own, so its own scratch folder holding a jobs folder two levels
// down in "home" and, beside "home", the folder "outside". The file outside/keep.txt stands for
// everything a deletion must not reach, whether by "..", by a link or by a wrong prefix
// comparison.
class FolderTreeRemoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Path("home/VarnixJobs"));
    fs::create_directories(Path("outside"));
    Write("outside/keep.txt");
  }
  std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
  wxString W(const std::string& relative) const { return wxString::FromUTF8(Path(relative)); }
  void Write(const std::string& relative) {
    // An ofstream does not create folders, so the parents are made first. That lets a test lay out
    // a whole job folder by writing only the files in it.
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)) << "data";
  }
  bool Exists(const std::string& relative) const {
    // symlink_status looks at the link itself and not at its target. A link whose target is gone
    // therefore still counts as existing, and a link that was deleted counts as gone even though
    // its target remains.
    return fs::exists(fs::symlink_status(Path(relative)));
  }
  // The jobs folder is given with a trailing slash here, so the refusals of the jobs folder
  // itself, with and without a slash, are checked against that spelling.
  CFolderTreeRemover Remover() const { return CFolderTreeRemover(W("home/VarnixJobs/")); }

  ScratchFolder folder;
};

TEST_F(FolderTreeRemoverTest, InsideMeansStrictlyBelowTheJobsFolder) {
  const CFolderTreeRemover remover = Remover();
  EXPECT_TRUE(remover.IsInside(W("home/VarnixJobs/a.ps[Q]")));
  EXPECT_TRUE(remover.IsInside(W("home/VarnixJobs/a.ps[Q]/Page_0001/01-Cyan.tif")));
  // A "." part is refused, never skipped.
  EXPECT_FALSE(remover.IsInside(W("home/VarnixJobs/./a.tif")));
  EXPECT_FALSE(remover.IsInside(W("home/VarnixJobs")));
  EXPECT_FALSE(remover.IsInside(W("home/VarnixJobs/")));
  EXPECT_FALSE(remover.IsInside(W("home")));
  // A sibling whose name merely starts like the jobs folder. Comparing the text "home/VarnixJobs"
  // without a separator behind it would let this one through.
  EXPECT_FALSE(remover.IsInside(W("home/VarnixJobsOther/a")));
  // The text starts with the jobs folder, yet the ".." leads out of it again, so a prefix
  // comparison alone cannot decide.
  EXPECT_FALSE(remover.IsInside(W("home/VarnixJobs/../outside")));
  EXPECT_FALSE(remover.IsInside("relative/VarnixJobs/a"));
  EXPECT_FALSE(remover.IsInside(""));
  // Without a jobs folder nothing is inside. An empty prefix would otherwise match every path.
  EXPECT_FALSE(CFolderTreeRemover("").IsInside(W("home/VarnixJobs/a")));
}

TEST_F(FolderTreeRemoverTest, RemovesAJobFolderWithNestedFoldersFromTheInsideOut) {
  Write("home/VarnixJobs/a.ps[Q]/Page_0001/01-Cyan.tif");
  Write("home/VarnixJobs/a.ps[Q]/Page_0001/01-Cyan.prt");
  // A name without a dot and, below, one that starts with a dot: both are easily missed by a
  // listing that uses a wildcard or skips hidden files, and one entry left behind would keep its
  // folder from being removed.
  Write("home/VarnixJobs/a.ps[Q]/Page_0001/deep/deeper/NoDot");
  Write("home/VarnixJobs/a.ps[Q]/Pages/.hidden");
  // A chain of folders without a single file. A folder can be removed only when it is empty, so c
  // has to go before b, b before a, and a before "empty".
  fs::create_directories(Path("home/VarnixJobs/a.ps[Q]/empty/a/b/c"));
  wxArrayString files, folders;
  // The two lists receive what could not be deleted, so after a full success both must be empty.
  EXPECT_TRUE(Remover().RemoveFolder(W("home/VarnixJobs/a.ps[Q]"), &files, &folders));
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(folders.empty());
  EXPECT_FALSE(Exists("home/VarnixJobs/a.ps[Q]"));
  EXPECT_TRUE(Exists("home/VarnixJobs"));
}

TEST_F(FolderTreeRemoverTest, NeverDeletesTheJobsFolderOrAnythingAboveOrBesideIt) {
  Write("home/VarnixJobs/a.tif");
  Write("home/notes.txt");
  const CFolderTreeRemover remover = Remover();
  // A page lying directly in the jobs folder names the home folder as its
  // job folder and the jobs folder as its page folder.
  EXPECT_FALSE(remover.RemoveFolder(W("home"), nullptr, nullptr));
  EXPECT_FALSE(remover.RemoveFolder(W("home/VarnixJobs"), nullptr, nullptr));
  // This path resolves to a folder that really exists, so the refusal comes from the path and not
  // from a missing target.
  EXPECT_FALSE(remover.RemoveFolder(W("home/VarnixJobs/../outside"), nullptr, nullptr));
  EXPECT_FALSE(remover.RemoveFile(W("home/notes.txt")));
  EXPECT_FALSE(remover.RemoveFile(W("outside/keep.txt")));
  // Looked at only after all the refused calls: a call that answered false but had already deleted
  // something would show here.
  EXPECT_TRUE(Exists("home/notes.txt"));
  EXPECT_TRUE(Exists("outside/keep.txt"));
  EXPECT_TRUE(Exists("home/VarnixJobs/a.tif"));
  // The page itself is inside and may go.
  EXPECT_TRUE(remover.RemoveFile(W("home/VarnixJobs/a.tif")));
  EXPECT_FALSE(Exists("home/VarnixJobs/a.tif"));
}

TEST_F(FolderTreeRemoverTest, LinksAreDeletedAsLinksAndNeverFollowed) {
  Write("outside/deep/precious.tif");
  Write("home/VarnixJobs/b.ps[Q]/Page_0001/01-Cyan.tif");
  // Three kinds of link: to a folder deep inside a job, to a single file, and to a folder directly
  // in the jobs folder under a name that looks like a job's.
  fs::create_directory_symlink(Path("outside"), Path("home/VarnixJobs/b.ps[Q]/Page_0001/to-outside"));
  fs::create_symlink(Path("outside/keep.txt"), Path("home/VarnixJobs/b.ps[Q]/Page_0001/keep-link.tif"));
  fs::create_directory_symlink(Path("outside"), Path("home/VarnixJobs/linked[Q]"));
  const CFolderTreeRemover remover = Remover();

  // A linked folder is not entered, neither as the folder to delete nor on
  // the way to a file.
  EXPECT_FALSE(remover.RemoveFolder(W("home/VarnixJobs/linked[Q]"), nullptr, nullptr));
  EXPECT_FALSE(remover.RemoveFile(W("home/VarnixJobs/linked[Q]/keep.txt")));
  EXPECT_TRUE(Exists("outside/keep.txt"));

  // Deleting a link to a file succeeds and takes only the link; its target is checked on the next
  // line.
  EXPECT_TRUE(remover.RemoveFile(W("home/VarnixJobs/b.ps[Q]/Page_0001/keep-link.tif")));
  EXPECT_TRUE(Exists("outside/keep.txt"));
  // The page folder still holds the link to "outside". The walk has to unlink it like a file;
  // going into it would delete precious.tif, and leaving it would keep the page folder from being
  // removed.
  EXPECT_TRUE(remover.RemoveFolder(W("home/VarnixJobs/b.ps[Q]"), nullptr, nullptr));
  EXPECT_FALSE(Exists("home/VarnixJobs/b.ps[Q]"));
  EXPECT_TRUE(Exists("outside/deep/precious.tif"));
  EXPECT_TRUE(Exists("outside/keep.txt"));
}

TEST_F(FolderTreeRemoverTest, ReportsWhatCouldNotBeDeletedAndKeepsTheFolder) {
  Write("home/VarnixJobs/c.ps[Q]/Page_0001/01-Cyan.tif");
  Write("home/VarnixJobs/c.ps[Q]/Page_0002/01-Cyan.tif");
  wxArrayString files, folders;
  {
    // Only the first page folder is frozen, so one part of the job must fail while the other can
    // succeed. The freeze lasts to the end of this block.
    FrozenFolder frozen(Path("home/VarnixJobs/c.ps[Q]/Page_0001"));
    if (!frozen.Frozen()) GTEST_SKIP() << "this file system cannot keep root from deleting";
    EXPECT_FALSE(Remover().RemoveFolder(W("home/VarnixJobs/c.ps[Q]"), &files, &folders));
  }
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(W("home/VarnixJobs/c.ps[Q]/Page_0001/01-Cyan.tif"), files[0]);
  // Only the folder that failed because of its own content is reported. The job folder c.ps[Q]
  // also stays, since Page_0001 is still in it, but it is not listed.
  ASSERT_EQ(1u, folders.size());
  EXPECT_EQ(W("home/VarnixJobs/c.ps[Q]/Page_0001"), folders[0]);
  // One failure does not stop the walk: the second page folder is still deleted.
  EXPECT_FALSE(Exists("home/VarnixJobs/c.ps[Q]/Page_0002"));
  EXPECT_TRUE(Exists("home/VarnixJobs/c.ps[Q]/Page_0001/01-Cyan.tif"));
}

TEST_F(FolderTreeRemoverTest, AFolderIsNotAFileAndAFileIsNotAFolder) {
  Write("home/VarnixJobs/d.ps[Q]/Page_0001/01-Cyan.tif");
  const CFolderTreeRemover remover = Remover();
  // Each call takes only its own kind. A folder given as a file, a file given as a folder and a
  // path that does not exist all answer false, and the page is still there afterwards.
  EXPECT_FALSE(remover.RemoveFile(W("home/VarnixJobs/d.ps[Q]/Page_0001")));
  EXPECT_FALSE(remover.RemoveFolder(W("home/VarnixJobs/d.ps[Q]/Page_0001/01-Cyan.tif"), nullptr,
                                    nullptr));
  EXPECT_FALSE(remover.RemoveFile(W("home/VarnixJobs/d.ps[Q]/missing.tif")));
  EXPECT_TRUE(Exists("home/VarnixJobs/d.ps[Q]/Page_0001/01-Cyan.tif"));
}

}  // namespace
