// The privileged launcher: the argument vector reaches the program as
// given, its exit status comes back, and pkexec's refusals mean "not
// granted". A stand-in pkexec records how it was called.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PrivilegedLauncher.h"
#include "RecordingLauncher.h"
#include "ScratchFolder.h"

namespace {

using varnix::LaunchResult;
using varnix::RecordingLauncher;
using varnix::SystemPrivilegedLauncher;
using Outcome = LaunchResult::Outcome;

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes its arguments, one a line, and exits with the status in
    // EXIT_WITH (or 0).
    m_program = Script("program", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + m_folder +
                                      "/arguments\nexit ${EXIT_WITH:-0}\n");
  }

  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = m_folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }
  std::vector<std::string> Arguments() const {
    std::ifstream in(m_folder + "/arguments");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  const ScratchFolder m_scratch{"launcher"};
  const std::string m_folder = m_scratch.Path();
  std::string m_program;
};

TEST_F(Launcher, AsRootRunsTheProgramDirectlyWithItsArgumentsAndReturnsItsStatus) {
  SystemPrivilegedLauncher launcher(true, "/nonexistent/pkexec");
  const std::vector<std::string> arguments = {"Press 1", "0", "a;b $(x) `y` 'q' \"d\"", "/x y/"};
  LaunchResult result = launcher.Run(m_program, arguments);
  EXPECT_EQ(result.outcome, Outcome::kFinished);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(Arguments(), arguments);

  // 126 and 127 are the program's own statuses when no pkexec is between.
  for (int status : {3, 126, 127, 255}) {
    setenv("EXIT_WITH", std::to_string(status).c_str(), 1);
    result = launcher.Run(m_program, {});
    EXPECT_EQ(result.outcome, Outcome::kFinished) << status;
    EXPECT_EQ(result.exitStatus, status);
    EXPECT_FALSE(result.Succeeded());
  }
  unsetenv("EXIT_WITH");
}

TEST_F(Launcher, ProgramsThatCannotStartAreReportedSo) {
  SystemPrivilegedLauncher launcher(true, "/nonexistent/pkexec");
  EXPECT_EQ(launcher.Run(m_folder + "/missing", {}).outcome, Outcome::kNotStarted);
  // pkexec runs in root's home folder: only absolute paths make sense.
  EXPECT_EQ(launcher.Run("program", {}).outcome, Outcome::kNotStarted);
  SystemPrivilegedLauncher withoutPkexec(false, m_folder + "/no-pkexec");
  EXPECT_EQ(withoutPkexec.Run(m_program, {}).outcome, Outcome::kNotStarted);
}

TEST_F(Launcher, WithoutRootGoesThroughPkexecAndTellsARefusal) {
  // The stand-in pkexec records its arguments and ends as told.
  const std::string pkexec = Script(
      "pkexec", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + m_folder +
                    "/arguments\nexit ${PKEXEC_EXIT:-0}\n");
  SystemPrivilegedLauncher launcher(false, pkexec);
  LaunchResult result = launcher.Run(m_program, {"Press1", "2"});
  EXPECT_EQ(result.outcome, Outcome::kFinished);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{m_program, "Press1", "2"}));

  const std::vector<std::pair<int, Outcome>> endings = {{126, Outcome::kNotGranted},
                                                        {127, Outcome::kNotGranted},
                                                        {255, Outcome::kFinished},
                                                        {1, Outcome::kFinished}};
  for (const auto& [status, outcome] : endings) {
    setenv("PKEXEC_EXIT", std::to_string(status).c_str(), 1);
    result = launcher.Run(m_program, {});
    EXPECT_EQ(result.outcome, outcome) << status;
    if (outcome == Outcome::kFinished) {
      EXPECT_EQ(result.exitStatus, status);
    }
  }
  unsetenv("PKEXEC_EXIT");
}

// Without pkexec nothing can be started with administrator rights: the
// result says so, apart from a program that is missing.
TEST_F(Launcher, AMissingPkexecIsToldApartFromAMissingProgram) {
  SystemPrivilegedLauncher withoutPkexec(false, m_folder + "/no-pkexec");
  LaunchResult result = withoutPkexec.Run(m_program, {"Press1"});
  EXPECT_EQ(result.outcome, Outcome::kNotStarted);
  EXPECT_TRUE(result.pkexecMissing);
  SystemPrivilegedLauncher asRoot(true, m_folder + "/no-pkexec");
  result = asRoot.Run(m_folder + "/missing", {});
  EXPECT_EQ(result.outcome, Outcome::kNotStarted);
  EXPECT_FALSE(result.pkexecMissing);
}

// The command given to an administrator in place of pkexec reaches the
// program through a shell with every argument as it was.
TEST_F(Launcher, TheCommandForRootKeepsEveryArgumentThroughTheShell) {
  const std::string spaced = Script("a program's tool", "exec '" + m_program + "' \"$@\"\n");
  const std::vector<std::string> arguments = {"Press1", "0", "Offset Plates", "/var/spool/varnixrip/Press1/",
                                              "a;b $(x) `y` 'q' \"d\" \\ *", "", "~root", "-x", "\xC3\xA4 \n x"};
  const std::string command = varnix::RootCommand(spaced, arguments);
  EXPECT_EQ(command.rfind("'" + m_folder + "/a program'\\''s tool' Press1 0 'Offset Plates' "
                          "/var/spool/varnixrip/Press1/ ", 0),
            0u)
      << command;
  const pid_t shell = fork();
  if (shell == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The recording program writes its arguments a line each.
  std::vector<std::string> lines;
  for (const std::string& argument : arguments) {
    std::istringstream in(argument);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (argument.empty() || argument.back() == '\n') lines.push_back("");
  }
  EXPECT_EQ(Arguments(), lines);
}

TEST(PrivilegedLauncherSeam, AnInstalledLauncherIsUsedUntilRemoved) {
  auto recording = std::make_shared<RecordingLauncher>();
  recording->Queue(RecordingLauncher::NotGranted());
  varnix::SetPrivilegedLauncher(recording);
  EXPECT_EQ(varnix::GetPrivilegedLauncher().Run("/opt/tool", {"a"}).outcome, Outcome::kNotGranted);
  EXPECT_TRUE(varnix::GetPrivilegedLauncher().Run("/opt/tool", {"b"}).Succeeded());
  ASSERT_EQ(recording->Starts().size(), 2u);
  EXPECT_EQ(recording->Starts()[1].program, "/opt/tool");
  EXPECT_EQ(recording->Starts()[1].arguments, std::vector<std::string>{"b"});
  varnix::SetPrivilegedLauncher(nullptr);
  EXPECT_NE(dynamic_cast<SystemPrivilegedLauncher*>(&varnix::GetPrivilegedLauncher()), nullptr);
}

}  // namespace
