/*
 * Starts a program with fork and execve, reads its standard output and standard error through two
 * pipes until both are closed, and then reaps it. Argument and environment arrays are built in the
 * parent; the child only redirects its descriptors, applies the optional limit and user change,
 * and executes. A failure to create the pipes or to fork returns the default result with status
 * -1.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace varnix::testing {

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildOptions& options) {
  ChildResult result;
  int pipeFds[2], errorFds[2];
  // Close-on-exec removes the original pipe ends at execve, while the copies dup2 makes on
  // descriptors 1 and 2 stay open for the program.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  if (pipe2(errorFds, O_CLOEXEC) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return result;
  }

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> argvText;
  argvText.push_back(options.argv0.empty() ? program : options.argv0);
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into argvText, which must not change from here until execve; envp depends
  // on environmentText likewise.
  for (auto& text : argvText) argv.push_back(text.data());
  argv.push_back(nullptr);
  const std::string input = options.input.empty() ? "/dev/null" : options.input;
  std::vector<std::string> environmentText;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // An inherited variable named in the options is dropped here, so it cannot appear twice. With
    // A=0 inherited, the pair (A, 1) leaves only A=1, and (A, empty) leaves no A.
    for (const auto& change : options.environment) replaced = replaced || change.first == name;
    if (!replaced) environmentText.push_back(entry);
  }
  for (const auto& [name, value] : options.environment)
    if (!value.empty()) environmentText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : environmentText) envp.push_back(text.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    // Failures before the program runs reach the caller as ordinary exit statuses: 121 for
    // redirection, 122 for the user change, 123 for execve.
    if (in < 0 || dup2(in, 0) < 0 || dup2(pipeFds[1], 1) < 0 || dup2(errorFds[1], 2) < 0) _exit(121);
    if (options.fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.user != static_cast<uid_t>(-1)) {
      umask(077);
      // Groups go first, because after setuid to an ordinary user the process may no longer change
      // them.
      if (setgroups(0, nullptr) != 0 || setgid(options.group) != 0 || setuid(options.user) != 0)
        _exit(122);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(123);
  }
  // The parent has to drop its write ends, or its reads would never see end of file and the loop
  // below would not finish.
  close(pipeFds[1]);
  close(errorFds[1]);
  if (child < 0) {
    close(pipeFds[0]);
    close(errorFds[0]);
    return result;
  }
  // Both pipes at once, so that a program that fills one never waits.
  std::string standardOutput;
  pollfd streams[2] = {{pipeFds[0], POLLIN, 0}, {errorFds[0], POLLIN, 0}};
  std::string* texts[2] = {&standardOutput, &result.errors};
  for (int open = 2; open > 0;) {
    if (poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor and reports zero events for it, so a closed stream stays
      // out while the other is drained.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
  }
  result.output = standardOutput + result.errors;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace varnix::testing
