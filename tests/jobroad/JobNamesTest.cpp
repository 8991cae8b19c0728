// Job folder and print file names.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "JobNames.h"
#include "JobRoad.h"
#include "ScratchFolder.h"

namespace {

// One row of the naming table. The attempt is the number of names already found taken: 0 gives the
// plain name, 1 and up put "-1", "-2" and so on into it.
struct NameCase {
  const char* file;
  const char* queue;
  int attempt;
  const char* expected;
};

// The name is stem, number, extension and then the queue in brackets: "doc.pdf", "Default" and 12
// give "doc-12.pdf[Default]". Only the last dot starts an extension, so "archive.tar.ps" becomes
// "archive.tar-1.ps". A leading dot or a trailing one starts none, so the number goes to the end,
// as in ".profile-1" and "notes.-1". Percent signs come through unchanged, which fails as soon as
// a name is used as a format string.
TEST(JobFolderName, FollowsTheNamingTable) {
  const NameCase cases[] = {
      {"doc.pdf", "Default", 0, "doc.pdf[Default]"},
      {"doc.pdf", "Default", 1, "doc-1.pdf[Default]"},
      {"doc.pdf", "Default", 12, "doc-12.pdf[Default]"},
      {"archive.tar.ps", "Q", 1, "archive.tar-1.ps[Q]"},
      {"README", "Q", 0, "README[Q]"},
      {"README", "Q", 1, "README-1[Q]"},
      {"notes.", "Q", 0, "notes.[Q]"},
      {"notes.", "Q", 1, "notes.-1[Q]"},
      {".profile", "Q", 1, ".profile-1[Q]"},
      {"50%off.ps", "Default", 0, "50%off.ps[Default]"},
      {"50%off.ps", "Default", 1, "50%off-1.ps[Default]"},
      {"%s%d.ps", "%s", 2, "%s%d-2.ps[%s]"},
      {"plan[A].pdf", "Plates [2]", 0, "plan[A].pdf[Plates [2]]"},
      {"plan[A].pdf", "Plates [2]", 1, "plan[A]-1.pdf[Plates [2]]"},
      // A control character would start a line of its own in every list
      // and log the name stands in.
      {"inj\n00:00:00: Ripping done!\n-x.ps", "Default", 0, "inj_00:00:00: Ripping done!_-x.ps[Default]"},
      {"tab\there\r.ps", "Q\x1b[31m", 1, "tab_here_-1.ps[Q_[31m]"},
      {"del\x7f.ps", "Q", 0, "del_.ps[Q]"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(wxString(c.expected), twJobFolderName(c.file, c.queue, c.attempt))
        << c.file << " attempt " << c.attempt;
}

// The limit counts bytes, while the length of a wxString counts characters, so names are measured
// in UTF-8.
size_t Bytes(const wxString& name) { return name.utf8_str().length(); }

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A row for names near the limit. The strings are std::string because they are put together at run
// time, and the title names the row in a failure message.
struct LongNameCase {
  const char* title;
  std::string file;
  std::string queue;
  int attempt;
  std::string expected;  // in UTF-8; empty: no name fits
};

// A folder name holds at most 255 bytes: the file part is cut at a
// character boundary, the queue part, number and extension stay.
TEST(JobFolderName, FitsTheFileSystemsNameLimit) {
  // The rows add up to the limit of 255. "[Q]" takes 3 bytes and ".pdf" 4, leaving 248 for the
  // stem, or 246 once "-1" is added. With ".ps[Q]" 249 bytes are left: 124 two-byte characters
  // fill 248 and the last byte stays unused, while a leading "x" uses it up. A queue of 246 leaves
  // 7 bytes, enough for "doc.pdf"; one of 252 leaves a single byte, so the extension is dropped
  // and "d" remains.
  const std::string e = "\xc3\xa9";  // é, two bytes
  const LongNameCase cases[] = {
      {"just fits", Repeat("a", 248) + ".pdf", "Q", 0, Repeat("a", 248) + ".pdf[Q]"},
      {"stem cut", Repeat("a", 300) + ".pdf", "Q", 0, Repeat("a", 248) + ".pdf[Q]"},
      {"room for the number", Repeat("a", 300) + ".pdf", "Q", 1, Repeat("a", 246) + "-1.pdf[Q]"},
      {"no extension", Repeat("b", 300), "Default", 0, Repeat("b", 246) + "[Default]"},
      {"cut between characters", Repeat(e, 200) + ".ps", "Q", 0, Repeat(e, 124) + ".ps[Q]"},
      {"odd room before a two-byte character", "x" + Repeat(e, 200) + ".ps", "Q", 0,
       "x" + Repeat(e, 124) + ".ps[Q]"},
      {"extension too long for a stem", "a." + Repeat("x", 300), "Q", 0,
       "a." + Repeat("x", 250) + "[Q]"},
      {"long queue", "doc.pdf", Repeat("q", 240), 0, "doc.pdf[" + Repeat("q", 240) + "]"},
      {"long queue cuts the file name", "document.pdf", Repeat("q", 246), 0,
       "doc.pdf[" + Repeat("q", 246) + "]"},
      {"room for one byte", "document.pdf", Repeat("q", 252), 0, "d[" + Repeat("q", 252) + "]"},
      {"no room", "document.pdf", Repeat("q", 253), 0, ""},
      {"no room for the number", "document.pdf", Repeat("q", 252), 1, ""},
      {"no room for a two-byte character", Repeat(e, 3), Repeat("q", 252), 0, ""},
  };
  for (const LongNameCase& c : cases) {
    const wxString name =
        twJobFolderName(wxString::FromUTF8(c.file), wxString::FromUTF8(c.queue), c.attempt);
    // Compared as UTF-8 bytes, so a character cut in half could not pass as equal.
    EXPECT_EQ(c.expected, std::string(name.utf8_str())) << c.title;
    EXPECT_LE(Bytes(name), kMaxFolderNameBytes) << c.title;
  }
}

// The jobs folder is not made in advance: the first call of Make in a test has to create it,
// unless the test does so itself.
class JobFolderCreation : public ::testing::Test {
 protected:
  wxString Jobs() const { return wxString::FromUTF8(folder.Path() + "/jobs/"); }
  // For tests that care only about the folder made; the path tried is thrown away.
  wxString Make(const wxString& file, const wxString& queue = "Default") {
    wxString tried;
    return twMakeJobFolder(Jobs(), file, queue, &tried);
  }
  ScratchFolder folder;
};

// Each call really creates its folder, and that is what pushes the next call to a higher number.
// The count belongs to one name: README starts again without a number after doc.pdf has reached 2.
TEST_F(JobFolderCreation, SameNameTakesTheNextFreeNumber) {
  EXPECT_EQ(Jobs() + "doc.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "doc-1.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "doc-2.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "README[Q]", Make("README", "Q"));
  EXPECT_EQ(Jobs() + "README-1[Q]", Make("README", "Q"));
  EXPECT_TRUE(std::filesystem::is_directory((Jobs() + "doc-2.pdf[Default]").ToStdString()));
}

TEST_F(JobFolderCreation, AFileInTheWayIsPassedOverAndTheJobsFolderIsMade) {
  std::filesystem::create_directories(folder.Path() + "/jobs");
  // A plain file occupies the name of attempt 0, so the folder must come out with number 1 and the
  // file may not be taken for a job folder.
  std::ofstream(folder.Path() + "/jobs/a.ps[Q]") << "not a folder";
  EXPECT_EQ(Jobs() + "a-1.ps[Q]", Make("a.ps", "Q"));
  // A jobs folder that does not exist yet is made with its parents.
  wxString tried;
  // No trailing slash this time, and neither "new" nor "jobs" exists. The result must still have a
  // separator before the folder name.
  const wxString deeper = wxString::FromUTF8(folder.Path() + "/new/jobs");
  EXPECT_EQ(deeper + "/x.ps[Q]", twMakeJobFolder(deeper, "x.ps", "Q", &tried));
}

TEST_F(JobFolderCreation, LongNamesSharingTheirStartGetFoldersOfTheirOwn) {
  // The names differ only after 300 characters, but ".ps[Default]" takes 12 bytes and leaves 243
  // for the stem. All three are cut to the same text, so only the number can tell them apart.
  const wxString stem(std::string(300, 'n'));
  const wxString first = Make(stem + "-first.ps");
  const wxString second = Make(stem + "-second.ps");
  const wxString third = Make(stem + "-first.ps");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(third.empty());
  EXPECT_NE(first, second);
  EXPECT_NE(first, third);
  EXPECT_NE(second, third);
  for (const wxString& folder : {first, second, third}) {
    EXPECT_TRUE(std::filesystem::is_directory(std::string(folder.utf8_str())));
    // The limit holds for one part of the path, so only the text after the last slash is measured.
    EXPECT_LE(Bytes(folder.AfterLast('/')), kMaxFolderNameBytes);
    EXPECT_TRUE(folder.EndsWith(".ps[Default]")) << folder;
  }
}

TEST_F(JobFolderCreation, AQueueNameThatLeavesNoRoomIsTheReason) {
  // 253 bytes and the two brackets make 255, which leaves nothing for the file name.
  const wxString queue(std::string(253, 'q'));
  wxString tried, why;
  EXPECT_TRUE(twMakeJobFolder(Jobs(), "doc.ps", queue, &tried, &why).empty());
  // No folder name could be formed, so the path tried is the jobs folder alone.
  EXPECT_EQ(Jobs(), tried);
  EXPECT_TRUE(why.Contains("the queue name <" + queue + "> leaves no room")) << why;
  // is_empty throws for a path that does not exist, so this also shows that the jobs folder was
  // made although no job folder could be.
  EXPECT_TRUE(std::filesystem::is_empty(std::string(Jobs().utf8_str())));
}

TEST_F(JobFolderCreation, AFolderThatCannotBeMadeAnswersEmptyWithThePathTried) {
  // A plain file stands where the jobs folder should be, so creating anything below it must fail.
  // The reason expected below is the system's own error text.
  std::ofstream(folder.Path() + "/plain-file") << "x";
  wxString tried, why;
  EXPECT_TRUE(twMakeJobFolder(wxString::FromUTF8(folder.Path() + "/plain-file"), "a.ps", "Q", &tried, &why)
                  .empty());
  EXPECT_EQ(wxString::FromUTF8(folder.Path() + "/plain-file/a.ps[Q]"), tried);
  EXPECT_EQ(wxString("Not a directory"), why);
}

TEST(PrintFileName, TakesPrtThenNumbersFromThePageName) {
  ScratchFolder folder;
  const std::string page = folder.Path() + "/01-Cyan.tif";
  std::ofstream(page) << "tiff";
  // The call only picks a free name and does not create the file. The test writes each chosen file
  // itself, so the next call finds the name taken and goes on to "_1" and then "_2".
  const wxString first = twChoosePrintFileName(page);
  EXPECT_EQ(wxString::FromUTF8(folder.Path() + "/01-Cyan.prt"), first);
  std::ofstream(first.ToStdString()) << "p";
  const wxString second = twChoosePrintFileName(page);
  EXPECT_EQ(wxString::FromUTF8(folder.Path() + "/01-Cyan_1.prt"), second);
  std::ofstream(second.ToStdString()) << "p";
  EXPECT_EQ(wxString::FromUTF8(folder.Path() + "/01-Cyan_2.prt"), twChoosePrintFileName(page));
  // A page without an extension gets one.
  EXPECT_EQ(wxString::FromUTF8(folder.Path() + "/page.prt"),
            twChoosePrintFileName(wxString::FromUTF8(folder.Path() + "/page")));
}

// The separations listed below a job folder (or the whole jobs folder at
// start-up): no link into a folder is followed, so two links back to the
// folder do not make the walk endless.
TEST(RasterFiles, AreTheSeparationsBelowTheFolderWithoutFollowingALink) {
  ScratchFolder scratch;
  const std::filesystem::path job = std::filesystem::path(scratch.Path()) / "doc.ps[Default]";
  std::filesystem::create_directories(job / "Page 1");
  std::ofstream(job / "Page 1" / "Cyan.tif") << "tif";
  std::ofstream(job / "Page 1" / "notes.txt") << "not a separation";
  // The target "." is relative to the folder the link lies in, so both links lead back to the job
  // folder. A walk that followed them could go a/b/a/b and so on, with twice as many paths at each
  // level.
  std::filesystem::create_directory_symlink(".", job / "a");
  std::filesystem::create_directory_symlink(".", job / "b");
  const wxArrayString files = CJobRoad::RasterFiles(wxString::FromUTF8(job.string()));
  // An assertion that ends the test, because the next line reads the first entry. Exactly one
  // entry shows both that notes.txt was left out and that the page was not found again through a
  // link.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], wxString::FromUTF8((job / "Page 1" / "Cyan.tif").string()));
}

}  // namespace
