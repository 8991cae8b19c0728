// orvoprnaddc and orvoprnremc as programs, against a private cupsd: what
// they do to CUPS, to the printer list and to the spool folder, and what
// they refuse before anything changes.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PrivateCupsd.h"
#include "ToolTestSupport.h"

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
    "folder name - folder where to place generated ps file (MUST EXIST)\n";

gid_t LpGroup() {
  const group* lp = getgrnam("lp");
  return lp ? lp->gr_gid : static_cast<gid_t>(-1);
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

  // A name that is not there changes nothing and is no failure.
  EXPECT_EQ(Remove({"Press9"}).status, 0);
  EXPECT_EQ(List(), "press1\n1\nOther\n" + press1 + "\n");

  ASSERT_EQ(Remove({"press1"}).status, 0);
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(List(), "");
}

// The uninstaller removes every printer in one run of orvoprnremc.
TEST_F(QueueTools, OneRunRemovesSeveralPrinters) {
  for (const char* name : {"Press1", "Press2", "Press3"})
    ASSERT_EQ(Add({name, "0", "Default", Spool(name)}).status, 0);
  const ChildResult result = Remove({"Press1", "Press9", "press3"});
  EXPECT_EQ(result.status, 0) << result.output;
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
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, kAddUsage);
}

TEST_F(QueueTools, ModelArgumentsReadAsDecimalNumbers) {
  const std::vector<std::pair<std::string, int>> models = {
      {"1", 1}, {"01", 1}, {" 1", 1}, {"2x", 2}, {"x", 0}, {"3", -1}, {"-1", -1}, {"9", -1}};
  for (const auto& [argument, model] : models) {
    const std::string listBefore = List();
    const std::vector<std::string> printersBefore = Printers();
    const ChildResult result = Add({"Press1", argument, "Default", Spool("Press1")});
    if (model < 0) {
      EXPECT_EQ(result.status, 255) << argument;
      EXPECT_EQ(result.output, kAddUsage) << argument;
      EXPECT_EQ(List(), listBefore) << argument;
      EXPECT_EQ(Printers(), printersBefore) << argument;
    } else {
      EXPECT_EQ(result.status, 0) << argument;
      EXPECT_EQ(List(), "Press1\n" + std::to_string(model) + "\nDefault\n" + Spool("Press1") + "\n")
          << argument;
    }
  }
}

TEST_F(QueueTools, SpoolFolderBelongsToTheDesktopUserAndGroupLp) {
  // Made with its missing parents; the parents stay open for lp to enter.
  const std::string folder = m_cups->SpoolParent() + "/new/deeper/Press1/";
  ASSERT_EQ(Add({"Press1", "0", "Default", folder}, {{"PKEXEC_UID", "65534"}}).status, 0);
  struct stat info = StatOf(folder);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0770u);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, LpGroup());
  EXPECT_EQ(StatOf(m_cups->SpoolParent() + "/new").st_mode & 07777, 0755u);

  // An existing folder open to everybody is closed to all but the two.
  const std::string existing = Spool("Existing");
  fs::create_directories(existing);
  chmod(existing.c_str(), 0777);
  ASSERT_EQ(Add({"Press2", "0", "Default", existing}, {{"SUDO_UID", "4242"}}).status, 0);
  info = StatOf(existing);
  EXPECT_EQ(info.st_mode & 07777, 0770u);
  EXPECT_EQ(info.st_uid, 4242u);

  // Without pkexec or sudo the desktop user is the caller.
  ASSERT_EQ(Add({"Press3", "0", "Default", Spool("Press3")}).status, 0);
  EXPECT_EQ(StatOf(Spool("Press3")).st_uid, getuid());
}

TEST_F(QueueTools, RefusedValuesChangeNothing) {
  ASSERT_EQ(Add({"Keep", "0", "Default", Spool("Keep")}).status, 0);
  const std::string list = List();
  const std::string folder = Spool("Refused");
  const std::vector<std::vector<std::string>> refused = {
      {"Press 1", "0", "Default", folder},     {"Press/1", "0", "Default", folder},
      {"Press#1", "0", "Default", folder},     {"Press'1", "0", "Default", folder},
      {"Press\"1", "0", "Default", folder},    {"Press\\1", "0", "Default", folder},
      {"Press@host", "0", "Default", folder},  {"Press?1", "0", "Default", folder},
      {"", "0", "Default", folder},            {std::string(128, 'P'), "0", "Default", folder},
      {"Press\x01", "0", "Default", folder},   {"Press1", "0", "Default\nEvil", folder},
      {"Press1", "0", "Default", folder + "\n"},
  };
  for (const auto& arguments : refused) {
    const ChildResult result = Add(arguments);
    EXPECT_EQ(result.status, 255) << arguments[0] << " / " << arguments[2];
    EXPECT_EQ(result.output, kAddUsage) << arguments[0];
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
  const std::vector<std::string> folders = {
      "spool/Press1/",
      "./Press1",
      "/",
      "/tmp",
      "/etc/varnix/",
      "/usr/local/spool/",
      "/var/lib/spool/",
      "/var/spool/cups/x/",
      "/var/spool/varnixrip/",
      "/home/someone/spool/",
      "/root/spool/",
      m_cups->SpoolParent() + "/../../../etc/x/",
      m_cups->SpoolParent() + "/link/",
      m_cups->SpoolParent() + "/link/below/",
      m_cups->SpoolParent() + "/file",
      m_cups->Support(),
      m_cups->Support() + "PPDs/",
      m_cups->Base(),  // above the support folder
  };
  for (const std::string& folder : folders) {
    const ChildResult result = Add({"Press1", "0", "Default", folder});
    EXPECT_EQ(result.status, 255) << folder;
    EXPECT_EQ(result.output, kAddUsage) << folder;
  }
  EXPECT_FALSE(fs::exists(ListPath()));
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(target + "/below"));
}

TEST_F(QueueTools, APrinterThatCupsRefusesGetsNoEntry) {
  ASSERT_EQ(Add({"Keep", "0", "Default", Spool("Keep")}).status, 0);
  const std::string list = List();
  // lpadmin fails on a missing PPD.
  fs::remove(m_cups->Support() + "PPDs/varnix200.ppd");
  EXPECT_EQ(Add({"Press2", "2", "Default", Spool("Press2")}).status, 255);
  EXPECT_EQ(List(), list);
  EXPECT_EQ(Printers(), std::vector<std::string>{"Keep"});
  // And when CUPS does not answer at all.
  m_cups->Stop();
  EXPECT_EQ(Add({"Press3", "0", "Default", Spool("Press3")}).status, 255);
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
  EXPECT_EQ(Add({"New", "1", "Default", Spool("New")}, {}, limit).status, 255);
  EXPECT_EQ(List(), list);
  const std::vector<std::string> printers = Printers();
  EXPECT_EQ(std::count(printers.begin(), printers.end(), "New"), 0);
  EXPECT_EQ(Remove({"Press0"}, limit).status, 255);
  EXPECT_EQ(List(), list);
  // No temporary file is left beside the list.
  EXPECT_EQ(tooltest::NamesIn(m_cups->Support()),
            (std::vector<std::string>{"PPDs", "printerdesc", "printerdesc.lock"}));
}

}  // namespace
