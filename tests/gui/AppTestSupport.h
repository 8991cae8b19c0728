// The application tests run one real start-up and shut-down of CRipApp per
// process: the scenario named by the test suite prepares the folders and
// settings first, the suite's tests then drive the running application,
// and its after-exit check looks at what shut-down left behind.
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
  // After shut-down; answers false (and prints why) on a failure.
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

}  // namespace apptest
