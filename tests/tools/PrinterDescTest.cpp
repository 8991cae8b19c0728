// The printer list module: what it reads, what it writes, and that a
// failed or concurrent write never damages the list.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "printerdesc.h"

namespace {

using tooltest::ReadText;
using tooltest::WriteText;

// Holds its own copies of the texts, so that entries can still be compared and printed after the C
// list they came from was freed.
struct Entry {
  std::string name;
  int model;
  std::string queue;
  std::string folder;
  bool operator==(const Entry& other) const {
    return name == other.name && model == other.model && queue == other.queue &&
           folder == other.folder;
  }
};

// Lets gtest show an entry's fields when an expectation fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.name << ", " << entry.model << ", " << entry.queue << ", "
             << entry.folder << "}";
}

// The entries are collected whatever the result was, so printerdesc_read has to leave a valid
// count in the list even when it fails. The test with a folder in the list's place depends on
// that.
std::vector<Entry> ReadList(const std::string& path, int* error = nullptr) {
  printerdesc_list list;
  const int result = printerdesc_read(path.c_str(), &list);
  if (error) *error = result;
  std::vector<Entry> entries;
  for (size_t i = 0; i < list.count; ++i)
    entries.push_back({list.entries[i].name, list.entries[i].model, list.entries[i].queue,
                       list.entries[i].folder});
  // The list's strings go here; the entries returned hold copies made in the loop above.
  printerdesc_free(&list);
  return entries;
}

// The raw entry only borrows the strings of entry, which live until the call returns. The casts
// are needed because the fields of the C struct are not const. The result is 0 or an errno value,
// which the tests compare directly.
int Append(const std::string& path, const Entry& entry) {
  const printerdesc_entry raw = {const_cast<char*>(entry.name.c_str()), entry.model,
                                 const_cast<char*>(entry.queue.c_str()),
                                 const_cast<char*>(entry.folder.c_str())};
  return printerdesc_append(path.c_str(), &raw);
}

// ---- reading -------------------------------------------------------------------

struct ReadCase {
  const char* what;
  std::string text;
  std::vector<Entry> expected;
};

TEST(PrinterDescRead, TakesAnyLineEndAndIgnoresATrailingIncompleteEntry) {
  // Four lines make an entry, so the nine lines give two and the ninth, C, is dropped. Models are
  // read leniently: " 1" gives 1, "x" gives 0 and "+2z" gives 2. The literal is split before
  // "cher" because c is a hexadecimal digit and would otherwise be taken into the \xBC escape.
  const std::vector<ReadCase> cases = {
      {"line feeds", "A\n0\nQ1\n/s/a/\nB\n2\nQ2\n/s/b/\n", {{"A", 0, "Q1", "/s/a/"}, {"B", 2, "Q2", "/s/b/"}}},
      {"CR LF", "A\r\n1\r\nQ1\r\n/s/a/\r\n", {{"A", 1, "Q1", "/s/a/"}}},
      {"CR", "A\r1\rQ1\r/s/a/\r", {{"A", 1, "Q1", "/s/a/"}}},
      {"no final line end", "A\n1\nQ1\n/s/a/", {{"A", 1, "Q1", "/s/a/"}}},
      {"nine lines", "A\n0\nQ\n/a\nB\n1\nQ\n/b\nC\n", {{"A", 0, "Q", "/a"}, {"B", 1, "Q", "/b"}}},
      {"model like atoi", "A\n 1\nQ\n/a\nB\nx\nQ\n/b\nC\n+2z\nQ\n/c\n",
       {{"A", 1, "Q", "/a"}, {"B", 0, "Q", "/b"}, {"C", 2, "Q", "/c"}}},
      {"UTF-8 kept", "Presse-\xC3\xA4\n0\nB\xC3\xBC" "cher\n/s/\xC3\xA4/\n",
       {{"Presse-\xC3\xA4", 0, "B\xC3\xBC" "cher", "/s/\xC3\xA4/"}}},
      {"empty lines count", "\n\n\n\n", {{"", 0, "", ""}}},
      {"empty file", "", {}},
  };
  ScratchFolder folder("printerdesc");
  for (const ReadCase& c : cases) {
    const std::string path = folder.File("printerdesc");
    WriteText(path, c.text);
    // Starts at a value other than success, so that the 0 expected below must come from the read.
    int error = -1;
    EXPECT_EQ(ReadList(path, &error), c.expected) << c.what;
    EXPECT_EQ(error, 0) << c.what;
  }
}

TEST(PrinterDescRead, AMissingListIsEmptyAndAnUnreadableOneIsAnError) {
  ScratchFolder folder("printerdesc");
  int error = -1;
  EXPECT_TRUE(ReadList(folder.File("none"), &error).empty());
  EXPECT_EQ(error, 0);
  // A folder in the list's place cannot be read as a list.
  mkdir(folder.File("folder").c_str(), 0755);
  EXPECT_TRUE(ReadList(folder.File("folder"), &error).empty());
  EXPECT_EQ(error, EISDIR);
}

// A search for "plate" passes over Plate2, stops at Plate with folder /b and does not go on to
// PLATE with /c. Plat finds nothing, so the start of a name is not enough.
TEST(PrinterDescRead, FindsNamesWithoutRegardToCaseAndTheFirstEntryWins) {
  ScratchFolder folder("printerdesc");
  WriteText(folder.File("printerdesc"), "Plate2\n0\nQ\n/a\nPlate\n1\nQ\n/b\nPLATE\n2\nQ\n/c\n");
  printerdesc_list list;
  ASSERT_EQ(printerdesc_read(folder.File("printerdesc").c_str(), &list), 0);
  const printerdesc_entry* found = printerdesc_find(&list, "plate");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->folder, "/b");
  EXPECT_EQ(printerdesc_find(&list, "Plate3"), nullptr);
  EXPECT_EQ(printerdesc_find(&list, "Plat"), nullptr);
  printerdesc_free(&list);
}

TEST(PrinterDescSupportFolder, ComesFromTheEnvironmentWithAFinalSeparator) {
  const char* saved = getenv("VARNIXRIP_SUPPORT_DIR");
  // Copied at once, because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string restore = saved ? saved : "";
  // Both spellings must give the same path: the separator is added when missing and not doubled
  // when present.
  for (const auto& [value, expected] :
       std::vector<std::pair<std::string, std::string>>{{"/opt/vx", "/opt/vx/printerdesc"},
                                                         {"/opt/vx/", "/opt/vx/printerdesc"}}) {
    setenv("VARNIXRIP_SUPPORT_DIR", value.c_str(), 1);
    // The path is allocated for the caller, who has to free it.
    char* path = printerdesc_default_path();
    EXPECT_EQ(std::string(path), expected);
    free(path);
  }
  unsetenv("VARNIXRIP_SUPPORT_DIR");
  char* path = printerdesc_default_path();
  // The default folder and the file name are joined here with nothing between them, so this
  // expects the macro to end in a separator.
  EXPECT_EQ(std::string(path), std::string(VARNIXRIP_SUPPORT_DIR_DEFAULT) + "printerdesc");
  free(path);
  // When the variable was not set at the start, the unsetenv above has already restored that
  // state.
  if (saved) setenv("VARNIXRIP_SUPPORT_DIR", restore.c_str(), 1);
}

// ---- checking values -------------------------------------------------------------

TEST(PrinterDescValues, NamesAreCheckedAsCupsChecksThem) {
  const std::string longest(127, 'n');
  // The length limit is inclusive: 127 bytes pass, 128 do not. The C1 character is well-formed
  // UTF-8, so refusing it while accepting the two-byte letter in Presse-März takes a look at the
  // decoded character, not just at single bytes.
  const std::vector<std::pair<std::string, bool>> names = {
      {"Press1", true},
      {"Presse-M\xC3\xA4rz", true},
      {longest, true},
      {"a-b_c.d+e", true},
      {"", false},
      {longest + "n", false},
      {"Press 1", false},
      {"Press\t1", false},
      {"Press/1", false},
      {"Press#1", false},
      {"Press'1", false},
      {"Press\"1", false},
      {"Press\\1", false},
      {"Press?1", false},
      {"Press@host", false},  // lpadmin would talk to the server "host"
      {"Press\x7f", false},
      {"Press\n", false},
      {"Press\xC2\x85", false},  // a C1 control character
      {"Press\xC3", false},      // cut-off UTF-8
      {"Press\xC0\xAF", false},  // overlong "/"
  };
  for (const auto& [name, valid] : names)
    EXPECT_EQ(printerdesc_valid_name(name.c_str()) != 0, valid) << "name: " << name;
}

TEST(PrinterDescValues, TextsRefuseControlCharactersInvalidUtf8AndLengthsBeyondTheReaders) {
  // The accepted texts cover UTF-8 characters of two, three and four bytes. Unlike names, texts
  // may be empty and may contain spaces and slashes.
  const std::vector<std::pair<std::string, bool>> texts = {
      {"Default", true},
      {"/var/spool/varnixrip/Press 1/", true},
      {"Qu\xC3\xA4lit\xC3\xA4t \xE2\x82\xAC \xF0\x9F\x96\xA8", true},
      {"", true},
      {"Line\nbreak", false},
      {"Carriage\rreturn", false},
      {"Tab\there", false},
      {"Escape\x1b[0m", false},
      {"\xED\xA0\x80", false},  // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
  };
  for (const auto& [text, valid] : texts)
    EXPECT_EQ(printerdesc_valid_text(text.c_str(), 255) != 0, valid) << "text: " << text;
  // The second argument is the greatest length allowed, itself included: 255 bytes pass and 256
  // fail.
  EXPECT_TRUE(printerdesc_valid_text(std::string(255, 'q').c_str(), 255));
  EXPECT_FALSE(printerdesc_valid_text(std::string(256, 'q').c_str(), 255));
}

// ---- writing ----------------------------------------------------------------------

TEST(PrinterDescAppend, WritesFourLinesAtTheEndOfANewOrExistingList) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  // The list does not exist yet, so this append has to create it; the one further down finds it
  // there.
  ASSERT_EQ(Append(path, {"Press1", 0, "Default", "/var/spool/varnixrip/Press1/"}), 0);
  EXPECT_EQ(ReadText(path), "Press1\n0\nDefault\n/var/spool/varnixrip/Press1/\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type from st_mode and leaves the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0644u);

  ASSERT_EQ(Append(path, {"Presse-\xC3\xA4", 2, "Offset", "/srv/spool/b/"}), 0);
  EXPECT_EQ(ReadText(path),
            "Press1\n0\nDefault\n/var/spool/varnixrip/Press1/\n"
            "Presse-\xC3\xA4\n2\nOffset\n/srv/spool/b/\n");
}

TEST(PrinterDescAppend, KeepsTheOldBytesModeAndRepairsWhatWouldMisalignTheNewEntry) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  // Old line ends stay as they are while the new entry uses line feeds, and a missing final line
  // end is added first. If the lines B and 1 stayed, a reader would take B, 1, N, 1 as one entry:
  // printer B with queue N and folder 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // existing list -> list after appending "N 1 Q /n"
      {"A\r\n0\r\nQ\r\n/a\r\n", "A\r\n0\r\nQ\r\n/a\r\nN\n1\nQ\n/n\n"},
      {"A\n0\nQ\n/a", "A\n0\nQ\n/a\nN\n1\nQ\n/n\n"},
      // The lines of a trailing incomplete entry, which readers ignore,
      // would shift the new entry out of step.
      {"A\n0\nQ\n/a\nB\n1\n", "A\n0\nQ\n/a\nN\n1\nQ\n/n\n"},
      {"B\n", "N\n1\nQ\n/n\n"},
  };
  for (const auto& [before, after] : cases) {
    WriteText(path, before);
    // Differs from the 0644 of a newly made list, so the check below can tell a kept mode from a
    // default one.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(Append(path, {"N", 1, "Q", "/n"}), 0);
    EXPECT_EQ(ReadText(path), after);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

TEST(PrinterDescAppend, RefusesValuesThatWouldBreakTheListAndLeavesItAlone) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  const std::string original = "A\n0\nQ\n/a\n";
  // Each entry has one bad value. Models 3 and -1 lie just outside the range 0 to 2, and the last
  // two entries have a folder of 1024 bytes and a queue of 256, both too long.
  const std::vector<Entry> refused = {
      {"Bad Name", 0, "Q", "/b"},   {"Line\nBreak", 0, "Q", "/b"}, {"B", 3, "Q", "/b"},
      {"B", -1, "Q", "/b"},         {"B", 0, "Q\n", "/b"},         {"B", 0, "Q", "/b\r"},
      {"B", 0, "Q", std::string(1024, 'f')}, {"B", 0, std::string(256, 'q'), "/b"},
  };
  for (const Entry& entry : refused) {
    // Written afresh for each entry, so that a case that wrongly changed the list cannot affect
    // the next.
    WriteText(path, original);
    EXPECT_EQ(Append(path, entry), EINVAL) << entry;
    EXPECT_EQ(ReadText(path), original) << entry;
  }
}

TEST(PrinterDescRemove, RemovesTheFirstEntryOfTheNameCaseAsideAndKeepsEveryOtherByte) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  // Plate2 comes first to show that a longer name does not match. Its CR LF line ends and the
  // incomplete entry X at the end must both survive: a removal keeps such trailing lines, where an
  // append cuts them off.
  const std::string list = "Plate2\r\n0\r\nQ\r\n/a\r\nPlate\n1\nQ\n/b\nOther\n2\nR\n/c\nX\n";
  WriteText(path, list);
  int removed = 0;
  ASSERT_EQ(printerdesc_remove(path.c_str(), "plate", &removed), 0);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(ReadText(path), "Plate2\r\n0\r\nQ\r\n/a\r\nOther\n2\nR\n/c\nX\n");

  // A name without an entry leaves the file itself alone.
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_EQ(printerdesc_remove(path.c_str(), "Plate", &removed), 0);
  EXPECT_EQ(removed, 0);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The same inode number shows that the file was not replaced by a new one, even one with equal
  // bytes.
  EXPECT_EQ(before.st_ino, after.st_ino);

  // Removing the last entry leaves an empty list behind.
  WriteText(path, "Only\n0\nQ\n/a\n");
  ASSERT_EQ(printerdesc_remove(path.c_str(), "ONLY", &removed), 0);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(ReadText(path), "");
  // No list: nothing to remove, and none is made.
  ASSERT_EQ(printerdesc_remove(folder.File("none").c_str(), "A", &removed), 0);
  EXPECT_EQ(access(folder.File("none").c_str(), F_OK), -1);
}

// Runs a write in a child whose files may not grow beyond limit bytes: the
// write fails half-way, as on a full disk.
int WriteWithFileSizeLimit(long limit, const std::function<int()>& write) {
  // The limit cannot be taken back once lowered for good, so it is set in a child and the test's
  // own process keeps writing freely.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal ends the process at the limit. Ignored, it lets the write fail with
    // EFBIG, which the code under test can then handle.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    // The errno value of the write becomes the exit status, which has room for 0 to 255. _exit
    // leaves out the exit handlers and the flushing of buffers copied from the parent.
    _exit(write());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which no expected errno value equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrinterDescWrite, AFailedWriteLeavesTheOldListAndNoTemporaryFile) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  std::string original;
  for (int i = 0; i < 20; ++i)
    original += "Printer" + std::to_string(i) + "\n0\nDefault\n/var/spool/varnixrip/p" +
                std::to_string(i) + "/\n";
  WriteText(path, original);
  // Half the old size is too small for both writes: the append needs more than the whole old list,
  // and removing Printer0 still leaves 19 of the 20 entries to write.
  const long limit = static_cast<long>(original.size() / 2);

  EXPECT_EQ(WriteWithFileSizeLimit(limit, [&] { return Append(path, {"New", 1, "Q", "/n"}); }), EFBIG);
  EXPECT_EQ(ReadText(path), original);
  EXPECT_EQ(WriteWithFileSizeLimit(limit, [&] { return printerdesc_remove(path.c_str(), "Printer0", nullptr); }),
            EFBIG);
  EXPECT_EQ(ReadText(path), original);
  // The lock file is expected to stay; any other name here would be a leftover of the failed
  // writes.
  EXPECT_EQ(tooltest::NamesIn(folder.Path()), (std::vector<std::string>{"printerdesc", "printerdesc.lock"}));
}

TEST(PrinterDescWrite, ConcurrentWritersLoseNoEntry) {
  ScratchFolder folder("printerdesc");
  const std::string path = folder.File("printerdesc");
  const int writers = 6, entriesEach = 15;
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < entriesEach; ++i) {
        const std::string name = "W" + std::to_string(w) + "E" + std::to_string(i);
        // Counts failed calls. A writer makes 15 appends and 5 removals, so the sum is at most 20
        // and fits into an exit status.
        failures += Append(path, {name, w % 3, "Q", "/s/" + name}) != 0;
        // Every third entry is removed again right after its append, so that removals and appends
        // of different processes overlap.
        if (i % 3 == 2) failures += printerdesc_remove(path.c_str(), name.c_str(), nullptr) != 0;
      }
      // Ends the child here; otherwise it would go on with the outer loop and start writers of its
      // own.
      _exit(failures);
    }
    children.push_back(child);
  }
  // All writers must have ended before the list is read, or entries still to come would look lost.
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<Entry> entries = ReadList(path);
  // Each writer leaves 15 - 5 = 10 entries, so six of them leave 60.
  EXPECT_EQ(entries.size(), static_cast<size_t>(writers * (entriesEach - entriesEach / 3)));
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < entriesEach; ++i) {
      const std::string name = "W" + std::to_string(w) + "E" + std::to_string(i);
      const Entry expected{name, w % 3, "Q", "/s/" + name};
      // Compares all four fields, so an entry mixed from the lines of two writers would not count
      // as present. Of E0, E1 and E2, the first two must be there and E2 must be gone.
      const bool present = std::find(entries.begin(), entries.end(), expected) != entries.end();
      EXPECT_EQ(present, i % 3 != 2) << name;
    }
}

}  // namespace
