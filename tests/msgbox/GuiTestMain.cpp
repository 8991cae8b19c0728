// Runs the GUI tests inside a real wx application on the X display that
// the test runner provides, with HOME in a folder of the test's own.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

#include "DisplayCheck.h"
#include "ScratchFolder.h"
#include "WindowTestToolkit.h"

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE() << "wx assertion " << cond << " (" << msg << ") in " << func << " at " << file
                << ":" << line;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const WindowTestToolkit toolkit;
  const ScratchHome home("msgbox");

  if (!wxEntryStart(argc, argv)) return ReportNoDisplay(argv[0]);
  if (!wxTheApp->CallOnInit()) return 2;
  wxSetAssertHandler(FailOnAssert);
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return WindowTestToolkit::Result(result);
}
