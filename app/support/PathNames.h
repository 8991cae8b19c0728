// Paths taken apart and put together as text, for every library from the
// support folder's up (plain C++; the toolkit's strings too).
#pragma once
#include <string>

// The folder part of a path: "." for a bare name, "/" for a name in the
// root.
inline std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a path, after its last "/".
inline std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a name ends in suffix (an extension, say).
inline bool EndsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A folder's path ending in a "/", for a name to follow ("/" for an empty
// one). For std::string and wxString alike.
template <class Text>
Text WithSeparator(const Text& folder) {
  return !folder.empty() && folder[folder.size() - 1] == '/' ? folder : folder + "/";
}
