// A folder in which nobody may create or delete entries while the object
// lives: its mode does that for a user, and for root (who ignores modes)
// the immutable flag, where the file system has it.
#pragma once
#include <string>

class FrozenFolder {
 public:
  explicit FrozenFolder(const std::string& path);
  ~FrozenFolder();
  FrozenFolder(const FrozenFolder&) = delete;
  FrozenFolder& operator=(const FrozenFolder&) = delete;

  // False when the folder could not be frozen (a file system without the
  // immutable flag, under root); the test then skips.
  bool Frozen() const { return m_frozen; }

 private:
  std::string m_path;
  bool m_immutable = false;
  bool m_frozen = false;
};
