#include "SpoolManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "JobThread.h"
#include "SharedRoutines.h"
#include "SmbFile.h"
#include "SpoolFolder.h"
#include "SpoolThread.h"
#include "SupportFolder.h"
#include "ThreadEvents.h"
#include "printerdesc.h"
#include "utf8.h"

namespace {

const int kDeleteInputAfterRip = 4;  // the ticket option of a spooled file

// UTF-8 text cut to fit the field, never inside a character.
void CopyField(char* field, std::size_t size, const char* text) {
  const std::size_t length = varnix_utf8_cut(text, std::strlen(text), size - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

wxString FromField(const char* field) { return wxString::FromUTF8(field); }

std::string PrinterListPath(const wxString& path) {
  return path.empty() ? varnix::SupportPath("printerdesc") : std::string(path.utf8_str());
}

// What a look at the printer list sees: the tools replace it by renaming a
// new file over it, so any change shows in these.
struct ListLook {
  bool exists = false;
  struct stat file {};
  bool operator==(const ListLook& other) const {
    if (exists != other.exists) return false;
    return !exists ||
           (file.st_dev == other.file.st_dev && file.st_ino == other.file.st_ino &&
            file.st_size == other.file.st_size && file.st_mtim.tv_sec == other.file.st_mtim.tv_sec &&
            file.st_mtim.tv_nsec == other.file.st_mtim.tv_nsec &&
            file.st_ctim.tv_sec == other.file.st_ctim.tv_sec &&
            file.st_ctim.tv_nsec == other.file.st_ctim.tv_nsec);
  }
  bool operator!=(const ListLook& other) const { return !(*this == other); }
};

ListLook LookAtList(const std::string& path) {
  ListLook look;
  look.exists = stat(path.c_str(), &look.file) == 0;
  return look;
}

// The printers of the list; false when the list exists but cannot be read
// (no list at all means no printers).
bool ReadPrinters(const std::string& file, std::vector<PrinterInfo>& printers) {
  printers.clear();
  printerdesc_list list;
  if (printerdesc_read(file.c_str(), &list) != 0) {
    struct stat info;
    return lstat(file.c_str(), &info) != 0 && errno == ENOENT;
  }
  for (std::size_t i = 0; i < list.count; ++i) {
    PrinterInfo printer{};
    CopyField(printer.name, sizeof printer.name, list.entries[i].name);
    printer.model = list.entries[i].model;
    CopyField(printer.queue, sizeof printer.queue, list.entries[i].queue);
    CopyField(printer.folder, sizeof printer.folder, list.entries[i].folder);
    printers.push_back(printer);
  }
  printerdesc_free(&list);
  return true;
}

}  // namespace

// Looks at the printer list every interval and has the manager follow it
// on the main thread when it has changed.
class CPrinterListWatcher : public wxThread {
public:
  CPrinterListWatcher(CSpoolManager* manager, std::string path, const ListLook& seen, int intervalMs)
      : wxThread(wxTHREAD_JOINABLE), m_manager(manager), m_path(std::move(path)), m_seen(seen),
        m_intervalMs(intervalMs) {}

protected:
  ExitCode Entry() override {
    for (;;) {
      for (int slept = 0; slept < m_intervalMs; slept += 100) {
        if (TestDestroy()) return 0;
        wxMilliSleep(static_cast<unsigned long>(std::min(100, m_intervalMs - slept)));
      }
      if (TestDestroy()) return 0;
      const ListLook now = LookAtList(m_path);
      if (now == m_seen) continue;
      m_seen = now;
      // Queued for the main thread, which owns the spools.
      m_manager->CallAfter(&CSpoolManager::FollowPrinterList);
    }
  }

private:
  CSpoolManager* m_manager;
  std::string m_path;
  ListLook m_seen;
  int m_intervalMs;
};

// ---- the list's readers' lock -------------------------------------------------

namespace {

// Whether root holds the lock file of the list: the queue tools run as
// root. Any user may open the file and hold it; such a hold is no tool's,
// and must not stop the RIPs from taking jobs.
bool HeldByRoot(const std::string& list) {
  struct stat lock;
  if (stat((list + ".lock").c_str(), &lock) != 0) return false;
  const pid_t pid = FlockHolder(lock.st_dev, lock.st_ino);
  if (pid <= 0) return false;
  // The process's own ids: its /proc folder is root's also for a process
  // of another user that may not be looked into.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key;
    long real = -1, effective = -1;
    if (fields >> key >> real >> effective && key == "Uid:") return effective == 0;
  }
  return false;
}

}  // namespace

CPrinterListReading::CPrinterListReading(const CSpoolManager& manager) {
  if (!manager.FollowsList()) return;
  m_fd = printerdesc_lock_shared(manager.ListPath().c_str());
  // No lock file: no tool ever wrote the list, and none is writing it.
  m_busy = m_fd < 0 && errno != ENOENT && HeldByRoot(manager.ListPath());
}

CPrinterListReading::~CPrinterListReading() { printerdesc_unlock(m_fd); }

// ---- one spool ---------------------------------------------------------------

CSpoolData::CSpoolData(const wxString& name, const wxString& folder, const wxString& queue,
                       int model)
    : m_name(name), m_folder(folder), m_queue(queue), m_model(model) {}

CSpoolData::~CSpoolData() {
  // A paused thread is resumed to see the stop request; all are joined.
  CJobThread::FreeStarted(m_thread, true);
}

void CSpoolData::Start(CSpoolManager* manager) {
  if (m_thread) {
    if (m_thread->IsPaused()) m_thread->Resume();
    return;
  }
  auto* thread = new CSpoolThread(manager, m_name, m_queue, m_folder, 5000);
  if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
    delete thread;
    wxLogError("Unable to start the spool thread of the printer <%s>.", m_name);
    return;
  }
  m_thread = thread;
}

void CSpoolData::Pause() {
  if (m_thread && m_thread->IsRunning() && !m_thread->IsPaused()) m_thread->Pause();
}

// ---- the manager -------------------------------------------------------------

CSpoolManager::CSpoolManager(const wxString& printerDesc, const std::string& samba,
                             const SpoolTimings& timings)
    : m_printerDesc(printerDesc), m_samba(samba.empty() ? kSmbConfPath : samba), m_timings(timings) {}

CSpoolManager::~CSpoolManager() { ActionStop(); }


std::vector<PrinterInfo> CSpoolManager::ReadPrinterList(const wxString& path) {
  std::vector<PrinterInfo> printers;
  if (!ReadPrinters(PrinterListPath(path), printers)) printers.clear();
  return printers;
}

std::vector<PrinterInfo> CSpoolManager::ListPrinters() const { return ReadPrinterList(m_printerDesc); }

std::string CSpoolManager::ListPath() const {
  return m_listPath.empty() ? PrinterListPath(m_printerDesc) : m_listPath;
}

bool CSpoolManager::IsStillListed(const wxString& name, const wxString& folder) const {
  if (!m_following) return true;
  std::vector<PrinterInfo> printers;
  if (!ReadPrinters(ListPath(), printers)) return true;
  return std::any_of(printers.begin(), printers.end(), [&](const PrinterInfo& printer) {
    return FromField(printer.name).IsSameAs(name, false) && FromField(printer.folder) == folder;
  });
}

int CSpoolManager::ListPrintersC(PrinterInfo* records) const {
  const std::vector<PrinterInfo> printers = ListPrinters();
  if (records) std::copy(printers.begin(), printers.end(), records);
  return static_cast<int>(printers.size());
}

std::unique_ptr<CSpoolData> CSpoolManager::MakeSpool(const PrinterInfo& printer) {
  return std::make_unique<CSpoolData>(FromField(printer.name), FromField(printer.folder),
                                      FromField(printer.queue), printer.model);
}

int CSpoolManager::ActionStart() {
  m_running = true;
  if (!m_hasList) {
    m_hasList = true;
    // Kept for the spool threads, which read it while the list is followed.
    m_listPath = PrinterListPath(m_printerDesc);
    const std::string& list = m_listPath;
    // Looked at before it is read: a change made meanwhile is followed.
    const ListLook seen = LookAtList(list);
    m_following = true;
    for (const PrinterInfo& printer : ListPrinters()) {
      m_spools.push_back(MakeSpool(printer));
      m_spools.back()->Start(this);
    }
    auto* watcher = new CPrinterListWatcher(this, list, seen, m_timings.intervalMs);
    if (watcher->Create() != wxTHREAD_NO_ERROR || watcher->Run() != wxTHREAD_NO_ERROR) {
      delete watcher;
      wxLogError(_("Unable to start the thread that follows the printer list."));
    } else {
      m_listWatcher = watcher;
    }
    return 1;
  }
  for (auto& spool : m_spools) spool->Start(this);
  if (m_listWatcher) {
    if (m_listWatcher->IsPaused()) m_listWatcher->Resume();
    FollowPrinterList();  // printers added or removed while paused
  }
  return 1;
}

int CSpoolManager::ActionPause() {
  m_running = false;
  if (!m_hasList) return 0;
  for (auto& spool : m_spools) spool->Pause();
  if (m_listWatcher && m_listWatcher->IsRunning() && !m_listWatcher->IsPaused()) m_listWatcher->Pause();
  return 1;
}

int CSpoolManager::ActionStop() {
  StopFollowing();
  m_spools.clear();  // each spool stops and joins its thread
  m_following = false;
  m_hasList = false;
  m_running = false;
  return 0;
}

void CSpoolManager::StopAndReturnTakenJobs() {
  m_returnTakenJobs = true;
  ActionStop();
  m_returnTakenJobs = false;
}

void CSpoolManager::StopFollowing() {
  CJobThread::FreeStarted(m_listWatcher, true);
  m_listWatcher = nullptr;
}

void CSpoolManager::FollowPrinterList() {
  if (!m_listWatcher) return;
  std::vector<PrinterInfo> printers;
  if (!ReadPrinters(PrinterListPath(m_printerDesc), printers)) return;  // tried again at the next change
  const auto listed = [&](const wxString& name) -> const PrinterInfo* {
    for (const PrinterInfo& printer : printers)
      if (FromField(printer.name).IsSameAs(name, false)) return &printer;
    return nullptr;
  };
  for (auto spool = m_spools.begin(); spool != m_spools.end();) {
    const PrinterInfo* printer = listed((*spool)->GetName());
    const bool same = printer && FromField(printer->folder) == (*spool)->GetFolder() &&
                      FromField(printer->queue) == (*spool)->GetQueue() &&
                      printer->model == (*spool)->GetModel();
    // A spool that goes stops and joins its thread.
    spool = same ? spool + 1 : m_spools.erase(spool);
  }
  for (const PrinterInfo& printer : printers) {
    const wxString name = FromField(printer.name);
    if (std::any_of(m_spools.begin(), m_spools.end(),
                    [&](const auto& spool) { return spool->GetName().IsSameAs(name, false); }))
      continue;
    m_spools.push_back(MakeSpool(printer));
    if (m_running) m_spools.back()->Start(this);
  }
}

int CSpoolManager::AddSpool(const wxString& name, const wxString& folder, const wxString& queue,
                            int model, int run) {
  m_hasList = true;
  for (auto& spool : m_spools)
    if (spool->GetName().IsSameAs(name, false)) return 1;
  m_spools.push_back(std::make_unique<CSpoolData>(name, folder, queue, model));
  if (run) m_spools.back()->Start(this);
  return 0;
}

int CSpoolManager::RemoveSpool(const wxString& name) {
  for (auto spool = m_spools.begin(); spool != m_spools.end(); ++spool) {
    if (!(*spool)->GetName().IsSameAs(name, false)) continue;
    const wxString key = (*spool)->GetName();
    m_spools.erase(spool);  // stops and joins its thread
    // Most systems share no printer through Samba: no configuration, or one
    // the user may not write, is no reason to keep watching the folder.
    const wxCharBuffer printer = key.mb_str(wxConvLibc);
    RemovePrinter(printer.data() ? printer.data() : "", m_samba);
    return 1;
  }
  return 0;
}

CSpoolData* CSpoolManager::GetItem(int pos) const {
  if (pos < 0 || pos >= GetCount()) return nullptr;
  return m_spools[static_cast<std::size_t>(pos)].get();
}

CSpoolData* CSpoolManager::GetItem(const wxString& name) const {
  for (auto& spool : m_spools)
    if (spool->GetName() == name) return spool.get();
  return nullptr;
}

void CSpoolManager::SetSpoolState(const wxString& name, int state) {
  if (CSpoolData* spool = GetItem(name)) spool->SetSpoolState(state);
}

int CSpoolManager::GetSpoolState(const wxString& name) const {
  const CSpoolData* spool = GetItem(name);
  return spool ? spool->GetSpoolState() : 0;
}

void CSpoolManager::SetEventTarget(wxEvtHandler* target) {
  std::lock_guard<std::mutex> lock(m_targetLock);
  m_target = target;
}

bool CSpoolManager::TakeSpooledFile(CSpoolFolder& folder, const std::string& name,
                                    const struct stat& settled, const wxString& queue) {
  // Under the lock, so that the target cannot go between the move and the
  // report.
  std::lock_guard<std::mutex> lock(m_targetLock);
  if (!m_target) return false;
  // Never a link, and never blocking on a FIFO put in the file's place.
  const int fd = openat(folder.Fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened;
  // A file the user may not read (another user's, made 0600) would wait in
  // the spool folder for ever without a word: it is taken and kept aside
  // in ".failed" with the reason. The move needs no right on the file.
  wxString unreadable;
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    unreadable = wxString::Format(_("it cannot be read: %s"), wxString::FromUTF8(std::strerror(errno)));
    opened = settled;
  } else if (fd < 0) {
    return false;
  } else if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !LooksTheSame(opened, settled)) {
    close(fd);
    return false;
  }
  // The interpreter and the job folder need a name they can spell.
  const std::string valid = ValidUtf8Name(name);
  const std::string target = MoveUnderFreeNameAt(folder.Fd(), name, folder.RippingFd(), valid);
  if (fd >= 0) close(fd);
  if (target.empty()) return false;
  const wxString path = wxString::FromUTF8(folder.RippingPath() + target);
  // Whoever writes into the spool folder could have swapped the file
  // between the look and the move; in the ripping folder it is out of
  // their reach.
  struct stat moved;
  if (fstatat(folder.RippingFd(), target.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
      moved.st_dev != opened.st_dev || moved.st_ino != opened.st_ino) {
    MoveSpooledFileToFailed(folder, target, _("it was replaced while it was taken"));
    return false;
  }
  if (valid != name)
    wxLogWarning(_("The name of a spooled file is not valid UTF-8: it was taken as <%s>."), EscapeForLog(path));
  if (!unreadable.empty()) {
    MoveSpooledFileToFailed(folder, target, unreadable);
    return true;  // moved, and not to be looked at again
  }
  PostThreadEvent(m_target, ID_SPOOL_FILE_READY, path, kDeleteInputAfterRip,
                  new wxString(queue.wc_str()));
  return true;
}

void CSpoolManager::ReportSetAside(const wxString& message) {
  std::lock_guard<std::mutex> lock(m_targetLock);
  PostThreadEvent(m_target, ID_SPOOL_JOBS_SET_ASIDE, message, 0, nullptr);
}
