#include "SpoolThread.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/intl.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "RipAppCore.h"
#include "SpoolManager.h"
#include "TestMode.h"
#include "jobfile.h"

namespace {

wxString WithSeparator(const wxString& folder) { return folder.EndsWith("/") ? folder : folder + "/"; }

}  // namespace

wxString SpoolRippingFolder(const wxString& spoolFolder) { return WithSeparator(spoolFolder) + ".ripping/"; }

wxString SpoolFailedFolder(const wxString& spoolFolder) { return WithSeparator(spoolFolder) + ".failed/"; }

wxArrayString ListSpooledFiles(const wxString& folder) {
  wxArrayString names;
  DIR* listing = opendir(folder.fn_str());
  if (!listing) return names;
  const int folderFd = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info;
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      names.Add(wxString(entry->d_name, *wxConvFileName));
  }
  closedir(listing);
  return names;
}

wxString MoveUnderFreeName(const wxString& source, const wxString& folder, const wxString& name) {
  const wxString target = WithSeparator(folder);
  // The extension stays last, so that the job keeps its kind.
  const int dot = name.Find('.', true);
  const wxString stem = dot > 0 ? name.Left(dot) : name;
  const wxString extension = dot > 0 ? name.Mid(dot) : wxString();
  for (int n = 0; n < 10000; ++n) {
    const wxString candidate = n == 0 ? name : wxString::Format("%s_%d_%s", stem, n, extension);
    const int error = jobfile_move_without_replacing(AT_FDCWD, source.fn_str(), AT_FDCWD,
                                                     (target + candidate).fn_str());
    if (error == 0) return target + candidate;
    if (error != EEXIST) return wxString();
  }
  return wxString();
}

wxString MoveSpooledFileToFailed(const wxString& rippingFile, const wxString& why) {
  // The ripping folder's parent is the spool folder.
  const wxFileName file(rippingFile);
  wxFileName spool = wxFileName::DirName(file.GetPath());
  spool.RemoveLastDir();
  const wxString failed = SpoolFailedFolder(spool.GetFullPath());
  mkdir(failed.fn_str(), 0700);
  const wxString moved = MoveUnderFreeName(rippingFile, failed, file.GetFullName());
  wxLogWarning(_("The spooled file <%s> cannot become a job: %s. It was moved to <%s>."),
               file.GetFullName(), why, moved.empty() ? rippingFile : moved);
  return moved;
}

bool IsFileOpenAnywhere(const wxString& path) {
  struct stat file;
  if (lstat(path.fn_str(), &file) != 0) return false;
  DIR* processes = opendir("/proc");
  if (!processes) return false;
  bool open = false;
  while (!open) {
    const dirent* process = readdir(processes);
    if (!process) break;
    if (!std::all_of(process->d_name, process->d_name + std::char_traits<char>::length(process->d_name),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
    DIR* descriptors = opendir(fdFolder.c_str());
    if (!descriptors) continue;  // gone, or another user's
    while (const dirent* fd = readdir(descriptors)) {
      struct stat target;
      // stat follows the descriptor's link to what it has open.
      if (fd->d_name[0] != '.' && stat((fdFolder + "/" + fd->d_name).c_str(), &target) == 0 &&
          target.st_dev == file.st_dev && target.st_ino == file.st_ino) {
        open = true;
        break;
      }
    }
    closedir(descriptors);
  }
  closedir(processes);
  return open;
}

CSpoolThread::CSpoolThread(CSpoolManager* manager, const wxString& name, const wxString& queue,
                           const wxString& folder, unsigned long intervalMs)
    : wxThread(wxTHREAD_JOINABLE),
      m_manager(manager),
      m_queue(queue.wc_str()),
      m_folder(folder.wc_str()),
      m_name(name.wc_str()),
      m_intervalMs(intervalMs) {}

wxThread::ExitCode CSpoolThread::Entry() {
  if (TestDestroy()) return 0;
  if (m_manager) m_intervalMs = m_manager->GetTimeOutMs();
  const wxString ripping = SpoolRippingFolder(m_folder);
  if (!m_folder.empty() && (!wxFileName::DirExists(m_folder) || !wxFileName::DirExists(ripping))) {
    wxLogNull quiet;  // not reported: the moves fail and are tried again
    wxFileName::Mkdir(m_folder, 0777, wxPATH_MKDIR_FULL);
    // The jobs taken from the folder are the user's alone.
    wxFileName::Mkdir(ripping, 0700);
  }
  if (!m_folder.empty()) ReportLeftovers(ripping);
  try {
    for (;;) {
      if (m_manager && !TestDestroy() && !m_folder.empty() && wxFileName::DirExists(m_folder) &&
          !Scan())
        return 0;
      if (!Sleep(static_cast<int>(m_intervalMs))) return 0;
    }
  } catch (...) {
    if (HasAppCore() && GetAppCore().IsTestMode(TEST_MODE_ALL))
      if (FILE* log = GetAppCore().GetDebugLogDescriptor()) std::fputs("Catch in spool thread!", log);
  }
  return 0;
}

void CSpoolThread::ReportLeftovers(const wxString& ripping) const {
  // A job whose rasterising never ended (the program was stopped) leaves
  // its file behind; nothing submits it again by itself.
  for (const wxString& name : ListSpooledFiles(ripping))
    wxLogWarning(_("The spooled file <%s> of the printer <%s> was left unfinished by an earlier run."),
                 ripping + name, m_name);
}

bool CSpoolThread::Scan() {
  for (;;) {
    if (!MoveNextFile()) return !TestDestroy();
    // The next file follows after a short pause, without waiting a whole
    // interval.
    if (!Sleep(kMovePauseMs)) return false;
  }
}

bool CSpoolThread::MoveNextFile() {
  const wxString folder = WithSeparator(m_folder);
  const wxString ripping = SpoolRippingFolder(m_folder);
  for (const wxString& name : ListSpooledFiles(folder)) {
    const wxString source = folder + name;
    if (IsFileOpenAnywhere(source)) continue;  // still being written
    if (m_manager->TakeSpooledFile(source, ripping, name, m_queue)) return true;
  }
  return false;
}

bool CSpoolThread::Sleep(int ms) {
  for (int slept = 0; slept < ms; slept += 100) {
    if (TestDestroy()) return false;
    wxMilliSleep(std::min(100, ms - slept));
  }
  return !TestDestroy();
}
