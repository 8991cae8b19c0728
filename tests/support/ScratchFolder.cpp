/*
 * Makes uniquely named folders for tests and removes them again unless a test failed. ScratchHome
 * builds on ScratchFolder: it saves HOME and the support variable, points both into the new
 * folder, and sets them back in its own destructor, which runs before the base class removes the
 * folder.
 */
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Whether what ran while the folder lived failed: the running test, or (for
// a folder of the whole program) any test.
bool Failed() {
  // Outside a running test current_test_info() is null, and the result of the whole program
  // decides.
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  if (tests.current_test_info()) return ::testing::Test::HasFailure();
  return tests.Failed();
}

// The result tells an unset variable from an empty one, so that RestoreVariable can unset the
// first and set the second to "".
bool SaveVariable(const char* name, std::string* value) {
  const char* current = std::getenv(name);
  if (current) *value = current;
  return current != nullptr;
}

void RestoreVariable(const char* name, bool had, const std::string& value) {
  if (had)
    setenv(name, value.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

std::string TestScratchRoot() { return VARNIX_TEST_SCRATCH_DIR; }

std::string TestProgramName() { return program_invocation_short_name; }

ScratchFolder::ScratchFolder(const std::string& kind, const std::string& parent) {
  std::string pattern = parent + "/" + kind + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after this
  // call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder " + pattern);
  m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (Failed()) {
    std::fprintf(stderr, "kept for a look at the failure: %s\n", m_path.c_str());
    return;
  }
  // With an error code remove_all reports a failed removal without throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

std::string ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path path = File(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closed before the check, so that an error in flushing the last buffered bytes is noticed as
  // well.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // A folder that cannot be opened sets error at once and gives an empty list; an error on the way
  // ends the walk with the files found so far. Links to folders are listed but not entered.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_symlink() || it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  // Directory order is unspecified; sorting lets a test compare the list directly.
  std::sort(files.begin(), files.end());
  return files;
}

ScratchHome::ScratchHome(const std::string& kind)
    : ScratchFolder(kind),
      m_hadHome(SaveVariable("HOME", &m_oldHome)),
      m_hadSupport(SaveVariable("VARNIXRIP_SUPPORT_DIR", &m_oldSupport)) {
  fs::create_directories(Home());
  fs::create_directories(Support());
  // As a login sets it, without a trailing "/".
  setenv("HOME", File("home").c_str(), 1);
  setenv("VARNIXRIP_SUPPORT_DIR", Support().c_str(), 1);
}

ScratchHome::~ScratchHome() {
  RestoreVariable("HOME", m_hadHome, m_oldHome);
  RestoreVariable("VARNIXRIP_SUPPORT_DIR", m_hadSupport, m_oldSupport);
}
