// Reaching a file by its absolute path without being led elsewhere: the
// removal programs run as root and delete by paths from a list, so a link
// that somebody else planted on the way must not take them into another
// folder. The walk is the queue tools' own (nofollowpath.h): each folder on
// the way is opened from "/" one part at a time; a symbolic link on the way
// is followed only among the parts the caller allows, and there only when
// root or the running user made it (as the system's own links, /lib ->
// usr/lib, are); the last part is never followed. Plain C++ without the
// toolkit.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace varnix::removal {

// Links among all the parts on the way may be followed (as above).
constexpr size_t kLinksOnTheWay = static_cast<size_t>(-1);

// The parts of an absolute path without empty parts; false for a relative
// path, an empty one or one with "." or ".." parts.
bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts);

// The folder that holds the last part of an absolute path, opened as
// described above, and the last part's name. A link may be followed only
// among the first linkedParts parts (0: no link at all).
class ParentFolder {
 public:
  explicit ParentFolder(const std::string& path, size_t linkedParts = kLinksOnTheWay);
  ~ParentFolder();
  ParentFolder(const ParentFolder&) = delete;
  ParentFolder& operator=(const ParentFolder&) = delete;

  // 0 when the folder is open; else the error number (EINVAL for a path
  // that SplitAbsolutePath refuses or "/", ELOOP for a link made by
  // somebody else, ENOTDIR, ENOENT...).
  int Error() const { return m_error; }
  int Descriptor() const { return m_fd; }
  const std::string& Name() const { return m_name; }
  // With ELOOP: the path of the link that was not followed, and its index
  // among the parts.
  const std::string& Link() const { return m_link; }
  size_t LinkIndex() const { return m_linkIndex; }

 private:
  int m_fd = -1;
  int m_error = 0;
  std::string m_name;
  std::string m_link;
  size_t m_linkIndex = 0;
};

// Deletes a file or a link (never a folder; a link itself, never what lies
// behind it). 0, or the error number (ENOENT when there is nothing, EISDIR
// for a folder, ELOOP for a link on the way that may not be followed).
// linkIndex (may be null) gets the index of the link that stopped the way
// with ELOOP.
int RemoveFileOrLink(const std::string& path, size_t linkedParts = kLinksOnTheWay,
                     size_t* linkIndex = nullptr);

// Deletes a folder when it is empty (never a link). 0, or the error number
// (ENOENT, ENOTEMPTY, ENOTDIR...).
int RemoveEmptyFolder(const std::string& path, size_t linkedParts = kLinksOnTheWay);

// Opens a regular file for reading without following a link anywhere on
// the way (see above). The descriptor, or -1 with errno set.
int OpenFileForReading(const std::string& path);

}  // namespace varnix::removal
