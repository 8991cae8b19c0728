// What the uninstaller does for each tick, without its window: which
// programs it starts with administrator rights (a recording launcher
// stands in for pkexec and does to the printer list what orvoprnremc
// does), in which order, what a refused right stops, and what the closing
// message is to name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CleanApp.h"
#include "RecordingLauncher.h"
#include "UninstallWorld.h"
#include "Uninstaller.h"
#include "printerdesc.h"

namespace {

using namespace uninstalltest;
using varnix::LaunchResult;
using varnix::RecordingLauncher;

std::vector<std::string> Lines(const wxArrayString& lines) {
  std::vector<std::string> result;
  for (const wxString& line : lines) result.push_back(line.utf8_string());
  return result;
}

class UninstallerLogicTest : public ::testing::Test {
 protected:
  UninstallerLogicTest()
      : scratch("uninstall"),
        world(scratch.Path()),
        list(world.Support() + "printerdesc"),
        // Removes the printers from the list as orvoprnremc does, except
        // those it is told to keep, for which it says what CUPS said.
        launcher([this](const RecordingLauncher::Start& start) {
          std::string reasons;
          if (start.program == world.Support() + "orvoprnremc")
            for (const std::string& name : start.arguments) {
              if (std::find(kept.begin(), kept.end(), name) == kept.end())
                printerdesc_remove(list.c_str(), name.c_str(), nullptr);
              else
                reasons += "orvoprnremc: " + name + ": CUPS did not remove the printer " + name + "\n";
            }
          return RecordingLauncher::Finished(reasons.empty() ? 0 : 255, reasons);
        }) {
    world.MakeUserFiles();
    world.MakeQueueFiles();
    WriteProgram(world.Support() + "orvoprnremc");
    WriteProgram(world.Helpers() + "rmprog");
    WriteProgram(world.Helpers() + "rmqueues");
    for (const char* name : {"Press1", "Press2", "Offset"}) {
      const std::string folder = Spool(name);
      const printerdesc_entry entry = {const_cast<char*>(name), 0, const_cast<char*>("Offset Plates"),
                                       const_cast<char*>(folder.c_str())};
      printerdesc_append(list.c_str(), &entry);
      Write(folder + "job.ps");
      Write(folder + ".ripping/taken.ps");
    }
  }

  std::string Spool(const std::string& name) const { return world.SpoolParent() + "/" + name + "/"; }
  CleanOutcome Remove(const CleanSelection& selection) {
    CUninstaller uninstaller(world.Places(), launcher);
    return uninstaller.Remove(selection);
  }
  std::vector<std::string> Programs() const {
    std::vector<std::string> programs;
    for (const auto& start : launcher.Starts()) programs.push_back(start.program);
    return programs;
  }
  std::string Remc() const { return world.Support() + "orvoprnremc"; }
  std::string Rmprog() const { return world.Helpers() + "rmprog"; }
  std::string Rmqueues() const { return world.Helpers() + "rmqueues"; }

  ScratchFolder scratch;
  UninstallWorld world;
  std::string list;
  std::vector<std::string> kept;
  RecordingLauncher launcher;
};

// Each tick starts its programs, in an order that lets each find what it
// removes; orvoprnremc has no printer to remove here.
TEST_F(UninstallerLogicTest, EachTickStartsItsProgramsInOrder) {
  WriteText(list, "");
  const std::vector<std::pair<CleanSelection, std::vector<std::string>>> cases = {
      {Ticks(true, false, false, false), {Rmprog()}},
      {Ticks(false, true, false, false), {Rmqueues()}},
      // The queue files go first, so that the program's removal finds
      // their folder empty and takes it too.
      {Ticks(true, true, true, true), {Rmqueues(), Rmprog()}},
      {Ticks(false, false, true, false), {}},
      {Ticks(false, false, false, true), {}},
  };
  for (const auto& [ticks, expected] : cases) {
    RecordingLauncher fresh;
    CUninstaller uninstaller(world.Places(), fresh);
    EXPECT_FALSE(uninstaller.Remove(ticks).notGranted);
    std::vector<std::string> programs;
    for (const auto& start : fresh.Starts()) {
      programs.push_back(start.program);
      EXPECT_TRUE(start.arguments.empty()) << start.program << " takes no arguments";
    }
    EXPECT_EQ(programs, expected);
  }
}

// The jobs in the printers' spool folders go with the printers, in
// orvoprnremc, as root (tests/tools, and the dialog's tests with the real
// tools): the uninstaller touches no spool folder itself, whose files are
// lp's and other members'.
TEST_F(UninstallerLogicTest, EveryPrinterGoesInOneRunOfTheToolThatTakesTheirJobs) {
  const CleanOutcome outcome = Remove(Ticks(true, false, false, false));
  EXPECT_FALSE(outcome.notGranted);
  EXPECT_EQ(Lines(outcome.notRemoved), std::vector<std::string>{});
  ASSERT_EQ(launcher.Starts().size(), 2u);
  EXPECT_EQ(launcher.Starts()[0].program, Remc());
  EXPECT_EQ(launcher.Starts()[0].arguments, (std::vector<std::string>{"Press1", "Press2", "Offset"}));
  EXPECT_EQ(launcher.Starts()[1].program, Rmprog());
  EXPECT_EQ(ReadText(list), "");
  for (const char* name : {"Press1", "Press2", "Offset"}) EXPECT_EQ(Tree(Spool(name)).size(), 3u) << name;
  // The application's removal leaves the user's jobs, queues and settings.
  EXPECT_TRUE(fs::exists(world.SettingsFile()));
  EXPECT_TRUE(world.UserJobsLeft());
  EXPECT_EQ(world.QueueFolder().size(), 3u);
}

const char* const kProgramStays =
    "The program files: they stay as long as the printers above do, which need them. Uninstall again once the "
    "printers can be removed.";

// A printer that CUPS kept is named with the tool's reason, and the
// program stays for it: its filter to print, the tools to remove it later.
TEST_F(UninstallerLogicTest, PrintersThatStayAreNamedAndKeepTheProgram) {
  kept = {"Press2"};
  WriteText(list, "Press1\n0\nQ\n" + Spool("Press1") + "\nPress2\n0\nQ\n" + Spool("Press2") +
                      "\nOffset\n0\nQ\n" + Spool("Press2") + "\n");
  CleanOutcome outcome = Remove(Ticks(true, false, false, false));
  const std::vector<std::string> stayed = {"orvoprnremc: Press2: CUPS did not remove the printer Press2",
                                           "Printer Press2", kProgramStays};
  EXPECT_EQ(Lines(outcome.notRemoved), stayed);
  EXPECT_TRUE(outcome.printersStay);
  EXPECT_EQ(Programs(), std::vector<std::string>{Remc()});

  // Once it can be removed, the next run takes it and the program.
  kept.clear();
  outcome = Remove(Ticks(true, false, false, false));
  EXPECT_EQ(Lines(outcome.notRemoved), std::vector<std::string>{});
  EXPECT_EQ(Programs(), (std::vector<std::string>{Remc(), Remc(), Rmprog()}));
  EXPECT_EQ(ReadText(list), "");
}

// Without pkexec nothing runs with administrator rights: the closing
// message says what is missing and gives the commands for root, in the
// order in which they work, in place of a "could not be started" for each.
TEST_F(UninstallerLogicTest, WithoutPkexecTheCommandsForRootAreGiven) {
  LaunchResult noPkexec;
  noPkexec.pkexecMissing = true;
  RecordingLauncher withoutPkexec([&](const RecordingLauncher::Start&) { return noPkexec; });
  CUninstaller uninstaller(world.Places(), withoutPkexec);
  const CleanOutcome outcome = uninstaller.Remove(Ticks(true, true, false, false));
  EXPECT_FALSE(outcome.notGranted);
  // The support folder's path holds a blank: quoted for the shell. The
  // removal programs take no arguments.
  const std::vector<std::string> commands = {"'" + Remc() + "' Press1 Press2 Offset", Rmqueues(), Rmprog()};
  EXPECT_EQ(outcome.rootCommands, commands);
  const std::vector<std::string> stayed = {"Printer Press1", "Printer Press2", "Printer Offset",
                                           world.Support() + "Queues/Default.ini",
                                           world.Support() + "Queues/Offset Plates.ini"};
  EXPECT_EQ(Lines(outcome.notRemoved), stayed);
  const wxString message = twClosingMessage(outcome);
  EXPECT_FALSE(message.Contains("could not be started")) << message;
  EXPECT_TRUE(message.StartsWith("These could not be removed:\n\nPrinter Press1\n")) << message;
  EXPECT_TRUE(message.EndsWith(
      "pkexec, the program that gains administrator rights, is missing (Debian package \"pkexec\", with a polkit "
      "authentication agent on the desktop). Install it and uninstall again, or run these commands as root, in "
      "this order:\n\n" +
      wxString::FromUTF8(commands[0] + "\n" + commands[1] + "\n" + commands[2])))
      << message;
  // Nothing of the spool folders went either.
  EXPECT_EQ(Tree(Spool("Press1")).size(), 3u);
}

TEST_F(UninstallerLogicTest, ARefusedRightStopsBeforeTheUsersOwnFiles) {
  const std::string printers = ReadText(list);
  launcher.Queue(RecordingLauncher::NotGranted());
  CleanOutcome outcome = Remove(Ticks(true, true, true, true));
  EXPECT_TRUE(outcome.notGranted);
  EXPECT_EQ(Programs(), std::vector<std::string>{Remc()});
  EXPECT_EQ(ReadText(list), printers);
  EXPECT_TRUE(fs::exists(world.SettingsFile()));
  EXPECT_TRUE(world.UserJobsLeft());
  EXPECT_EQ(Tree(Spool("Press1")).size(), 3u);

  // Refused at the program's removal: the printers went, nothing of the
  // user's did.
  WriteText(list, "");
  launcher.Queue(RecordingLauncher::Finished(0));
  launcher.Queue(RecordingLauncher::NotGranted());
  outcome = Remove(Ticks(true, true, true, true));
  EXPECT_TRUE(outcome.notGranted);
  EXPECT_EQ(Programs(), (std::vector<std::string>{Remc(), Rmqueues(), Rmprog()}));
  EXPECT_TRUE(fs::exists(world.SettingsFile()));
  EXPECT_TRUE(world.UserJobsLeft());
}

TEST_F(UninstallerLogicTest, AMissingProgramIsNamedAndTheRestGoesOn) {
  fs::remove(Rmprog());
  fs::remove(Remc());
  CleanOutcome outcome = Remove(Ticks(true, false, true, false));
  EXPECT_FALSE(outcome.notGranted);
  EXPECT_TRUE(launcher.Starts().empty());
  EXPECT_EQ(Lines(outcome.notRemoved),
            (std::vector<std::string>{Remc() + " (could not be started)", "Printer Press1", "Printer Press2",
                                      "Printer Offset", kProgramStays}));
  EXPECT_FALSE(world.UserJobsLeft());
  // Without printers the program's removal is tried.
  WriteText(list, "");
  outcome = Remove(Ticks(true, false, false, false));
  EXPECT_EQ(Lines(outcome.notRemoved), std::vector<std::string>{Rmprog() + " (could not be started)"});
}

TEST_F(UninstallerLogicTest, WhatTheRemovalProgramsLeftIsNamed) {
  WriteText(list, "");
  world.MakeInstallation();
  launcher.Queue(RecordingLauncher::Finished(1));  // rmqueues
  launcher.Queue(RecordingLauncher::Finished(1));  // rmprog
  CleanOutcome outcome = Remove(Ticks(true, true, false, false));
  std::vector<std::string> expected = {world.Support() + "Queues/Default.ini",
                                       world.Support() + "Queues/Offset Plates.ini"};
  for (const std::string& file : world.InstalledFiles()) expected.push_back(file);
  EXPECT_EQ(Lines(outcome.notRemoved), expected);

  // What rmqueues says it left is named in its words, in place of a
  // listing of the queue files.
  launcher.Queue(RecordingLauncher::Finished(
      1, "rmqueues: " + world.Support() + "Queues/A/Old.ini: Operation not permitted\n"
         "rmqueues: " + world.Support() + "Queues/d/d: a folder nested too deep, not entered\n"));
  outcome = Remove(Ticks(false, true, false, false));
  EXPECT_EQ(Lines(outcome.notRemoved),
            (std::vector<std::string>{
                "rmqueues: " + world.Support() + "Queues/A/Old.ini: Operation not permitted",
                "rmqueues: " + world.Support() + "Queues/d/d: a folder nested too deep, not entered"}));

  // A long list is cut short.
  std::string manifest = ReadText(world.Support() + "install_manifest.txt");
  for (int i = 0; i < 9; ++i) {
    const std::string file = "/usr/local/share/varnixrip/extra " + std::to_string(i);
    Write(scratch.Path() + "/stage" + file);
    manifest += file + "\n";
  }
  WriteText(world.Support() + "install_manifest.txt", manifest);
  launcher.Queue(RecordingLauncher::Finished(1));
  outcome = Remove(Ticks(true, false, false, false));
  ASSERT_EQ(outcome.notRemoved.size(), 11u);
  EXPECT_EQ(Lines(outcome.notRemoved).back(), "... and 3 more program files");

  // A list rmprog could not use.
  launcher.Queue(RecordingLauncher::Finished(2));
  outcome = Remove(Ticks(true, false, false, false));
  EXPECT_EQ(Lines(outcome.notRemoved),
            std::vector<std::string>{"The program files: their list " + world.Support() +
                                     "install_manifest.txt is missing or others may change it."});
}

TEST_F(UninstallerLogicTest, JobsAndSettingsGoWithTheUsersRights) {
  const std::vector<std::string> documents = Tree(world.Home() + "/Documents");
  CleanOutcome outcome = Remove(Ticks(false, false, true, false));
  EXPECT_TRUE(launcher.Starts().empty());
  EXPECT_EQ(Lines(outcome.notRemoved), std::vector<std::string>{});
  EXPECT_FALSE(world.UserJobsLeft());
  EXPECT_TRUE(fs::exists(world.SettingsFile()));
  EXPECT_EQ(Tree(world.Home() + "/Documents"), documents);

  outcome = Remove(Ticks(false, false, false, true));
  EXPECT_TRUE(outcome.notRemoved.empty());
  EXPECT_FALSE(fs::exists(world.SettingsFile()));
  EXPECT_EQ(Tree(world.Home()), (std::vector<std::string>{"d /Documents", "f /Documents/letter.txt"}));
}

TEST_F(UninstallerLogicTest, TheSettingsAreTheUsersOwnFileReadLiterally) {
  // A "$" in a folder name is part of the name.
  const std::string literal = scratch.Path() + "/$HOME jobs";
  Write(literal + "/a.ps[Default]/01/Cyan.tif");
  Write(world.Home() + " jobs/b.ps[Default]/01/Cyan.tif");
  WriteText(world.SettingsFile(), "[Settings]\nTempPath=" + scratch.Path() + "/$HOME jobs/\n");
  EXPECT_TRUE(Remove(Ticks(false, false, true, false)).notRemoved.empty());
  EXPECT_FALSE(fs::exists(literal));
  EXPECT_TRUE(fs::exists(world.Home() + " jobs/b.ps[Default]/01/Cyan.tif"));
  // Without the keys only ~/VarnixJobs is the RIP's; nothing is assumed.
  EXPECT_FALSE(fs::exists(world.Home() + "/VarnixJobs"));
  EXPECT_TRUE(fs::exists(world.JobsFolder()));
  EXPECT_TRUE(fs::exists(world.LogFile()));
}

TEST_F(UninstallerLogicTest, AJobsFolderSetToTheHomeFolderOrTheRootIsRefused) {
  Write(world.Home() + "/report.pdf[Final]/page.txt", "the user's");
  for (const std::string& folder : {world.Home() + "/", std::string("/")}) {
    WriteText(world.SettingsFile(), "[Settings]\nTempPath=" + folder + "\n");
    const std::vector<std::string> home = Tree(world.Home());
    const CleanOutcome outcome = Remove(Ticks(false, false, true, false));
    ASSERT_EQ(outcome.notRemoved.size(), 1u) << folder;
    EXPECT_NE(Lines(outcome.notRemoved)[0].find("<" + folder + ">"), std::string::npos);
    // ~/VarnixJobs is the RIP's still; the rest of the home folder stays.
    std::vector<std::string> expected;
    for (const std::string& entry : home)
      if (entry.find("/VarnixJobs") == std::string::npos) expected.push_back(entry);
    EXPECT_EQ(Tree(world.Home()), expected) << folder;
    Write(world.Home() + "/VarnixJobs/old.ps[Default]/Pages/001.tif");
  }
}

}  // namespace
