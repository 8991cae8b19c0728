// The one bounded listing of a folder, which every program and library
// lists through, and the removal of a folder tree that goes through a
// folder larger than one listing in rounds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "folderlisting.h"
#include "nofollowpath.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder holding count empty files "0", "1", ..., held open.
class ListedFolder {
public:
  explicit ListedFolder(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const int fd = open(scratch_.File(std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      EXPECT_GE(fd, 0);
      close(fd);
    }
    fd_ = open(scratch_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
  }
  ~ListedFolder() { close(fd_); }
  ListedFolder(const ListedFolder&) = delete;
  ListedFolder& operator=(const ListedFolder&) = delete;

  int Fd() const { return fd_; }
  const ScratchFolder& Scratch() const { return scratch_; }

private:
  ScratchFolder scratch_;
  int fd_ = -1;
};

TEST(FolderListing, TellsAtMostTheBoundAndWhetherThereWasMore) {
  const struct {
    size_t entries;
    size_t most;
    size_t told;
    bool cut;
  } cases[] = {
      {0, 3, 0, false}, {2, 3, 2, false}, {3, 3, 3, false}, {4, 3, 3, true}, {50, 3, 3, true}, {5, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, at most " + std::to_string(c.most));
    const ListedFolder folder(c.entries);
    const varnix::FolderListing listing = varnix::ListFolder(folder.Fd(), c.most);
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(listing.names.size(), c.told);
    EXPECT_EQ(listing.cut, c.cut);
    // Never "." or "..", each name once, each one of the folder's.
    std::vector<std::string> names = listing.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) EXPECT_TRUE(fs::exists(folder.Scratch().File(name))) << name;
  }
}

TEST(FolderListing, TheDefaultBoundIsTenThousand) {
  const ListedFolder folder(VARNIX_LISTING_MOST + 1);
  const varnix::FolderListing listing = varnix::ListFolder(folder.Fd());
  EXPECT_EQ(listing.names.size(), 10000u);
  EXPECT_TRUE(listing.cut);
}

// The caller's descriptor keeps its place, so that two listings through it
// (one inside another's callback, as a removal nests them) both see the
// whole folder; the one told may remove the entry it is told; a nonzero
// answer ends the listing.
TEST(FolderListing, ListsThroughItsOwnDescriptorAndMayRemoveAndStop) {
  const ListedFolder folder(5);
  struct Nested {
    int fd;
    size_t inner = 0;
  } nested{folder.Fd()};
  int cut = 1;
  EXPECT_EQ(varnix_list_folder(
                folder.Fd(), 10,
                [](void* context, int, const char*) {
                  auto* n = static_cast<Nested*>(context);
                  n->inner += varnix::ListFolder(n->fd).names.size();
                  return 0;
                },
                &nested, &cut),
            0);
  EXPECT_EQ(nested.inner, 25u);
  EXPECT_EQ(cut, 0);

  size_t told = 0;
  EXPECT_EQ(varnix_list_folder(
                folder.Fd(), 10,
                [](void* context, int fd, const char* name) {
                  EXPECT_EQ(unlinkat(fd, name, 0), 0) << name;
                  return ++*static_cast<size_t*>(context) == 2 ? 1 : 0;
                },
                &told, nullptr),
            0);
  EXPECT_EQ(told, 2u);
  EXPECT_EQ(varnix::ListFolder(folder.Fd()).names.size(), 3u);
}

TEST(FolderListing, WhatCannotBeListedSaysWhy) {
  ScratchFolder scratch;
  const std::string file = scratch.Write("file", "x");
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(varnix::ListFolder(fd).error, ENOTDIR);
  close(fd);
  EXPECT_EQ(varnix::ListFolderAt(scratch.File("missing")).error, ENOENT);
  EXPECT_TRUE(varnix::ListFolderAt(scratch.File("missing")).names.empty());
}

// A tree whose folder holds more than one listing looks at goes whole: the
// removal lists it again for what the rounds before left.
TEST(FolderListing, ARemovalGoesThroughALargerFolderInRounds) {
  ScratchFolder scratch;
  const std::string crowded = scratch.File("tree/crowded");
  fs::create_directories(crowded);
  for (size_t i = 0; i < 2 * VARNIX_LISTING_MOST + 5; ++i) {
    const int fd = open((crowded + "/" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  const int fd = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(nofollow_remove_tree(fd, "tree", nullptr, nullptr), 0);
  close(fd);
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.File("tree"))));
}

}  // namespace
