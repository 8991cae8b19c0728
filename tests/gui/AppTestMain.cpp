// Runs one scenario: prepares its folders, starts the real application
// object, runs the scenario's tests against it, shuts it down and checks
// what shut-down left.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "GuiTestSupport.h"

#include "AppTestSupport.h"
#include "DisplayCheck.h"
#include "ToolkitHome.h"
#include "RipApp.h"
#include "RipFrame.h"

namespace apptest {

std::map<std::string, Scenario>& Scenarios() {
  static std::map<std::string, Scenario> scenarios;
  return scenarios;
}

namespace {
guitest::TestEnvironment* g_env = nullptr;

// The suite named by --gtest_filter=Suite.* or by VARNIX_APP_SCENARIO.
std::string ScenarioName() {
  if (const char* name = std::getenv("VARNIX_APP_SCENARIO")) return name;
  const std::string filter = testing::GTEST_FLAG(filter);
  return filter.substr(0, filter.find('.'));
}

// Writes one line to the file named by VARNIX_APP_MARKER (for tests that
// watch other processes start and end).
void Mark(const char* what) {
  const char* path = std::getenv("VARNIX_APP_MARKER");
  if (!path) return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  std::ofstream(path, std::ios::app) << what << " " << now << "\n";
}
}  // namespace

guitest::TestEnvironment& Env() { return *g_env; }

void WriteSettings(const std::string& home, const std::string& iniText) {
  guitest::WriteFile(home + "/.VarnixRIP", iniText);
}

void WriteQueue(const std::string& support, const std::string& relativePath) {
  guitest::WriteFile(support + "Queues/" + relativePath,
                     "[Queue]\nDescription=test\n[Separations]\nCount=0\n");
}

void Pump() { guitest::Yield(); }

CRipFrame& MainFrame() {
  CRipFrame* frame = wxGetApp().GetMainFrame();
  if (!frame) throw std::runtime_error("no main frame");
  return *frame;
}

wxWindow& MainWindow() { return MainFrame(); }

}  // namespace apptest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  guitest::InstallAssertHandler();
  const std::string name = apptest::ScenarioName();
  auto found = apptest::Scenarios().find(name);
  if (found == apptest::Scenarios().end()) {
    std::fprintf(stderr, "no scenario '%s'\n", name.c_str());
    return 2;
  }
  apptest::Scenario& scenario = found->second;

  const ToolkitHome toolkitHome;
  guitest::TestEnvironment env;
  apptest::g_env = &env;
  if (scenario.prepare) scenario.prepare(env);

  std::vector<char*> appArgs{argv[0]};
  for (std::string& arg : scenario.args) appArgs.push_back(arg.data());
  int appArgc = static_cast<int>(appArgs.size());
  appArgs.push_back(nullptr);

  wxApp::SetInstance(new CRipApp);
  if (!wxEntryStart(appArgc, appArgs.data())) return ReportNoDisplay(argv[0]);
  if (scenario.beforeStart) scenario.beforeStart(wxGetApp());
  wxTheApp->CallOnInit();
  apptest::Mark("started");
  apptest::Pump();

  int result = RUN_ALL_TESTS();

  if (const char* hold = std::getenv("VARNIX_APP_HOLD_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
  if (CRipFrame* frame = wxGetApp().GetMainFrame()) frame->Destroy();
  apptest::Pump();
  wxTheApp->OnExit();
  apptest::Mark("ended");
  wxEntryCleanup();

  if (scenario.afterExit && !scenario.afterExit(env)) result = 1;
  return result;
}
