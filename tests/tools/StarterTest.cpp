// orvostarter, the CUPS filter: run as CUPS runs it (as lp, umask 077, the
// printer name as argv[0]) for the file names and the hand-over, and then
// behind a private cupsd with jobs printed through CUPS.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cups/ipp.h>

#include "MiniPdf.h"
#include "PrivateCupsd.h"
#include "ToolTestSupport.h"
#include "jobfile.h"
#include "printerdesc.h"
#include "queuetools.h"
#include "utf8.h"

namespace {

namespace fs = std::filesystem;
using tooltest::NamesIn;
using tooltest::ReadText;
using tooltest::StatOf;
using tooltest::WriteText;
using varnix::testing::ChildOptions;
using varnix::testing::ChildResult;
using varnix::testing::PrivateCupsd;
using varnix::testing::RunChild;

const char* const kJob = "%!PS-Adobe-3.0\n%%Title: test\nnewpath 72 72 moveto 144 144 lineto stroke\nshowpage\n%%EOF\n";

class Starter : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = PrivateCupsd::ShouldSkip();
    if (!skip.empty()) GTEST_SKIP() << skip;
    const passwd* lp = getpwnam("lp");
    const group* lpGroup = getgrnam("lp");
    if (!lp || !lpGroup) GTEST_SKIP() << "no user lp";
    m_lpUser = lp->pw_uid;
    m_lpGroup = lpGroup->gr_gid;
    const group* shared = getgrnam(VARNIX_SHARED_GROUP);
    if (!shared) GTEST_SKIP() << "no group " << VARNIX_SHARED_GROUP;
    m_sharedGroup = shared->gr_gid;
    m_cups = std::make_unique<PrivateCupsd>(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
    m_input = m_cups->Base() + "/input.ps";
    WriteText(m_input, kJob);
    chmod(m_input.c_str(), 0644);
  }

  // An entry for the printer and its spool folder, as orvoprnaddc leaves them.
  std::string AddPrinter(const std::string& name, const std::string& folderLine = "") {
    const std::string folder = folderLine.empty() ? m_cups->SpoolParent() + "/" + name + "/" : folderLine;
    if (folderLine.empty()) {
      EXPECT_EQ(queuetools_prepare_spool_folder(folder.c_str(), m_lpUser, m_sharedGroup, nullptr, nullptr), 0);
    }
    const printerdesc_entry entry = {const_cast<char*>(name.c_str()), 0, const_cast<char*>("Default"),
                                     const_cast<char*>(folder.c_str())};
    const std::string list = m_cups->Support() + "printerdesc";
    EXPECT_EQ(printerdesc_append(list.c_str(), &entry), 0);
    chmod(list.c_str(), 0644);
    return folder;
  }

  // Runs the filter as CUPS does; an empty file runs it on standard input.
  ChildResult Filter(const std::string& printer, const std::string& title, const std::string& file,
                     const std::string& input = "", long long fileSizeLimit = 0) {
    ChildOptions options;
    options.argv0 = printer;
    options.environment = {{"VARNIXRIP_SUPPORT_DIR", m_cups->Support()}};
    options.user = m_lpUser;
    options.group = m_lpGroup;
    options.input = input;
    options.fileSizeLimit = fileSizeLimit;
    std::vector<std::string> arguments = {"17", "alice", title, "1", ""};
    if (!file.empty()) arguments.push_back(file);
    return RunChild(ORVOSTARTER_PROGRAM, arguments, options);
  }

  std::unique_ptr<PrivateCupsd> m_cups;
  std::string m_input;
  uid_t m_lpUser = 0;
  gid_t m_lpGroup = 0;
  gid_t m_sharedGroup = 0;
};

TEST_F(Starter, NamesTheJobFileAfterItsTitle) {
  std::string longUtf8;
  for (int i = 0; i < 255; ++i) longUtf8 += "\xC3\xA4";
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"Report", "Report.ps"},
      {"Q3: sales", "Q3_ sales.ps"},
      {".profile", "_profile.ps"},
      {"a.b.c", "a.b.c.ps"},
      {"../x", "_._x.ps"},
      {"dir/file", "dir_file.ps"},
      {"", "Unknown.ps"},
      // Cut to what the file system takes with ".ps": 255 bytes.
      {std::string(300, 'a'), std::string(252, 'a') + ".ps"},
      {"Bericht M\xC3\xA4rz", "Bericht M\xC3\xA4rz.ps"},
      {"Tab\there\x01 and\x7f", "Tab_here_ and_.ps"},
      {"Line\nbreak", "Line_break.ps"},
      {"ok\xFFrest", "ok.ps"},  // an invalid sequence ends the name
      {"\xFF", "Unknown.ps"},
      {longUtf8, longUtf8.substr(0, 252) + ".ps"},
      {std::string(251, 'b'), std::string(251, 'b') + ".ps"},
  };
  const std::string folder = AddPrinter("Press1");
  for (const auto& [title, expected] : titles) {
    const ChildResult result = Filter("Press1", title, m_input);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{expected}) << title;
    const std::string job = folder + expected;
    EXPECT_EQ(ReadText(job), kJob);
    const struct stat info = StatOf(job);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_uid, m_lpUser);
    fs::remove(job);
  }
}

// A long title in German: 250 characters, 277 bytes, with "ä" and "ß".
std::string LongGermanTitle() {
  std::string title;
  for (int i = 0; title.size() < 277; ++i) title += i % 9 == 0 ? "\xC3\xA4" : i % 40 == 7 ? "\xC3\x9F" : "e";
  return title;
}

// Whether text is valid UTF-8 through and through.
bool WholeCharacters(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    unsigned long code;
    const size_t length = varnix_utf8_next(text.c_str() + at, &code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

TEST(StarterFileName, CutsTheTitleAtACharacterWithinTheFileNameLimit) {
  std::string umlauts, kanji;
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xA4";
  for (int i = 0; i < 200; ++i) kanji += "\xE6\x97\xA5";  // "日", 3 bytes
  const std::string german = LongGermanTitle();
  ASSERT_EQ(german.size(), 277u);
  const std::vector<std::pair<std::string, std::string>> titles = {
      {std::string(300, 'a'), std::string(252, 'a')},
      {std::string(252, 'a'), std::string(252, 'a')},
      {umlauts, umlauts.substr(0, 252)},
      {kanji, kanji.substr(0, 252)},
      {std::string(251, 'a') + "\xC3\xA4", std::string(251, 'a')},  // "ä" would end at 253
      {std::string(250, 'a') + "\xF0\x9F\x96\xA8", std::string(250, 'a')},
      {std::string(251, 'a') + "\x01" + "x", std::string(251, 'a') + "_"},
      {"\xF0\x9F\x96\xA8 Plate", "\xF0\x9F\x96\xA8 Plate"},
      {"Cut\xE2\x82", "Cut"},
  };
  for (const auto& [title, expected] : titles) {
    char name[JOBFILE_NAME_SIZE];
    filter_name(title.c_str(), name);
    EXPECT_EQ(name, expected) << title.size();
  }
  char name[JOBFILE_NAME_SIZE];
  filter_name(german.c_str(), name);
  EXPECT_LE(std::string(name).size(), 252u);
  EXPECT_GE(std::string(name).size(), 251u);
  EXPECT_EQ(german.rfind(name, 0), 0u);
  EXPECT_TRUE(WholeCharacters(name));
}

// Jobs of one long title: each number fits in the name, which gives way
// for it at a character boundary.
TEST_F(Starter, LongTitlesKeepWholeCharactersAndRoomForTheNumber) {
  const std::string folder = AddPrinter("Press1");
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "\xE6\x97\xA5";
  for (const std::string& title : {LongGermanTitle(), kanji}) {
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Filter("Press1", title, m_input).status, 0);
    const std::vector<std::string> names = NamesIn(folder);
    ASSERT_EQ(names.size(), 12u);
    for (const std::string& name : names) {
      EXPECT_LE(name.size(), 255u) << name;
      EXPECT_TRUE(WholeCharacters(name)) << name;
      EXPECT_EQ(name.rfind(title.substr(0, 200), 0), 0u) << name;
      EXPECT_EQ(ReadText(folder + name), kJob);
    }
    if (title == kanji) {
      // 84 "日" and ".ps" make 255 bytes; "_1_" takes one "日", "_10_" two.
      std::vector<std::string> expected = {kanji.substr(0, 252) + ".ps"};
      for (int n = 1; n <= 11; ++n)
        expected.push_back(kanji.substr(0, n < 10 ? 249 : 246) + "_" + std::to_string(n) + "_.ps");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names, expected);
    }
    for (const std::string& name : names) fs::remove(folder + name);
  }
}

TEST_F(Starter, JobsOfOneTitleTakeFreeNamesAndNeverReplaceAFile) {
  const std::string folder = AddPrinter("Press1");
  // A link planted where the job would go points at a file the job must
  // not reach.
  const std::string victim = m_cups->Base() + "/victim";
  WriteText(victim, "keep");
  chmod(victim.c_str(), 0666);
  fs::create_symlink(victim, folder + "Report.ps");
  for (int i = 0; i < 3; ++i) {
    const std::string input = m_cups->Base() + "/job" + std::to_string(i);
    WriteText(input, "job " + std::to_string(i));
    chmod(input.c_str(), 0644);
    ASSERT_EQ(Filter("Press1", "Report", input).status, 0);
  }
  EXPECT_EQ(NamesIn(folder),
            (std::vector<std::string>{"Report.ps", "Report_1_.ps", "Report_2_.ps", "Report_3_.ps"}));
  EXPECT_EQ(ReadText(folder + "Report_1_.ps"), "job 0");
  EXPECT_EQ(ReadText(folder + "Report_2_.ps"), "job 1");
  EXPECT_EQ(ReadText(folder + "Report_3_.ps"), "job 2");
  EXPECT_TRUE(S_ISLNK(StatOf(folder + "Report.ps").st_mode));
  EXPECT_EQ(ReadText(victim), "keep");
}

TEST_F(Starter, CopiesStandardInputOrOnlyTheFile) {
  const std::string folder = AddPrinter("Press1");
  const std::string other = m_cups->Base() + "/stdin.ps";
  WriteText(other, "from standard input");
  ASSERT_EQ(Filter("Press1", "Piped", "", other).status, 0);
  EXPECT_EQ(ReadText(folder + "Piped.ps"), "from standard input");
  ASSERT_EQ(Filter("Press1", "Both", m_input, other).status, 0);
  EXPECT_EQ(ReadText(folder + "Both.ps"), kJob);
}

TEST_F(Starter, FindsThePrinterWhateverTheCaseOfItsName) {
  const std::string folder = AddPrinter("Press1");
  ASSERT_EQ(Filter("PRESS1", "Report", m_input).status, 0);
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Report.ps"});
}

TEST_F(Starter, AFailedJobLeavesNothingBehind) {
  const std::string folder = AddPrinter("Press1");
  // A file that cannot be opened, one that cannot be read, a write that
  // fails half-way, an unknown printer.
  std::string big(256 * 1024, 'x');
  const std::string bigInput = m_cups->Base() + "/big.ps";
  WriteText(bigInput, big);
  chmod(bigInput.c_str(), 0644);
  // Each says why in one line that CUPS takes for an error.
  const std::vector<std::pair<ChildResult, std::string>> failures = {
      {Filter("Press1", "Missing", m_cups->Base() + "/none.ps"),
       "the job file " + m_cups->Base() + "/none.ps cannot be opened: No such file or directory"},
      {Filter("Press1", "Folder", m_cups->Base()), "the job cannot be copied into the spool folder: Is a directory"},
      {Filter("Press1", "Big", bigInput, "", 64 * 1024),
       "the job cannot be copied into the spool folder: File too large"},
      {Filter("Press9", "Report", m_input), "the printer Press9 has no entry in the printer list " +
                                                m_cups->Support() + "printerdesc"},
  };
  for (const auto& [result, reason] : failures) {
    EXPECT_EQ(result.status, 255) << reason;
    EXPECT_EQ(result.errors, "ERROR: orvostarter: " + reason + "\n");
  }
  EXPECT_TRUE(NamesIn(folder).empty());
}

TEST_F(Starter, RefusesSpoolFoldersItMustNotWriteInto) {
  // A link in place of the folder, a folder open to every user, an empty and
  // a relative folder line: nothing is written, neither there nor in the
  // working folder.
  const std::string real = AddPrinter("Real");
  fs::create_directory_symlink(real, m_cups->SpoolParent() + "/Linked");
  AddPrinter("Linked", m_cups->SpoolParent() + "/Linked");
  AddPrinter("Relative", "spool/");
  // A folder every user may enter, as one made again under /tmp by anybody.
  const std::string open = m_cups->SpoolParent() + "/Open";
  ASSERT_TRUE(fs::create_directory(open));
  chmod(open.c_str(), 01777);
  AddPrinter("Open", open);
  // An entry without a folder line cannot be written by the module: plant it.
  const std::string list = m_cups->Support() + "printerdesc";
  WriteText(list, ReadText(list) + "Empty\n0\nDefault\n\n");
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"Linked", "the spool folder " + m_cups->SpoolParent() +
                     "/Linked of the printer Linked cannot be opened: it is a symbolic link or not a folder"},
      {"Open", "the spool folder " + open + " of the printer Open is open to every user (mode 1777)"},
      {"Relative", "the spool folder \"spool/\" of the printer Relative is no full path"},
      {"Empty", "the spool folder \"\" of the printer Empty is no full path"},
  };
  for (const auto& [printer, reason] : refusals) {
    const ChildResult result = Filter(printer, "Report", m_input);
    EXPECT_EQ(result.status, 255) << printer;
    EXPECT_EQ(result.errors, "ERROR: orvostarter: " + reason + "\n");
  }
  EXPECT_TRUE(NamesIn(real).empty());
  EXPECT_TRUE(NamesIn(open).empty());
}

// The whole hand-over behind CUPS: documents printed with lp land in the
// spool folder byte for byte.
TEST_F(Starter, JobsPrintedThroughCupsLandInTheSpoolFolder) {
  std::string why;
  ASSERT_TRUE(m_cups->Start(&why)) << why;
  const std::string folder = m_cups->SpoolParent() + "/Press1/";
  const ChildResult added =
      m_cups->Run(ORVOPRNADDC_PROGRAM, {"Press1", "0", "Default", folder});
  ASSERT_EQ(added.status, 0) << added.output;

  const std::string pdf = m_cups->Base() + "/job.pdf";
  PdfPage page;
  page.content = "0 0 1 rg 10 10 50 50 re f";
  const std::string pdfBytes = makePdf({page});
  WriteText(pdf, pdfBytes);
  for (const char* title : {"Report", "Report", "Report", "Bericht M\xC3\xA4rz"}) {
    const int job = m_cups->Print("Press1", title, m_input);
    ASSERT_GT(job, 0);
    EXPECT_EQ(m_cups->WaitForJob(job), IPP_JSTATE_COMPLETED) << m_cups->ErrorLog();
  }
  const int pdfJob = m_cups->Print("Press1", "Plate.pdf", pdf);
  ASSERT_GT(pdfJob, 0);
  EXPECT_EQ(m_cups->WaitForJob(pdfJob), IPP_JSTATE_COMPLETED);

  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"Bericht M\xC3\xA4rz.ps", "Plate.pdf.ps",
                                                       "Report.ps", "Report_1_.ps", "Report_2_.ps"}));
  for (const char* name : {"Report.ps", "Report_1_.ps", "Report_2_.ps", "Bericht M\xC3\xA4rz.ps"}) {
    EXPECT_EQ(ReadText(folder + name), kJob) << name;
    EXPECT_EQ(StatOf(folder + name).st_mode & 07777, 0644u) << name;
  }
  EXPECT_EQ(ReadText(folder + "Plate.pdf.ps"), pdfBytes);

  // A spool folder that has gone fails the job; CUPS keeps it as failed
  // and its log says why.
  fs::remove_all(folder);
  const int failed = m_cups->Print("Press1", "Lost", m_input);
  ASSERT_GT(failed, 0);
  const int state = m_cups->WaitForJob(failed);
  EXPECT_TRUE(state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_ABORTED) << state;
  const std::string reason = "[Job " + std::to_string(failed) + "] orvostarter: the spool folder " + folder +
                             " of the printer Press1 cannot be opened: No such file or directory";
  std::string log;
  for (const std::string& line : tooltest::Lines(m_cups->ErrorLog()))
    if (line.rfind("E ", 0) == 0 && line.find(reason) != std::string::npos) log = line;
  EXPECT_NE(log, "") << m_cups->ErrorLog();
}

// Long titles given to lp: CUPS hands titles of up to 255 bytes (the
// longest IPP name) to the filter, whose file name keeps as much of each as
// fits with ".ps", ending at a whole character. A longer title CUPS itself
// refuses: it names the job "Untitled" before any filter runs.
TEST_F(Starter, LongTitlesGivenToLpKeepTheirNameUpToWhatCupsTakes) {
  std::string why;
  ASSERT_TRUE(m_cups->Start(&why)) << why;
  const std::string folder = m_cups->SpoolParent() + "/Press1/";
  const ChildResult added = m_cups->Run(ORVOPRNADDC_PROGRAM, {"Press1", "0", "Default", folder});
  ASSERT_EQ(added.status, 0) << added.output;
  std::string kanji85, german255;
  for (int i = 0; i < 85; ++i) kanji85 += "\xE6\x97\xA5";  // 255 bytes
  german255 = "Bericht ";
  for (int i = 0; i < 121; ++i) german255 += "\xC3\xA4";
  german255 += "e\xC3\x9F" "ee";  // 255 bytes; ".ps" leaves room up to the middle of the "ß"
  ASSERT_EQ(german255.size(), 255u);
  const std::vector<std::pair<std::string, std::string>> titles = {
      {kanji85, kanji85.substr(0, 252) + ".ps"},
      {german255, german255.substr(0, 251) + ".ps"},
      {LongGermanTitle(), "Untitled.ps"},
  };
  for (const auto& [title, expected] : titles) {
    const ChildResult printed = m_cups->Run("/usr/bin/lp", {"-d", "Press1", "-t", title, m_input});
    ASSERT_EQ(printed.status, 0) << printed.output;
    const std::string said = "request id is Press1-";
    const size_t at = printed.output.find(said);
    ASSERT_NE(at, std::string::npos) << printed.output;
    const int job = std::atoi(printed.output.c_str() + at + said.size());
    EXPECT_EQ(m_cups->WaitForJob(job), IPP_JSTATE_COMPLETED) << m_cups->ErrorLog();
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{expected}) << title.size();
    EXPECT_EQ(ReadText(folder + expected), kJob);
    fs::remove(folder + expected);
  }
}

}  // namespace
