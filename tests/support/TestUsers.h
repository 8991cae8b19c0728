// Local accounts for tests that need a user other than the one running the
// test: a desktop user of the shared group, another local user without
// rights, the printing system's `lp`. Only root can make or become them;
// a test asks, and skips with the reason when it cannot. The accounts stay
// once made: tests of several processes and builds share them at the same
// time, so that no test can know it is the last (the README says how to
// remove them).
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Makes the system account `name` when it does not exist (no home folder,
// no login shell) and adds it to each of `groups`, one process at a time
// (under a lock on /etc, which tests/installation/desktop-user-test.sh
// takes too). nullopt with the reason
// in `why` when this process is not root or the account cannot be made.
std::optional<TestUser> EnsureTestUser(const std::string& name,
                                       const std::vector<std::string>& groups,
                                       std::string* why);

// The desktop user of the tests: a member of the group that may edit queues.
std::optional<TestUser> DesktopTestUser(std::string* why);
// Another local user with no group of ours.
std::optional<TestUser> OtherTestUser(std::string* why);

struct RunResult {
  int status = -1;     // exit status, or -1 when the program could not run
  std::string output;  // standard output and standard error together
};

// Runs `argv` (no shell) as `user` with that user's groups, with `environment`
// added to a minimal one (PATH, HOME=/nonexistent), waiting for it to end.
RunResult RunAsUser(const TestUser& user, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment = {});
