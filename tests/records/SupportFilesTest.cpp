// Reading and listing the support folder's files as another member of the
// shared group may have left them: pipes, devices, sparse giants, links
// that loop or that somebody else made, folders below. And the atomic save
// in a folder that others may write, which replaces a link there instead
// of writing through it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "CalibrationReader.h"
#include "MediaTypes.h"
#include "QueueDocument.h"
#include "SupportFiles.h"
#include "folderlisting.h"
#include "TestSupport.h"

namespace {

// An unprivileged user that owns what a test plants as somebody else's
// (nobody).
constexpr uid_t kSomebodyElse = 65534;

std::string Str(const wxString& text) { return std::string(text.utf8_str()); }

// A file of that apparent size that takes no disk space.
void MakeSparse(const wxString& path, off_t size) {
  const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// A symbolic link at link leading to target, made by owner.
void Link(const wxString& target, const wxString& link, uid_t owner) {
  ASSERT_EQ(symlink(target.fn_str(), link.fn_str()), 0) << Str(link);
  ASSERT_EQ(lchown(link.fn_str(), owner, gid_t(-1)), 0) << Str(link);
}

bool SomebodyElseCanBeOwner() { return geteuid() == 0; }

TEST(SupportFileRead, ReadsARegularFileAndTellsWhyNotOtherwise) {
  ScratchFolder folder;
  const wxString plain = folder.Write("Plain.ini", "[Queue]\n");
  ASSERT_EQ(mkdir(folder.File("Folder.ini").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(folder.File("Pipe.ini").c_str(), 0644), 0);  // nobody writes: a blocking open would hang
  MakeSparse(folder.File("Big.ini"), off_t(1) << 30);
  MakeSparse(folder.File("AtTheLimit.ini"), off_t(kMaxSupportFileBytes));
  MakeSparse(folder.File("OneMore.ini"), off_t(kMaxSupportFileBytes) + 1);
  Link(plain, folder.File("Own.ini"), geteuid());
  Link("/dev/zero", folder.File("Zero.ini"), geteuid());
  Link(folder.File("Loop2.ini"), folder.File("Loop1.ini"), geteuid());
  Link(folder.File("Loop1.ini"), folder.File("Loop2.ini"), geteuid());

  const struct {
    const char* name;
    TSupportFileStatus status;
    int error;
    unsigned long long size;
  } cases[] = {
      {"Plain.ini", TSupportFileStatus::Read, 0, 0},
      {"Own.ini", TSupportFileStatus::Read, 0, 0},
      {"AtTheLimit.ini", TSupportFileStatus::Read, 0, 0},
      {"Missing.ini", TSupportFileStatus::Missing, ENOENT, 0},
      {"Folder.ini", TSupportFileStatus::NotAFile, 0, 0},
      {"Pipe.ini", TSupportFileStatus::NotAFile, 0, 0},
      {"Zero.ini", TSupportFileStatus::NotAFile, 0, 0},
      {"Big.ini", TSupportFileStatus::TooLarge, 0, 1ull << 30},
      {"OneMore.ini", TSupportFileStatus::TooLarge, 0, kMaxSupportFileBytes + 1},
      {"Loop1.ini", TSupportFileStatus::Unreadable, ELOOP, 0},
  };
  for (const auto& c : cases) {
    const TSupportFileRead read = twReadSupportFile(Str(folder.File(c.name)));
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
    EXPECT_EQ(read.size, c.size) << c.name;
    if (c.status == TSupportFileStatus::Read) {
      EXPECT_EQ(read.bytes.size(), std::string(c.name) == "AtTheLimit.ini" ? kMaxSupportFileBytes : 8u) << c.name;
    }
  }
}

TEST(SupportFileRead, FollowsNoLinkThatAnotherUserMade) {
  if (!SomebodyElseCanBeOwner()) GTEST_SKIP() << "planting another user's link needs root";
  ScratchFolder folder;
  const wxString secret = folder.Write("secret.txt", "the victim's");
  Link(secret, folder.File("Theirs.ini"), kSomebodyElse);
  // A link of one's own that leads to somebody else's link stops there too.
  Link(folder.File("Theirs.ini"), folder.File("Mine.ini"), geteuid());

  for (const char* name : {"Theirs.ini", "Mine.ini"}) {
    const TSupportFileRead read = twReadSupportFile(Str(folder.File(name)));
    EXPECT_EQ(read.status, TSupportFileStatus::ForeignLink) << name;
    EXPECT_EQ(read.linkOwner, kSomebodyElse) << name;
    EXPECT_EQ(read.linkPath, Str(folder.File("Theirs.ini"))) << name;
    EXPECT_TRUE(read.bytes.empty()) << name;
  }
}

TEST(SupportFileRead, EachProblemIsToldNamingTheFile) {
  const wxString path = "/s/Queues/Big.ini";
  TSupportFileRead read;
  read.status = TSupportFileStatus::TooLarge;
  read.size = 1ull << 30;
  EXPECT_EQ(twSupportFileProblem(path, read),
            "The file </s/Queues/Big.ini> is skipped: it holds 1073741824 bytes, more than such a file ever "
            "holds (at most 4194304).");
  read.status = TSupportFileStatus::NotAFile;
  EXPECT_EQ(twSupportFileProblem(path, read), "The file </s/Queues/Big.ini> is skipped: it is not a regular file.");
  read.status = TSupportFileStatus::ForeignLink;
  read.linkOwner = 0;
  read.linkPath = "/s/Queues/Big.ini";
  EXPECT_EQ(twSupportFileProblem(path, read),
            "The file </s/Queues/Big.ini> is skipped: </s/Queues/Big.ini> is a symbolic link made by the user root.");
  read.status = TSupportFileStatus::Unreadable;
  read.error = EACCES;
  EXPECT_EQ(twSupportFileProblem(path, read), "Unable to read the file </s/Queues/Big.ini>: Permission denied.");
  read.status = TSupportFileStatus::Read;
  EXPECT_EQ(twSupportFileProblem(path, read), wxString());
}

// The readers of queue files, calibration curves and description files
// skip a giant with a line in the log instead of reading it whole.
TEST(SupportFileRead, TheReadersSkipAGiantAndSayWhy) {
  ScratchFolder folder;
  const wxString big = folder.File("Big.xml");
  MakeSparse(big, off_t(1) << 30);
  LogCapture log;
  CQueueDocument queue;
  EXPECT_FALSE(queue.LoadQueue(big));
  CCalibrationReader curve;
  EXPECT_FALSE(curve.LoadFile(big));
  CMediaTypes types;
  EXPECT_EQ(types.LoadFile(big), -1);
  const wxString line = "The file <" + big +
                        "> is skipped: it holds 1073741824 bytes, more than such a file ever holds (at most 4194304).";
  EXPECT_EQ(log.all, std::vector<wxString>(3, line));
}

// ---- listing a folder -----------------------------------------------------------------

class SupportFolderListing : public testing::Test {
 protected:
  wxString At(const char* name) const { return folder.File(name); }
  wxArrayString List(const wxString& suffix, TFolderLinks links) {
    return twListSupportFolder(folder.Path(), suffix, links);
  }
  static std::vector<std::string> Names(const wxArrayString& paths) {
    std::vector<std::string> names;
    for (const wxString& path : paths) names.push_back(Str(path.AfterLast('/')));
    return names;
  }
  bool Logged(const wxString& line) const {
    return std::find(log.all.begin(), log.all.end(), line) != log.all.end();
  }

  ScratchFolder folder;
  LogCapture log;
};

TEST_F(SupportFolderListing, TakesTheFilesOfTheFolderItselfAndNothingThroughALinkOrBelow) {
  folder.Write("Plates.ini", "[Queue]\n");
  folder.Write(".Hidden.ini", "[Queue]\n");
  folder.Write("notes.txt", "not a queue");
  ASSERT_EQ(mkdir(At("A").fn_str(), 0755), 0);
  folder.Write("A/Default.ini", "[PrintParameters]\nNegate=1\nMirror=1\n");
  MakeSparse(At("Big.ini"), off_t(1) << 30);
  ASSERT_EQ(mkfifo(At("Pipe.ini").fn_str(), 0644), 0);
  // Two links to the folder itself: a walk that follows them never ends.
  Link(".", At("a"), geteuid());
  Link(".", At("b.ini"), geteuid());
  Link(At("Plates.ini"), At("Mine.ini"), geteuid());
  if (SomebodyElseCanBeOwner()) {
    Link(At("Plates.ini"), At("Theirs.ini"), kSomebodyElse);
    Link(At("Theirs.ini"), At("Chain.ini"), geteuid());  // one's own, but on to theirs
  }

  // One line for the listing: how many entries were passed over, and why,
  // the first of each kind named (the links in the order the folder lists
  // them). "a" is not named like a queue: passed over without a word.
  EXPECT_EQ(Names(List(".ini", TFolderLinks::Skip)), (std::vector<std::string>{".Hidden.ini", "Plates.ini"}));
  ASSERT_EQ(log.all.size(), 1u);
  const wxString line = log.all.front();
  const size_t links = SomebodyElseCanBeOwner() ? 4 : 2;
  EXPECT_TRUE(line.StartsWith(wxString::Format("The folder <%s> passes over %zu of its entries: <A> (not read: only "
                                               "the files directly in the folder are); <",
                                               folder.Path(), 3 + links)))
      << line;
  EXPECT_TRUE(line.Contains(wxString::Format("> and %zu others (symbolic links are not read here, only files); "
                                             "<Pipe.ini> (not a regular file); <Big.ini> (it holds 1073741824 bytes, "
                                             "more than such a file ever holds (at most 4194304)).",
                                             links - 1)))
      << line;
  EXPECT_FALSE(line.Contains("<a>")) << line;

  log.all.clear();
  std::vector<std::string> expected = {".Hidden.ini", "Mine.ini", "Plates.ini", "notes.txt"};
  EXPECT_EQ(Names(List("", TFolderLinks::OwnAndRoots)), expected);
  ASSERT_EQ(log.all.size(), 1u);
  // a and b.ini lead to the folder itself, Pipe.ini is a pipe.
  EXPECT_TRUE(log.all.front().Contains("> and 2 others (not a regular file)")) << log.all.front();
  if (SomebodyElseCanBeOwner()) {
    // Theirs.ini, and Chain.ini of one's own that leads on to theirs.
    EXPECT_TRUE(log.all.front().Contains("> and 1 other (<" + At("Theirs.ini") +
                                         "> is a symbolic link made by the user nobody)"))
        << log.all.front();
  }
}

// A folder that another member planted with folders by the thousand costs
// one line in the log, not one a folder, and the queue among them is read.
TEST_F(SupportFolderListing, ThousandsPassedOverMakeOneLine) {
  for (size_t i = 1; i < VARNIX_LISTING_MOST; ++i)
    ASSERT_EQ(mkdir(At(wxString::Format("%05zu.ini", i)).fn_str(), 0755), 0);
  folder.Write("Shop.ini", "[Queue]\n");
  EXPECT_EQ(Names(List(".ini", TFolderLinks::Skip)), std::vector<std::string>{"Shop.ini"});
  ASSERT_EQ(log.all.size(), 1u);
  EXPECT_TRUE(
      log.all.front().StartsWith(wxString::Format("The folder <%s> passes over 9999 of its entries: <", folder.Path())))
      << log.all.front();
  EXPECT_TRUE(log.all.front().EndsWith("> and 9998 others (not read: only the files directly in the folder are)."))
      << log.all.front();

  // One more: the folder holds more than one listing looks at.
  ASSERT_EQ(mkdir(At("00000.ini").fn_str(), 0755), 0);
  log.all.clear();
  List(".ini", TFolderLinks::Skip);
  ASSERT_EQ(log.all.size(), 1u);
  EXPECT_TRUE(log.all.front().StartsWith(wxString::Format(
      "The folder <%s> holds more than 10000 entries: only the first 10000 are read, and ", folder.Path())))
      << log.all.front();
}

TEST_F(SupportFolderListing, LooksAtABoundedNumberOfEntries) {
  for (size_t i = 0; i <= VARNIX_LISTING_MOST; ++i) {
    const int fd = open(At(wxString::Format("%05zu.thr", i)).fn_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(List("", TFolderLinks::Skip).size(), size_t(VARNIX_LISTING_MOST));
  EXPECT_EQ(log.all, std::vector<wxString>{"The folder <" + folder.Path() +
                                           "> holds more than 10000 entries: only the first 10000 are read."});
}

TEST_F(SupportFolderListing, AFolderThatCannotBeReadListsNothing) {
  EXPECT_TRUE(twListSupportFolder(At("none"), "", TFolderLinks::Skip).empty());
  folder.Write("file", "x");
  EXPECT_TRUE(twListSupportFolder(At("file"), "", TFolderLinks::Skip).empty());
}

// ---- the atomic save and links ----------------------------------------------------------

// In a folder that others may write, a save replaces a link there by the
// file, and what the link leads to stays as it was; in a folder only the
// process's user writes, the link is followed as before.
TEST(AtomicSaveAndLinks, ALinkInAFolderOthersMayWriteIsReplacedNotWrittenThrough) {
  ScratchFolder folder;
  const wxString important = folder.Write("important.txt", "the victim's own");
  ASSERT_EQ(chmod(important.fn_str(), 0600), 0);
  for (const mode_t shared : {mode_t(02775), mode_t(0757), mode_t(01777)}) {
    const wxString queues = folder.File(wxString::Format("Queues%o", unsigned(shared)).ToStdString());
    ASSERT_EQ(mkdir(queues.fn_str(), 0755), 0);
    ASSERT_EQ(chmod(queues.fn_str(), shared), 0);
    const wxString link = queues + "/Shop.ini";
    ASSERT_EQ(symlink(important.fn_str(), link.fn_str()), 0);
    CQueueDocument queue;
    queue.CreateNewQueue();
    ASSERT_TRUE(queue.SaveAs(link)) << std::oct << shared;
    EXPECT_EQ(ReadFileBytes(important), "the victim's own") << std::oct << shared;
    struct stat info;
    ASSERT_EQ(lstat(link.fn_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << std::oct << shared;
    ASSERT_EQ(stat(important.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "nothing of the link's target is taken over";

    // A link of one's own in a private folder that leads to such a link
    // ends there as well.
    ASSERT_EQ(symlink(important.fn_str(), (queues + "/Other.ini").fn_str()), 0);
    const wxString mine = folder.File(wxString::Format("mine%o.ini", unsigned(shared)).ToStdString());
    ASSERT_EQ(symlink((queues + "/Other.ini").fn_str(), mine.fn_str()), 0);
    ASSERT_EQ(twReplaceFile(Str(mine), "new", 3), 0);
    EXPECT_EQ(ReadFileBytes(important), "the victim's own");
    EXPECT_EQ(ReadFileBytes(queues + "/Other.ini"), "new");
    ASSERT_EQ(lstat(mine.fn_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the private link stays";
  }
}

// A name that another member chose cannot add a line of its own to the log
// when its save fails.
TEST(AtomicSaveAndLinks, AFailedSaveNamesTheFileEscaped) {
  ScratchFolder folder;
  LogCapture log;
  const wxString path = folder.File("gone/missing\nUnable to write file /forged: it was.ini");
  EXPECT_FALSE(twWriteFileAtomically(path, "x", 1));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors.front(), "Unable to write file " +
                                    folder.File("gone/missing\\nUnable to write file /forged: it was.ini") +
                                    ": No such file or directory");
}

}  // namespace
