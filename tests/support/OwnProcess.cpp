/*
 * Reads the process's own state from /proc: the entries of its descriptor folder, and the
 * processes whose parent is this one.
 */
#include "OwnProcess.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The count includes the descriptor that the iterator itself holds on the folder, so compare two
// counts instead of relying on one.
int OpenDescriptors() {
  return static_cast<int>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

std::vector<int> ChildProcesses() {
  std::vector<int> children;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the name may hold blanks and parentheses.
    const size_t end = line.rfind(')');
    // A process gone since the listing leaves the line empty and is skipped. From "12 (a) b) S 7",
    // the last parenthesis leaves state S and parent 7.
    if (end == std::string::npos) continue;
    std::istringstream fields(line.substr(end + 1));
    std::string state, ppid;
    if (fields >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}
