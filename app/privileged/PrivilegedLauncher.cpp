#include "PrivilegedLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

extern char** environ;

namespace varnix {

namespace {

// pkexec's own exit statuses: the authentication dialog was dismissed (126),
// or the caller is not authorised, no agent answered or the program is
// missing (127).
const int kPkexecDismissed = 126;
const int kPkexecNotAuthorised = 127;

// Starts the argument vector's program and waits; -2 when it cannot be
// started, -1 when it did not exit normally, else its exit status.
int SpawnAndWait(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::mutex g_launcherLock;
std::shared_ptr<PrivilegedLauncher> g_installed;

}  // namespace

SystemPrivilegedLauncher::SystemPrivilegedLauncher()
    : SystemPrivilegedLauncher(geteuid() == 0, kPkexec) {}

SystemPrivilegedLauncher::SystemPrivilegedLauncher(bool asRoot, std::string pkexec)
    : m_asRoot(asRoot), m_pkexec(std::move(pkexec)) {}

LaunchResult SystemPrivilegedLauncher::Run(const std::string& program,
                                           const std::vector<std::string>& arguments) {
  LaunchResult result;
  if (program.empty() || program[0] != '/') return result;
  std::vector<std::string> command;
  if (!m_asRoot) command.push_back(m_pkexec);
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const int status = SpawnAndWait(command);
  if (status == -2) return result;
  if (!m_asRoot && (status == kPkexecDismissed || status == kPkexecNotAuthorised)) {
    result.outcome = LaunchResult::Outcome::kNotGranted;
    return result;
  }
  result.outcome = LaunchResult::Outcome::kFinished;
  result.exitStatus = status;
  return result;
}

PrivilegedLauncher& GetPrivilegedLauncher() {
  static SystemPrivilegedLauncher system;
  std::lock_guard<std::mutex> lock(g_launcherLock);
  return g_installed ? *g_installed : static_cast<PrivilegedLauncher&>(system);
}

void SetPrivilegedLauncher(std::shared_ptr<PrivilegedLauncher> launcher) {
  std::lock_guard<std::mutex> lock(g_launcherLock);
  g_installed = std::move(launcher);
}

}  // namespace varnix
