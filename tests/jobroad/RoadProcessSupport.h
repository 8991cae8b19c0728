// What the tests of the program itself share: a print shop's machine in a
// folder (the support folder, a device printer's spool folder as the
// queue tools make it) and runs of the program by its users, each waited
// for through what it writes (its log, its folders), never for a fixed
// time.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TestUsers.h"

namespace roadtest {

// How long a test waits for what it expects.
constexpr std::chrono::seconds kPatience{120};

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = kPatience);
bool Exists(const std::string& path);

// A print shop's machine in a folder: the support folder with the staged
// resources and one device printer "Press1" whose spool folder is lp's and
// the shared group's, mode 2770, as the queue tools make it.
class Shop {
 public:
  Shop();
  // A shop on the support folder of a printing system (a private cupsd's),
  // whose queue tools make the printers and their spool folders; Press1's
  // spool folder is spoolFolder.
  Shop(const std::string& support, const std::string& spoolFolder);

  std::string Support() const { return m_support; }
  // A folder with the program's own libraries and the interpreter's
  // process that libOrvoGS starts from its own folder, for a user who may
  // not enter the build's library folders (a cache in root's home).
  std::string SharedLibraries() const;
  std::string SpoolFolder() const { return m_spoolFolder; }
  std::string Spool(const std::string& relative) const { return SpoolFolder() + "/" + relative; }
  std::string Path(const std::string& relative) const { return m_scratch.File(relative); }

  // Puts a job into the spool folder as the filter hands it over: written
  // under a hidden name, then renamed.
  void Print(const std::string& name, const std::string& text) const;
  // The jobs waiting in the spool folder (its visible files).
  std::vector<std::string> Waiting() const;

 private:
  // A hard link to file (a copy where none can be made) at copy.
  static void Share(const std::string& file, const std::string& copy);
  void Furnish();

  // Where the other users reach it, whichever folder the build lies in.
  ScratchFolder m_scratch{"road-process", "/tmp"};
  std::string m_support;
  std::string m_spoolFolder;
};

// One run of the program by a user (root when none), with a home of its
// own: its jobs folder, log, settings, runtime and temporary folders.
class Rip {
 public:
  Rip(const Shop& shop, const std::string& name, std::optional<TestUser> user = std::nullopt);
  ~Rip();

  // The settings the program starts with; debug: more lines of its
  // "[DEBUG]" section.
  void WriteSettings(const std::string& debug = std::string()) const;
  void Start();
  void Signal(int signal) const;
  // How the program ended: its exit status, or 128 + the signal; -1 when
  // it did not end in time.
  int Ended(std::chrono::seconds limit = kPatience);

  std::string Log() const;
  std::string Output() const;
  bool Logged(const std::string& text, size_t times = 1) const;
  std::string Jobs(const std::string& relative = "") const { return m_home + "/VarnixJobs/" + relative; }
  std::string Temporary() const { return m_home + "/tmp"; }
  // The name of the job whose rasterising the log shows last.
  std::string Running() const;

 private:
  const Shop& m_shop;
  std::string m_home;
  std::optional<TestUser> m_user;
  pid_t m_pid = -1;
};

}  // namespace roadtest
