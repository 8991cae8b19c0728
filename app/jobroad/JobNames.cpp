#include "JobNames.h"

#include <cerrno>
#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/log.h>

wxString twJobFolderName(const wxString& fileName, const wxString& queueName, int attempt) {
  if (attempt <= 0) return wxString::Format("%s[%s]", fileName, queueName);
  // Stem and extension part at the last dot, unless that dot begins the
  // name; a name ending in a dot has an empty extension.
  const size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != wxString::npos && dot > 0 && dot + 1 < fileName.length();
  if (!hasExtension) return wxString::Format("%s-%d[%s]", fileName, attempt, queueName);
  return wxString::Format("%s-%d.%s[%s]", fileName.substr(0, dot), attempt,
                          fileName.substr(dot + 1), queueName);
}

wxString twMakeJobFolder(const wxString& jobsFolder, const wxString& fileName,
                         const wxString& queueName, wxString* tried) {
  wxString base = jobsFolder;
  if (!base.empty() && !wxFileName::IsPathSeparator(base.Last())) base += '/';
  if (!wxFileName::DirExists(base)) {
    wxLogNull quiet;  // the caller reports the folder it could not make
    wxFileName::Mkdir(base, 0777, wxPATH_MKDIR_FULL);
  }
  for (int attempt = 0;; ++attempt) {
    const wxString folder = base + twJobFolderName(fileName, queueName, attempt);
    if (tried) *tried = folder;
    // Creating the folder is the test for a free name: nothing can take the
    // name between a look and the creation.
    if (::mkdir(folder.fn_str(), 0777) == 0) return folder;
    if (errno != EEXIST) return wxString();
  }
}

wxString twChoosePrintFileName(const wxString& pageFile) {
  wxFileName name(pageFile);
  const wxString stem = name.GetName();
  name.SetExt("prt");
  for (int attempt = 1; wxFileName::Exists(name.GetFullPath(), wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
       ++attempt)
    name.SetName(wxString::Format("%s_%d", stem, attempt));
  return name.GetFullPath();
}
