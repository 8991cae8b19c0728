// orvoprnaddc and orvoprnremc as programs, against a private cupsd: what
// they do to CUPS, to the printer list and to the spool folder, and what
// they refuse before anything changes.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrozenFolder.h"
#include "PrivateCupsd.h"
#include "TestUsers.h"
#include "ToolTestSupport.h"
#include "folderlisting.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadText;
using tooltest::StatOf;
using tooltest::WriteText;
using varnix::testing::ChildOptions;
using varnix::testing::ChildResult;
using varnix::testing::PrivateCupsd;
using varnix::testing::RunChild;

const char* const kAddUsage =
    "orvoprnaddc - adding new Varnix printer\n"
    "Usage:\n"
    "orvoprnaddc <printer name> <printer model> <queue name> <folder name>\n"
    "printer name - printer name to create\n"
    "printer model - 0 - Varnix100, 1 - Varnix100i, 2 - Varnix200\n"
    "queue name - name of queue assotiated with printer\n"
    "folder name - folder where to place generated ps file (made when missing)\n";

uid_t LpUser() {
  const passwd* lp = getpwnam("lp");
  return lp ? lp->pw_uid : static_cast<uid_t>(-1);
}

gid_t SharedGroup() {
  const group* shared = getgrnam(VARNIX_SHARED_GROUP);
  return shared ? shared->gr_gid : static_cast<gid_t>(-1);
}

// A tool's failure: its exit status and one line on standard error that
// says why (containing what).
void ExpectRefusal(const ChildResult& result, const std::string& what, const std::string& context) {
  EXPECT_EQ(result.status, 255) << context << "\n" << result.output;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << context << "\n" << result.errors;
  EXPECT_EQ(result.errors.back(), '\n') << context;
  EXPECT_NE(result.errors.find(what), std::string::npos) << context << "\n" << result.errors;
}

class QueueTools : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = PrivateCupsd::ShouldSkip();
    if (!skip.empty()) GTEST_SKIP() << skip;
    m_cups = std::make_unique<PrivateCupsd>(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
    std::string why;
    ASSERT_TRUE(m_cups->Start(&why)) << why;
  }

  ChildResult Add(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& extra = {},
                  long long fileSizeLimit = 0) {
    ChildOptions options;
    options.environment = m_cups->Environment();
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    options.fileSizeLimit = fileSizeLimit;
    return RunChild(ORVOPRNADDC_PROGRAM, arguments, options);
  }
  ChildResult Remove(const std::vector<std::string>& arguments, long long fileSizeLimit = 0) {
    ChildOptions options;
    options.environment = m_cups->Environment();
    options.fileSizeLimit = fileSizeLimit;
    return RunChild(ORVOPRNREMC_PROGRAM, arguments, options);
  }
  std::string List() const { return ReadText(ListPath()); }
  std::string ListPath() const { return m_cups->Support() + "printerdesc"; }
  std::string Spool(const std::string& name) const { return m_cups->SpoolParent() + "/" + name + "/"; }
  std::vector<std::string> Printers() const {
    std::vector<std::string> names = m_cups->Printers();
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<PrivateCupsd> m_cups;
};

TEST_F(QueueTools, AddListReAddAndRemovePrinters) {
  const std::string press1 = Spool("Press1"), press2 = Spool("Press2");
  ChildResult result = Add({"Press1", "0", "Default", press1});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Printers(), std::vector<std::string>{"Press1"});
  EXPECT_EQ(m_cups->DeviceUri("Press1"), "file:///dev/null");
  EXPECT_EQ(List(), "Press1\n0\nDefault\n" + press1 + "\n");

  ASSERT_EQ(Add({"Press2", "2", "Offset Plates", press2}).status, 0);
  EXPECT_EQ(Printers(), (std::vector<std::string>{"Press1", "Press2"}));
  EXPECT_EQ(List(), "Press1\n0\nDefault\n" + press1 + "\nPress2\n2\nOffset Plates\n" + press2 + "\n");

  // Adding a name again replaces the old printer and entry; the new entry
  // stands at the end. CUPS names know no case.
  ASSERT_EQ(Add({"press1", "1", "Other", press1}).status, 0);
  EXPECT_EQ(Printers(), (std::vector<std::string>{"Press2", "press1"}));
  EXPECT_EQ(List(), "Press2\n2\nOffset Plates\n" + press2 + "\npress1\n1\nOther\n" + press1 + "\n");

  result = Remove({"PRESS2"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Printers(), std::vector<std::string>{"press1"});
  EXPECT_EQ(List(), "press1\n1\nOther\n" + press1 + "\n");

  // A name that is none of ours changes nothing and is said so.
  ExpectRefusal(Remove({"Press9"}), "Press9 is no device print queue of VarnixRIP: there is no printer of that name",
                "no such printer");
  EXPECT_EQ(List(), "press1\n1\nOther\n" + press1 + "\n");

  ASSERT_EQ(Remove({"press1"}).status, 0);
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(List(), "");
}

// The uninstaller removes every printer in one run of orvoprnremc; a name
// that is none of ours leaves the others to go.
TEST_F(QueueTools, OneRunRemovesSeveralPrinters) {
  for (const char* name : {"Press1", "Press2", "Press3"})
    ASSERT_EQ(Add({name, "0", "Default", Spool(name)}).status, 0);
  const ChildResult result = Remove({"Press1", "Press9", "press3"});
  ExpectRefusal(result, "Press9 is no device print queue", "one unknown name");
  EXPECT_EQ(Printers(), std::vector<std::string>{"Press2"});
  EXPECT_EQ(List(), "Press2\n0\nDefault\n" + Spool("Press2") + "\n");
}

TEST_F(QueueTools, UsageTexts) {
  ChildResult result = Remove({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "orvoprnremc - remove Varnix printer\nUsage:\norvoprnremc <printer name>\n"
            "printer name - printer name to remove\n");
  result = Add({"Press1", "0", "Default"});
  ExpectRefusal(result, "orvoprnaddc: 4 arguments are needed, 3 given", "three arguments");
  EXPECT_EQ(result.output, kAddUsage + result.errors);
}

// A model is written with digits alone: anything else may be a model the
// caller did not mean.
TEST_F(QueueTools, ModelArgumentsAreDecimalDigitsOnly) {
  const std::vector<std::pair<std::string, int>> models = {
      {"1", 1}, {"01", 1}, {"2", 2}, {"0", 0}, {" 1", -1}, {"1 ", -1}, {"+1", -1}, {"2x", -1},
      {"x", -1}, {"", -1},  {"3", -1}, {"-1", -1}, {"9", -1}, {"99999999999", -1}};
  for (const auto& [argument, model] : models) {
    const std::string listBefore = List();
    const std::vector<std::string> printersBefore = Printers();
    const ChildResult result = Add({"Press1", argument, "Default", Spool("Press1")});
    if (model < 0) {
      ExpectRefusal(result, "the printer model must be 0, 1 or 2, not \"" + argument + "\"", argument);
      EXPECT_EQ(result.output, kAddUsage + result.errors) << argument;
      EXPECT_EQ(List(), listBefore) << argument;
      EXPECT_EQ(Printers(), printersBefore) << argument;
    } else {
      EXPECT_EQ(result.status, 0) << argument << result.output;
      EXPECT_EQ(List(), "Press1\n" + std::to_string(model) + "\nDefault\n" + Spool("Press1") + "\n")
          << argument;
    }
  }
}

// Whoever runs the tool (root without sudo or pkexec, sudo, pkexec), the
// spool folder is lp's and the shared group's, set-group-id, not sticky:
// lp writes, every member of the group takes the files, nobody else enters.
TEST_F(QueueTools, SpoolFoldersAreLpsAndTheSharedGroupsWhoeverAddsThem) {
  std::string why;
  const auto desktop = DesktopTestUser(&why);
  ASSERT_TRUE(desktop) << why;
  const auto other = OtherTestUser(&why);
  ASSERT_TRUE(other) << why;
  const auto lp = EnsureTestUser("lp", {}, &why);
  ASSERT_TRUE(lp) << why;

  const std::vector<std::pair<std::string, std::string>> callers = {
      {"", ""}, {"SUDO_UID", std::to_string(desktop->uid)}, {"PKEXEC_UID", std::to_string(desktop->uid)}};
  for (size_t i = 0; i < callers.size(); ++i) {
    const std::string name = "Press" + std::to_string(i);
    // Made with its missing parents; the parents stay open for lp to enter.
    const std::string parent = m_cups->SpoolParent() + "/new" + std::to_string(i);
    const std::string folder = parent + "/deeper/" + name + "/";
    std::vector<std::pair<std::string, std::string>> environment;
    if (!callers[i].first.empty()) environment.push_back(callers[i]);
    const ChildResult result = Add({name, "0", "Default", folder}, environment);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.errors, "");
    const struct stat info = StatOf(folder);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 02770u) << callers[i].first;
    EXPECT_EQ(info.st_uid, LpUser()) << callers[i].first;
    EXPECT_EQ(info.st_gid, SharedGroup()) << callers[i].first;
    EXPECT_EQ(StatOf(parent).st_mode & 07777, 0755u);
    EXPECT_EQ(StatOf(parent).st_uid, 0u);

    // lp writes a job (as the filter does, 0644); the desktop user moves it
    // into a folder of its own there and deletes it; the other user cannot
    // even look.
    const std::string job = folder + "job.ps";
    EXPECT_EQ(RunAsUser(*lp, {"sh", "-c", "umask 077; echo job > '" + job + "'; chmod 644 '" + job + "'"}).status, 0);
    EXPECT_EQ(StatOf(job).st_gid, SharedGroup());
    const RunResult taken = RunAsUser(*desktop, {"sh", "-c", "mkdir '" + folder + ".ripping' && mv '" + job +
                                                                 "' '" + folder + ".ripping/' && rm '" + folder +
                                                                 ".ripping/job.ps'"});
    EXPECT_EQ(taken.status, 0) << taken.output;
    EXPECT_EQ(StatOf(folder + ".ripping").st_gid, SharedGroup());
    EXPECT_NE(RunAsUser(*other, {"ls", folder}).status, 0);
    EXPECT_NE(RunAsUser(*other, {"touch", folder + "intruder.ps"}).status, 0);
    EXPECT_FALSE(fs::exists(folder + "intruder.ps"));
  }
}

// More job files than one listing looks at.
std::vector<std::string> CrowdOfJobs() {
  std::vector<std::string> jobs;
  for (int i = 0; i <= VARNIX_LISTING_MOST; ++i) jobs.push_back("Report " + std::to_string(i) + ".ps");
  return jobs;
}

// An existing folder is taken only when it already is a spool folder as
// the tool makes them, holding nothing but spooled jobs; any other is
// refused and keeps its owner, group and mode.
TEST_F(QueueTools, ExistingFoldersAreTakenOnlyWhenTheyAreSpoolFoldersAlready) {
  std::string why;
  const auto other = OtherTestUser(&why);
  ASSERT_TRUE(other) << why;
  struct Case {
    std::string name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::vector<std::string> files;  // a final "/" makes a folder
    bool taken;
  };
  const std::vector<Case> cases = {
      {"users-private", other->uid, other->gid, 0700, {"secret"}, false},
      {"roots-bin", 0, 0, 0755, {"tool"}, false},
      {"open-to-all", 0, 0, 0777, {}, false},
      {"sticky-like-tmp", 0, 0, 01777, {}, false},
      {"spool-but-sticky", LpUser(), SharedGroup(), 03770, {}, false},
      {"spool-group-lp", LpUser(), getgrnam("lp")->gr_gid, 02770, {}, false},
      {"spool-with-a-foreign-file", LpUser(), SharedGroup(), 02770, {"job.ps", "notes.txt"}, false},
      {"spool-with-a-foreign-folder", LpUser(), SharedGroup(), 02770, {"www/"}, false},
      {"empty-spool", LpUser(), SharedGroup(), 02770, {}, true},
      {"spool-in-use", LpUser(), SharedGroup(), 02770,
       {".ripping/", ".failed/", "Report.ps", ".orvostarter-12-0.tmp"}, true},
      // Jobs only, but more than one listing looks at: what lies beyond
      // cannot be told to be jobs.
      {"spool-crowded", LpUser(), SharedGroup(), 02770, CrowdOfJobs(), false},
  };
  for (const Case& c : cases) {
    const std::string folder = Spool(c.name);
    fs::create_directories(folder);
    for (const std::string& file : c.files) {
      if (file.back() == '/')
        fs::create_directories(folder + file);
      else
        WriteText(folder + file, "x");
    }
    ASSERT_EQ(chown(folder.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string list = fs::exists(ListPath()) ? List() : "";
    const std::vector<std::string> names = tooltest::NamesIn(folder);

    const ChildResult result = Add({"Press1", "0", "Default", folder});
    if (c.taken) {
      EXPECT_EQ(result.status, 0) << c.name << result.output;
      EXPECT_EQ(List(), "Press1\n0\nDefault\n" + folder + "\n") << c.name;
    } else {
      ExpectRefusal(result, folder.substr(0, folder.size() - 1), c.name);
      EXPECT_EQ(fs::exists(ListPath()) ? List() : "", list) << c.name;
      EXPECT_TRUE(Printers().empty()) << c.name;
    }
    const struct stat info = StatOf(folder);
    EXPECT_EQ(info.st_uid, c.owner) << c.name;
    EXPECT_EQ(info.st_gid, c.group) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(tooltest::NamesIn(folder), names) << c.name;
    // Removed again, the printer takes its jobs with it; the folder stays.
    if (c.taken) {
      ASSERT_EQ(Remove({"Press1"}).status, 0);
      EXPECT_TRUE(tooltest::NamesIn(folder).empty()) << c.name;
      EXPECT_EQ(StatOf(folder).st_mode & 07777, c.mode) << c.name;
    }
  }
}

TEST_F(QueueTools, RefusedValuesChangeNothing) {
  ASSERT_EQ(Add({"Keep", "0", "Default", Spool("Keep")}).status, 0);
  const std::string list = List();
  const std::string folder = Spool("Refused");
  const std::string badName = "the printer name must be";
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"Press 1", "0", "Default", folder}, badName},     {{"Press/1", "0", "Default", folder}, badName},
      {{"Press#1", "0", "Default", folder}, badName},     {{"Press'1", "0", "Default", folder}, badName},
      {{"Press\"1", "0", "Default", folder}, badName},    {{"Press\\1", "0", "Default", folder}, badName},
      {{"Press@host", "0", "Default", folder}, badName},  {{"Press?1", "0", "Default", folder}, badName},
      {{"", "0", "Default", folder}, badName},            {{std::string(128, 'P'), "0", "Default", folder}, badName},
      {{"Press\x01", "0", "Default", folder}, badName},
      {{"Press1", "0", "Default\nEvil", folder}, "the queue name must be"},
      {{"Press1", "0", "", folder}, "the queue name must be 1 to 255 bytes"},
      {{"Press1", "0", std::string(256, 'Q'), folder}, "the queue name must be 1 to 255 bytes"},
      {{"Press1", "0", "Default", folder + "\n"}, "the folder must be at most"},
  };
  for (const auto& [arguments, reason] : refused) {
    const ChildResult result = Add(arguments);
    ExpectRefusal(result, "orvoprnaddc: " + reason, arguments[0] + " / " + arguments[2]);
    EXPECT_EQ(result.output, result.errors) << "no usage text for a refused value";
  }
  EXPECT_EQ(List(), list);
  EXPECT_EQ(Printers(), std::vector<std::string>{"Keep"});
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(QueueTools, UnsafeSpoolFoldersAreRefused) {
  // A link to a folder, a plain file, and the tree the tools live in.
  const std::string target = m_cups->SpoolParent() + "/target";
  fs::create_directories(target);
  chmod(target.c_str(), 0700);
  fs::create_directory_symlink(target, m_cups->SpoolParent() + "/link");
  WriteText(m_cups->SpoolParent() + "/file", "x");
  const std::string link = m_cups->SpoolParent() + "/link";
  const std::vector<std::pair<std::string, std::string>> folders = {
      {"spool/Press1/", "full path"},
      {"./Press1", "full path"},
      {"/", "may not be \"/\""},
      {"/tmp", "may not be \"/\""},
      {"/etc/varnix/", "folder of the system"},
      {"/usr/local/spool/", "folder of the system"},
      {"/var/lib/spool/", "/var"},
      {"/var/spool/cups/x/", "/var"},
      {"/var/spool/varnixrip/", "not that folder itself"},
      {"/home/someone/spool/", "home folder"},
      {"/root/spool/", "home folder"},
      {m_cups->SpoolParent() + "/../../../etc/x/", "full path"},
      {link + "/", link + " is a symbolic link"},
      {link + "/below/", link + " is a symbolic link"},
      {m_cups->SpoolParent() + "/file", m_cups->SpoolParent() + "/file is not a folder"},
      {m_cups->SpoolParent() + "/file/below/", m_cups->SpoolParent() + "/file is not a folder"},
      {m_cups->Support(), "support folder"},
      {m_cups->Support() + "PPDs/", "support folder"},
      {m_cups->Base(), "support folder"},  // above the support folder
  };
  for (const auto& [folder, reason] : folders) {
    const ChildResult result = Add({"Press1", "0", "Default", folder});
    ExpectRefusal(result, reason, folder);
  }
  EXPECT_EQ(fs::exists(ListPath()) ? List() : "", "");
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(target + "/below"));
}

// A failed add leaves no folder of its own making: neither the spool
// folder nor the parents it made on the way; folders that were there stay.
TEST_F(QueueTools, APrinterThatCupsRefusesGetsNoEntryAndNoFolder) {
  ASSERT_EQ(Add({"Keep", "0", "Default", Spool("Keep")}).status, 0);
  const std::string list = List();
  // lpadmin fails on a missing PPD.
  fs::remove(m_cups->Support() + "PPDs/varnix200.ppd");
  ChildResult result = Add({"Press2", "2", "Default", m_cups->SpoolParent() + "/made/on/the/way/Press2/"});
  ExpectRefusal(result, "CUPS did not create the printer Press2 (lpadmin: status 1; lpadmin:", "missing PPD");
  EXPECT_FALSE(fs::exists(m_cups->SpoolParent() + "/made"));
  EXPECT_EQ(List(), list);
  EXPECT_EQ(Printers(), std::vector<std::string>{"Keep"});
  // An existing spool folder is taken and stays as it was.
  result = Add({"Press2", "2", "Default", Spool("Keep")});
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(fs::is_directory(Spool("Keep")));
  // And when CUPS does not answer at all.
  m_cups->Stop();
  result = Add({"Press3", "0", "Default", Spool("Press3")});
  ExpectRefusal(result, "CUPS", "no cupsd");
  EXPECT_FALSE(fs::exists(Spool("Press3")));
  EXPECT_EQ(List(), list);
}

TEST_F(QueueTools, AListThatCannotBeWrittenStaysIntact) {
  std::string list;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Press" + std::to_string(i);
    ASSERT_EQ(Add({name, "0", "Default", Spool(name)}).status, 0);
  }
  list = List();
  // Writes beyond half the list's size fail, as on a full disk.
  const long long limit = static_cast<long long>(list.size() / 2);
  ChildResult result = Add({"New", "1", "Default", Spool("New")}, {}, limit);
  ExpectRefusal(result, "printerdesc cannot be written: File too large", "full disk");
  EXPECT_EQ(List(), list);
  EXPECT_FALSE(fs::exists(Spool("New")));
  const std::vector<std::string> printers = Printers();
  EXPECT_EQ(std::count(printers.begin(), printers.end(), "New"), 0);
  result = Remove({"Press0"}, limit);
  ExpectRefusal(result, "Press0: " + ListPath() + " cannot be rewritten: File too large", "full disk");
  EXPECT_EQ(List(), list);
  // No temporary file is left beside the list.
  EXPECT_EQ(tooltest::NamesIn(m_cups->Support()),
            (std::vector<std::string>{"PPDs", "printerdesc", "printerdesc.lock"}));
}

// A spool folder belongs to one printer: the RIP would take the jobs of
// one under the job queue of the other. The same folder is refused however
// the path in the list or on the command line is written.
TEST_F(QueueTools, ASpoolFolderBelongsToOnePrinter) {
  const std::string shared = Spool("Default");
  ASSERT_EQ(Add({"P3", "0", "Default", shared}).status, 0);
  // Entries as a hand or an older version may have written them: through
  // ".." and through a link to the folder.
  const std::string link = m_cups->SpoolParent() + "/Linked";
  fs::create_directories(Spool("Sixth"));
  fs::create_directory_symlink(Spool("Sixth"), link);
  fs::create_directories(Spool("other"));
  WriteText(ListPath(), List() + "P5\n0\nThird\n" + m_cups->SpoolParent() + "/other/../Default2/\n" +
                            "P6\n0\nFourth\n" + link + "\n");
  const std::string list = List();
  const std::vector<std::string> printers = Printers();
  const std::vector<std::pair<std::string, std::string>> taken = {
      {shared, "P3"},
      {shared.substr(0, shared.size() - 1), "P3"},  // without the final "/"
      {m_cups->SpoolParent() + "//Default///", "P3"},
      {Spool("Default2"), "P5"},  // not there yet: told by its path alone
      {Spool("Sixth"), "P6"},
  };
  for (const auto& [folder, owner] : taken) {
    const ChildResult result = Add({"P4", "1", "Second", folder});
    ExpectRefusal(result, folder + " is the spool folder of the printer " + owner + " already", folder);
    EXPECT_NE(result.errors.find("each printer needs a folder of its own"), std::string::npos);
    EXPECT_EQ(List(), list) << folder;
    EXPECT_EQ(Printers(), printers) << folder;
  }
  EXPECT_FALSE(fs::exists(Spool("Default2")));
  // A printer keeps its own folder when it is added again.
  EXPECT_EQ(Add({"P3", "2", "Default", shared}).status, 0);
  ASSERT_EQ(Add({"P4", "1", "Second", Spool("Second")}).status, 0);
  ExpectRefusal(Add({"P3", "0", "Default", Spool("Second")}), "the spool folder of the printer P4 already",
                "P3 onto P4");
}

// A printer added again with another folder moves there; while jobs wait in
// its old folder (or were taken by a RIP and not finished) it stays, as
// nobody would take them once the old folder is no printer's.
TEST_F(QueueTools, APrinterMovesOnlyWhileNoJobWaitsInItsOldFolder) {
  const std::string before = Spool("Before"), after = Spool("After");
  std::string why;
  const auto desktop = DesktopTestUser(&why);
  ASSERT_TRUE(desktop) << why;
  ASSERT_EQ(Add({"P2", "0", "Default", before}).status, 0);
  WriteText(before + "Report.ps", "job");
  // Taken by the desktop user's RIP: its own folder, closed to others.
  fs::create_directories(before + ".ripping");
  WriteText(before + ".ripping/Taken.ps", "job");
  ASSERT_EQ(chown((before + ".ripping").c_str(), desktop->uid, desktop->gid), 0);
  ASSERT_EQ(chown((before + ".ripping/Taken.ps").c_str(), desktop->uid, desktop->gid), 0);
  ASSERT_EQ(chmod((before + ".ripping").c_str(), 0700), 0);
  fs::create_directories(before + ".failed");
  WriteText(before + ".failed/SetAside.ps", "job");  // set aside and told: not waiting
  const std::string list = List();
  ChildResult result = Add({"P2", "1", "Other", after});
  ExpectRefusal(result, "the printer P2 has 2 jobs waiting in its spool folder " + before, "two jobs");
  EXPECT_NE(result.errors.find("let the RIP take them"), std::string::npos) << result.errors;
  EXPECT_EQ(List(), list);
  EXPECT_EQ(Printers(), std::vector<std::string>{"P2"});
  EXPECT_FALSE(fs::exists(after));
  EXPECT_EQ(tooltest::NamesIn(before), (std::vector<std::string>{".failed", ".ripping", "Report.ps"}));

  // Added again to the same folder, however written, it does not move.
  ASSERT_EQ(Add({"P2", "2", "Default", before.substr(0, before.size() - 1)}).status, 0);
  fs::remove(before + ".ripping/Taken.ps");
  ExpectRefusal(Add({"P2", "1", "Other", after}), "has 1 job waiting", "one job");
  fs::remove(before + "Report.ps");
  result = Add({"P2", "1", "Other", after});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(List(), "P2\n1\nOther\n" + after + "\n");

  // A folder that holds more entries than one listing looks at may hide
  // jobs beyond them: the printer stays.
  for (int i = 0; i <= VARNIX_LISTING_MOST; ++i) WriteText(after + ".planted-" + std::to_string(i), "");
  ExpectRefusal(Add({"P2", "0", "Default", before}),
                "the printer P2 may have jobs waiting in its spool folder " + after + ", which holds more than 10000 entries",
                "a crowded folder");
  EXPECT_EQ(List(), "P2\n1\nOther\n" + after + "\n");
}

// A printer removed takes the jobs left in its spool folder with it, as
// CUPS drops a deleted queue's jobs: should the folder serve a printer
// again, no old job is taken. The folder and what is no job stay; nothing
// is followed through a link; a printer added again to its folder keeps
// them; a printer still listed on the same folder keeps them too.
TEST_F(QueueTools, ARemovedPrinterTakesTheJobsInItsSpoolFolder) {
  std::string why;
  const auto desktop = DesktopTestUser(&why);
  ASSERT_TRUE(desktop) << why;
  const std::string folder = Spool("P1");
  ASSERT_EQ(Add({"P1", "0", "Default", folder}).status, 0);
  const std::string outside = m_cups->Base() + "/outside.ps";
  WriteText(outside, "somebody's own");
  WriteText(folder + "Report.ps", "job");
  WriteText(folder + ".orvostarter-12-0.tmp", "half a job");
  fs::create_directories(folder + ".ripping");
  WriteText(folder + ".ripping/Taken.ps", "job");
  for (const char* entry : {".ripping", ".ripping/Taken.ps"})
    ASSERT_EQ(chown((folder + entry).c_str(), desktop->uid, desktop->gid), 0);
  ASSERT_EQ(chmod((folder + ".ripping").c_str(), 0700), 0);
  fs::create_directories(folder + ".failed/deeper");
  WriteText(folder + ".failed/SetAside.ps", "job");
  WriteText(folder + ".failed/deeper/Nested.ps", "job");
  fs::create_symlink(outside, folder + ".failed/Linked.ps");

  // Added again to the same folder: the printer stays, and so do its jobs.
  ASSERT_EQ(Add({"P1", "1", "Default", folder}).status, 0);
  WriteText(folder + "notes.txt", "no job");
  const std::vector<std::string> all = tooltest::NamesIn(folder);
  EXPECT_EQ(all.size(), 5u);

  // A second entry on the same folder, as an older list may hold.
  ASSERT_EQ(m_cups->Run("/usr/sbin/lpadmin", {"-p", "P2", "-E", "-v", "file:///dev/null", "-P",
                                              m_cups->Support() + "PPDs/varnix100.ppd"}).status, 0);
  WriteText(ListPath(), List() + "P2\n0\nDefault\n" + folder + "\n");
  ChildResult result = Remove({"P1"});
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(tooltest::NamesIn(folder), all) << "P2 still takes them";

  result = Remove({"P2"});
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(tooltest::NamesIn(folder), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(ReadText(outside), "somebody's own");
  const struct stat info = StatOf(folder);
  EXPECT_EQ(info.st_mode & 07777, 02770u) << "the folder stays as it was";
}

// Jobs that cannot be removed are named: the printer is gone, but its
// folder is not what a later printer should take.
TEST_F(QueueTools, JobsThatStayInARemovedPrintersFolderAreNamed) {
  const std::string folder = Spool("P1");
  ASSERT_EQ(Add({"P1", "0", "Default", folder}).status, 0);
  WriteText(folder + "Report.ps", "job");
  fs::create_directories(folder + ".ripping");
  WriteText(folder + ".ripping/Taken.ps", "job");
  ChildResult result;
  {
    FrozenFolder frozen(folder + ".ripping");
    if (!frozen.Frozen()) GTEST_SKIP() << "this file system cannot keep root from deleting";
    result = Remove({"P1"});
  }
  ExpectRefusal(result, "P1 was removed, but not every job in its spool folder: " + folder + ".ripping/Taken.ps: ",
                "a frozen ripping folder");
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(List(), "");
  EXPECT_FALSE(fs::exists(folder + "Report.ps"));
}

// Without an answer from CUPS a printer cannot be removed: it keeps its
// entry, so that it can be removed once CUPS answers again, and the tools
// say so instead of ending as if it had gone.
TEST_F(QueueTools, APrinterThatCupsKeepsKeepsItsEntry) {
  ASSERT_EQ(Add({"P1", "0", "Default", Spool("P1")}).status, 0);
  ASSERT_EQ(Add({"P2", "0", "Default", Spool("P2")}).status, 0);
  const std::string list = List();
  m_cups->Stop();
  ChildResult result = Remove({"P1"});
  ExpectRefusal(result, "P1: CUPS did not remove the printer P1 (lpadmin: status 1; ", "no cupsd");
  EXPECT_NE(result.errors.find("it stays in the printer list"), std::string::npos) << result.errors;
  // Adding it again, elsewhere, would remove it first: refused the same way.
  ExpectRefusal(Add({"P2", "1", "Default", Spool("P2b")}), "CUPS did not remove the printer P2", "re-add");
  EXPECT_FALSE(fs::exists(Spool("P2b")));
  EXPECT_EQ(List(), list);

  std::string why;
  ASSERT_TRUE(m_cups->Start(&why)) << why;
  EXPECT_EQ(Printers(), (std::vector<std::string>{"P1", "P2"}));
  result = Remove({"P1", "P2"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(List(), "");
}

// The tools act only on printers of the list, or whose PPD runs our
// filter; a printer of somebody else's is neither replaced nor removed.
TEST_F(QueueTools, PrintersThatAreNotOursAreLeftAlone) {
  // A queue of another driver, one without any, and one of ours whose
  // entry was lost.
  const std::string otherPpd = m_cups->Base() + "/other.ppd";
  std::string ppd = ReadText(m_cups->Support() + "PPDs/varnix100.ppd");
  const std::string ours = "orvostarter\"";
  for (size_t at; (at = ppd.find(ours)) != std::string::npos;) ppd.replace(at, ours.size(), "pstops\"");
  WriteText(otherPpd, ppd);
  ASSERT_EQ(m_cups->Run("/usr/sbin/lpadmin", {"-p", "office", "-E", "-v", "file:///dev/null", "-P", otherPpd}).status, 0);
  ASSERT_EQ(m_cups->Run("/usr/sbin/lpadmin", {"-p", "raw", "-E", "-v", "file:///dev/null"}).status, 0);
  ASSERT_EQ(m_cups->Run("/usr/sbin/lpadmin", {"-p", "lost", "-E", "-v", "file:///dev/null", "-P",
                                              m_cups->Support() + "PPDs/varnix200.ppd"}).status, 0);

  for (const char* name : {"office", "OFFICE", "raw"}) {
    ExpectRefusal(Add({name, "0", "Default", Spool(name)}),
                  std::string("CUPS has a printer ") + name + " that is no device print queue of VarnixRIP", name);
    EXPECT_FALSE(fs::exists(Spool(name))) << name;
    ExpectRefusal(Remove({name}), std::string(name) + " is no device print queue of VarnixRIP", name);
  }
  EXPECT_EQ(Printers(), (std::vector<std::string>{"lost", "office", "raw"}));
  EXPECT_EQ(fs::exists(ListPath()) ? List() : "", "");

  // Ours without an entry: replaced, and removed.
  ASSERT_EQ(Add({"lost", "1", "Default", Spool("lost")}).status, 0);
  EXPECT_EQ(List(), "lost\n1\nDefault\n" + Spool("lost") + "\n");
  ASSERT_EQ(m_cups->Run("/usr/sbin/lpadmin", {"-p", "found", "-E", "-v", "file:///dev/null", "-P",
                                              m_cups->Support() + "PPDs/varnix100i.ppd"}).status, 0);
  // One run: each name on its own; a refusal leaves the others to go.
  const ChildResult removed = Remove({"office", "found", "lost"});
  ExpectRefusal(removed, "office is no device print queue", "mixed removal");
  EXPECT_EQ(Printers(), (std::vector<std::string>{"office", "raw"}));
  EXPECT_EQ(List(), "");
}

// Concurrent runs, as real processes: the look-up and the rewrite happen
// under one lock, so one name gets one entry, and removals lose nothing.
TEST_F(QueueTools, ConcurrentRunsKeepOneEntryAPrinter) {
  const int kRuns = 8;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> runs;
    std::vector<ChildResult> results(kRuns);
    for (int i = 0; i < kRuns; ++i)
      runs.emplace_back([&, i] { results[i] = Add({"Same", std::to_string(i % 3), "Default", Spool("Same")}); });
    for (std::thread& run : runs) run.join();
    for (const ChildResult& result : results) EXPECT_EQ(result.status, 0) << result.output;
    const std::string list = List();
    EXPECT_EQ(list.find("Same\n"), 0u) << list;
    EXPECT_EQ(list.find("Same\n", 1), std::string::npos) << list;
    EXPECT_EQ(Printers(), std::vector<std::string>{"Same"});

    // Half add new printers while the other half remove the ones there:
    // every add stays, every removal goes.
    std::vector<std::string> removed = {"Same"}, added;
    for (int i = 1; i < kRuns / 2; ++i) {
      removed.push_back("R" + std::to_string(i));
      ASSERT_EQ(Add({removed.back(), "0", "Default", Spool(removed.back())}).status, 0);
    }
    for (int i = 0; i < kRuns / 2; ++i) added.push_back("A" + std::to_string(i));
    runs.clear();
    for (int i = 0; i < kRuns; ++i)
      runs.emplace_back([&, i] {
        results[i] = i % 2 ? Remove({removed[i / 2]}) : Add({added[i / 2], "0", "Default", Spool(added[i / 2])});
      });
    for (std::thread& run : runs) run.join();
    for (const ChildResult& result : results) EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Printers(), added) << round;
    const std::string now = List();
    for (const std::string& name : added) EXPECT_NE(now.find(name + "\n0\n"), std::string::npos) << name;
    EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 4 * static_cast<long>(added.size())) << now;
    ASSERT_EQ(Remove(added).status, 0);
  }
}

}  // namespace
