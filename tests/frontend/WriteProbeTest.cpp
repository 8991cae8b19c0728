// Whether a folder can take data, asked after a failed run: a full disk
// and a folder that may not be written are told from a folder that takes
// data, on a real small file system and a real frozen folder.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "FrozenFolder.h"
#include "SmallDisk.h"
#include "ScratchFolder.h"
#include "TextFiles.h"
#include "WriteProbe.h"

namespace {

using orvogs::WhyFolderTakesNoData;

TEST(WriteProbe, AFullDiskAndAFolderThatMayNotBeWrittenAreToldWithTheirReason) {
  ScratchHome folder;
  EXPECT_EQ(WhyFolderTakesNoData(folder.Path()), "");
  EXPECT_EQ(WhyFolderTakesNoData(folder.File("missing")), std::strerror(ENOENT));

  const std::string frozen = folder.File("frozen");
  ASSERT_EQ(mkdir(frozen.c_str(), 0755), 0);
  {
    FrozenFolder freeze(frozen);
    if (freeze.Frozen()) {
      const std::string why = WhyFolderTakesNoData(frozen);
      EXPECT_TRUE(why == std::strerror(EPERM) || why == std::strerror(EACCES)) << why;
    }
  }
  EXPECT_EQ(WhyFolderTakesNoData(frozen), "");

  SmallDisk disk(folder.File("small"), 256);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  EXPECT_EQ(WhyFolderTakesNoData(folder.File("small")), "");
  ASSERT_TRUE(disk.Fill());
  EXPECT_EQ(WhyFolderTakesNoData(folder.File("small")), std::strerror(ENOSPC));
  disk.Free();
  EXPECT_EQ(WhyFolderTakesNoData(folder.File("small")), "") << "the probe leaves nothing behind";
}

}  // namespace
