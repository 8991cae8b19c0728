// What the tests of the print-queue tools share: whole files, and the
// programs under test.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace tooltest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every path below a folder with its kind ("d", "f", "l"), sorted; empty
// when the folder is missing.
inline std::vector<std::string> Tree(std::string top) {
  namespace fs = std::filesystem;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  std::vector<std::string> entries;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(top, error))) return entries;
  for (auto it = fs::recursive_directory_iterator(top, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const char* kind = it->is_symlink() ? "l " : it->is_directory() ? "d " : "f ";
    entries.push_back(kind + it->path().string().substr(top.size()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline struct stat StatOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) info.st_mode = 0;
  return info;
}

}  // namespace tooltest
