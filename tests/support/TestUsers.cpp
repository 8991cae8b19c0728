#include "TestUsers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The queue tools' group unless the build names another.
#ifndef VARNIX_SHARED_GROUP
#define VARNIX_SHARED_GROUP "lpadmin"
#endif

RunResult Run(const std::vector<std::string>& argv) {
  RunResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
    result.output.append(buffer.data(), static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool InGroup(const std::string& user, const std::string& group) {
  const struct group* entry = getgrnam(group.c_str());
  if (entry == nullptr) return false;
  for (char** member = entry->gr_mem; *member != nullptr; ++member)
    if (user == *member) return true;
  return false;
}

// Tests of several processes, and of other builds on the machine, make the
// same accounts at once: one makes or changes them at a time, under a lock
// on the folder of the account files (which no program replaces, as useradd
// replaces the files themselves). The accounts stay for the next test.
class AccountsLock {
 public:
  AccountsLock() : m_fd(open("/etc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd >= 0)
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~AccountsLock() {
    if (m_fd >= 0) close(m_fd);
  }
  AccountsLock(const AccountsLock&) = delete;
  AccountsLock& operator=(const AccountsLock&) = delete;

 private:
  int m_fd;
};

bool Complete(const std::string& name, const std::vector<std::string>& groups) {
  if (getpwnam(name.c_str()) == nullptr) return false;
  for (const std::string& group : groups)
    if (!InGroup(name, group)) return false;
  return true;
}

// useradd and usermod refuse while another program holds the account
// files' own lock (an administrator's tool, say).
RunResult RunWhileLocked(const std::vector<std::string>& argv) {
  RunResult result;
  for (int attempt = 0; attempt < 50; ++attempt) {
    result = Run(argv);
    if (result.output.find("lock") == std::string::npos) break;
    usleep(100 * 1000);
  }
  return result;
}

}  // namespace

std::optional<TestUser> EnsureTestUser(const std::string& name,
                                       const std::vector<std::string>& groups,
                                       std::string* why) {
  if (geteuid() != 0) {
    if (why) *why = "only root can make and become another user";
    return std::nullopt;
  }
  std::optional<AccountsLock> lock;
  if (!Complete(name, groups)) lock.emplace();
  if (getpwnam(name.c_str()) == nullptr) {
    const RunResult made = RunWhileLocked({"useradd", "--system", "--no-create-home", "--home-dir",
                                           "/nonexistent", "--shell", "/usr/sbin/nologin", name});
    if (made.status != 0 && getpwnam(name.c_str()) == nullptr) {
      if (why) *why = "useradd " + name + " failed: " + made.output;
      return std::nullopt;
    }
  }
  for (const std::string& group : groups) {
    if (InGroup(name, group)) continue;
    const RunResult added = RunWhileLocked({"usermod", "-aG", group, name});
    if (added.status != 0 && !InGroup(name, group)) {
      if (why) *why = "usermod -aG " + group + " " + name + " failed: " + added.output;
      return std::nullopt;
    }
  }
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) {
    if (why) *why = "no account " + name;
    return std::nullopt;
  }
  return TestUser{name, entry->pw_uid, entry->pw_gid};
}

std::optional<TestUser> DesktopTestUser(std::string* why) {
  return EnsureTestUser("varnixdesk", {VARNIX_SHARED_GROUP}, why);
}

std::optional<TestUser> OtherTestUser(std::string* why) {
  return EnsureTestUser("varnixother", {}, why);
}

RunResult RunAsUser(const TestUser& user, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment) {
  std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(user.uid),
                                      "--regid=" + std::to_string(user.gid), "--init-groups",
                                      "--reset-env", "env",
                                      "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/nonexistent"};
  // A sanitized build's options reach the program as they reach those the
  // test starts as itself.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) command.push_back(std::string(name) + "=" + value);
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), argv.begin(), argv.end());
  return Run(command);
}
