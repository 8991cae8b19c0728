// Which folder may be the jobs folder. Deleting jobs from the main window
// removes whatever lies inside the jobs folder, and the uninstaller removes
// the job folders in it, so the folder must not be
// one that holds the user's or the system's own files: not the root, the
// home folder or a folder above it, not the support folder (nor a folder
// in or above it), not a system tree, and never a relative path, whose
// meaning depends on the working folder.
#pragma once
#include <string>

#include <wx/string.h>

class CJobsFolderCheck {
 public:
  CJobsFolderCheck(const wxString& homeFolder, const wxString& supportFolder);

  // Checks a typed folder and makes it when it is missing. Answers an empty
  // text and sets *folder to the path to keep (dots resolved, a trailing
  // separator) when the folder may be used and exists; otherwise the reason
  // for the user, with nothing made.
  wxString Accept(const wxString& typed, wxString* folder) const;

  // Why the folder may not be the jobs folder, as a format for the path
  // ("%s"); empty when it may. Links are followed as far as the path exists.
  wxString Refusal(const wxString& path) const;

 private:
  std::string m_home;     // resolved, without a trailing separator
  std::string m_support;  // the same
};
