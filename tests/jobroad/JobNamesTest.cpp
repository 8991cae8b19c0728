// Job folder and print file names.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "JobNames.h"
#include "ScratchFolder.h"

namespace {

struct NameCase {
  const char* file;
  const char* queue;
  int attempt;
  const char* expected;
};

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
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(wxString(c.expected), twJobFolderName(c.file, c.queue, c.attempt))
        << c.file << " attempt " << c.attempt;
}

class JobFolderCreation : public ::testing::Test {
 protected:
  wxString Jobs() const { return wxString::FromUTF8(folder.path() + "/jobs/"); }
  wxString Make(const wxString& file, const wxString& queue = "Default") {
    wxString tried;
    return twMakeJobFolder(Jobs(), file, queue, &tried);
  }
  jobroad_test::ScratchFolder folder;
};

TEST_F(JobFolderCreation, SameNameTakesTheNextFreeNumber) {
  EXPECT_EQ(Jobs() + "doc.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "doc-1.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "doc-2.pdf[Default]", Make("doc.pdf"));
  EXPECT_EQ(Jobs() + "README[Q]", Make("README", "Q"));
  EXPECT_EQ(Jobs() + "README-1[Q]", Make("README", "Q"));
  EXPECT_TRUE(std::filesystem::is_directory((Jobs() + "doc-2.pdf[Default]").ToStdString()));
}

TEST_F(JobFolderCreation, AFileInTheWayIsPassedOverAndTheJobsFolderIsMade) {
  std::filesystem::create_directories(folder.path() + "/jobs");
  std::ofstream(folder.path() + "/jobs/a.ps[Q]") << "not a folder";
  EXPECT_EQ(Jobs() + "a-1.ps[Q]", Make("a.ps", "Q"));
  // A jobs folder that does not exist yet is made with its parents.
  wxString tried;
  const wxString deeper = wxString::FromUTF8(folder.path() + "/new/jobs");
  EXPECT_EQ(deeper + "/x.ps[Q]", twMakeJobFolder(deeper, "x.ps", "Q", &tried));
}

TEST_F(JobFolderCreation, AFolderThatCannotBeMadeAnswersEmptyWithThePathTried) {
  std::ofstream(folder.path() + "/plain-file") << "x";
  wxString tried;
  EXPECT_TRUE(twMakeJobFolder(wxString::FromUTF8(folder.path() + "/plain-file"), "a.ps", "Q", &tried)
                  .empty());
  EXPECT_EQ(wxString::FromUTF8(folder.path() + "/plain-file/a.ps[Q]"), tried);
}

TEST(PrintFileName, TakesPrtThenNumbersFromThePageName) {
  jobroad_test::ScratchFolder folder;
  const std::string page = folder.path() + "/01-Cyan.tif";
  std::ofstream(page) << "tiff";
  const wxString first = twChoosePrintFileName(page);
  EXPECT_EQ(wxString::FromUTF8(folder.path() + "/01-Cyan.prt"), first);
  std::ofstream(first.ToStdString()) << "p";
  const wxString second = twChoosePrintFileName(page);
  EXPECT_EQ(wxString::FromUTF8(folder.path() + "/01-Cyan_1.prt"), second);
  std::ofstream(second.ToStdString()) << "p";
  EXPECT_EQ(wxString::FromUTF8(folder.path() + "/01-Cyan_2.prt"), twChoosePrintFileName(page));
  // A page without an extension gets one.
  EXPECT_EQ(wxString::FromUTF8(folder.path() + "/page.prt"),
            twChoosePrintFileName(wxString::FromUTF8(folder.path() + "/page")));
}

}  // namespace
