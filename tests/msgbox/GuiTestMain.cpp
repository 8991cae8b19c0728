// Runs the GUI tests inside a real wx application on the X display that
// the test runner provides, with HOME in a folder of the test's own.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

#include "DisplayCheck.h"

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
  std::string home = std::string(VARNIX_TEST_SCRATCH_DIR) + "/msgbox-XXXXXX";
  if (!mkdtemp(home.data())) return 2;
  setenv("HOME", home.c_str(), 1);
  setenv("VARNIXRIP_SUPPORT_DIR", home.c_str(), 1);

  if (!wxEntryStart(argc, argv)) return ReportNoDisplay(argv[0]);
  if (!wxTheApp->CallOnInit()) return 2;
  wxSetAssertHandler(FailOnAssert);
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
