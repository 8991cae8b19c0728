/*
 * The constructor notes what each variable of the table held before pointing it at a subfolder of
 * the scratch folder, and the destructor goes through those notes to put the environment back.
 */
#include "ToolkitHome.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The folders GLib keeps, by their variables.
const char* const kFolders[][2] = {{"HOME", "home"},
                                   {"XDG_CONFIG_HOME", "config"},
                                   {"XDG_DATA_HOME", "data"},
                                   {"XDG_CACHE_HOME", "cache"},
                                   {"XDG_STATE_HOME", "state"}};

}  // namespace

ToolkitHome::ToolkitHome() {
  for (const auto& folder : kFolders) {
    const char* value = std::getenv(folder[0]);
    // A variable that was unset differs from one set to an empty text: had keeps them apart.
    m_saved.push_back({folder[0], value != nullptr, value ? value : ""});
    const std::string path = m_folder.File(folder[1]);
    std::filesystem::create_directories(path);
    setenv(folder[0], path.c_str(), 1);
  }
}

ToolkitHome::~ToolkitHome() {
  for (const Saved& saved : m_saved) {
    if (saved.had)
      setenv(saved.name, saved.value.c_str(), 1);
    else
      unsetenv(saved.name);
  }
}
