#include "PrivilegedLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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

// Of a longer standard error, the end is kept: a tool's reason comes last.
const size_t kErrorOutputKept = 16384;

// Starts the argument vector's program and waits; -2 when it cannot be
// started, -1 when it did not exit normally, else its exit status. Its
// standard error goes to errors.
int SpawnAndWait(const std::vector<std::string>& command, std::string* errors) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t child;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return -2;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    errors->append(buffer, static_cast<size_t>(got));
    if (errors->size() > 2 * kErrorOutputKept) errors->erase(0, errors->size() - kErrorOutputKept);
  }
  ::close(pipeFds[0]);
  if (errors->size() > kErrorOutputKept) errors->erase(0, errors->size() - kErrorOutputKept);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A word the shell reads as it stands.
bool PlainWord(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("/._-+=:,@%").find(c) == std::string::npos)
      return false;
  return true;
}

// In single quotes, where only a single quote needs care.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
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
  const int status = SpawnAndWait(command, &result.errorOutput);
  if (status == -2) {
    result.pkexecMissing = !m_asRoot;
    return result;
  }
  if (!m_asRoot && (status == kPkexecDismissed || status == kPkexecNotAuthorised)) {
    result.outcome = LaunchResult::Outcome::kNotGranted;
    return result;
  }
  result.outcome = LaunchResult::Outcome::kFinished;
  result.exitStatus = status;
  return result;
}

std::string RootCommand(const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = PlainWord(program) ? program : Quoted(program);
  for (const std::string& argument : arguments) command += " " + (PlainWord(argument) ? argument : Quoted(argument));
  return command;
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
