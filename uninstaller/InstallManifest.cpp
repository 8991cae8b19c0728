/*
 * Reads the two lists of an installation into one Installation and tells which listed files still
 * exist. The manifest comes first, because its line for itself yields the stage, and the stage is
 * needed to find the folder list. Paths are brought to one normal form before they are compared or
 * stored, while lines that have none are kept aside as refused, so that they are reported and not
 * acted on.
 */
#include "InstallManifest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "NoFollowPath.h"
#include "PathNames.h"

namespace varnix::removal {

const char* const kManifestName = "install_manifest.txt";
const char* const kFoldersName = "install_folders.txt";

namespace {

// The lines of a list file; see ReadInstallation for trusted.
int ReadLines(const std::string& path, bool trusted, std::vector<std::string>* lines) {
  const int fd = OpenFileForReading(path);
  if (fd < 0) return errno;
  struct stat info;
  int error = ::fstat(fd, &info) == 0 ? 0 : errno;
  // Checked on the open descriptor, so the file judged is the very file read below. Mode 0644
  // passes, 0664 gives EPERM.
  if (!error && trusted &&
      ((info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH))))
    error = EPERM;
  std::string text;
  char buffer[8192];
  while (!error) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (error) return error;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines->push_back(line);
    // For a last line without a line end this goes one past the text, which ends the loop.
    start = end + 1;
  }
  return 0;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// The path with single separators and no final one; empty when it is not
// an absolute plain path.
std::string Normal(const std::string& path) {
  std::vector<std::string> parts;
  return SplitAbsolutePath(path, &parts) ? Joined(parts) : std::string();
}

}  // namespace

int ReadInstallation(const std::string& supportFolder, bool trusted, Installation* installation) {
  *installation = Installation();
  const std::string manifest = Normal(supportFolder + "/" + kManifestName);
  if (manifest.empty()) return EINVAL;
  std::vector<std::string> lines;
  if (const int error = ReadLines(manifest, trusted, &lines)) return error;

  // The manifest's own line tells the stage: the part of where it lies
  // before that line. A line naming it in place wins.
  for (const std::string& line : lines) {
    const std::string normal = Normal(line);
    // Both paths start with "/", so a match at the end begins at a folder boundary. With the
    // manifest at /tmp/s/opt/v/install_manifest.txt and the line /opt/v/install_manifest.txt, the
    // stage becomes /tmp/s; a line equal to the manifest's path gives an empty stage.
    if (!EndsWith(normal, std::string("/") + kManifestName) || !EndsWith(manifest, normal)) continue;
    if (installation->manifestEntry.empty() || normal == manifest ||
        normal.size() > installation->manifestEntry.size()) {
      installation->manifestEntry = line;
      installation->stage = manifest.substr(0, manifest.size() - normal.size());
    }
  }
  if (installation->manifestEntry.empty()) return EINVAL;
  // Kept without the stage, like the other entries; Where puts the stage in front when the list is
  // opened.
  installation->foldersEntry = Normal(FolderOf(Normal(installation->manifestEntry)) + "/" + kFoldersName);

  for (const std::string& line : lines) {
    const std::string normal = Normal(line);
    if (normal.empty())
      installation->refused.push_back(line);
    else if (normal != Normal(installation->manifestEntry) && normal != installation->foldersEntry)
      installation->files.push_back(normal);
  }

  std::vector<std::string> folders;
  const int error = ReadLines(installation->Where(installation->foldersEntry), trusted, &folders);
  // A missing folder list leaves folders empty and is no error; other failures end the reading.
  if (error && error != ENOENT) return error;
  for (const std::string& line : folders) {
    const std::string normal = Normal(line);
    // The root folder is refused as well, so it can't end up among the folders.
    if (normal.empty() || normal == "/")
      installation->refused.push_back(line);
    else
      installation->folders.push_back(normal);
  }
  // A folder sorts before what lies in it: backwards, inner ones come first.
  std::sort(installation->folders.rbegin(), installation->folders.rend());
  return 0;
}

std::vector<std::string> FilesLeft(const Installation& installation) {
  std::vector<std::string> left;
  for (const std::string& file : installation.files) {
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as left.
    if (::lstat(installation.Where(file).c_str(), &info) == 0) left.push_back(file);
  }
  // Refused lines are added without a look at the disk, those of the folder list included, so the
  // result can be non-empty when each listed file is gone.
  left.insert(left.end(), installation.refused.begin(), installation.refused.end());
  return left;
}

}  // namespace varnix::removal
