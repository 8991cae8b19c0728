// The temporary folders that interpreter runs of a killed program left are
// removed at the next start; those of runs still going, other users',
// links and other names stay.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "RunFolders.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

TEST(RunFolders, OnlyTheUsersOwnFoldersThatNoRunHoldsAreRemoved) {
  ScratchHome folder;
  const std::string place = folder.File("tmp") + "/";
  ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
  // Left by a killed run, with what it held.
  ASSERT_EQ(mkdir((place + "orvogs-Ab3xYz").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((place + "orvogs-Ab3xYz/scratch").c_str(), 0700), 0);
  WriteFile(place + "orvogs-Ab3xYz/scratch/lll", "page");
  // Held by a run that goes on.
  ASSERT_EQ(mkdir((place + "orvogs-held00").c_str(), 0700), 0);
  const int held = open((place + "orvogs-held00").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // A link of that name, and a name of another kind.
  ASSERT_EQ(mkdir(folder.File("elsewhere").c_str(), 0755), 0);
  WriteFile(folder.File("elsewhere/precious"), "keep");
  ASSERT_EQ(symlink(folder.File("elsewhere").c_str(), (place + "orvogs-link00").c_str()), 0);
  ASSERT_EQ(mkdir((place + "orvogs-longer00").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((place + "mine").c_str(), 0700), 0);
  // Another user's (a number nobody has).
  ASSERT_EQ(mkdir((place + "orvogs-theirs").c_str(), 0700), 0);
  if (geteuid() == 0) ASSERT_EQ(chown((place + "orvogs-theirs").c_str(), 54321, 54321), 0);

  wxLogBuffer* lines = new wxLogBuffer;
  wxLog* previous = wxLog::SetActiveTarget(lines);
  RemoveStaleRunFolders(place);
  const wxString logged = lines->GetBuffer();
  wxLog::SetActiveTarget(previous);
  delete lines;

  EXPECT_FALSE(Exists(place + "orvogs-Ab3xYz"));
  EXPECT_TRUE(logged.Contains("The temporary folder <" + folder.File("tmp") +
                              "/orvogs-Ab3xYz> of an interpreter run that did not end was removed."))
      << logged;
  EXPECT_TRUE(Exists(place + "orvogs-held00"));
  EXPECT_TRUE(Exists(place + "orvogs-link00"));
  EXPECT_EQ(ReadAll(folder.File("elsewhere/precious")), "keep");
  EXPECT_TRUE(Exists(place + "orvogs-longer00"));
  EXPECT_TRUE(Exists(place + "mine"));
  if (geteuid() == 0) EXPECT_TRUE(Exists(place + "orvogs-theirs"));

  // Once its run has ended (or was killed), it goes too.
  close(held);
  RemoveStaleRunFolders(place);
  EXPECT_FALSE(Exists(place + "orvogs-held00"));
}

}  // namespace
