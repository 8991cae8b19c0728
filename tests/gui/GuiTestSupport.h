// Shared helpers of the window tests: a private folder per test with its
// own HOME and support folder, and a log target that keeps what it gets.
#pragma once
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/window.h>

#include "ScratchFolder.h"

namespace guitest {

// The support folder staged by the build (theme, translations, guide).
std::string StagedSupportDir();

// Points HOME and VARNIXRIP_SUPPORT_DIR at folders inside a scratch
// folder; the support folder gets the staged resources. XDG_RUNTIME_DIR
// becomes a fresh folder of its own (where the IPC socket goes) and
// VARNIXRIP_IPC_SERVICE is unset. Restores the variables when it goes.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  std::string home() const { return m_scratch.File("home"); }
  std::string support() const { return m_scratch.Support(); }
  const std::string& runtime() const { return m_runtime.Path(); }

 private:
  std::string m_oldIpcService, m_oldRuntime;
  ScratchHome m_scratch{"gui"};
  // Short, as socket paths are short.
  ScratchFolder m_runtime{"vrip-run", "/tmp"};
};

// The staged catalogues of one language ("de", "en") as the program's
// translations, for the life of the object.
class LanguageScope {
 public:
  explicit LanguageScope(const wxString& language);
  ~LanguageScope();
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

// Collects every log line while it is the active target.
class CapturingLog : public wxLog {
 public:
  CapturingLog();
  ~CapturingLog() override;
  bool Contains(const wxString& text) const;
  size_t Count(const wxString& text) const;
  std::vector<wxString> lines;

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;

 private:
  wxLog* m_previous;
};

// Makes toolkit assertions test failures instead of message boxes that
// would wait for a click nobody gives.
void InstallAssertHandler();

// Runs the event loop until nothing is pending (layout, posted events).
void Yield();

// Refreshes the window and runs the event loop until it has painted
// itself (its paint event was handled) and what it painted is on the
// screen.
void WaitForPaint(wxWindow& window);
// What GTK has drawn of the window (of the whole window, without the
// window manager's frame, for a top-level window).
wxImage ShownPixels(wxWindow& window);

// Writes a file with the given text, making parent folders.
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// The value of "/Group/Key" in an INI file as written by the settings
// file; "<missing>" when it is not there. Needs no toolkit.
std::string IniValue(const std::string& path, const std::string& key);
std::string ReadFile(const std::string& path);

}  // namespace guitest
