// The program itself, started as a print shop's users start it, on a spool
// folder as the queue tools make it: killed in the middle of a job, told to
// end by a signal, started again, and run by two members of the group on
// one printer. Each test waits for what the program writes (its log, its
// folders), never for a fixed time.
#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadJobs.h"
#include "RoadProcessSupport.h"
#include "TestUsers.h"

namespace {

using namespace roadtest;

TEST(RoadProcess, AKilledRipLeavesNoHalfDoneJobAndTheNextStartSetsItsJobsAsideAndSaysSo) {
  Shop shop;
  Rip rip(shop, "home");
  rip.Start();
  shop.Print("first.ps", roadtest::EndlessThirdPagePostScript());
  shop.Print("second.ps", roadtest::EndlessThirdPagePostScript());
  // In the middle of one job, with the other taken and waiting.
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2") && shop.Waiting().empty(); })) << rip.Log();
  ASSERT_EQ(Entries(rip.Temporary(), "orvogs-").size(), 1u) << "the run's temporary folder";
  rip.Signal(SIGKILL);
  ASSERT_EQ(rip.Ended(), 128 + SIGKILL);
  const std::string running = rip.Running();
  ASSERT_EQ(Entries(rip.Jobs(running + "[Default]"), "Page"), (std::vector<std::string>{"Page_0001", "Page_0002"}))
      << "two pages of five would look like a job";

  rip.Start();
  const std::string told = "2 jobs of the printer <Press1> were left unfinished by a RIP that did not quit. They were "
                           "set aside in <" + shop.Spool(".failed/") + ">.";
  ASSERT_TRUE(WaitFor([&] { return rip.Logged(told); })) << rip.Log();
  EXPECT_EQ(Entries(shop.Spool(".failed")), (std::vector<std::string>{"first.ps", "second.ps"}));
  EXPECT_TRUE(Entries(shop.Spool(".ripping")).empty());
  struct stat info;
  ASSERT_EQ(stat(shop.Spool(".failed").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 02770u);
  EXPECT_TRUE(Entries(rip.Jobs()).empty()) << "nothing half done is listed";
  EXPECT_TRUE(rip.Logged("The job folder <" + rip.Jobs(running + "[Default]") + "> held what a run that did not end"));
  EXPECT_TRUE(Entries(rip.Temporary(), "orvogs-").empty());

  // Told to end while the box that says so is open: it quits in order.
  rip.Signal(SIGTERM);
  EXPECT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_TRUE(rip.Logged("The RIP was told to end (signal 15")) << rip.Log();
  EXPECT_EQ(LinesWith(rip.Log(), told), 1u) << "said once";
}

TEST(RoadProcess, ASignalToEndPutsTheJobsBackAndTheNextStartTakesThemAgain) {
  Shop shop;
  Rip rip(shop, "home");
  rip.Start();
  const std::vector<std::string> jobs = {"first.ps", "second.ps", "third.ps"};
  for (const std::string& name : jobs) shop.Print(name, roadtest::EndlessThirdPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2") && shop.Waiting().empty(); })) << rip.Log();
  rip.Signal(SIGTERM);
  ASSERT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_EQ(shop.Waiting(), jobs) << "all back in the spool folder";
  EXPECT_TRUE(Entries(shop.Spool(".ripping")).empty());
  EXPECT_FALSE(Exists(shop.Spool(".failed")));
  EXPECT_TRUE(Entries(rip.Jobs()).empty()) << "the stopped job left no output";
  EXPECT_EQ(LinesWith(rip.Log(), "did not end before the RIP quit"), 3u) << rip.Log();

  // Taken again, as new.
  rip.Start();
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2", 2) && shop.Waiting().empty(); })) << rip.Log();
  EXPECT_FALSE(Exists(shop.Spool(".failed")));
  rip.Signal(SIGINT);
  ASSERT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_EQ(shop.Waiting(), jobs);
}

TEST(RoadProcess, TwoMembersRipsTakeAPrintersFolderOneAtATime) {
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  Shop shop;
  Rip first(shop, "root-home");
  first.Start();
  ASSERT_TRUE(WaitFor([&] { return Exists(shop.Spool(".ripping")); }));
  Rip second(shop, "desk-home", desktop);
  second.Start();
  const std::string held = "The spool folder <" + shop.SpoolFolder() + "> of the printer <Press1> is used by the RIP "
                           "of the user root: its jobs are rasterised there.";
  ASSERT_TRUE(WaitFor([&] { return second.Logged(held); })) << second.Log() << second.Output();

  for (const char* name : {"a.ps", "b.ps", "c.ps"}) shop.Print(name, roadtest::TwoPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return first.Logged("Ripping done!", 3); })) << first.Log();
  EXPECT_EQ(Entries(first.Jobs()), (std::vector<std::string>{"a.ps[Default]", "b.ps[Default]", "c.ps[Default]"}));
  EXPECT_TRUE(Entries(second.Jobs()).empty()) << "the jobs never split between the two";
  EXPECT_EQ(LinesWith(second.Log(), held), 1u) << "said once, not at every look";

  // The first quits: the second takes the folder within a look.
  first.Signal(SIGTERM);
  ASSERT_EQ(first.Ended(), 0) << first.Output();
  ASSERT_TRUE(WaitFor([&] { return second.Logged("is free again: its jobs are taken by this RIP."); }))
      << second.Log();
  shop.Print("d.ps", roadtest::TwoPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return second.Logged("Ripping done!"); })) << second.Log();
  EXPECT_EQ(Entries(second.Jobs()), std::vector<std::string>{"d.ps[Default]"});
  struct stat info;
  ASSERT_EQ(stat(shop.Spool(".ripping").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, desktop->uid);
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Ended(), 0) << second.Output();
}

}  // namespace
