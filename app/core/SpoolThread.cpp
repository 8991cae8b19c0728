#include "SpoolThread.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "SpoolFolder.h"
#include "SpoolManager.h"
#include "PathNames.h"
#include "TestMode.h"
#include "folderlisting.h"

namespace {

std::string Utf8(const wxString& text) { return text.utf8_string(); }

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str(), text.size()); }

// The spool folders (path, device and inode: a number may come back for a
// new folder) whose ripping folder this process has looked into: what lies
// there at the first look was left by an earlier run, later files may be
// jobs of this one.
std::mutex g_sweptLock;
std::set<std::tuple<std::string, dev_t, ino_t>> g_swept;

void LogNotMoved(const wxString& file, const wxString& why, const wxString& folder, const wxString& reason) {
  wxLogWarning(_("The spooled file <%s> cannot become a job: %s. It could not be moved to <%s>: %s."),
               EscapeForLog(file), why, folder, reason);
}

}  // namespace

wxString SpoolRippingFolder(const wxString& spoolFolder) { return WithSeparator(spoolFolder) + ".ripping/"; }

wxString SpoolFailedFolder(const wxString& spoolFolder) { return WithSeparator(spoolFolder) + ".failed/"; }

wxArrayString ListSpooledFiles(const wxString& folder) {
  wxArrayString names;
  const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  for (const std::string& name : ListSpooledNames(fd)) names.Add(wxString(name.c_str(), *wxConvFileName));
  close(fd);
  return names;
}

wxString MoveUnderFreeName(const wxString& source, const wxString& folder, const wxString& name) {
  const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return wxString();
  const std::string moved = MoveUnderFreeNameAt(AT_FDCWD, std::string(source.fn_str()), fd, Utf8(name));
  close(fd);
  return moved.empty() ? wxString() : WithSeparator(folder) + FromUtf8(moved);
}

namespace {

// The move into ".failed" itself: the new path; empty with the folder it
// was to go to and the reason in problem.
wxString MoveToFailed(CSpoolFolder& spool, const std::string& name, NotSetAside* problem) {
  problem->folder = FromUtf8(spool.FailedPath());
  if (!spool.OpenFailed()) {
    problem->reason = FromUtf8(spool.Why());
    return wxString();
  }
  int error = 0;
  const std::string moved = MoveUnderFreeNameAt(spool.RippingFd(), name, spool.FailedFd(), name, &error);
  if (moved.empty()) {
    problem->reason = FromUtf8(std::strerror(error));
    return wxString();
  }
  return problem->folder + FromUtf8(moved);
}

}  // namespace

wxString SetSpooledFileAside(const wxString& rippingFile, NotSetAside* problem) {
  const RippingFileName file = SplitRippingFile(Utf8(rippingFile));
  if (!file.valid) {
    problem->folder.clear();
    problem->reason = _("it lies in no ripping folder");
    return wxString();
  }
  CSpoolFolder spool(file.spool);
  if (!spool.OpenRipping(false)) {
    problem->folder = FromUtf8(spool.FailedPath());
    problem->reason = FromUtf8(FolderProblem(spool));
    return wxString();
  }
  return MoveToFailed(spool, file.name, problem);
}

wxString MoveSpooledFileToFailed(CSpoolFolder& spool, const std::string& name, const wxString& why) {
  NotSetAside problem;
  const wxString path = MoveToFailed(spool, name, &problem);
  if (path.empty())
    LogNotMoved(FromUtf8(name), why, problem.folder, problem.reason);
  else
    wxLogWarning(_("The spooled file <%s> cannot become a job: %s. It was moved to <%s>."),
                 EscapeForLog(FromUtf8(name)), why, EscapeForLog(path));
  return path;
}

wxString MoveSpooledFileToFailed(const wxString& rippingFile, const wxString& why) {
  NotSetAside problem;
  const wxString path = SetSpooledFileAside(rippingFile, &problem);
  const RippingFileName file = SplitRippingFile(Utf8(rippingFile));
  const wxString name = file.valid ? FromUtf8(file.name) : rippingFile;
  if (path.empty())
    LogNotMoved(name, why, problem.folder, problem.reason);
  else
    wxLogWarning(_("The spooled file <%s> cannot become a job: %s. It was moved to <%s>."), EscapeForLog(name), why,
                 EscapeForLog(path));
  return path;
}

bool DeleteSpooledInput(const wxString& path) {
  const RippingFileName file = SplitRippingFile(Utf8(path));
  std::string why;
  if (!file.valid) {
    // Not a spooled file: its name goes, never what a link there names.
    if (unlink(path.fn_str()) == 0 || errno == ENOENT) return true;
    why = std::strerror(errno);
  } else {
    CSpoolFolder spool(file.spool);
    if (!spool.OpenRipping(false))
      why = FolderProblem(spool);
    else if (unlinkat(spool.RippingFd(), file.name.c_str(), 0) == 0 || errno == ENOENT)
      return true;
    else
      why = std::strerror(errno);
  }
  wxLogWarning(_("The spooled file <%s> was not deleted: %s."), EscapeForLog(path), FromUtf8(why));
  return false;
}

wxString ReturnSpooledInput(const wxString& rippingFile) {
  const RippingFileName file = SplitRippingFile(Utf8(rippingFile));
  std::string why;
  if (!file.valid) {
    why = Utf8(_("it lies in no ripping folder"));
  } else {
    CSpoolFolder spool(file.spool);
    int error = 0;
    if (!spool.OpenRipping(false)) {
      why = FolderProblem(spool);
    } else {
      const std::string back = MoveUnderFreeNameAt(spool.RippingFd(), file.name, spool.Fd(), file.name, &error);
      if (!back.empty()) return FromUtf8(spool.Path() + "/" + back);
      why = std::strerror(error);
    }
  }
  wxLogWarning(_("The spooled file <%s> could not be put back into its spool folder: %s."),
               EscapeForLog(rippingFile), FromUtf8(why));
  return wxString();
}

bool IsFileOpenAnywhere(const wxString& path) {
  struct stat file;
  if (lstat(path.fn_str(), &file) != 0) return false;
  return IsFileOpenAnywhere(file);
}

bool IsFileOpenAnywhere(const struct stat& file) {
  for (const std::string& process : varnix::ListFolderAt("/proc").names) {
    if (!std::all_of(process.begin(), process.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::string fdFolder = "/proc/" + process + "/fd";
    // A process gone meanwhile, or another user's, lists nothing.
    for (const std::string& fd : varnix::ListFolderAt(fdFolder).names) {
      struct stat target;
      // stat follows the descriptor's link to what it has open.
      if (stat((fdFolder + "/" + fd).c_str(), &target) == 0 && target.st_dev == file.st_dev &&
          target.st_ino == file.st_ino)
        return true;
    }
  }
  return false;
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
  if (m_manager) {
    m_intervalMs = static_cast<unsigned long>(m_manager->GetTimeOutMs());
    m_movePauseMs = m_manager->GetMovePauseMs();
  }
  Watch();
  // At the program's orderly end the jobs taken and not rasterised go back
  // into the spool folder, to be taken again at the next start; the lock is
  // held until they are there.
  if (m_manager && m_manager->ReturnsTakenJobs()) ReturnTakenFiles();
  m_lock.Release();
  return 0;
}

void CSpoolThread::Watch() {
  try {
    for (;;) {
      // A missing spool folder is not made here: one of the user's making
      // would be closed to lp, so the filter could drop no job into it. The
      // queue tools make it as it must be; the scans report it missing.
      if (m_manager && !TestDestroy() && !m_folder.empty()) {
        if (!Scan()) return;
        m_manager->NoteScanned(m_name);
      }
      if (!Sleep(static_cast<int>(m_intervalMs))) return;
    }
  } catch (...) {
    if (HasAppCore() && GetAppCore().IsTestMode(TEST_MODE_ALL))
      if (FILE* log = GetAppCore().GetDebugLogDescriptor()) std::fputs("Catch in spool thread!", log);
  }
}

void CSpoolThread::SetLeftoversAside(CSpoolFolder& folder) const {
  // A job whose rasterising never ended because the program did not quit
  // (a crash, a kill, a power cut; an orderly end puts its jobs back)
  // leaves its file behind, which nothing would ever submit again: it is
  // kept aside in ".failed", and the user is told where. Under the lock,
  // so that a second printer on the same folder takes no file before this
  // is done.
  struct stat spool;
  if (fstat(folder.Fd(), &spool) != 0) return;
  std::lock_guard<std::mutex> lock(g_sweptLock);
  if (!g_swept.insert({folder.Path(), spool.st_dev, spool.st_ino}).second) return;
  int count = 0;
  for (const std::string& name : ListSpooledNames(folder.RippingFd()))
    if (!MoveSpooledFileToFailed(folder, name, _("it was left unfinished by an earlier run")).empty()) ++count;
  if (count == 0) return;
  const wxString message = wxString::Format(
      wxPLURAL("%d job of the printer <%s> was left unfinished by a RIP that did not quit. It was set aside in <%s>.",
               "%d jobs of the printer <%s> were left unfinished by a RIP that did not quit. They were set aside in <%s>.",
               count),
      count, m_name, FromUtf8(folder.FailedPath()));
  wxLogWarning("%s", message);
  if (m_manager) m_manager->ReportSetAside(message);
}

bool CSpoolThread::TakeFolder(const CSpoolFolder& folder) {
  if (m_lock.Holds(folder)) return true;
  const CSpoolLock::Taking taking = m_lock.Take(folder);
  if (taking == CSpoolLock::Taking::kFailed) {
    // Nobody else holds it: the lock could not be asked for (a job that
    // keeps a thousand files open leaves no descriptor for it).
    ReportProblem(m_folder, Utf8(wxString::Format(_("its lock cannot be taken: %s"),
                                                  FromUtf8(std::strerror(m_lock.Error())))),
                  false);
    return false;
  }
  if (taking == CSpoolLock::Taking::kTaken) {
    if (m_heldElsewhere)
      wxLogMessage(_("The spool folder <%s> of the printer <%s> is free again: its jobs are taken by this RIP."),
                   m_folder, m_name);
    m_heldElsewhere = false;
    return true;
  }
  const std::string holder = CSpoolLock::Holder(folder);
  // Said once for each holder: the same words at every scan would flood the log.
  const std::string problem = Utf8(m_folder) + "\nheld by " + holder;
  if (problem != m_problem) {
    m_problem = problem;
    wxLogWarning(_("The spool folder <%s> of the printer <%s> is used by %s: its jobs are rasterised there. This RIP "
                   "takes them once that one quits."),
                 m_folder, m_name, FromUtf8(holder));
  }
  m_heldElsewhere = true;
  return false;
}

void CSpoolThread::ReturnTakenFiles() {
  if (m_folder.empty()) return;
  CSpoolFolder folder(Utf8(m_folder));
  // Only the holder of the folder has taken files into its ripping folder.
  if (!m_lock.Holds(folder) || !folder.OpenRipping(false)) return;
  for (const std::string& name : ListSpooledNames(folder.RippingFd())) {
    int error = 0;
    const std::string back = MoveUnderFreeNameAt(folder.RippingFd(), name, folder.Fd(), name, &error);
    if (back.empty())
      wxLogWarning(_("The spooled file <%s> was not rasterised, and it could not be put back into <%s>: %s."),
                   EscapeForLog(FromUtf8(name)), m_folder, FromUtf8(std::strerror(error)));
    else
      wxLogMessage(_("The spooled file <%s> was not rasterised: it was put back into <%s>, to be taken again at the "
                     "next start."),
                   EscapeForLog(FromUtf8(back)), m_folder);
  }
}

void CSpoolThread::ReportProblem(const wxString& folder, const std::string& why, bool ripping) {
  // Said once: the same reason at every scan would flood the log.
  const std::string problem = Utf8(folder) + '\n' + why;
  if (problem == m_problem) return;
  m_problem = problem;
  if (ripping)
    wxLogWarning(_("The ripping folder <%s> of the printer <%s> cannot be used: %s. No job is taken from its "
                   "spool folder until it can."),
                 folder, m_name, FromUtf8(why));
  else
    wxLogWarning(_("The spool folder <%s> of the printer <%s> cannot be used: %s."), folder, m_name,
                 FromUtf8(why));
}

void CSpoolThread::ReportCrowded(bool cut) {
  if (cut && !m_saidCrowded)
    wxLogWarning(_("The spool folder <%s> of the printer <%s> holds more than %zu entries: each scan looks at the "
                   "first %zu only, and jobs beyond them wait until those are gone."),
                 m_folder, m_name, size_t(VARNIX_LISTING_MOST), size_t(VARNIX_LISTING_MOST));
  m_saidCrowded = cut;
}

void CSpoolThread::ReportReplaced(const CSpoolFolder& folder) const {
  if (folder.Replaced().empty()) return;
  wxLogWarning(_("The ripping folder <%s> of the printer <%s> belonged to %s and was empty: it was "
                 "replaced by one of the user %s."),
               SpoolRippingFolder(m_folder), m_name, FromUtf8(folder.Replaced()), FromUtf8(UserName(geteuid())));
}

bool CSpoolThread::Scan() {
  for (;;) {
    if (!ScanOnce()) return !TestDestroy();
    // The next file follows after a short pause, without waiting a whole
    // interval.
    if (!Sleep(m_movePauseMs)) return false;
  }
}

bool CSpoolThread::ScanOnce() {
  // A printer removed from the list (with the jobs in its folder) is no
  // longer this RIP's: nothing is made or taken in its folder, not even
  // in the moment before the manager stops this thread. The list stays as
  // it is until the scan is over.
  const CPrinterListReading list(*m_manager);
  if (!list.MayRead()) return false;  // a queue tool is changing it: looked at again later
  if (!m_manager->IsStillListed(m_name, m_folder)) {
    m_lock.Release();
    ReportGone();
    return false;
  }
  CSpoolFolder folder(Utf8(m_folder));
  if (!folder.CheckWritable()) {
    // A folder this RIP may not use goes to whoever may; but when the
    // process ran out of descriptors (a job keeps files open) the folder
    // is as it was, and another RIP must not take it meanwhile.
    if (!folder.FailedForLackOfResources()) m_lock.Release();
    ReportProblem(m_folder, folder.Why(), false);
    return false;
  }
  if (!TakeFolder(folder)) return false;
  // The jobs taken from the folder are the user's alone.
  if (!folder.OpenRipping(true)) {
    // Another user's ripping folder that still holds jobs is that user's
    // to clear: the lock goes, so that their RIP can take it.
    if (!folder.FailedForLackOfResources()) m_lock.Release();
    ReportProblem(SpoolRippingFolder(m_folder), folder.Why(), true);
    return false;
  }
  ReportReplaced(folder);
  SetLeftoversAside(folder);
  m_problem.clear();
  return MoveNextFile(folder);
}

void CSpoolThread::ReportGone() {
  // Said once, until the printer is back.
  const std::string problem = Utf8(m_folder) + "\ngone";
  if (problem == m_problem) return;
  m_problem = problem;
  wxLogMessage(_("The printer <%s> is no longer in the printer list: its spool folder <%s> is not watched any more."),
               m_name, m_folder);
}

bool CSpoolThread::IsSettled(const std::string& name, const struct stat& file, Clock::time_point now,
                             std::map<std::string, Sighting>& seen) const {
  // Whoever writes a file under its final name (a share of the folder,
  // another user) may hold it open where the open-files question cannot
  // look: a file is finished only when it has not changed for an interval.
  const auto previous = m_seen.find(name);
  const bool same = previous != m_seen.end() && LooksTheSame(previous->second.file, file);
  seen[name] = same ? previous->second : Sighting{file, now};
  return same && now - previous->second.since >= std::chrono::milliseconds(m_intervalMs);
}

bool CSpoolThread::MoveNextFile(CSpoolFolder& folder) {
  const Clock::time_point now = Clock::now();
  std::map<std::string, Sighting> seen;
  bool moved = false;
  bool cut = false;
  for (const std::string& name : ListSpooledNames(folder.Fd(), &cut)) {
    struct stat file;
    if (fstatat(folder.Fd(), name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode))
      continue;
    if (!IsSettled(name, file, now, seen) || moved) continue;
    if (IsFileOpenAnywhere(file)) continue;  // still being written
    if (m_manager->TakeSpooledFile(folder, name, file, m_queue)) {
      moved = true;
      seen.erase(name);
    }
  }
  m_seen.swap(seen);
  ReportCrowded(cut);
  return moved;
}

bool CSpoolThread::Sleep(int ms) {
  for (int slept = 0; slept < ms; slept += 100) {
    if (TestDestroy()) return false;
    wxMilliSleep(static_cast<unsigned long>(std::min(100, ms - slept)));
  }
  return !TestDestroy();
}
