// The job road's deleting on disk: the clean-up after a print with the
// delete-after option, and what the Controller tree's Delete takes from the
// disk, the empty folders a rasterising run leaves, and the output of runs
// that did not end. Nothing outside the
// jobs folder, nor the jobs folder itself, is ever deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "FolderEntries.h"
#include "JobRoad.h"
#include "FolderTreeRemover.h"
#include "PathNames.h"
#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "UnfinishedMark.h"

namespace {

wxString ParentFolder(const wxString& path) {
  wxFileName name(path);
  return name.GetPath();
}

// Whether the folder holds a folder (not a link to one), or with folders
// false anything else, whose name ends in one of the endings.
bool HoldsEntry(const wxString& folder, bool folders, std::initializer_list<const char*> endings = {""}) {
  const auto endsRight = [&](const std::string& name) {
    return std::any_of(endings.begin(), endings.end(), [&](const char* ending) { return EndsWith(name, ending); });
  };
  for (const auto& [name, isFolder] : twFolderEntries(folder).entries)
    if (isFolder == folders && endsRight(name)) return true;
  return false;
}

// The names of the folders (not links to folders) inside a folder.
std::vector<std::string> InnerFolders(const wxString& folder) {
  std::vector<std::string> names;
  for (const auto& [name, isFolder] : twFolderEntries(folder).entries)
    if (isFolder) names.push_back(name);
  return names;
}

wxString Below(const wxString& folder, const std::string& name) {
  return folder + "/" + wxString(name.c_str(), *wxConvFileName);
}

// Logs what a removal left, as Delete from Disk does.
void LogNotDeleted(const wxArrayString& failedFiles, const wxArrayString& failedFolders) {
  // Separation files are named after the job's own inks.
  for (const wxString& file : failedFiles) wxLogError(_("Unable to delete the file <%s>!"), EscapeForLog(file));
  for (const wxString& inner : failedFolders) wxLogError(_("Unable to delete the folder <%s>!"), EscapeForLog(inner));
}

}  // namespace

bool CJobRoad::DeleteFolderFromDisk(const wxString& folder) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  wxArrayString failedFiles, failedFolders;
  const bool removed = remover.RemoveFolder(folder, &failedFiles, &failedFolders);
  LogNotDeleted(failedFiles, failedFolders);
  if (!removed) wxLogError(_("Unable to delete the folder <%s>!"), EscapeForLog(folder));
  return removed;
}

bool CJobRoad::RemoveMarkedJobFolder(const wxString& jobFolder) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  wxString folder = jobFolder;
  while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
  // The marks go last: until then the folder is never listed as a job, and
  // a kill on the way leaves it to the next start to remove. A folder that
  // holds more than one listing looks at is gone through in rounds, as long
  // as each removes something and fails nowhere.
  std::set<std::string> marks;
  wxArrayString failedFiles, failedFolders;
  bool all = true;
  for (bool more = true; more && all;) {
    const TFolderEntries listed = twFolderEntries(folder);
    size_t removed = 0;
    for (const auto& [name, isFolder] : listed.entries) {
      const wxString path = Below(folder, name);
      if (!isFolder && IsUnfinishedMarkName(name)) {
        marks.insert(name);
      } else if (isFolder ? !remover.RemoveFolder(path, &failedFiles, &failedFolders) : !remover.RemoveFile(path)) {
        if (!isFolder) failedFiles.Add(path);
        all = false;
      } else {
        ++removed;
      }
    }
    more = listed.cut && removed > 0;
  }
  for (const std::string& mark : marks) all = all && remover.RemoveFile(Below(folder, mark));
  all = all && remover.RemoveFolder(folder, &failedFiles, &failedFolders);
  LogNotDeleted(failedFiles, failedFolders);
  if (!all) wxLogError(_("Unable to delete the folder <%s>!"), EscapeForLog(folder));
  return all;
}

// The separation and the print file made from it under the same name.
void CJobRoad::DeleteSeparationFromDisk(const wxString& path) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  wxFileName printFile(path);
  printFile.SetExt("prt");
  for (const wxString& file : {path, printFile.GetFullPath()})
    if (wxFileName::Exists(file, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) &&
        !remover.RemoveFile(file))
      wxLogError(_("Unable to delete the file <%s>!"), EscapeForLog(file));
}

// The printed page goes, then its page folder once no page is left in it,
// then the job folder once no page folder is left in it.
void CJobRoad::CleanUpAfterPrint(const wxString& pageFile) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  // The page may already be gone when it was queued for printing twice.
  if (wxFileName::FileExists(pageFile)) {
    if (!remover.RemoveFile(pageFile)) {
      wxLogError(_("Unable to delete the file <%s>!"), EscapeForLog(pageFile));
      return;
    }
    m_view.RemoveTreeNode(pageFile);
  }

  // A page folder that still holds a page, or the print file of a print
  // that has yet to run, stays.
  const wxString pageFolder = ParentFolder(pageFile);
  if (!remover.IsInside(pageFolder) || !wxFileName::DirExists(pageFolder) ||
      HoldsEntry(pageFolder, false, {".tif", ".prt"}))
    return;
  if (!DeleteFolderFromDisk(pageFolder)) return;
  m_view.RemoveTreeNode(pageFolder);

  const wxString jobFolder = ParentFolder(pageFolder);
  if (!remover.IsInside(jobFolder) || HoldsEntry(jobFolder, true)) return;
  if (DeleteFolderFromDisk(jobFolder)) m_view.RemoveTreeNode(jobFolder);
}

// rmdir takes only an empty folder, and never what a link points to.
void CJobRoad::RemoveEmptyJobFolders(const wxString& jobFolder) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  if (jobFolder.empty() || !remover.IsInside(jobFolder)) return;
  for (const std::string& name : InnerFolders(jobFolder)) {
    const wxString folder = jobFolder + "/" + wxString(name.c_str(), *wxConvFileName);
    if (rmdir(folder.fn_str()) == 0 && !m_stopping) m_view.RemoveTreeNode(folder);
  }
  if (rmdir(jobFolder.fn_str()) == 0 && !m_stopping) m_view.RemoveTreeNode(jobFolder);
}

bool CJobRoad::RemoveJobOutput(const wxString& jobFolder) {
  const CFolderTreeRemover remover(m_app.GetPathTempFiles());
  if (jobFolder.empty() || !remover.IsInside(jobFolder) || !wxFileName::DirExists(jobFolder)) return false;
  const bool hadOutput = !RasterFiles(jobFolder).empty();
  if (RemoveMarkedJobFolder(jobFolder) && !m_stopping) m_view.RemoveTreeNode(jobFolder);
  return hadOutput;
}

void CJobRoad::RemoveUnfinishedJobs() {
  if (m_app.GetPathTempFiles().empty()) return;
  const wxString jobs = WithSeparator(m_app.GetPathTempFiles());
  for (const std::string& name : InnerFolders(jobs)) {
    const wxString folder = jobs + wxString(name.c_str(), *wxConvFileName);
    if (!IsLeftUnfinished(folder)) {
      // A run ended between making a job's folder and marking it leaves the
      // folder empty; an empty folder holds no job, and rmdir takes no other.
      if (name.back() == ']') rmdir(folder.fn_str());
      continue;
    }
    if (RemoveMarkedJobFolder(folder))
      wxLogWarning(_("The job folder <%s> held what a run that did not end (the RIP did not quit) had written: it "
                     "was removed."),
                   EscapeForLog(folder));
  }
}
