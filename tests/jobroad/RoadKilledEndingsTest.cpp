// The program itself killed between the steps of a job's ending (its test
// seam "/DEBUG/KillBeforeJobEndStep" sends it SIGKILL there, as a power cut
// would end it), then started again: the spooled job is either finished,
// its whole output listed, or still waiting, its file kept to be printed
// again, with nothing half done listed. (An abort, which only the window
// starts, takes the same steps: tests/jobroad/RoadTest.)
#include <signal.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadJobs.h"
#include "RoadProcessSupport.h"
#include "SmallDisk.h"

namespace {

using namespace roadtest;

struct KilledEnding {
  const char* ending;
  int step;
  // What the next start finds: the job's whole output listed (else none
  // of it), and its file kept in ".failed" (else gone).
  bool listed;
  bool kept;
};

std::ostream& operator<<(std::ostream& out, const KilledEnding& c) { return out << c.ending << " " << c.step; }

class RoadKilledEndings : public ::testing::TestWithParam<KilledEnding> {};

std::string JobFor(const std::string& ending) {
  if (ending == "failed") return OnePageThenAnErrorPostScript();
  if (ending == "cut-short") return EndlessThirdPagePostScript();
  return TwoPagePostScript();
}

TEST_P(RoadKilledEndings, TheNextStartFindsTheJobFinishedOrStillWaiting) {
  const KilledEnding& c = GetParam();
  Shop shop;
  Rip rip(shop, "home");
  // The job folder of a run that fails for a reason outside the job lies
  // on a full disk.
  std::unique_ptr<SmallDisk> disk;
  if (std::string(c.ending) == "folder-failed") {
    disk = std::make_unique<SmallDisk>(rip.Jobs(), 512);
    if (!disk->Mounted()) GTEST_SKIP() << disk->Why();
    ASSERT_TRUE(disk->Fill());
  }
  rip.WriteSettings("KillBeforeJobEndStep=" + std::string(c.ending) + " " + std::to_string(c.step) + "\n");
  rip.Start();
  shop.Print("job.ps", JobFor(c.ending));
  if (std::string(c.ending) == "cut-short") {
    ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2"); })) << rip.Log();
    rip.Signal(SIGTERM);
  }
  ASSERT_EQ(rip.Ended(), 128 + SIGKILL) << rip.Output() << rip.Log();
  ASSERT_NE(rip.Output().find("killed before step " + std::to_string(c.step) + " of the ending " + c.ending),
            std::string::npos)
      << rip.Output();
  if (disk) disk->Free();

  // Started again: once a new job has gone through, the start has dealt
  // with what the killed run left.
  rip.WriteSettings();
  rip.Start();
  shop.Print("after.ps", TwoPagePostScript());
  ASSERT_TRUE(WaitFor([&] {
    return FilesEndingIn(rip.Jobs("after.ps[Default]"), ".tif").size() == 4 &&
           Entries(rip.Jobs("after.ps[Default]"), ".unfinished-").empty();
  })) << rip.Log();
  rip.Signal(SIGTERM);
  ASSERT_EQ(rip.Ended(), 0) << rip.Output();

  const std::string folder = rip.Jobs("job.ps[Default]");
  if (c.listed) {
    EXPECT_EQ(FilesEndingIn(folder, ".tif").size(), 4u) << "the whole job";
    EXPECT_TRUE(Entries(folder, ".unfinished-").empty());
  } else {
    EXPECT_FALSE(Exists(folder)) << "what the run had written is no job";
  }
  EXPECT_EQ(Exists(shop.Spool(".failed/job.ps")), c.kept);
  EXPECT_FALSE(Exists(shop.Spool(".ripping/job.ps")));
  EXPECT_FALSE(Exists(shop.Spool("job.ps")));
  // Whatever a kill left in ".ripping" was set aside with a word.
  if (c.kept) EXPECT_TRUE(rip.Logged("were left unfinished by a RIP that did not quit") ||
                          rip.Logged("was left unfinished by a RIP that did not quit"))
      << rip.Log();
}

// Before the first step the job is still waiting; between the steps it is
// waiting still, or (done) finished with its output. A done job killed
// after its output became whole is listed, and its file is kept too: the
// next start cannot tell that it had gone through.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, RoadKilledEndings,
    ::testing::Values(KilledEnding{"done", 1, false, true}, KilledEnding{"done", 2, true, true},
                      KilledEnding{"failed", 1, false, true}, KilledEnding{"failed", 2, false, true},
                      KilledEnding{"folder-failed", 1, false, true}, KilledEnding{"folder-failed", 2, false, true},
                      KilledEnding{"cut-short", 1, false, true}, KilledEnding{"cut-short", 2, false, true}),
    [](const ::testing::TestParamInfo<KilledEnding>& info) {
      std::string name = std::string(info.param.ending) + "_before_step_" + std::to_string(info.param.step);
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

}  // namespace
