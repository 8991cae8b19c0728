// A printer removed by root (orvoprnremc, as the Printers Manager, the
// uninstaller and its commands for root run it) while another member's RIP
// takes its jobs: the jobs left in its spool folder go with it, as CUPS
// drops a deleted queue's jobs, and the RIP stops watching the folder and
// makes nothing there again. The real tools against a private cupsd, the
// real program run by a second member of the group.
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PrivateCupsd.h"
#include "RoadJobs.h"
#include "RoadProcessSupport.h"
#include "TestUsers.h"

namespace {

namespace fs = std::filesystem;
using namespace roadtest;
using varnix::testing::PrivateCupsd;

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(RoadPrinterGone, RootRemovesAPrinterWithItsJobsWhileAMembersRipTakesThem) {
  const std::string skip = PrivateCupsd::ShouldSkip();
  if (!skip.empty()) GTEST_SKIP() << skip;
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  PrivateCupsd cups(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
  ASSERT_TRUE(cups.Start(&why)) << why;
  const std::string press1 = cups.SpoolParent() + "/Press1", press2 = cups.SpoolParent() + "/Press2";
  Shop shop(cups.Support(), press1);
  auto added = cups.Run(ORVOPRNADDC_PROGRAM, {"Press1", "0", "Default", press1 + "/"});
  ASSERT_EQ(added.status, 0) << added.output;

  Rip member(shop, "desk-home", desktop);
  member.Start();
  // The member's RIP rasterises one job, and one it set aside earlier lies
  // in ".failed", beside a link another member left there.
  shop.Print("running.ps", EndlessThirdPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return member.Logged("End of Page #2"); })) << member.Log() << member.Output();
  const std::string outside = shop.Path("outside.ps");
  guitest::WriteFile(outside, "somebody's own");
  guitest::WriteFile(shop.Spool(".failed/earlier.ps"), "%!PS\n");
  fs::create_symlink(outside, shop.Spool(".failed/linked.ps"));
  shop.Print("waiting.ps", TwoPagePostScript());

  const auto removed = cups.Run(ORVOPRNREMC_PROGRAM, {"Press1"});
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_TRUE(cups.Printers().empty());
  EXPECT_TRUE(NamesIn(press1).empty()) << "the jobs went with the printer";
  EXPECT_EQ(guitest::ReadFile(outside), "somebody's own") << "no link is followed";

  // Another printer added: once the member's RIP watches its folder, it
  // has followed the list past the removal, and the old folder's watcher
  // is gone without having made anything there again.
  added = cups.Run(ORVOPRNADDC_PROGRAM, {"Press2", "0", "Default", press2 + "/"});
  ASSERT_EQ(added.status, 0) << added.output;
  ASSERT_TRUE(WaitFor([&] { return Exists(press2 + "/.ripping"); })) << member.Log();
  EXPECT_TRUE(NamesIn(press1).empty());
  // Its watcher saw the printer gone before the RIP followed the list, or
  // the RIP followed it first; either way it said so once at the most.
  EXPECT_LE(LinesWith(member.Log(), "The printer <Press1> is no longer in the printer list: its spool folder <" +
                                        press1 + "/> is not watched any more."),
            1u);

  // Its quit leaves nothing there either: the job it was rasterising came
  // from a printer that is gone.
  member.Signal(SIGTERM);
  ASSERT_EQ(member.Ended(), 0) << member.Output();
  EXPECT_TRUE(NamesIn(press1).empty());
  EXPECT_TRUE(fs::is_directory(press1)) << "the folder stays";
  EXPECT_FALSE(Exists(member.Jobs("running.ps[Default]"))) << "a job cut short leaves no output";
}

}  // namespace
