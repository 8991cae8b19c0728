// A user and an installation for the uninstaller's tests, all below one
// scratch folder: a home folder with the main program's settings, jobs and
// log; a support folder with queue files and a printer list; the removal
// programs; an installation staged as `DESTDIR=... cmake --install`
// leaves it. Each part can be looked at alone, so a test sees that a
// removal took its part and nothing else.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "Uninstaller.h"

namespace uninstalltest {

namespace fs = std::filesystem;
using tooltest::ReadText;
using tooltest::Tree;
using tooltest::WriteText;

inline void Write(const std::string& path, const std::string& text = "x") {
  fs::create_directories(fs::path(path).parent_path());
  WriteText(path, text);
}

// A program that does nothing, where the uninstaller expects one.
inline void WriteProgram(const std::string& path) {
  Write(path, "#!/bin/sh\nexit 0\n");
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// The dialog's four ticks.
inline CleanSelection Ticks(bool application, bool queues, bool jobs, bool configuration) {
  CleanSelection selection;
  selection.application = application;
  selection.queues = queues;
  selection.jobs = jobs;
  selection.configuration = configuration;
  return selection;
}

class UninstallWorld {
 public:
  // base: a folder of the test's own. The support folder lies in the stage
  // of the installation, at installedSupport (a private cupsd's stage and
  // support folder for the tests with CUPS).
  explicit UninstallWorld(const std::string& base, const std::string& stage = std::string(),
                          const std::string& installedSupport = "/Library/Application Support/VarnixRIP/")
      : m_base(base), m_stage(stage.empty() ? base + "/stage" : stage), m_installedSupport(installedSupport) {
    if (m_installedSupport.back() != '/') m_installedSupport += '/';
    fs::create_directories(Home());
    fs::create_directories(Support());
    fs::create_directories(Helpers());
    setenv("HOME", Home().c_str(), 1);
    setenv("VARNIXRIP_SUPPORT_DIR", Support().c_str(), 1);
  }

  std::string Home() const { return m_base + "/home/user one"; }
  std::string Support() const { return m_stage + m_installedSupport; }
  std::string Helpers() const { return m_base + "/helpers/"; }
  std::string JobsFolder() const { return m_base + "/jobs/My Jobs"; }
  std::string LogFile() const { return m_base + "/logs/Varnix log.txt"; }
  std::string SettingsFile() const { return Home() + "/.VarnixRIP"; }
  std::string SpoolParent() const { return m_base + "/spool"; }

  CleanPlaces Places() const {
    CleanPlaces places;
    places.home = Home();
    places.support = Support();
    places.helpers = Helpers();
    return places;
  }

  // The user's files: settings naming a jobs folder and log outside the
  // home folder, job folders there and in ~/VarnixJobs.
  void MakeUserFiles() {
    Write(SettingsFile(), "[Settings]\nTempPath=" + JobsFolder() + "/\nLogFilename=" + LogFile() +
                              "\nUnits=1\n");
    Write(JobsFolder() + "/brochure 1.pdf[Offset Plates]/01/Cyan.tif");
    Write(JobsFolder() + "/brochure 1.pdf[Offset Plates]/01/Black.tif");
    Write(JobsFolder() + "/card.ps[Default]/Pages/001.tif");
    Write(JobsFolder() + "/lll", "");  // the interpreter's nominal output
    Write(Home() + "/VarnixJobs/old.ps[Default]/Pages/001.tif");
    Write(LogFile(), "log\n");
    Write(Home() + "/Documents/letter.txt", "the user's own");
  }
  bool UserJobsLeft() const {
    return fs::exists(JobsFolder()) || fs::exists(Home() + "/VarnixJobs") || fs::exists(LogFile());
  }

  // The queue files, and a file of the user's beside them.
  void MakeQueueFiles() {
    Write(Support() + "Queues/Default.ini", "[Queue]\n");
    Write(Support() + "Queues/Offset Plates.ini", "[Queue]\n");
    Write(Support() + "Queues/README.txt", "not a queue");
  }
  std::vector<std::string> QueueFolder() const { return Tree(Support() + "Queues"); }

  // An installation staged as `DESTDIR=<stage> cmake --install` leaves it:
  // its files, the manifest (which lists itself where it lies) and the
  // list of the folders it made.
  void MakeInstallation() {
    std::string manifest;
    for (const std::string& file : InstalledFiles()) {
      Write(m_stage + file, "installed");
      manifest += file + "\n";
    }
    std::string folders;
    for (const char* folder : {"/usr", "/usr/local", "/usr/local/bin", "/usr/local/lib",
                               "/usr/local/lib/varnixrip", "/usr/local/share", "/usr/local/share/applications"})
      folders += std::string(folder) + "\n";
    folders += m_installedSupport + "Data\n";
    manifest += m_installedSupport + "install_folders.txt\n" + m_installedSupport + "install_manifest.txt\n";
    WriteText(Support() + "install_folders.txt", folders);
    WriteText(Support() + "install_manifest.txt", manifest);
  }
  std::vector<std::string> InstalledFiles() const {
    return {"/usr/local/bin/VarnixRIP", "/usr/local/lib/varnixrip/libOrvoGS.so.1",
            "/usr/local/share/applications/varnixrip.desktop", m_installedSupport + "Data/Devices.xml"};
  }
  // The installation's files and folders that are still there.
  std::vector<std::string> InstallationLeft() const {
    std::vector<std::string> left;
    for (const std::string& file : InstalledFiles())
      if (fs::exists(m_stage + file)) left.push_back(file);
    for (const std::string& folder : {std::string("/usr/local"), m_installedSupport + "Data"})
      if (fs::exists(m_stage + folder)) left.push_back(folder);
    if (fs::exists(Support() + "install_manifest.txt")) left.push_back("install_manifest.txt");
    return left;
  }

 private:
  std::string m_base;
  std::string m_stage;
  std::string m_installedSupport;
};

}  // namespace uninstalltest
