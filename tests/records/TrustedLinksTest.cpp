// The one rule of following symbolic links, as the reads of files others
// may have left, the atomic save and the walk along a path that follows no
// link all apply it: a link is followed only when the process's user or
// root made it and it lies in a folder that one of them owns and that
// nobody else may write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "SupportFileRead.h"
#include "TestSupport.h"
#include "TrustedLinks.h"
#include "nofollowpath.h"

namespace {

// An unprivileged user that owns what a test plants as somebody else's
// (nobody).
constexpr uid_t kSomebodyElse = 65534;

const std::string kTargetBytes = "the target's own";

bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

struct LinkCase {
  const char* what;
  mode_t folderMode;           // of the folder that holds the link
  bool folderIsSomebodyElses;
  bool linkIsSomebodyElses;
  bool followed;
  TSupportFileStatus refusal;  // what a read says when the link is not followed
};

const LinkCase kLinkCases[] = {
    {"the user's link in the user's own folder", 0755, false, false, true, TSupportFileStatus::Read},
    {"the user's link in a folder the group shares", 02775, false, false, false,
     TSupportFileStatus::LinkWhereOthersWrite},
    {"the user's link in a folder everybody may write", 0757, false, false, false,
     TSupportFileStatus::LinkWhereOthersWrite},
    {"the user's link in a sticky folder like /tmp", 01777, false, false, false,
     TSupportFileStatus::LinkWhereOthersWrite},
    {"the user's link in another user's folder", 0755, true, false, false, TSupportFileStatus::LinkWhereOthersWrite},
    {"another user's link in the user's own folder", 0755, false, true, false, TSupportFileStatus::ForeignLink},
    {"another user's link in a folder the group shares", 02775, false, true, false, TSupportFileStatus::ForeignLink},
};

// Each case: a file and a folder in a private place, and links to them in
// a folder of the case's kind.
TEST(TrustedLinks, ReadsSavesAndWalksFollowALinkOnlyWhereTheRuleTrustsIt) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    if ((c.folderIsSomebodyElses || c.linkIsSomebodyElses) && geteuid() != 0) {
      std::cerr << "skipped without root (planting another user's link or folder): " << c.what << "\n";
      continue;
    }
    ScratchFolder scratch;
    const std::string target = scratch.Write("private/target.txt", kTargetBytes);
    const std::string targetFolder = scratch.File("private/inner");
    ASSERT_EQ(mkdir(targetFolder.c_str(), 0700), 0);
    const std::string place = scratch.File("place");
    ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
    const std::string link = place + "/link.ini";
    const std::string folderLink = place + "/inner";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink(targetFolder.c_str(), folderLink.c_str()), 0);
    if (c.linkIsSomebodyElses) {
      ASSERT_EQ(lchown(link.c_str(), kSomebodyElse, gid_t(-1)), 0);
      ASSERT_EQ(lchown(folderLink.c_str(), kSomebodyElse, gid_t(-1)), 0);
    }
    if (c.folderIsSomebodyElses) {
      ASSERT_EQ(chown(place.c_str(), kSomebodyElse, gid_t(-1)), 0);
    }
    ASSERT_EQ(chmod(place.c_str(), c.folderMode), 0);

    // The walk along a path that follows only such links.
    const int placeFd = open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(placeFd, 0);
    const int inner = nofollow_open_folder(placeFd, "inner", 1, 0, nullptr);
    const int walkError = errno;
    EXPECT_EQ(inner >= 0, c.followed);
    if (inner >= 0) {
      close(inner);
    } else {
      EXPECT_EQ(walkError, ELOOP);
    }
    close(placeFd);

    // A read.
    const TSupportFileRead read = twReadSupportFile(link);
    if (c.followed) {
      EXPECT_EQ(read.status, TSupportFileStatus::Read);
      EXPECT_EQ(read.bytes, kTargetBytes);
    } else {
      EXPECT_EQ(read.status, c.refusal);
      EXPECT_EQ(read.linkPath, link);
      EXPECT_EQ(read.linkOwner, c.linkIsSomebodyElses ? kSomebodyElse : geteuid());
      EXPECT_TRUE(read.bytes.empty());
    }

    // A save: through the link, or in its place.
    EXPECT_EQ(twSaveWouldReplaceSomething(link), c.followed);
    ASSERT_EQ(twReplaceFile(link, "saved", 5), 0);
    EXPECT_EQ(ReadFileBytes(target), c.followed ? "saved" : kTargetBytes);
    EXPECT_EQ(IsLink(link), c.followed);
    if (!c.followed) {
      EXPECT_EQ(ReadFileBytes(link), "saved");
    }
  }
}

// Links that lead to links: as many as the system follows on a path, and
// one more is refused by the read and the save alike, which then leave
// everything as it was.
TEST(TrustedLinks, AtMostFortyLinksAreFollowed) {
  for (const int links : {kMostLinksFollowed, kMostLinksFollowed + 1}) {
    SCOPED_TRACE(links);
    ScratchFolder scratch;
    const std::string file = scratch.Write("file.txt", kTargetBytes);
    std::string next = file;
    for (int i = links; i >= 1; --i) {
      const std::string link = scratch.File("link" + std::to_string(i));
      ASSERT_EQ(symlink(next.c_str(), link.c_str()), 0);
      next = link;
    }
    const std::string first = next;
    const bool followed = links <= kMostLinksFollowed;

    const TSupportFileRead read = twReadSupportFile(first);
    EXPECT_EQ(read.status, followed ? TSupportFileStatus::Read : TSupportFileStatus::Unreadable);
    EXPECT_EQ(read.error, followed ? 0 : ELOOP);

    EXPECT_EQ(twReplaceFile(first, "saved", 5), followed ? 0 : ELOOP);
    EXPECT_EQ(ReadFileBytes(file), followed ? "saved" : kTargetBytes);
    EXPECT_TRUE(IsLink(first));
  }
}

}  // namespace
