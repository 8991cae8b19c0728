// Deletes files and folder trees inside one top folder: the raster output,
// print files and job folders of the jobs folder, for the job road and the
// uninstaller. Only what lies strictly inside the top folder is ever
// deleted (never the top folder itself, the home folder above it or
// anything else), symbolic links below the top folder are never followed
// (a link is deleted as a link; the walk is the one of nofollowpath.h),
// and folders are emptied from the inside out before they are removed.
// Paths are absolute, without "." or ".." parts, so no working folder is
// needed or changed.
#pragma once
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class CFolderTreeRemover {
 public:
  explicit CFolderTreeRemover(const wxString& top);

  // Whether path names an entry strictly inside the top folder. Judged on
  // the text: an absolute path below the jobs folder without "." or ".."
  // parts.
  bool IsInside(const wxString& path) const;

  // Deletes one file (or link). False when it is not inside, is a folder,
  // lies below a linked folder, or cannot be deleted.
  bool RemoveFile(const wxString& path) const;

  // Deletes a folder with everything below it. What could not be deleted is
  // appended to failedFiles and failedFolders (either may be null). Answers
  // whether the folder is gone; a path that is not inside, not a folder or
  // reached through a link is refused and left alone.
  bool RemoveFolder(const wxString& path, wxArrayString* failedFiles,
                    wxArrayString* failedFolders) const;

 private:
  class Entry;
  std::vector<std::string> m_base;  // the top folder's path parts
};
