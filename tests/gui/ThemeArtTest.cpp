// The theme art provider and the image-name table against the real theme
// archive built for the support folder.
#include <memory>

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "GuiTestSupport.h"
#include "ImageNames.h"
#include "TarnArt.h"

namespace {

std::string StagedTheme() {
  return guitest::StagedSupportDir() + "/Resources/default-theme.zip";
}

// Pushes a provider for one test and removes it again.
class PushedArt {
 public:
  // Push puts the provider in front of the others, so it is asked first, and clears the toolkit's
  // art cache.
  explicit PushedArt(const wxString& theme) : m_art(new CTarnArt(theme)) {
    wxArtProvider::Push(m_art);
  }
  // Delete takes the provider off the stack and frees it, so the class must not delete it again.
  // The cache is cleared too, so pictures of one theme do not reach the next test.
  ~PushedArt() { wxArtProvider::Delete(m_art); }

 private:
  CTarnArt* m_art;
};

// The archive entry decoded straight from the zip, for comparison.
wxImage ArchiveEntry(const std::string& theme, const wxString& name) {
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString(theme) + "#zip:" + name));
  // An entry that is not in the archive gives an invalid image of size 0 by 0, which fails the
  // size check in ExpectSamePicture.
  if (!file) return wxImage();
  wxMemoryOutputStream data;
  data.Write(*file->GetStream());
  // Decoding from a copy in memory gives the image reader a stream it can seek in.
  wxMemoryInputStream copy(data);
  return wxImage(copy, wxBITMAP_TYPE_PNG);
}

// Same size and the same colour wherever the entry is opaque.
void ExpectSamePicture(const wxImage& expected, const wxBitmap& bitmap, const wxString& name) {
  // A failed ASSERT leaves only this helper, so a caller's loop goes on to the next picture.
  ASSERT_TRUE(bitmap.IsOk()) << name;
  const wxImage actual = bitmap.ConvertToImage();
  ASSERT_EQ(expected.GetSize(), actual.GetSize()) << name;
  int compared = 0;
  for (int y = 0; y < expected.GetHeight(); ++y)
    for (int x = 0; x < expected.GetWidth(); ++x) {
      // The colour of a pixel that is not fully opaque need not survive the way into a bitmap and
      // back, so it is not compared.
      if (expected.HasAlpha() && expected.GetAlpha(x, y) != 255) continue;
      ASSERT_EQ(expected.GetRed(x, y), actual.GetRed(x, y)) << name << " at " << x << "," << y;
      ASSERT_EQ(expected.GetGreen(x, y), actual.GetGreen(x, y)) << name;
      ASSERT_EQ(expected.GetBlue(x, y), actual.GetBlue(x, y)) << name;
      ++compared;
    }
  // Without this, a picture with no opaque pixel would pass with nothing compared.
  EXPECT_GT(compared, 0) << name << " has no opaque pixel";
}

TEST(ImageNames, TableHoldsEveryPictureOfTheWindowsOnce) {
  EXPECT_EQ(74u, twImageNameCount());
  EXPECT_EQ(8u, twBrowserImageCount());
  for (size_t i = 0; i < twImageNameCount(); ++i) {
    const wxString name = twImageNameAt(i);
    const wxString id = twArtIdForImageName(name);
    ASSERT_FALSE(id.empty()) << name;
    // The way back also shows that no two different names share an id, since the id could lead
    // back to only one of them.
    EXPECT_EQ(name, twImageNameForArtId(id, twArtClientOther)) << "not inverse for " << name;
  }
}

// By the rule, folder and file name are put in upper case and joined by underscores after ART, so
// a leading underscore in the name gives two. The exceptions drop or shorten parts: refresh32
// loses its size, printermanager16 becomes PMANAGER16, and the folder Centering becomes CENTER.
TEST(ImageNames, ArtIdsFollowTheNamingRuleAndItsExceptions) {
  const struct {
    const char* name;
    const char* id;
  } cases[] = {
      {"Images/Main/run16.png", "ART_MAIN_RUN16"},
      {"Images/Main/_print16.png", "ART_MAIN__PRINT16"},
      {"Images/Main/refresh32.png", "ART_MAIN_REFRESH"},
      {"Images/Main/printermanager16.png", "ART_MAIN_PMANAGER16"},
      {"Images/Main/tasksrip16.png", "ART_MAIN_TASK_R"},
      {"Images/Main/tasksprint16.png", "ART_MAIN_TASK_P"},
      {"Images/Centering/centerH_s.png", "ART_CENTER_CENTERH_S"},
      {"Images/Misc/default_rotation.png", "ART_MISC_DEFAULT_ROTATION"},
      {"Images/Layout/layout_blank.png", "ART_LAYOUT_LAYOUT_BLANK"},
  };
  for (const auto& c : cases) EXPECT_EQ(wxString(c.id), twArtIdForImageName(c.name)) << c.name;
}

// Names and ids are matched with their case. The client counts as well: ART_MAIN_RUN16 is known
// only to the "other" client, and wxART_FOLDER gives its picture only to the dialog client.
// Browser pictures have no id by name, although their ids lead to them.
TEST(ImageNames, UnknownNamesAndClientsGiveNothing) {
  for (const char* name : {"", "images/Main/run16.png", "Images/Main/RUN16.png",
                           "Images/Browser/folder_close16.png", "Images/Misc/misc_blank.png",
                           "Images/Misc/misc_negate.png"})
    EXPECT_TRUE(twArtIdForImageName(name).empty()) << name;
  EXPECT_TRUE(twImageNameForArtId("ART_MAIN_RUN16", twArtClientDialog).empty());
  EXPECT_TRUE(twImageNameForArtId("wxART_FOLDER", twArtClientOther).empty());
  EXPECT_TRUE(twImageNameForArtId("art_main_run16", twArtClientOther).empty());
  EXPECT_TRUE(twImageNameForArtId("ART_MAIN_RUN16", "wxART_MESSAGE_BOX_C").empty());
  EXPECT_EQ(wxString("Images/Browser/folder_close16.png"),
            twImageNameForArtId("wxART_FOLDER", twArtClientDialog));
}

TEST(ThemeArt, EveryImageNameResolvesToItsArchiveEntry) {
  PushedArt art(StagedTheme());
  guitest::CapturingLog log;
  for (size_t i = 0; i < twImageNameCount(); ++i) {
    const wxString name = twImageNameAt(i);
    ExpectSamePicture(ArchiveEntry(StagedTheme(), name), twBitmapForImageName(name), name);
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(ThemeArt, FileBrowserIconsComeFromTheArchive) {
  PushedArt art(StagedTheme());
  const char* ids[] = {"wxART_FOLDER",    "wxART_FOLDER_OPEN", "wxART_HARDDISK",
                       "wxART_CDROM",     "wxART_FLOPPY",      "wxART_REMOVABLE",
                       "wxART_NORMAL_FILE", "wxART_EXECUTABLE_FILE"};
  for (const char* id : ids) {
    const wxString name = twImageNameForArtId(id, twArtClientDialog);
    // Asks the toolkit's art provider by id and client, not through twBitmapForImageName, which
    // gives nothing for browser pictures.
    ExpectSamePicture(ArchiveEntry(StagedTheme(), name),
                      wxArtProvider::GetBitmap(id, wxART_CMN_DIALOG), name);
  }
}

// Unlike a picture missing from the archive, a name outside the table must not be logged.
TEST(ThemeArt, NamesOutsideTheTableGiveTheNullBitmapSilently) {
  PushedArt art(StagedTheme());
  guitest::CapturingLog log;
  EXPECT_FALSE(twBitmapForImageName("Images/Misc/misc_blank.png").IsOk());
  EXPECT_FALSE(twBitmapForImageName("Images/Browser/folder_close16.png").IsOk());
  EXPECT_FALSE(twBitmapForImageName("").IsOk());
  EXPECT_TRUE(log.lines.empty());
}

TEST(ThemeArt, MissingArchiveLogsEachPictureOnceAndGivesNothing) {
  ScratchFolder scratch;
  PushedArt art(scratch.File("no-such-theme.zip"));
  guitest::CapturingLog log;
  EXPECT_FALSE(twBitmapForImageName("Images/Main/run16.png").IsOk());
  EXPECT_FALSE(twBitmapForImageName("Images/Main/run16.png").IsOk());  // cached answer
  // Two requests, one message: a failed answer is remembered as well. Another picture still gets a
  // message of its own.
  EXPECT_EQ(1u, log.Count("PNG resource: Cannot open bitmap file 'Images/Main/run16.png'."));
  EXPECT_FALSE(twBitmapForImageName("Images/Centering/centerH_s.png").IsOk());
  EXPECT_TRUE(log.Contains("PNG resource: Cannot open bitmap file 'Images/Centering/centerH_s.png'."));
}

TEST(ThemeArt, UndecodableEntryIsReported) {
  ScratchFolder scratch;
  guitest::WriteFile(scratch.File("pics/Images/Main/run16.png"), "this is no picture");
  const std::string zip = scratch.File("bad.zip");
  // The command changes into the folder first, so that the entries are stored as
  // Images/Main/run16.png, the path the provider looks up. It needs the zip program on the
  // machine.
  const std::string command = "cd '" + scratch.File("pics") + "' && zip -q -r '" + zip + "' Images";
  ASSERT_EQ(0, std::system(command.c_str()));
  PushedArt art(zip);
  guitest::CapturingLog log;
  EXPECT_FALSE(twBitmapForImageName("Images/Main/run16.png").IsOk());
  // The entry opens but does not decode, so the message differs from the "Cannot open" one of a
  // missing archive.
  EXPECT_TRUE(log.Contains("PNG resource: Cannot create bitmap from 'Images/Main/run16.png'."));
}

}  // namespace
