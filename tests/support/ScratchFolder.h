// The folders a test works in. Each test makes its own below the build's
// test scratch folder (build/test-scratch), named "<kind>-XXXXXX", and
// removes it with everything in it when it ends. A failed test keeps its
// folder for a look at what it left (the path goes to standard error); a
// test killed on the way (a crash, ctest's timeout) leaves it too.
#pragma once
#include <string>
#include <vector>

// The build's test scratch folder.
std::string TestScratchRoot();
// The name of the running test program, the default kind of its folders.
std::string TestProgramName();

class ScratchFolder {
 public:
  // A fresh folder "<kind>-XXXXXX" below parent: the build's test scratch
  // folder, or another where users other than the test's own must reach it
  // (the build tree may lie in a home folder they cannot enter). Throws
  // when it cannot be made.
  explicit ScratchFolder(const std::string& kind = TestProgramName(),
                         const std::string& parent = TestScratchRoot());
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Without a trailing "/".
  const std::string& Path() const { return m_path; }
  // A path inside the folder.
  std::string File(const std::string& relative) const { return m_path + "/" + relative; }
  // Writes the bytes into a file of the folder, making the folders on its
  // way; returns its path. Throws when it cannot be written.
  std::string Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string m_path;
};

// Every regular file and symbolic link below a folder (none when there is no
// such folder), relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// A scratch folder that is the user's home folder and the support folder
// while it lives: HOME is <folder>/home, VARNIXRIP_SUPPORT_DIR
// <folder>/support/, both made; the variables are set back when it goes.
class ScratchHome : public ScratchFolder {
 public:
  explicit ScratchHome(const std::string& kind = TestProgramName());
  ~ScratchHome();

  // With a trailing "/", as the program takes it.
  std::string Home() const { return File("home/"); }
  // With a trailing "/", as the program takes it.
  std::string Support() const { return File("support/"); }

 private:
  std::string m_oldHome, m_oldSupport;  // before the flags, which fill them
  bool m_hadHome, m_hadSupport;
};
