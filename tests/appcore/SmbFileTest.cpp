// The Samba share editor on fixture files.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SmbFile.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

// The tests write a share file into a scratch folder, run the editor's calls on that path, and
// compare the result code and the text left behind. One walks the text directly with SmbFile,
// whose NextSect moves to a header and NextKey through the lines below it. Failed writes are
// provoked in forked children, so that dropped rights or a lowered limit end with the child. This
// text holds no printer share, so it must come through each edit unchanged.
const char* const kGlobal =
    "[global]\n"
    "   workgroup = WORKGROUP\n"
    "; shares below\n";

class SmbFileTest : public ::testing::Test {
protected:
  // Must stay above conf: members are initialized in declaration order, and conf asks this folder
  // for its path. Only the path is made; the file exists once a test writes it.
  ScratchHome folder;
  std::string conf = folder.File("smb.conf");
  // Asks twice: with no room to learn the count, then with exactly that many records. The second
  // call must report the same count.
  std::vector<PrinterInfo> List() {
    const int count = ListPrinters(nullptr, 0, conf);
    std::vector<PrinterInfo> records(count > 0 ? count : 0);
    EXPECT_EQ(ListPrinters(records.data(), records.size(), conf), count);
    return records;
  }
};

// A section reaches to the next header or the end of the file, so "mid" also loses its note and
// blank line. Repeated sections all go, case matters, and CRLF line ends survive.
TEST_F(SmbFileTest, RemovesSectionsUpToTheNextHeader) {
  struct {
    const char* name;
    const char* before;
    const char* after;
  } const cases[] = {
      {"last", "[a]\nx = 1\n[last]\ny = 2\n", "[a]\nx = 1\n"},
      {"mid", "[a]\nx = 1\n[mid]\ny = 2\n; note\n\n[z]\nw = 3\n", "[a]\nx = 1\n[z]\nw = 3\n"},
      {"twice", "[twice]\na = 1\n[keep]\nb = 2\n[twice]\nc = 3\n", "[keep]\nb = 2\n"},
      {"Case", "[case]\na = 1\n[Case]\nb = 2\n", "[case]\na = 1\n"},
      {"Plate1", "[g]\nk = v\n  \t[Plate1]  ; share\nprinter = x\n", "[g]\nk = v\n"},
      {"none", "[a]\nx = 1\n", "[a]\nx = 1\n"},
      {"crlf", "[a]\r\nx = 1\r\n[crlf]\r\ny = 2\r\n[b]\r\n", "[a]\r\nx = 1\r\n[b]\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(conf, c.before);
    // SMB_OK is expected for "none" too: removing a share that is not there leaves the text alone
    // and is no error.
    EXPECT_EQ(RemovePrinter(c.name, conf), SMB_OK) << c.name;
    EXPECT_EQ(ReadAll(conf), c.after) << c.name;
  }
}

TEST_F(SmbFileTest, WalksSectionsAndKeyLines) {
  WriteFile(conf, "; head\n  [one] tail\n\tkey  =  value with ; comment\n;c = d\nno key\n= x\n"
                  "trail = kept  \n[two]\r\n\r\nk=v");
  SmbFile file(conf);
  ASSERT_TRUE(file.HasText());
  std::string name, key, value;
  ASSERT_EQ(file.NextSect(name), 0);
  EXPECT_EQ(name, "one");
  // "; head" and its newline take 7 bytes, so this is the start of the header's line, not its
  // bracket at 9.
  EXPECT_EQ(file.HeaderStart(), 7u);
  ASSERT_EQ(file.NextKey(key, value), 0);
  EXPECT_EQ(key, "key");
  // Blanks around the key and before the value are dropped, and the comment is cut off, but the
  // blank before the semicolon stays.
  EXPECT_EQ(value, "value with ");
  // Passes over the comment line, the line without an equals sign and the one with an empty key.
  ASSERT_EQ(file.NextKey(key, value), 0);
  EXPECT_EQ(key, "trail");
  EXPECT_EQ(value, "kept  ");
  // NextKey stops in front of [two] without consuming it; otherwise the NextSect below would miss
  // that section.
  EXPECT_EQ(file.NextKey(key, value), -1);
  EXPECT_EQ(file.NextKey(key, value), -1) << "stays at the header";
  ASSERT_EQ(file.NextSect(name), 0);
  EXPECT_EQ(name, "two");
  ASSERT_EQ(file.NextKey(key, value), 0);
  EXPECT_EQ(key + "=" + value, "k=v");
  EXPECT_EQ(file.NextKey(key, value), -1);
  EXPECT_EQ(file.NextSect(name), -1);
}

TEST_F(SmbFileTest, AddListRemoveRoundTrip) {
  WriteFile(conf, kGlobal);
  ASSERT_EQ(AddPrinter("Plate1", 0, "/home/a/Spool", "Default", conf), SMB_OK);
  ASSERT_EQ(AddPrinter("Plate 2", 2, "/srv/spool two", "Plate Queue", conf), SMB_OK);
  // The old section is removed and the new one appended, which is why "Plate 2" is listed first
  // below.
  ASSERT_EQ(AddPrinter("Plate1", 1, "/home/a/Spool1", "Q1", conf), SMB_OK) << "replaces";

  const std::string text = ReadAll(conf);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind(kGlobal, 0), 0u) << "the rest of the file is kept";
  const std::string section =
      "\n[Plate 2]\nprinter = Varnix 200\ncomment = Varnix 200\nprinting = SYSV \npostscript = yes\n"
      "path = /tmp\nprintable = yes\nprint command = " + folder.Support() + "orvostartrip %s "
      "\"/srv/spool two\" \"Plate Queue\"\nguest ok = yes";
  EXPECT_NE(text.find(section), std::string::npos) << text;

  auto shares = List();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_STREQ(shares[0].name, "Plate 2");
  EXPECT_EQ(shares[0].model, 2);
  EXPECT_STREQ(shares[0].folder, "/srv/spool two");
  EXPECT_STREQ(shares[0].queue, "Plate Queue");
  EXPECT_STREQ(shares[1].name, "Plate1");
  EXPECT_EQ(shares[1].model, 1);
  EXPECT_STREQ(shares[1].folder, "/home/a/Spool1");
  EXPECT_STREQ(shares[1].queue, "Q1");

  ASSERT_EQ(RemovePrinter("Plate 2", conf), SMB_OK);
  shares = List();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_STREQ(shares[0].name, "Plate1");
}

TEST_F(SmbFileTest, SambaAcceptsTheResult) {
  if (access("/usr/bin/testparm", X_OK) != 0) GTEST_SKIP() << "samba-common-bin is not installed";
  WriteFile(conf, kGlobal);
  ASSERT_EQ(AddPrinter("Plate1", 1, "/home/a/Spool", "Default Queue", conf), SMB_OK);
  ASSERT_EQ(AddPrinter("Plate2", 0, "/home/b/Spool", "Default", conf), SMB_OK);
  const std::string out = folder.File("testparm.out");
  // Error output joins the report, so a failed run shows its reason in the assertion message.
  const std::string command = "/usr/bin/testparm -s '" + conf + "' >'" + out + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(out);
  const std::string report = ReadAll(out);
  EXPECT_NE(report.find("[Plate1]"), std::string::npos) << report;
  // The section is written with "printer"; testparm reports that parameter under its full name.
  EXPECT_NE(report.find("printer name = Varnix 100i"), std::string::npos) << report;
  EXPECT_NE(report.find("orvostartrip %s \"/home/a/Spool\" \"Default Queue\""), std::string::npos)
      << report;
  EXPECT_NE(report.find("[Plate2]"), std::string::npos) << report;
}

TEST_F(SmbFileTest, ReadsSharesAsWrittenByHand) {
  // Three of the four shares count: the comment decides, so [other] is left out and [nocmd] is
  // listed without a print command.
  WriteFile(conf,
            "[odd]\ncomment = Varnix 200 ; a trailing blank before the comment\n"
            "print command = /x/orvostartrip %s \"/Users/a/Spool\" \"Plate Queue\"\n"
            "[nocmd]\ncomment = Varnix 100i\n"
            "[other]\ncomment = Office laser\nprint command = lpr %s\n"
            "[unquoted]\ncomment = Varnix\nprint command = run %s /spool\n");
  auto shares = List();
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_STREQ(shares[0].name, "odd");
  // The kept trailing blank defeats the exact comparison, and the model falls back to 0.
  EXPECT_EQ(shares[0].model, 0) << "\"Varnix 200 \" is not a model name";
  EXPECT_STREQ(shares[0].folder, "/Users/a/Spool");
  EXPECT_STREQ(shares[0].queue, "Plate Queue");
  EXPECT_STREQ(shares[1].name, "nocmd");
  EXPECT_EQ(shares[1].model, 1);
  EXPECT_STREQ(shares[1].folder, "");
  EXPECT_STREQ(shares[2].name, "unquoted");
  EXPECT_STREQ(shares[2].folder, "/spool");
  EXPECT_STREQ(shares[2].queue, "");
  // Fewer records than shares: the count stays, only the room is filled.
  PrinterInfo one[1];
  EXPECT_EQ(ListPrinters(one, 1, conf), 3);
  EXPECT_STREQ(one[0].name, "odd");
}

// Quotes, dollar signs, backticks and backslashes keep a meaning inside the command's double
// quotes. Line breaks and brackets could form new lines or headers, a percent sign starts a Samba
// substitution, and a semicolon starts a comment. Models run from 0 to 2.
TEST_F(SmbFileTest, RefusesNamesThatWouldChangeTheCommandOrTheFile) {
  struct {
    const char* name;
    int model;
    const char* folder;
    const char* queue;
  } const cases[] = {
      {"Pl\"ate", 0, "/s", "q"},  {"Pl$ate", 0, "/s", "q"},   {"Pl`ate`", 0, "/s", "q"},
      {"Pl\\ate", 0, "/s", "q"},  {"Pl\nate", 0, "/s", "q"},  {"Pl[a]te", 0, "/s", "q"},
      {"", 0, "/s", "q"},         {"P", 0, "/s\"; rm -rf ~; \"", "q"}, {"P", 0, "/$(id)", "q"},
      {"P", 0, "/s", "q`id`"},    {"P", 0, "/s", "q\\"},      {"P", 0, "/s\n[evil]", "q"},
      {"P", 0, "/s\r", "q"},      {"P", 0, "/%J", "q"},       {"P", 0, "/s", "a;b"},
      {"P", 3, "/s", "q"},        {"P", -1, "/s", "q"},
  };
  WriteFile(conf, kGlobal);
  for (const auto& c : cases) {
    EXPECT_EQ(AddPrinter(c.name, c.model, c.folder, c.queue, conf), SMB_REFUSED)
        << c.name << " " << c.folder << " " << c.queue;
  }
  EXPECT_EQ(ReadAll(conf), kGlobal);
  EXPECT_EQ(AddPrinter("O'Brien's plate", 0, "/srv/O'Brien", "It's Q", conf), SMB_OK)
      << "single quotes are plain text inside double quotes";
}

// Without a file, the calls that edit report an error, while listing simply finds no printers.
TEST_F(SmbFileTest, MissingFile) {
  EXPECT_EQ(RemovePrinter("P", conf), SMB_NO_FILE);
  EXPECT_EQ(AddPrinter("P", 0, "/s", "q", conf), SMB_NO_FILE);
  EXPECT_EQ(ListPrinters(nullptr, 0, conf), 0);
  EXPECT_FALSE(SmbFile(conf).HasText());
  EXPECT_EQ(access(conf.c_str(), F_OK), -1) << "no file is created";
}

// Runs fn in a child process and returns its exit status.
template <typename Fn>
int InChild(Fn fn) {
  // Flushed before the fork, or the child would inherit buffered output that could then appear
  // twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  // _exit keeps the child from returning into the test and running the rest of the suite again.
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is reported as 100 plus its number, apart from the small result codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SmbFileTest, ReadOnlyFileIsNotReplaced) {
  WriteFile(conf, kGlobal);
  chmod(conf.c_str(), 0444);
  if (geteuid() == 0) {
    // Root writes anything: check as an ordinary user instead.
    chmod(folder.Path().c_str(), 0777);
    // A child, because the rights cannot be regained. The folder is open to everyone by now, so a
    // refusal must come from the file's own mode.
    const int result = InChild([&] {
      // The group goes first: once the user is changed, the process may no longer change its
      // group.
      if (setgid(65534) != 0 || setuid(65534) != 0) return 99;
      // An exit status keeps only eight bits: a result of -2 would arrive as 254, so it travels
      // negated and is turned back below.
      return -AddPrinter("P", 0, "/s", "q", conf);
    });
    ASSERT_NE(result, 99) << "cannot become an ordinary user";
    EXPECT_EQ(-result, SMB_NOT_WRITTEN);
  } else {
    EXPECT_EQ(AddPrinter("P", 0, "/s", "q", conf), SMB_NOT_WRITTEN);
  }
  EXPECT_EQ(ReadAll(conf), kGlobal);
}

TEST_F(SmbFileTest, FailedWriteLeavesTheOldFileWhole) {
  std::string big(64 * 1024, ';');
  big += "\n";
  WriteFile(conf, big);
  const int result = InChild([&] {
    // Ignored, the signal no longer kills the child: the write beyond the limit fails with an
    // error the editor can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes is far below the 64 KiB already in the file, so the new text cannot be written
    // whole.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return -AddPrinter("P", 0, "/s", "q", conf);
  });
  EXPECT_EQ(-result, SMB_NOT_WRITTEN);
  EXPECT_EQ(ReadAll(conf), big);
  wxArrayString left;
  // Hidden files are included, so a temporary file with a leading dot would be counted; the one
  // expected is conf.
  wxDir::GetAllFiles(wxString::FromUTF8(folder.Path()), &left, "", wxDIR_FILES | wxDIR_HIDDEN);
  EXPECT_EQ(left.size(), 1u) << "no temporary file is left behind";
}

TEST_F(SmbFileTest, KeepsModeAndSymbolicLink) {
  const std::string real = folder.File("real.conf");
  WriteFile(real, kGlobal);
  chmod(real.c_str(), 0640);
  ASSERT_EQ(symlink(real.c_str(), conf.c_str()), 0);
  ASSERT_EQ(AddPrinter("P", 0, "/s", "q", conf), SMB_OK);
  struct stat link {}, file {};
  ASSERT_EQ(lstat(conf.c_str(), &link), 0);
  // Renaming a new file over conf itself would have left a regular file here and real.conf
  // unedited.
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat(real.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);
  EXPECT_NE(ReadAll(real).find("[P]"), std::string::npos);
}

TEST_F(SmbFileTest, LargeFilesAndLongNames) {
  std::string text = kGlobal;
  for (int i = 0; i < 2000; ++i) text += "; filler line number " + std::to_string(i) + "\n";
  WriteFile(conf, text);
  for (int i = 0; i < 120; ++i)
    ASSERT_EQ(AddPrinter("Plate" + std::to_string(i), i % 3, "/spool/" + std::to_string(i), "Q", conf),
              SMB_OK);
  const std::string longName(300, 'n');
  const std::string longFolder = "/" + std::string(2000, 'f');
  ASSERT_EQ(AddPrinter(longName, 2, longFolder, "Q", conf), SMB_OK);
  auto shares = List();
  ASSERT_EQ(shares.size(), 121u);
  EXPECT_STREQ(shares[119].name, "Plate119");
  EXPECT_EQ(shares[119].model, 119 % 3);
  // Only the listed record is cut: the file keeps all 300 characters, so the removal below finds
  // the share by its full name.
  EXPECT_EQ(std::string(shares[120].name), longName.substr(0, 255)) << "cut to its field";
  EXPECT_EQ(std::string(shares[120].folder), longFolder.substr(0, 1023));
  ASSERT_EQ(RemovePrinter(longName, conf), SMB_OK);
  EXPECT_EQ(ListPrinters(nullptr, 0, conf), 120);
}

}  // namespace
