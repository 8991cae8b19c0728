// A private temporary folder for one test, used as HOME and as the support
// folder, removed again at the end.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/filename.h>
#include <wx/string.h>

#ifndef VARNIX_TEST_SCRATCH_DIR
#define VARNIX_TEST_SCRATCH_DIR "/tmp"
#endif

class TestFolder {
public:
  TestFolder() {
    // mkdtemp replaces the six X characters inside this string's own buffer, so afterwards pattern
    // holds the real, unique folder name.
    std::string pattern = std::string(VARNIX_TEST_SCRATCH_DIR) + "/appcore-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    m_path = pattern;
    m_home = m_path + "/home";
    m_support = m_path + "/support";
    wxFileName::Mkdir(wxString::FromUTF8(m_home), 0755, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(wxString::FromUTF8(m_support), 0755, wxPATH_MKDIR_FULL);
    // Both variables belong to the whole process, so if two of these objects exist at once, the
    // one built later decides what code under test sees.
    setenv("HOME", m_home.c_str(), 1);
    setenv("VARNIXRIP_SUPPORT_DIR", m_support.c_str(), 1);
  }
  ~TestFolder() {
    wxFileName::Rmdir(wxString::FromUTF8(m_path), wxPATH_RMDIR_RECURSIVE);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // Home and Support end in a slash and Path does not, so a file name can be appended directly to
  // the first two.
  std::string Home() const { return m_home + "/"; }
  std::string Support() const { return m_support + "/"; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
  std::string m_home;
  std::string m_support;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
