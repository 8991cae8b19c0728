// Runs the application tests, each on a start of its own of the real
// application object, in a child process of its own: the program run by
// the tests (or by hand, in any order, --gtest_shuffle included) starts
// itself again for each test, with that test alone, and the test fails
// when its run fails. The child prepares the scenario's folders, starts
// the application, runs the test, shuts the application down and checks
// what the shut-down left, all inside the named test.
//
// VARNIX_APP_SCENARIO=<suite> starts the scenario's application without a
// test instead, for tests that watch a second process of the program
// start and end; it stays VARNIX_APP_HOLD_MS milliseconds.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "GuiTestSupport.h"

#include "AppTestSupport.h"
#include "DeviceEmulator.h"
#include "DisplayCheck.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "UsbTransport.h"
#include "WindowTestToolkit.h"

extern char** environ;

namespace apptest {

std::map<std::string, Scenario>& Scenarios() {
  static std::map<std::string, Scenario> scenarios;
  return scenarios;
}

namespace {

// The test a child process runs: "<suite>.<name>".
const char* const kChildVariable = "VARNIX_APP_TEST";
// A child's exit status for a test that skipped itself.
const int kSkipped = 77;

guitest::TestEnvironment* g_env = nullptr;
std::vector<std::function<void()>> g_afterExit;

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

std::string RunningTestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "." + test->name();
}

// No test talks to a printer that happens to be plugged into the machine:
// the application finds an emulated bus without printers unless the
// scenario installs one of its own.
void InstallEmptyBus() { varnix::InstallUsbTransport(std::make_shared<varnix::emulator::EmulatedBus>()); }

// One start of the scenario's application in a fresh environment; false
// when the toolkit could not start (said on standard error).
class Start {
 public:
  explicit Start(Scenario& scenario) : m_scenario(scenario) {
    g_env = &m_env;
    InstallEmptyBus();
    if (m_scenario.prepare) m_scenario.prepare(m_env);
    m_args.push_back(const_cast<char*>(m_program.c_str()));
    for (std::string& arg : m_scenario.args) m_args.push_back(arg.data());
    int argc = static_cast<int>(m_args.size());
    m_args.push_back(nullptr);
    wxApp::SetInstance(new CRipApp);
    m_started = wxEntryStart(argc, m_args.data());
    if (!m_started) {
      ReportNoDisplay(m_program.c_str());
      return;
    }
    if (m_scenario.beforeStart) m_scenario.beforeStart(wxGetApp());
    wxTheApp->CallOnInit();
    Mark("started");
    Pump();
  }

  bool Started() const { return m_started; }

  // Shuts the application down; answers what the scenario's check of the
  // folders said afterwards.
  bool ShutDown() {
    if (!m_started) return true;
    if (CRipFrame* frame = wxGetApp().GetMainFrame()) frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    Mark("ended");
    wxEntryCleanup();
    m_started = false;
    return !m_scenario.afterExit || m_scenario.afterExit(m_env);
  }

  ~Start() {
    ShutDown();
    g_env = nullptr;
  }

 private:
  Scenario& m_scenario;
  guitest::TestEnvironment m_env;
  std::string m_program = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<char*> m_args;
  bool m_started = false;
};

Scenario* ScenarioOf(const std::string& suite) {
  auto found = Scenarios().find(suite);
  return found == Scenarios().end() ? nullptr : &found->second;
}

// In the child: the test on its start of the application.
void RunHere(void (*body)()) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  Scenario* scenario = ScenarioOf(test->test_suite_name());
  ASSERT_NE(nullptr, scenario) << "no scenario " << test->test_suite_name();
  g_afterExit.clear();
  Start start(*scenario);
  ASSERT_TRUE(start.Started());
  try {
    body();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "the test ended with an exception: " << error.what();
  }
  EXPECT_TRUE(start.ShutDown()) << "what the shut-down left is wrong (said above)";
  for (const std::function<void()>& check : g_afterExit) check();
  g_afterExit.clear();
}

// In the test program: the test in a child process of its own, whose
// output goes where the program's does.
void RunInChild(const std::string& name) {
  const std::string program = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, kChildVariable, std::strlen(kChildVariable)) != 0) environment.push_back(*entry);
  environment.push_back(std::string(kChildVariable) + "=" + name);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + name;
  std::string brief = "--gtest_brief=1";
  char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), brief.data(), nullptr};
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data());
  ASSERT_EQ(0, spawned) << "cannot start " << program << ": " << std::strerror(spawned);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "skipped in its own run (see above)";
  if (WIFSIGNALED(status))
    ADD_FAILURE() << name << " was killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
                  << ") in its own run of the application";
  else if (WEXITSTATUS(status) != 0)
    ADD_FAILURE() << name << " failed in its own run of the application (exit status " << WEXITSTATUS(status)
                  << "; its output is above)";
}

// VARNIX_APP_SCENARIO: the scenario's application alone, held for a while.
int RunInstance(const std::string& suite) {
  Scenario* scenario = ScenarioOf(suite);
  if (!scenario) {
    std::fprintf(stderr, "no scenario '%s'\n", suite.c_str());
    return 2;
  }
  Start start(*scenario);
  if (!start.Started()) return 2;
  if (const char* hold = std::getenv("VARNIX_APP_HOLD_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
  return start.ShutDown() ? 0 : 1;
}

}  // namespace

guitest::TestEnvironment& Env() {
  if (!g_env) throw std::runtime_error("no application runs");
  return *g_env;
}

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

void AfterExit(std::function<void()> check) { g_afterExit.push_back(std::move(check)); }

void RunOnItsOwnStart(void (*body)()) {
  const char* child = std::getenv(kChildVariable);
  if (child && RunningTestName() == child)
    RunHere(body);
  else
    RunInChild(RunningTestName());
}

}  // namespace apptest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* instance = std::getenv("VARNIX_APP_SCENARIO")) {
    const WindowTestToolkit toolkit;
    return WindowTestToolkit::Result(apptest::RunInstance(instance));
  }
  if (!std::getenv(apptest::kChildVariable)) return RUN_ALL_TESTS();
  guitest::InstallAssertHandler();
  const WindowTestToolkit toolkit;
  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return apptest::kSkipped;
  return WindowTestToolkit::Result(result);
}
