// A small file system of its own (tmpfs) mounted on a folder of a test's
// scratch folder, which the test can fill to the last byte: a real full
// disk, without touching any other. Only root may mount; a test skips
// with the reason when it cannot.
#pragma once
#include <string>

class SmallDisk {
 public:
  // Makes the folder when missing and mounts a file system of that many
  // kilobytes on it.
  SmallDisk(const std::string& folder, int kilobytes);
  // Unmounts it (lazily, should something still have it open).
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // False, with the reason in Why(), when it could not be mounted.
  bool Mounted() const { return m_mounted; }
  const std::string& Why() const { return m_why; }

  // Writes a file of its own until the file system has no byte left;
  // Free() removes it again.
  bool Fill();
  void Free();

 private:
  std::string m_folder;
  bool m_mounted = false;
  std::string m_why;
};
