// Test program for the window classes that stand without the application
// object: a plain toolkit application runs them on a real display.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "DisplayCheck.h"
#include "GuiTestSupport.h"
#include "SmallWindows.h"
#include "WindowTestToolkit.h"
#include <wx/image.h>
#include <wx/fs_arc.h>
#include <wx/xrc/xmlres.h>

namespace {
class WidgetTestApp : public wxApp {
 public:
  // The scroll bars as the program's windows have them.
  WidgetTestApp() { twShowScrollBarsAlways(); }
  bool OnInit() override {
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    return true;
  }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  guitest::InstallAssertHandler();
  const WindowTestToolkit toolkit;
  wxApp::SetInstance(new WidgetTestApp);
  if (!wxEntryStart(argc, argv)) return ReportNoDisplay(argv[0]);
  if (!wxTheApp->CallOnInit()) return 2;
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return WindowTestToolkit::Result(result);
}
