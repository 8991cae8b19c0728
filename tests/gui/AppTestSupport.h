// The application tests: each test runs on a start of its own of the real
// CRipApp, in a process of its own, so that no test depends on what
// another did before it. The scenario named by the test's suite prepares
// the folders and settings, the application starts, the test drives it,
// the application shuts down, and the checks of what shut-down left
// (the scenario's and the test's own) run as part of the same test.
//
// The programs are built with GTEST_DONT_DEFINE_TEST: TEST here runs its
// body that way (the test program's main runs each test in a child
// process of the same program), and a file that does not include this
// header has no TEST to forget it with.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/window.h>

#include "GuiTestSupport.h"

class CRipApp;
class CRipFrame;

namespace apptest {

struct Scenario {
  // Arguments after the program name.
  std::vector<std::string> args;
  // Before start-up: folders, files and settings.
  std::function<void(guitest::TestEnvironment&)> prepare;
  // After shut-down of each test's start; answers false (and prints why)
  // on a failure, which fails the test.
  std::function<bool(guitest::TestEnvironment&)> afterExit;
  // Once the application object is made, before its start-up: what must be
  // in place before its threads run (observers of them).
  std::function<void(CRipApp&)> beforeStart = nullptr;
};

std::map<std::string, Scenario>& Scenarios();

// The environment of the running scenario.
guitest::TestEnvironment& Env();

// Registers a scenario under a test suite name at load time.
struct ScenarioRegistration {
  ScenarioRegistration(const std::string& suite, Scenario scenario) {
    Scenarios()[suite] = std::move(scenario);
  }
};

// Writes key=value lines into the settings file of the test's HOME.
void WriteSettings(const std::string& home, const std::string& iniText);

// A queue file with the given name in the support folder's Queues folder
// (or a subfolder of it, which is made).
void WriteQueue(const std::string& support, const std::string& relativePath);

// The running application's main window; throws when it is gone.
CRipFrame& MainFrame();
wxWindow& MainWindow();

// A control of a window found as a user's tools find it, by its window id
// (RipFrameIds.h for the main window); throws when there is none of that
// kind.
template <class Control>
Control* FindControl(int id, wxWindow& window) {
  auto* control = dynamic_cast<Control*>(wxWindow::FindWindowById(id, &window));
  if (!control) throw std::runtime_error("no control with the id " + std::to_string(id));
  return control;
}
template <class Control>
Control* FrameControl(int id) {
  return FindControl<Control>(id, MainWindow());
}

// Runs the event loop until nothing is pending.
void Pump();

// A check of the running test that runs once the application has shut
// down (what the quit left in the folders and the log), failing this test.
void AfterExit(std::function<void()> check);

// The body of a test, run on its own start of the application: in the
// process that runs it, or in a child process of the test program.
void RunOnItsOwnStart(void (*body)());

}  // namespace apptest

#define VARNIX_APP_TEST_BODY(suite, name) VarnixAppTestBody_##suite##_##name
#define TEST(suite, name)                                                               \
  static void VARNIX_APP_TEST_BODY(suite, name)();                                      \
  GTEST_TEST(suite, name) { apptest::RunOnItsOwnStart(&VARNIX_APP_TEST_BODY(suite, name)); } \
  static void VARNIX_APP_TEST_BODY(suite, name)()
