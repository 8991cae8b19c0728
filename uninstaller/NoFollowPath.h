// Reaching a file by its absolute path without being led elsewhere: the
// removal programs run as root and delete by paths from a list, so a link
// that somebody else planted on the way must not take them into another
// folder. Each folder on the way is opened from "/" one part at a time;
// a symbolic link on the way is followed only when root or the running user
// made it (as the system's own links, /lib -> usr/lib, are), and the last
// part is never followed. Plain C++ without the toolkit.
#pragma once
#include <string>
#include <vector>

namespace varnix::removal {

// The parts of an absolute path without empty parts; false for a relative
// path, an empty one or one with "." or ".." parts.
bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts);

// The folder that holds the last part of an absolute path, opened as
// described above (with systemLinks false, no link is followed at all), and
// the last part's name.
class ParentFolder {
 public:
  explicit ParentFolder(const std::string& path, bool systemLinks = true);
  ~ParentFolder();
  ParentFolder(const ParentFolder&) = delete;
  ParentFolder& operator=(const ParentFolder&) = delete;

  // 0 when the folder is open; else the error number (EINVAL for a path
  // that SplitAbsolutePath refuses or "/", ELOOP for a link made by
  // somebody else, ENOTDIR, ENOENT...).
  int Error() const { return m_error; }
  int Descriptor() const { return m_fd; }
  const std::string& Name() const { return m_name; }

 private:
  int m_fd = -1;
  int m_error = 0;
  std::string m_name;
};

// Deletes a file or a link (never a folder). 0, or the error number
// (ENOENT when there is nothing, EISDIR for a folder).
int RemoveFileOrLink(const std::string& path);

// Deletes a folder when it is empty (never a link). 0, or the error number
// (ENOENT, ENOTEMPTY, ENOTDIR...).
int RemoveEmptyFolder(const std::string& path);

// The names in an open folder, hidden ones included ("." and ".." not).
std::vector<std::string> FolderNames(int folder);

// Opens a regular file for reading without following a link anywhere on
// the way (see above). The descriptor, or -1 with errno set.
int OpenFileForReading(const std::string& path);

}  // namespace varnix::removal
