// Small controls, small window classes and the preview frames on a real
// display.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>

#include "GuiTestSupport.h"
#include "RoamFrame.h"
#include "SmallControls.h"
#include "SmallWindows.h"

namespace {

// A shown top-level frame that goes away with the test.
class FrameFixture : public testing::Test {
 protected:
  // Yield lets the frame be realized and laid out before the test adds controls to it.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(300, 200));
    frame->Show();
    guitest::Yield();
  }
  // Destroying a top-level frame is put off until idle time, so Yield is what really deletes it.
  // Its child controls go with it, which is why the tests make them with new and never delete
  // them.
  void TearDown() override {
    frame->Destroy();
    guitest::Yield();
  }
  wxFrame* frame = nullptr;
};

using TarnTextCtrl = FrameFixture;

TEST_F(TarnTextCtrl, FocusSelectsTheWholeNumberAndStillReachesTheToolkit) {
  auto* other = new wxTextCtrl(frame, wxID_ANY, "x", wxPoint(0, 40));
  auto* field = new CTarnTextCtrl;
  ASSERT_TRUE(field->Create(frame, 14045, "12.5", wxDefaultPosition, wxSize(60, -1), wxTE_RIGHT));
  bool toolkitSawFocus = false;
  // Skip lets the search for handlers go on, so the control's own focus handler still runs after
  // this one.
  field->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) { toolkitSawFocus = true; e.Skip(); });

  // The event is made by hand, so the selection does not depend on the window manager giving the
  // frame the focus.
  wxFocusEvent focus(wxEVT_SET_FOCUS, field->GetId());
  focus.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(focus);

  long from = -1, to = -1;
  field->GetSelection(&from, &to);
  EXPECT_EQ(0, from);
  // "12.5" has four characters, so a full selection runs from 0 to 4.
  EXPECT_EQ(4, to);
  EXPECT_TRUE(toolkitSawFocus);
  other->SetFocus();
}

TEST_F(TarnTextCtrl, FocusOnAnEmptyFieldSelectsNothing) {
  auto* field = new CTarnTextCtrl;
  ASSERT_TRUE(field->Create(frame, wxID_ANY, ""));
  guitest::CapturingLog log;
  wxFocusEvent focus(wxEVT_SET_FOCUS, field->GetId());
  field->GetEventHandler()->ProcessEvent(focus);
  long from = -1, to = -1;
  field->GetSelection(&from, &to);
  // Equal ends mean that nothing is selected, wherever the caret stands.
  EXPECT_EQ(from, to);
  EXPECT_TRUE(log.lines.empty());
}

using SmallControls = FrameFixture;

// The toolkit's SetFont tells whether the font changed; this control answers true for a real font
// and for the null font alike.
TEST_F(SmallControls, ComboBoxSetFontAlwaysAnswersTrue) {
  auto* combo = new CComboBox;
  combo->Create(frame, wxID_ANY, "a");
  EXPECT_TRUE(combo->SetFont(*wxNORMAL_FONT));
  EXPECT_TRUE(combo->SetFont(wxNullFont));
}

// A sizer that counts how often it places its children.
struct CountingSizer : wxBoxSizer {
  // The window owns the sizer, so the count is kept in a variable of the test and reached by
  // pointer.
  explicit CountingSizer(int* n) : wxBoxSizer(wxVERTICAL), count(n) {}
  // The toolkit calls this on each layout. The base call still has to place the children, or the
  // scroller's content would not be laid out.
  void RepositionChildren(const wxSize& minSize) override {
    ++*count;
    wxBoxSizer::RepositionChildren(minSize);
  }
  int* count;
};

// The child is 2000 pixels high in a scroller of 100, so there is room to scroll. One line down is
// one scroll unit of 10 pixels.
TEST_F(SmallControls, ScrollHelperScrollsAndLaysOutAgain) {
  auto* scroller = new CTarnScrollHelper(frame, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
  int layouts = 0;
  auto* sizer = new CountingSizer(&layouts);
  sizer->Add(new wxPanel(scroller, wxID_ANY, wxDefaultPosition, wxSize(50, 2000)));
  scroller->SetSizer(sizer);
  scroller->SetScrollRate(0, 10);
  scroller->FitInside();
  guitest::Yield();
  // Building the window has already caused layouts, so the count starts again to show only those
  // the scroll event brings.
  layouts = 0;

  wxScrollWinEvent down(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
  down.SetEventObject(scroller);
  scroller->GetEventHandler()->ProcessEvent(down);
  EXPECT_GE(layouts, 1);
  // GetViewStart answers in scroll units, so 1 here stands for 10 pixels.
  EXPECT_EQ(1, scroller->GetViewStart().y);
}

using TwoStateButton = FrameFixture;

// A left-button release alone makes the button post a menu command with its own id, with no press
// before it. The list stays empty until Yield runs the queue, then holds one entry for each of the
// two releases.
TEST_F(TwoStateButton, ReleasePostsItsOwnIdToTheParentOncePerRelease) {
  auto* button = new CPanelTwoStateButton;
  ASSERT_TRUE(button->Create(frame, 14052, wxDefaultPosition, wxSize(32, 32), wxNO_BORDER));
  std::vector<int> commands;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });

  for (int i = 0; i < 2; ++i) {
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetId(button->GetId());
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
  }
  EXPECT_TRUE(commands.empty()) << "posted, not sent";
  guitest::Yield();
  EXPECT_EQ((std::vector<int>{14052, 14052}), commands);
  EXPECT_STREQ("panel", button->GetName().c_str());
}

// The colour the screen shows at the middle of the window, as text.
std::string MiddleOf(wxWindow& window) {
  // The window must be realized and painted by now, because an invalid image has no middle pixel
  // to read. For a button of 32 by 32 the pixel is 16,16.
  const wxImage shown = guitest::ShownPixels(window);
  const int x = shown.GetWidth() / 2, y = shown.GetHeight() / 2;
  return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

TEST_F(TwoStateButton, PaintsWithoutABitmapAndPaintsTheBitmapItIsGiven) {
  // Made by name, as the resources make it.
  auto* button = dynamic_cast<CPanelTwoStateButton*>(wxCreateDynamicObject("CPanelTwoStateButton"));
  // The lookup by name gives null when the class is not registered with the toolkit's run-time
  // type information, which would also keep the resources from making it.
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(button->Create(frame, 14051, wxDefaultPosition, wxSize(32, 32), wxNO_BORDER));
  // Blue now and red later, so that a leftover of the first paint cannot pass for the second.
  button->SetBackgroundColour(*wxBLUE);
  guitest::WaitForPaint(*button);
  EXPECT_EQ("#0000FF", MiddleOf(*button)) << "without a bitmap only the background";

  wxImage red(32, 32);
  red.SetRGB(wxRect(0, 0, 32, 32), 255, 0, 0);
  // The member is set directly, which repaints nothing by itself; WaitForPaint asks for the
  // refresh.
  button->m_bitmap = wxBitmap(red);
  guitest::WaitForPaint(*button);
  EXPECT_EQ("#FF0000", MiddleOf(*button));
}

TEST(DirTraverser, CollectsFilesAndFoldersBelowAFolder) {
  ScratchFolder scratch;
  const std::string job = scratch.File("job");
  std::filesystem::create_directories(job);
  wxArrayString files, folders;
  {
    // An empty folder comes first: the traverser must add neither an entry nor the start folder
    // itself.
    twDirTraverser traverser(files, folders);
    wxDir(job).Traverse(traverser, "*.*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  }
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(folders.empty());

  guitest::WriteFile(job + "/Page1/Cyan.tif", "c");
  guitest::WriteFile(job + "/Page1/Black.tif", "k");
  twDirTraverser traverser(files, folders);
  wxDir(job).Traverse(traverser, "*.*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  // Page1 has no dot and is still found, because Traverse applies the pattern to files and not to
  // folders.
  ASSERT_EQ(1u, folders.size());
  EXPECT_EQ(wxString(job + "/Page1"), folders[0]);
  // The order in which a folder lists its files is not fixed, so they are sorted before the first
  // is checked.
  files.Sort();
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ(wxString(job + "/Page1/Black.tif"), files[0]);
}

using ControllerTree = FrameFixture;

// Counts how many item data objects are alive.
struct CountedData : MyTreeItemData {
  CountedData(const wxString& path, int type, int* alive) : MyTreeItemData(path, type), live(alive) { ++*live; }
  ~CountedData() override { --*live; }
  int* live;
};

// The tree owns the data of its items. Four items carry data, the root none; deleting the first
// job takes its page and separation along, 4 - 3 = 1, and DeleteAllItems frees the data of the
// second job.
TEST_F(ControllerTree, DeletingNodesFreesTheirItemData) {
  auto* tree = new CTreeConrtoller;
  ASSERT_TRUE(tree->Create(frame, 13020, wxDefaultPosition, wxSize(100, 100),
                           wxTR_HAS_BUTTONS | wxTR_TWIST_BUTTONS | wxTR_MULTIPLE | wxTR_HIDE_ROOT |
                               wxSUNKEN_BORDER));
  int alive = 0;
  const wxTreeItemId root = tree->AddRoot("Jobs");
  const wxTreeItemId job = tree->AppendItem(root, "a.ps[Default]", 0, -1, new CountedData("/j", kNodeJobFolder, &alive));
  const wxTreeItemId page = tree->AppendItem(job, "Page1", 1, -1, new CountedData("/j/Page1", kNodePageFolder, &alive));
  tree->AppendItem(page, "Cyan.tif", 2, -1, new CountedData("/j/Page1/Cyan.tif", kNodeSeparationFile, &alive));
  tree->AppendItem(root, "b.ps[Default]", 0, -1, new CountedData("/b", kNodeJobFolder, &alive));
  EXPECT_EQ(4, alive);
  tree->Delete(job);
  EXPECT_EQ(1, alive);
  tree->DeleteAllItems();
  EXPECT_EQ(0, alive);
}

TEST(RoamFrame, NewStatusBarShowsItsTwoFields) {
  auto* roam = new CRoamFrame(nullptr, wxID_ANY, "Page");
  wxStatusBar* bar = roam->GetStatusBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(ID_CROAMFRAME_STATUSBAR, bar->GetId());
  EXPECT_EQ(wxString("x:0  y:0 width:0 height:0"), bar->GetStatusText(0));
  EXPECT_EQ(wxString("Ready"), bar->GetStatusText(1));
  // No fixture cleans up here, so each of these tests destroys its own frame and yields to have it
  // deleted.
  roam->Destroy();
  guitest::Yield();
}

TEST(RoamFrame, LoadFileKeepsOnlyTheLastImage) {
  ScratchFolder scratch;
  // The two pictures differ in size, so the size tells which one the frame holds. Saving needs the
  // PNG handler to be registered already.
  wxImage(7, 5).SaveFile(scratch.File("a.png"), wxBITMAP_TYPE_PNG);
  wxImage(3, 2).SaveFile(scratch.File("b.png"), wxBITMAP_TYPE_PNG);
  auto* roam = new CRoamFrame(nullptr, wxID_ANY, "Page");
  EXPECT_TRUE(roam->LoadFile(scratch.File("a.png")));
  EXPECT_TRUE(roam->LoadFile(scratch.File("b.png")));
  EXPECT_EQ(wxString(scratch.File("b.png")), roam->m_fileName);
  ASSERT_NE(nullptr, roam->m_image);
  EXPECT_EQ(wxSize(3, 2), roam->m_image->GetSize());
  {
    guitest::CapturingLog quiet;
    // LoadFile answers true even for a missing file. The failure shows only in m_image, which is
    // replaced by an invalid image and does not keep the earlier picture.
    EXPECT_TRUE(roam->LoadFile(scratch.File("missing.png")));
  }
  EXPECT_FALSE(roam->m_image->IsOk());
  roam->Destroy();
  guitest::Yield();
}

TEST(RoamFrame, MouseMoveShowsTheContentPosition) {
  auto* roam = new CRoamFrame(nullptr, wxID_ANY, "Page", wxDefaultPosition, wxSize(300, 200));
  roam->Show();
  // Without a virtual size larger than the window, the Scroll call below would have nowhere to go.
  roam->m_scrolledWindow->SetVirtualSize(2000, 2000);
  guitest::Yield();

  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = 12;
  move.m_y = 34;
  roam->m_scrolledWindow->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(wxString("Current mouse position: 12,34"), roam->GetStatusBar()->GetStatusText(1));

  roam->m_scrolledWindow->Scroll(100, 50);
  roam->m_scrolledWindow->GetEventHandler()->ProcessEvent(move);
  // The position is that of the mouse plus the scrolled distance: 12 + 100 and 34 + 50. The sum
  // holds because one scroll unit of this window is one pixel.
  EXPECT_EQ(wxString("Current mouse position: 112,84"), roam->GetStatusBar()->GetStatusText(1));
  roam->Destroy();
  guitest::Yield();
}

TEST(RoamInformation, BuildsFromTheXmlResource) {
  // Loading from the zip relies on the toolkit's archive and resource handlers being registered
  // beforehand.
  ASSERT_TRUE(wxXmlResource::Get()->Load(
      "file:" + guitest::StagedSupportDir() + "/Resources/default-xrc.zip"));
  auto* info = new CRoamInformation(nullptr, wxID_ANY, "ignored");
  // The title comes from the resource, not from the constructor's argument.
  EXPECT_EQ(wxString("Page Information"), info->GetTitle());
  info->Destroy();
  guitest::Yield();
  // The resources are global to the process, so they are unloaded under the same name they were
  // loaded with.
  wxXmlResource::Get()->Unload("file:" + guitest::StagedSupportDir() +
                               "/Resources/default-xrc.zip");
}

}  // namespace
