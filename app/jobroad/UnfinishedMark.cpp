#include "UnfinishedMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "folderlisting.h"

namespace {

const char kPrefix[] = ".unfinished-";

// The start time of a process (field 22 of its stat line, after the
// command name, which may hold any character but ends at the last ")");
// empty when there is no such process.
std::string StartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::string();
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) return std::string();
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index)
    if (index == 22) return field;
  return std::string();
}

std::string ThisRun() {
  static const std::string run = std::to_string(getpid()) + "-" + StartTime(getpid());
  return run;
}

// Whether the run "<pid>-<start>" is a process that still lives.
bool IsAlive(const std::string& run) {
  const std::size_t dash = run.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  char* end = nullptr;
  const long pid = std::strtol(run.c_str(), &end, 10);
  if (end != run.c_str() + dash || pid <= 0) return false;
  const std::string start = StartTime(static_cast<pid_t>(pid));
  return !start.empty() && start == run.substr(dash + 1);
}

std::string MarkPath(const wxString& jobFolder) {
  return std::string(jobFolder.fn_str()) + "/" + kPrefix + ThisRun();
}

}  // namespace

bool MarkJobUnfinished(const wxString& jobFolder) {
  const int fd = open(MarkPath(jobFolder).c_str(), O_CREAT | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void UnmarkJob(const wxString& jobFolder) { unlink(MarkPath(jobFolder).c_str()); }

bool IsUnfinishedMarkName(const std::string& name) { return name.compare(0, sizeof kPrefix - 1, kPrefix) == 0; }

namespace {

// Whether the folder holds a mark (a regular file, never a link) for whose
// run "<pid>-<start>" counts is true.
bool HoldsMark(const wxString& jobFolder, bool (*counts)(const std::string& run)) {
  const int folder = open(jobFolder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  bool held = false;
  for (const std::string& name : varnix::ListFolder(folder).names) {
    struct stat info;
    if (IsUnfinishedMarkName(name) && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && counts(name.substr(sizeof kPrefix - 1))) {
      held = true;
      break;
    }
  }
  close(folder);
  return held;
}

}  // namespace

bool IsLeftUnfinished(const wxString& jobFolder) {
  return HoldsMark(jobFolder, [](const std::string& run) { return !IsAlive(run); });
}

bool HoldsUnfinishedMark(const wxString& jobFolder) {
  return HoldsMark(jobFolder, [](const std::string&) { return true; });
}
