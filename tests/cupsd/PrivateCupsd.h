// A printing system of the test's own: a cupsd on a private socket that
// never touches the machine's CUPS, with a filter folder holding our CUPS
// filter, and beside it a support folder (with the PPDs) that the daemon
// hands to every filter, and a folder for spool folders. Everything lies
// below one temporary folder outside home folders that user lp can enter.
//
// cupsd runs as root and runs filters as lp, so tests that use it need
// root; ShouldSkip() says when they cannot run.
#pragma once
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "ChildProcess.h"
#include "ScratchFolder.h"

namespace varnix::testing {

class PrivateCupsd {
 public:
  // filter: the built CUPS filter, copied into the daemon's filter folder
  // (CUPS runs only filters that root owns and nobody else may write);
  // ppdFolder: the PPD files, copied into the support folder's "PPDs".
  PrivateCupsd(const std::string& filter, const std::string& ppdFolder);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Why this machine cannot run a private cupsd (not root, no cupsd);
  // empty when it can.
  static std::string ShouldSkip();

  // Starts the daemon and waits until it answers; false (with the reason)
  // when it does not.
  bool Start(std::string* why = nullptr);
  // Stops the daemon (SIGTERM to its process) and waits for it.
  void Stop();

  const std::string& Base() const { return m_base; }
  // The support folder the daemon's filters are given, ending in "/".
  std::string Support() const { return m_base + "/support/"; }
  // A folder outside home folders in which tests make spool folders.
  std::string SpoolParent() const { return m_base + "/spool"; }
  const std::string& Socket() const { return m_socket; }
  std::string ErrorLog() const;

  // The variables that reach this daemon and its support folder:
  // CUPS_SERVER and VARNIXRIP_SUPPORT_DIR.
  std::vector<std::pair<std::string, std::string>> Environment() const;
  // Runs a program (a queue tool, lpadmin, lp) with that environment.
  ChildResult Run(const std::string& program, const std::vector<std::string>& arguments) const;

  // The names of the daemon's printers.
  std::vector<std::string> Printers() const;
  // The device URI of a printer; empty when there is no such printer.
  std::string DeviceUri(const std::string& printer) const;
  // Prints a file with lp; the job id, or -1.
  int Print(const std::string& printer, const std::string& title, const std::string& file) const;
  // Waits until the job has ended or stopped (a failed filter stops it);
  // its IPP job state, or 0 when the time ran out.
  int WaitForJob(int job, std::chrono::seconds limit = std::chrono::seconds(30)) const;

 private:
  void WriteConfiguration() const;
  void MakeServerBin(const std::string& filter) const;

  ScratchFolder m_folder;
  std::string m_base;
  std::string m_root;
  std::string m_socket;
  pid_t m_pid = -1;
};

}  // namespace varnix::testing
