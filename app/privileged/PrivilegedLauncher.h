// Starting a program with administrator rights: the printer manager starts
// the queue tools this way, the uninstaller the removal tool. Directly when
// the process already runs as root; otherwise through pkexec, which asks
// for an administrator's password (once in five minutes for our tools, by
// their polkit policy). Always an argument vector, never a shell, and the
// caller waits for the program's end and gets what it said on standard
// error.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace varnix {

struct LaunchResult {
  enum class Outcome {
    kFinished,    // the program ran; exitStatus is its exit status
    kNotGranted,  // the password was not given or the right was refused
    kNotStarted,  // the program (or pkexec) could not be started
  };
  Outcome outcome = Outcome::kNotStarted;
  // The program's exit status with kFinished; -1 when it was killed.
  int exitStatus = -1;
  // What the program wrote to its standard error (its reasons), its end
  // when it wrote much.
  std::string errorOutput;
  // With kNotStarted: true when what could not be started is pkexec, the
  // program that gains the rights (not installed), rather than the
  // program itself. The user may then run the program as root
  // (RootCommand).
  bool pkexecMissing = false;

  bool Succeeded() const { return outcome == Outcome::kFinished && exitStatus == 0; }
};

// The command line that runs program with the arguments in a shell, for
// an administrator to type as root: each word quoted where the shell
// would read it otherwise.
std::string RootCommand(const std::string& program, const std::vector<std::string>& arguments);

class PrivilegedLauncher {
 public:
  virtual ~PrivilegedLauncher() = default;
  // Runs program (an absolute path) with the arguments and waits for it,
  // keeping its standard error.
  virtual LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The real one. pkexec keeps only a few variables of the caller's
// environment and starts the program in root's home folder: the program
// is named by its absolute path and gets absolute paths only.
class SystemPrivilegedLauncher : public PrivilegedLauncher {
 public:
  static constexpr const char* kPkexec = "/usr/bin/pkexec";

  // asRoot: whether to start programs directly (default: when the
  // effective user is root); pkexec: the pkexec to use otherwise.
  SystemPrivilegedLauncher();
  SystemPrivilegedLauncher(bool asRoot, std::string pkexec);

  LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  bool m_asRoot;
  std::string m_pkexec;
};

// The launcher the program uses: the system's, unless one was installed.
PrivilegedLauncher& GetPrivilegedLauncher();
// Installs a launcher (tests install a recording one); null puts the
// system's back.
void SetPrivilegedLauncher(std::shared_ptr<PrivilegedLauncher> launcher);

}  // namespace varnix
