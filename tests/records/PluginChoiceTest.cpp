// The plug-in list in a real choice control, on a private X server.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include "DisplayCheck.h"
#include "OutputPluginManager.h"
#include "WindowTestToolkit.h"

namespace {

TEST(OutputPluginChoice, LinkingTwiceLeavesFourItemsWithTheirOwnRecords) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "plug-ins");
  auto* choice = new wxChoice(frame, wxID_ANY);
  COutputPluginManager plugins;
  plugins.LoadPluginsData();

  plugins.LinkDataToControl(choice);
  // Marked, so that a record kept from the first linking shows: a new one
  // may be given the same address as the freed one.
  static_cast<COutputPluginData*>(choice->GetClientData(0))->m_id = 42;
  plugins.LinkDataToControl(choice);
  ASSERT_EQ(choice->GetCount(), 4u);
  const char* names[] = {"Z-PDFXM", "Z-PDF", "Z-TONE", "JPEG"};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(choice->GetString(i), names[i]);
    auto* record = static_cast<COutputPluginData*>(choice->GetClientData(i));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_name, names[i]);
    EXPECT_EQ(record->m_id, -1);
    EXPECT_NE(record, plugins.GetPlugins().Item(i)->GetData());  // a copy owned by the item
  }

  COutputPluginManager::UnlinkDataFromControl(choice);
  EXPECT_EQ(choice->GetCount(), 0u);
  plugins.LinkDataToControl(nullptr);
  COutputPluginManager::UnlinkDataFromControl(nullptr);

  choice->Append("plain item");  // a control without records is simply emptied
  COutputPluginManager::UnlinkDataFromControl(choice);
  EXPECT_EQ(choice->GetCount(), 0u);
  frame->Destroy();
}

class PluginTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const WindowTestToolkit toolkit;
  wxApp::SetInstance(new PluginTestApp);
  if (!wxEntryStart(argc, argv)) return ReportNoDisplay(argv[0]);
  if (!wxTheApp->CallOnInit()) return 2;
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return WindowTestToolkit::Result(result);
}
