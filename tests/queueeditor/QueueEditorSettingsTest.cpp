// The queue editor's stored window geometry, sash and grid column widths,
// read and written through the real settings file of a private home.
#include <memory>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "QueueEditorSettings.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

class EditorSettings : public testing::Test {
 protected:
  // A second look at the settings file, as the next reader of it sees it.
  long Stored(const wxString& key) {
    wxFileConfig file("VarnixRIP", "Tarnwell");
    return file.ReadLong(key, -1);
  }

  ScratchHome folder;  // its home holds the settings file
  CQueueEditorSettings settings;
};

TEST_F(EditorSettings, WithNothingStoredTheDefaultsApply) {
  EXPECT_EQ(wxRect(0, 40, 777, 550), settings.Geometry());
  EXPECT_EQ(150, settings.Sash());
  EXPECT_EQ((std::vector<int>{350, 110, 111}), settings.ColumnWidths({350, 110, 111}));
}

TEST_F(EditorSettings, EachValueIsInTheFileUnderItsKeyOnceStored) {
  settings.StoreGeometry(wxRect(12, 34, 900, 650));
  EXPECT_EQ(12, Stored("/EditQueue/PositionX"));
  EXPECT_EQ(34, Stored("/EditQueue/PositionY"));
  EXPECT_EQ(900, Stored("/EditQueue/Width"));
  EXPECT_EQ(650, Stored("/EditQueue/Height"));
  settings.StoreSash(222);
  EXPECT_EQ(222, Stored("/EditQueue/Sash"));
  settings.StoreColumnWidths({301, 82, 93});
  EXPECT_EQ(301, Stored("/SeparationsGrid/Col_Size_1"));
  EXPECT_EQ(82, Stored("/SeparationsGrid/Col_Size_2"));
  EXPECT_EQ(93, Stored("/SeparationsGrid/Col_Size_3"));

  // A new editor reads them back.
  const CQueueEditorSettings next;
  EXPECT_EQ(wxRect(12, 34, 900, 650), next.Geometry());
  EXPECT_EQ(222, next.Sash());
  EXPECT_EQ((std::vector<int>{301, 82, 93}), next.ColumnWidths({1, 2, 3}));
}

TEST_F(EditorSettings, ValuesWrittenByOthersAreReadAsTheFileHasThemNow) {
  {
    wxFileConfig file("VarnixRIP", "Tarnwell");
    file.Write("/EditQueue/Sash", 180L);
  }
  EXPECT_EQ(180, settings.Sash());
  {
    wxFileConfig file("VarnixRIP", "Tarnwell");
    file.Write("/EditQueue/Sash", 90L);
  }
  EXPECT_EQ(90, settings.Sash());
}

TEST_F(EditorSettings, OnlyTheKeptColumnsAreStoredAndRead) {
  settings.StoreColumnWidths({301, 82, 93, 44});
  EXPECT_EQ(-1, Stored("/SeparationsGrid/Col_Size_4"));
  EXPECT_EQ((std::vector<int>{301, 82, 93, 7}), settings.ColumnWidths({1, 2, 3, 7}));
  // A grid of fewer columns stores those and leaves the others alone.
  settings.StoreColumnWidths({120});
  EXPECT_EQ((std::vector<int>{120, 82, 93}), settings.ColumnWidths({1, 2, 3}));
}

TEST_F(EditorSettings, EveryReadAndWriteGoesThroughTheOpenerHandedIn) {
  const wxString own = wxString::FromUTF8(folder.File("editor.ini"));
  int opens = 0;
  CQueueEditorSettings handed([&]() -> std::unique_ptr<wxConfigBase> {
    ++opens;
    return std::make_unique<wxFileConfig>("VarnixRIP", "Tarnwell", own, wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
  });
  handed.StoreGeometry(wxRect(1, 2, 300, 400));
  handed.StoreSash(77);
  handed.StoreColumnWidths({10, 20, 30});
  EXPECT_EQ(wxRect(1, 2, 300, 400), handed.Geometry());
  EXPECT_EQ(77, handed.Sash());
  EXPECT_EQ((std::vector<int>{10, 20, 30}), handed.ColumnWidths({0, 0, 0}));
  EXPECT_EQ(6, opens);
  EXPECT_NE(std::string::npos, ReadAll(folder.File("editor.ini")).find("Sash=77"));
  // The program's settings file was not touched.
  EXPECT_EQ(-1, Stored("/EditQueue/Sash"));
  EXPECT_EQ(150, settings.Sash());
}

}  // namespace
