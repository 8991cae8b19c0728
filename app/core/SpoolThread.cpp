#include "SpoolThread.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "RipAppCore.h"
#include "SpoolManager.h"
#include "TestMode.h"

wxString SpoolRippingFolder(const wxString& spoolFolder) {
  wxString folder = spoolFolder;
  if (!folder.EndsWith("/")) folder += "/";
  return folder + ".ripping/";
}

bool IsFileOpenAnywhere(const wxString& path) {
  struct stat file;
  if (stat(path.fn_str(), &file) != 0) return false;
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
    wxFileName::Mkdir(ripping, 0777, wxPATH_MKDIR_FULL);
  }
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

bool CSpoolThread::Scan() {
  for (;;) {
    if (!MoveNextFile()) return !TestDestroy();
    // The next file follows after a short pause, without waiting a whole
    // interval.
    if (!Sleep(kMovePauseMs)) return false;
  }
}

bool CSpoolThread::MoveNextFile() {
  wxString folder = m_folder;
  if (!folder.EndsWith("/")) folder += "/";
  wxArrayString names;
  {
    wxLogNull quiet;  // nothing is logged while the folder is looked at
    wxDir dir(folder);
    if (!dir.IsOpened()) return false;
    wxString name;
    // Files only; hidden ones (".ripping" among them) are never taken.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
      names.Add(name);
  }
  const wxString ripping = SpoolRippingFolder(m_folder);
  for (const wxString& name : names) {
    const wxString source = folder + name;
    const wxString target = ripping + name;
    if (wxFileName::Exists(target)) continue;  // the earlier job of that name is still there
    if (IsFileOpenAnywhere(source)) continue;  // still being written
    if (m_manager->TakeSpooledFile(source, target, m_queue)) return true;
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
