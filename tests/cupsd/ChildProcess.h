// Running a program the way the system runs it: an argument vector without
// a shell, a chosen environment, optionally as another user (the CUPS
// filter runs as lp), and its output and exit status collected.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace varnix::testing {

struct ChildOptions {
  // argv[0] as the program sees it (CUPS passes the printer name); empty:
  // the program's path.
  std::string argv0;
  // Variables set (or, with an empty value, removed) on top of the test's
  // own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // The file given as standard input; empty: /dev/null.
  std::string input;
  // Run as this user and group with umask 077, as CUPS runs its filters;
  // -1: as the test itself.
  uid_t user = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
  // Largest file the program may write (RLIMIT_FSIZE, with SIGXFSZ
  // ignored, so that a longer write fails); 0: no limit.
  long long fileSizeLimit = 0;
};

struct ChildResult {
  int status = -1;      // exit status; -1 when it did not exit normally
  std::string output;   // standard output, then standard error
  std::string errors;   // standard error alone
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildOptions& options = {});

}  // namespace varnix::testing
