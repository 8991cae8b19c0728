/*
 * Surrounds window tests with a private environment, catalogues and log target, runs the event
 * loop for them, and reads back pixels and files. The classes work by scope: the constructor
 * changes process-wide state (variables, translations or the active log target), and the
 * destructor puts the variables and the log target back or drops the translations. The event
 * helpers build on each other, as WaitForPaint runs a loop of its own and then lets Yield clear
 * what the paint left queued. ShownPixels reads what is drawn at that moment, so a test waits for
 * the paint first. The file helpers use only the standard library.
 */
#include "GuiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/translation.h>

namespace fs = std::filesystem;

namespace guitest {

std::string StagedSupportDir() { return VARNIX_STAGE_SUPPORT_DIR; }

// The lookup prefix is added first, and the language is set before the catalogues are added,
// because AddCatalog searches the known prefixes for a file of the language in force.
LanguageScope::LanguageScope(const wxString& language) {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(StagedSupportDir() + "/Language");
  auto* translations = new wxTranslations;
  translations->SetLanguage(language);
  // Set takes ownership of the object, so nothing here deletes it.
  wxTranslations::Set(translations);
  translations->AddCatalog("VarnixRIP");
  translations->AddCatalog("Framework");
}

// Setting null deletes the installed translations. Those in force before the scope do not come
// back, so scopes of two languages must not be nested.
LanguageScope::~LanguageScope() { wxTranslations::Set(nullptr); }

namespace {
// Unset and empty variables both read as an empty string, and RestoreEnv unsets the variable for
// either.
std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
void RestoreEnv(const char* name, const std::string& value) {
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}
}  // namespace

// The old values are the first members, so they are read before the scratch folders are made, and
// the body below can already use those folders.
TestEnvironment::TestEnvironment()
    : m_oldIpcService(GetEnv("VARNIXRIP_IPC_SERVICE")), m_oldRuntime(GetEnv("XDG_RUNTIME_DIR")) {
  for (const char* folder : {"Resources", "Language", "Data"}) {
    const fs::path staged = fs::path(StagedSupportDir()) / folder;
    // A folder the build did not stage is skipped. The rest is copied, so a test may change its
    // support folder without touching the staged one.
    if (fs::exists(staged))
      fs::copy(staged, fs::path(support()) / folder, fs::copy_options::recursive);
  }
  // Applications of tests running side by side each serve on a socket of
  // their own, in the place the program chooses.
  setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
  unsetenv("VARNIXRIP_IPC_SERVICE");
}

// The body runs before the members are destroyed, so the variables stop naming the runtime folder
// while its object still exists.
TestEnvironment::~TestEnvironment() {
  RestoreEnv("VARNIXRIP_IPC_SERVICE", m_oldIpcService);
  RestoreEnv("XDG_RUNTIME_DIR", m_oldRuntime);
}

// SetActiveTarget answers the target it replaces. Nested captures must end in reverse order, or an
// outer one would put back the wrong target.
CapturingLog::CapturingLog() : m_previous(wxLog::SetActiveTarget(this)) {}

CapturingLog::~CapturingLog() { wxLog::SetActiveTarget(m_previous); }

bool CapturingLog::Contains(const wxString& text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t CapturingLog::Count(const wxString& text) const {
  size_t n = 0;
  for (const wxString& line : lines)
    if (line.Contains(text)) ++n;
  return n;
}

// wxLog has already formatted the message, for instance with a time stamp, which is why Count
// looks for a part of the line and not for equality.
void CapturingLog::DoLogTextAtLevel(wxLogLevel /*level*/, const wxString& msg) {
  lines.push_back(msg);
}

void InstallAssertHandler() {
  // The toolkit takes a plain function pointer, so the lambda must not capture. The failure is not
  // fatal: the test goes on and the report names the toolkit's own file and line.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                        const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion in " << func << ": " << cond << " " << msg;
  });
}

void Yield() {
  // Handling events and idle work can queue further events, hence several rounds. The number is
  // fixed, so a window that keeps posting cannot hold the test here through its posts alone.
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    // With no loop active, only posted events and idle work are handled.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      while (loop->Pending()) loop->Dispatch();
    }
    wxTheApp->ProcessIdle();
  }
}

// The window must be shown and able to paint: there is no time limit, and without a paint event
// Run does not return.
void WaitForPaint(wxWindow& window) {
  wxGUIEventLoop loop;
  bool painted = false;
  // Kept in a variable because Unbind finds a lambda by the address of the object given to Bind.
  auto onPaint = [&](wxPaintEvent& event) {
    event.Skip();  // the window's own handler paints
    // A second paint must not queue a second Exit, which could run after the local loop is gone.
    if (painted) return;
    painted = true;
    // Once the paint has ended and been sent to the display.
    wxTheApp->CallAfter([&loop] { loop.Exit(); });
  };
  window.Bind(wxEVT_PAINT, onPaint);
  window.Refresh();
  loop.Run();
  window.Unbind(wxEVT_PAINT, onPaint);
  Yield();
}

wxImage ShownPixels(wxWindow& window) {
  // Read from the top-level window itself: GTK draws every control into
  // it, and the screen's root window may give older pixels back.
  wxWindow* top = wxGetTopLevelParent(&window);
  GdkWindow* drawn = gtk_widget_get_window(top->GetHandle());
  // A top-level window not yet realized has no GDK window, and the caller gets an invalid image.
  if (!drawn) return wxImage();
  int originX = 0, originY = 0;
  gdk_window_get_origin(drawn, &originX, &originY);
  wxRect area(0, 0, gdk_window_get_width(drawn), gdk_window_get_height(drawn));
  if (&window != top) {
    // Turns screen coordinates into those of the drawn window: with its origin at 100,80, a
    // control at 110,130 on the screen is read from 10,50.
    area = window.GetScreenRect();
    area.Offset(-originX, -originY);
  }
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(drawn, area.x, area.y, area.width, area.height);
  if (!pixels) return wxImage();
  wxImage image(area.width, area.height);
  const int channels = gdk_pixbuf_get_n_channels(pixels);
  const int stride = gdk_pixbuf_get_rowstride(pixels);
  const guchar* rows = gdk_pixbuf_get_pixels(pixels);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      // Rows can be padded, so the stride is used and not width times channels: with 3 channels
      // and a stride of 16, pixel 2,1 starts at byte 16 + 6 = 22. A fourth channel, alpha, is
      // passed over.
      const guchar* pixel = rows + y * stride + x * channels;
      image.SetRGB(x, y, pixel[0], pixel[1], pixel[2]);
    }
  // The pixbuf belongs to the caller, and rows points into it, so it is released only after the
  // copy.
  g_object_unref(pixels);
  return image;
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

bool FileExists(const std::string& path) { return fs::exists(path); }

// The last slash parts group and key: "/Main/Window/Width" looks for "Width=" under
// "[Main/Window]". The key needs its leading slash and a group. The value comes back as written,
// and an empty one differs from "<missing>".
std::string IniValue(const std::string& path, const std::string& key) {
  const size_t slash = key.rfind('/');
  const std::string group = "[" + key.substr(1, slash - 1) + "]";
  const std::string entry = key.substr(slash + 1) + "=";
  std::ifstream in(path);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    // Each header line switches the search on or off, so the same key in another group is not
    // taken.
    if (!line.empty() && line[0] == '[') inGroup = line == group;
    else if (inGroup && line.compare(0, entry.size(), entry) == 0) return line.substr(entry.size());
  }
  return "<missing>";
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace guitest
