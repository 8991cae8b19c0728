// The printer manager without its window: the folder proposal and history,
// the checks of a new printer, and what follows each end of the tools -
// with a recording launcher, and with the real tools against a private
// cupsd.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/utils.h>

#include "PrinterManLogic.h"
#include "PrivateCupsd.h"
#include "RecordingLauncher.h"
#include "StringList.h"
#include "SpoolManager.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

using varnix::LaunchResult;
using varnix::RecordingLauncher;
using Kind = PrinterManOutcome::Kind;

// What the launcher answers where pkexec is not installed.
varnix::LaunchResult PkexecMissing() {
  varnix::LaunchResult result;
  // Just this flag is set, so Add and Delete must recognise a missing pkexec by it and not by an
  // exit status.
  result.pkexecMissing = true;
  return result;
}

// Holds a scratch home with two printers, Press1 and Offset, and a launcher that records starts
// instead of running the tools. Tests change data first and then call Logic(), which builds the
// object under test from it.
class PrinterManLogicTest : public ::testing::Test {
 protected:
  PrinterManLogicTest() {
    // A printer takes four lines here: name, model number, queue and spool folder. Press1 is thus
    // model 0 on Plates, and Offset model 4 on Other. The file has to be there before Logic()
    // calls Refresh.
    WriteFile(folder.Support() + "printerdesc",
              "Press1\n0\nPlates\n/var/spool/varnixrip/Press1/\n"
              "Offset\n4\nOther\n/srv/spool/offset/\n");
    data.queueNames = Strings({"Default", "Plates", "Other"});
    data.currentQueue = "Plates";
    // Home() ends in a slash, so the folder name is appended directly.
    data.jobsFolder = wxString::FromUTF8(folder.Home()) + "VarnixJobs/";
    data.homeFolder = wxString::FromUTF8(folder.Home());
    // A plain pointer to the fixture's own member: the spool manager must outlive every logic
    // built from data.
    data.spools = &spools;
    data.toolsFolder = "/opt/varnix/tools/";
  }
  // Runs before the members are destroyed, so spools that a test started are stopped while the
  // scratch folder still exists.
  ~PrinterManLogicTest() override { spools.ActionStop(); }

  // Returns a new logic with the printer list already loaded. It works with the fixture's launcher
  // and spools, so a test reads the effects of Add and Delete there.
  std::unique_ptr<CPrinterManLogic> Logic() {
    auto logic = std::make_unique<CPrinterManLogic>(data, launcher);
    logic->Refresh();
    return logic;
  }

  // Must stay the first member: the spool manager below takes a path from it when it is
  // constructed, and members are destroyed in reverse order.
  ScratchHome folder;
  CSpoolManager spools{wxString(), folder.File("smb.conf")};
  PrinterManData data;
  // With no ending queued, a start counts as a success; the tests rely on this for their final Add
  // or Delete.
  RecordingLauncher launcher;
};

TEST_F(PrinterManLogicTest, ListsThePrinterListOnce) {
  auto logic = Logic();
  ASSERT_EQ(logic->Printers().size(), 2u);
  EXPECT_STREQ(logic->Printers()[1].name, "Offset");
  EXPECT_EQ(logic->Printers()[1].model, 4);
  // The numbers are not contiguous: 4 is a known model, while 7 and -1 must give a text too
  // instead of reading past a table.
  const std::vector<std::pair<int, wxString>> models = {
      {0, "Varnix 100"}, {1, "Varnix 100i"}, {2, "Varnix 200"}, {4, "Virtual Port"}, {7, "Unknown"}, {-1, "Unknown"}};
  for (const auto& [model, text] : models) EXPECT_EQ(CPrinterManLogic::ModelText(model), text) << model;
}

TEST_F(PrinterManLogicTest, TheModelChoiceFollowsTheConnectedDevice) {
  // Pairs of connected product id and expected index in the model choice. An id of 0 and the id
  // 0x1234 both expect the first entry, so there is a selection whatever is connected.
  const std::vector<std::pair<int, int>> devices = {
      {0, 0}, {0x6104, 0}, {0x6107, 0}, {0x6108, 1}, {0x6109, 1}, {0x5103, 2}, {0x1234, 0}};
  for (const auto& [product, index] : devices) {
    // Set before Logic() is called, as a new logic is built from data in each round.
    data.deviceModelId = product;
    EXPECT_EQ(Logic()->InitialModelIndex(), index) << std::hex << product;
  }
}

TEST_F(PrinterManLogicTest, FolderProposalFollowsTheHistory) {
  auto logic = Logic();
  // No history has been set yet, so the base is /var/spool/varnixrip/. An empty name gives that
  // base alone, without a doubled slash.
  EXPECT_EQ(logic->FolderProposal("Default"), "/var/spool/varnixrip/Default/");
  EXPECT_EQ(logic->FolderProposal(""), "/var/spool/varnixrip/");
  EXPECT_EQ(logic->FolderProposal("Press1"), "/var/spool/varnixrip/Press1/");
  // The final slash decides how much is cut. With it, /Volumes/Data/Spool/Press1/ loses one level;
  // without it, the same path loses two and gives /Volumes/Data/. The root stays "/", and a name
  // without any slash has no base.
  const std::vector<std::pair<wxString, wxString>> bases = {
      {"/Volumes/Data/Spool/Press1/", "/Volumes/Data/Spool/"},
      {"/Volumes/Data/Spool/Press1", "/Volumes/Data/"},
      {"/Spool/", "/"},
      {"/Spool", "/"},
      {"Spool", ""},
  };
  for (const auto& [folder, base] : bases) EXPECT_EQ(CPrinterManLogic::HistoryBaseOf(folder), base) << folder;
  // The last folder of the history sets the base; empty items are skipped.
  logic->SetHistory(Strings({"/srv/a/one/", "", "/Volumes/Data/Spool/Press1/"}));
  // Three items went in and the empty one was dropped.
  EXPECT_EQ(logic->History().size(), 2u);
  // The last item, /Volumes/Data/Spool/Press1/, gives the base /Volumes/Data/Spool/, to which the
  // name and a slash are added.
  EXPECT_EQ(logic->FolderProposal("Offset"), "/Volumes/Data/Spool/Offset/");
}

// The folder follows the printer name as it is typed, as long as the user
// has not typed or chosen a folder of his own.
TEST_F(PrinterManLogicTest, TheFolderFollowsTheNameUntilTheUserSetsOne) {
  auto logic = Logic();
  wxString shown = logic->FolderForName("", "");
  EXPECT_EQ(shown, "/var/spool/varnixrip/");
  // Each result goes back in as the folder now shown, as happens while a user types. The folder
  // made for "P" must be recognised as a proposal when "Pr" arrives, and the last step shows that
  // deleting a character works as well.
  for (const wxString& name : {"P", "Pr", "Press", "Press2", "Press"}) {
    shown = logic->FolderForName(shown, name);
    EXPECT_EQ(shown, "/var/spool/varnixrip/" + name + "/");
  }
  // The second folder lies below the proposal for Press, but its extra level makes it the user's
  // own. Comparing just the beginning of the path would overwrite it.
  const std::vector<wxString> own = {"/srv/spool/mine/", "/var/spool/varnixrip/Press/x/"};
  for (const wxString& folder : own) {
    EXPECT_EQ(logic->FolderForName(folder, "Press3"), folder);
    EXPECT_EQ(logic->FolderForName(folder, ""), folder);
  }
  // An emptied field takes the proposal again.
  EXPECT_EQ(logic->FolderForName("", "Press3"), "/var/spool/varnixrip/Press3/");
}

TEST_F(PrinterManLogicTest, BrowsedFoldersJoinTheHistoryOnceAndTheOldestGoes) {
  auto logic = Logic();
  wxArrayString history;
  // Ten folders, h0 to h9, fill the history to its limit, so the next new one must push h0 out.
  for (int i = 0; i < 10; ++i) history.Add(wxString::Format("/srv/h%d/", i));
  logic->SetHistory(history);
  const wxString home = wxString::FromUTF8(folder.Home());
  // BeforeLast takes off nothing but the closing slash, which BrowsedFolder has to put back.
  EXPECT_EQ(logic->BrowsedFolder(home.BeforeLast('/')), home);  // a final "/" is added
  ASSERT_EQ(logic->History().size(), 10u);
  // h0 was the oldest and is gone; h1 moved to the front and the new folder stands last.
  EXPECT_EQ(logic->History()[0], "/srv/h1/");
  EXPECT_EQ(logic->History()[9], home);
  // Already there, case aside: the history stays as it was.
  const wxString support = wxString::FromUTF8(folder.Support());
  wxArrayString again = logic->History();
  // An entry in the middle is replaced by the upper-case spelling of a folder that exists.
  // Browsing to that folder must neither add a second entry nor change the spelling or position of
  // this one.
  again[3] = support.Upper();
  logic->SetHistory(again);
  EXPECT_EQ(logic->BrowsedFolder(support), support);
  EXPECT_EQ(logic->History(), again);
  // A folder that does not exist gives an empty string.
  EXPECT_EQ(logic->BrowsedFolder("/no/such/folder"), wxString());
}

TEST_F(PrinterManLogicTest, RefusalsStartNothing) {
  // One refused input of Add. An empty message means that the test checks the refusal but not its
  // wording.
  struct Refusal {
    wxString name, queue, folder, message;
  };
  const wxString jobs = data.jobsFolder;
  // The rows cover bad names, a name already listed, missing entries and forbidden folders.
  // Comparisons ignore case: "press1" collides with Press1, and the message quotes the listed
  // spelling; the jobs folder in capitals is still the jobs folder. A relative path, a folder
  // below home and a line break in the path are refused too.
  const std::vector<Refusal> refusals = {
      {"", "Plates", "/srv/spool/p/", "Please specify new printer name."},
      {"Press 2", "Plates", "/srv/spool/p/",
       "The printer name <Press 2> is not allowed: it may not contain blanks, control characters or any of "
       "/ \\ ? ' \" # @."},
      {"a@host", "Plates", "/srv/spool/p/", ""},
      {"press1", "Plates", "/srv/spool/p/", "Printer with name <Press1> already registred!"},
      {"Press2", "Plates", "", "Please specify printer folder."},
      {"Press2", "Plates", jobs, "Printer folder cannot be the same as the rip temp folder."},
      {"Press2", "Plates", jobs.Upper(), "Printer folder cannot be the same as the rip temp folder."},
      {"Press2", "", "/srv/spool/p/", "Please specify queue name."},
      {"Press2", "Plates", "/etc/spool/",
       "The folder </etc/spool/> cannot hold the jobs of a printer: it must be a full path outside the home "
       "folders and the system's folders."},
      {"Press2", "Plates", data.homeFolder + "spool/", ""},
      {"Press2", "Plates", "spool/", ""},
      {"Press2", "Plates", "/srv/spool/\np/", ""},
  };
  auto logic = Logic();
  for (const Refusal& refusal : refusals) {
    const PrinterManOutcome outcome = logic->Add(refusal.name, 0, refusal.queue, refusal.folder);
    EXPECT_EQ(outcome.kind, Kind::kRefused) << refusal.name << " " << refusal.folder;
    if (!refusal.message.empty()) {
      EXPECT_EQ(outcome.message, refusal.message);
    }
  }
  // A refusal comes before the launcher is used, so the user is not asked for administrator rights
  // in vain.
  EXPECT_TRUE(launcher.Starts().empty());
  EXPECT_EQ(spools.GetCount(), 0);
}

TEST_F(PrinterManLogicTest, AddActsOnHowTheToolEnded) {
  auto logic = Logic();
  const wxString folder = "/srv/spool/press2/";
  // Sets the ending that the next start will report.
  launcher.Queue(RecordingLauncher::NotGranted());
  PrinterManOutcome outcome = logic->Add("Press2", 2, "Other", folder);
  EXPECT_EQ(outcome.kind, Kind::kNotGranted);
  // Missing rights have a kind of their own and no text, so the caller can tell them from a
  // failure and has nothing to show.
  EXPECT_TRUE(outcome.message.empty());
  // A failure shows the tool's own reason, or says that it gave none.
  const std::vector<std::pair<varnix::LaunchResult, wxString>> failures = {
      {RecordingLauncher::Finished(255, "orvoprnaddc: /srv/spool/press2 exists and is not a spool folder\n"),
       "Unable to add printer.\n\norvoprnaddc: /srv/spool/press2 exists and is not a spool folder"},
      {RecordingLauncher::Finished(255), "Unable to add printer.\n\norvoprnaddc ended with status 255 and gave no reason."},
      {RecordingLauncher::Finished(-1), "Unable to add printer.\n\norvoprnaddc did not end normally."},
      {RecordingLauncher::NotStarted(), "Unable to add printer.\n\norvoprnaddc could not be started."},
      {PkexecMissing(),
       "Unable to add printer.\n\npkexec, the program that gains administrator rights, is missing (Debian package "
       "\"pkexec\", with a polkit authentication agent on the desktop). Install it, or run this command as root:\n\n"
       "/opt/varnix/tools/orvoprnaddc Press2 2 Other /srv/spool/press2/"},
  };
  // The same logic and the same printer are used throughout, so a failed attempt must not block
  // the next one.
  for (const auto& [ending, message] : failures) {
    launcher.Queue(ending);
    outcome = logic->Add("Press2", 2, "Other", folder);
    EXPECT_EQ(outcome.kind, Kind::kFailed);
    EXPECT_EQ(outcome.message, message);
  }
  EXPECT_EQ(spools.GetCount(), 0) << "no spool for a printer that was not made";

  // Nothing is queued, so this start succeeds. No real tool ran and printerdesc is unchanged, so
  // the new spool checked below comes from Add itself.
  outcome = logic->Add("Press2", 2, "Other", folder);
  EXPECT_EQ(outcome.kind, Kind::kDone);
  EXPECT_EQ(outcome.message, "New printer <Press2> was created!");
  // One start without rights, five failures and one success make seven; index 6 is the successful
  // one.
  ASSERT_EQ(launcher.Starts().size(), 7u);
  EXPECT_EQ(launcher.Starts()[6].program, "/opt/varnix/tools/orvoprnaddc");
  // The tool expects name, model number, queue and folder in this order, with the number written
  // as text.
  EXPECT_EQ(launcher.Starts()[6].arguments,
            (std::vector<std::string>{"Press2", "2", "Other", "/srv/spool/press2/"}));
  ASSERT_NE(spools.GetItem("Press2"), nullptr);
  EXPECT_EQ(spools.GetItem("Press2")->GetFolder(), folder);
  EXPECT_EQ(spools.GetItem("Press2")->GetQueue(), "Other");
  EXPECT_FALSE(spools.GetItem("Press2")->HasThread()) << "started when the dialog closes";
  // A successful Add puts its folder into the history: /srv/spool/press2/ gives the base
  // /srv/spool/ for the next proposal.
  EXPECT_EQ(logic->FolderProposal("X"), "/srv/spool/X/");
}

TEST_F(PrinterManLogicTest, DeleteActsOnHowTheToolEnded) {
  // Gives the printers of the list their spools, so that there is one to keep or remove below.
  spools.ActionStart();
  auto logic = Logic();
  ASSERT_NE(spools.GetItem("Press1"), nullptr);
  launcher.Queue(RecordingLauncher::NotGranted());
  PrinterManOutcome outcome = logic->Delete("Press1");
  EXPECT_EQ(outcome.kind, Kind::kNotGranted);
  EXPECT_TRUE(outcome.message.empty());
  launcher.Queue(RecordingLauncher::Finished(255, "orvoprnremc: Press1 is no device print queue of VarnixRIP\n"));
  outcome = logic->Delete("Press1");
  EXPECT_EQ(outcome.kind, Kind::kFailed);
  EXPECT_EQ(outcome.message,
            "Unable to delete printer <Press1>.\n\norvoprnremc: Press1 is no device print queue of VarnixRIP");
  // The tool failed and printerdesc still lists Press1, so its spool has to stay.
  EXPECT_NE(spools.GetItem("Press1"), nullptr) << "the printer is still there";
  launcher.Queue(PkexecMissing());
  outcome = logic->Delete("Press1");
  EXPECT_EQ(outcome.kind, Kind::kFailed);
  // Just the end is compared: the command must name orvoprnremc and the printer, ready to be
  // copied.
  EXPECT_TRUE(outcome.message.EndsWith("run this command as root:\n\n/opt/varnix/tools/orvoprnremc Press1"))
      << outcome.message;
  EXPECT_NE(spools.GetItem("Press1"), nullptr);

  // This start succeeds. Since printerdesc still lists Press1 here, the spool must go because of
  // the tool's success and not because of the list.
  EXPECT_EQ(logic->Delete("Press1").kind, Kind::kDone);
  EXPECT_EQ(spools.GetItem("Press1"), nullptr);
  // Three unsuccessful starts and this one make four.
  ASSERT_EQ(launcher.Starts().size(), 4u);
  EXPECT_EQ(launcher.Starts()[3].program, "/opt/varnix/tools/orvoprnremc");
  EXPECT_EQ(launcher.Starts()[3].arguments, std::vector<std::string>{"Press1"});
}

// orvoprnremc removed the printer but not every job in its folder: the
// user reads why, and the printer is gone from the list and the spools.
TEST_F(PrinterManLogicTest, APrinterRemovedWithJobsLeftGoesFromTheListAndTheSpools) {
  spools.ActionStart();
  auto logic = Logic();
  ASSERT_NE(spools.GetItem("Offset"), nullptr);
  const std::string said = "orvoprnremc: Offset was removed, but not every job in its spool folder: "
                           "/srv/spool/offset/.failed/kept.ps: Operation not permitted";
  launcher.Queue(RecordingLauncher::Finished(255, said + "\n"));
  // Stands for what the tool did to the list before it failed. It is written after Logic() has
  // loaded both printers, so Delete must read the list again, even after a failure, to notice that
  // Offset is gone.
  WriteFile(folder.Support() + "printerdesc", "Press1\n0\nPlates\n/var/spool/varnixrip/Press1/\n");
  const PrinterManOutcome outcome = logic->Delete("Offset");
  EXPECT_EQ(outcome.kind, Kind::kFailed);
  EXPECT_EQ(outcome.message, "Unable to delete printer <Offset>.\n\n" + said);
  ASSERT_EQ(logic->Printers().size(), 1u);
  EXPECT_STREQ(logic->Printers()[0].name, "Press1");
  EXPECT_EQ(spools.GetItem("Offset"), nullptr);
  // The printer still listed keeps its spool.
  EXPECT_NE(spools.GetItem("Press1"), nullptr);
}

TEST_F(PrinterManLogicTest, ClosingRestartsTheSpoolsOnlyWhenTheyRanAtOpening) {
  for (int state : {0, 1}) {
    data.spoolStateAtOpening = state;
    // Each round begins with stopped spools, so a thread found after Close was started by Close.
    spools.ActionStop();
    spools.AddSpool("Press1", wxString::FromUTF8(folder.File("spool")), "Plates", 0, 0);
    Logic()->Close();
    EXPECT_EQ(spools.GetItem("Press1")->HasThread(), state == 1) << state;
  }
}

// The real tools, started as root, against a private cupsd: what the
// dialog would show before and after.
TEST(PrinterManWithTheTools, AddsAndDeletesARealPrinter) {
  const std::string skip = varnix::testing::PrivateCupsd::ShouldSkip();
  // The reason for skipping is shown in the test report.
  if (!skip.empty()) GTEST_SKIP() << skip;
  varnix::testing::PrivateCupsd cups(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
  std::string why;
  ASSERT_TRUE(cups.Start(&why)) << why;
  // The tools are child processes and find the private cupsd through this environment, so it must
  // be set before the first of them starts.
  for (const auto& [name, value] : cups.Environment()) setenv(name.c_str(), value.c_str(), 1);
  ScratchHome home;
  // The logic and the tools must use the same support folder, or a printer added by the tool would
  // not show up in the list.
  setenv("VARNIXRIP_SUPPORT_DIR", cups.Support().c_str(), 1);
  CSpoolManager spools;
  PrinterManData data;
  data.queueNames = Strings({"Plates"});
  data.homeFolder = wxString::FromUTF8(home.Home());
  data.jobsFolder = wxString::FromUTF8(home.Home() + "VarnixJobs/");
  data.spools = &spools;
  // parent_path() drops the closing slash, which the logic needs because it appends the program's
  // name directly.
  data.toolsFolder = std::filesystem::path(ORVOPRNADDC_PROGRAM).parent_path().string() + "/";
  varnix::SystemPrivilegedLauncher system;
  // Records each start and then passes it on to the real launcher. The lambda refers to system,
  // which therefore has to be declared before it and outlive it.
  RecordingLauncher launcher([&](const RecordingLauncher::Start& start) {
    return system.Run(start.program, start.arguments);
  });
  CPrinterManLogic logic(data, launcher);
  logic.Refresh();
  EXPECT_TRUE(logic.Printers().empty());

  const wxString folder = wxString::FromUTF8(cups.SpoolParent() + "/Press1/");
  ASSERT_EQ(logic.Add("Press1", 1, "Plates", folder).kind, Kind::kDone);
  ASSERT_EQ(logic.Printers().size(), 1u);
  EXPECT_STREQ(logic.Printers()[0].name, "Press1");
  EXPECT_EQ(logic.Printers()[0].model, 1);
  // Success is checked in three places: the logic's list, the print server itself and the folder
  // on disk.
  EXPECT_EQ(cups.Printers(), std::vector<std::string>{"Press1"});
  EXPECT_TRUE(wxFileName::DirExists(folder));
  // Listed now: the same name, whatever its case, is refused before
  // anything starts.
  EXPECT_EQ(logic.Add("PRESS1", 1, "Plates", folder).kind, Kind::kRefused);

  // The tool's refusal reaches the user: a folder that is there and is no
  // spool folder.
  const std::string taken = cups.SpoolParent() + "/taken";
  // An ordinary folder passes the logic's own checks, so the refusal has to come from the tool:
  // kFailed, not kRefused.
  std::filesystem::create_directories(taken);
  const PrinterManOutcome refused = logic.Add("Press2", 1, "Plates", wxString::FromUTF8(taken));
  EXPECT_EQ(refused.kind, Kind::kFailed);
  EXPECT_TRUE(refused.message.StartsWith("Unable to add printer.\n\norvoprnaddc: " + taken +
                                         " exists and is not a spool folder"))
      << refused.message;
  // The refused printer has not entered the list.
  EXPECT_EQ(logic.Printers().size(), 1u);

  ASSERT_EQ(logic.Delete("Press1").kind, Kind::kDone);
  EXPECT_TRUE(logic.Printers().empty());
  EXPECT_TRUE(cups.Printers().empty());
  // The environment belongs to the whole test process, so the variables of the private cupsd are
  // taken out again.
  for (const auto& variable : cups.Environment()) unsetenv(variable.first.c_str());
}

}  // namespace
