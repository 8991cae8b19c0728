#include "SpoolManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/intl.h>

#include "JobThread.h"
#include "SmbFile.h"
#include "SpoolThread.h"
#include "SupportFolder.h"
#include "ThreadEvents.h"
#include "printerdesc.h"

namespace {

const int kDeleteInputAfterRip = 4;  // the ticket option of a spooled file

// UTF-8 text cut to fit the field, never inside a character.
void CopyField(char* field, std::size_t size, const char* text) {
  std::size_t length = std::min(std::strlen(text), size - 1);
  while (length > 0 && length < std::strlen(text) && (text[length] & 0xC0) == 0x80) --length;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

wxString FromField(const char* field) { return wxString::FromUTF8(field); }

}  // namespace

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

CSpoolManager::CSpoolManager(const wxString& printerDesc, const std::string& samba)
    : m_printerDesc(printerDesc), m_samba(samba.empty() ? kSmbConfPath : samba) {}

CSpoolManager::~CSpoolManager() { ActionStop(); }


std::vector<PrinterInfo> CSpoolManager::ReadPrinterList(const wxString& path) {
  const std::string file =
      path.empty() ? varnix::SupportPath("printerdesc") : std::string(path.utf8_str());
  printerdesc_list list;
  std::vector<PrinterInfo> printers;
  if (printerdesc_read(file.c_str(), &list) != 0) return printers;
  for (std::size_t i = 0; i < list.count; ++i) {
    PrinterInfo printer{};
    CopyField(printer.name, sizeof printer.name, list.entries[i].name);
    printer.model = list.entries[i].model;
    CopyField(printer.queue, sizeof printer.queue, list.entries[i].queue);
    CopyField(printer.folder, sizeof printer.folder, list.entries[i].folder);
    printers.push_back(printer);
  }
  printerdesc_free(&list);
  return printers;
}

std::vector<PrinterInfo> CSpoolManager::ListPrinters() const { return ReadPrinterList(m_printerDesc); }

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
  if (!m_hasList) {
    m_hasList = true;
    for (const PrinterInfo& printer : ListPrinters()) {
      m_spools.push_back(MakeSpool(printer));
      m_spools.back()->Start(this);
    }
    return 1;
  }
  for (auto& spool : m_spools) spool->Start(this);
  return 1;
}

int CSpoolManager::ActionPause() {
  if (!m_hasList) return 0;
  for (auto& spool : m_spools) spool->Pause();
  return 1;
}

int CSpoolManager::ActionStop() {
  m_spools.clear();  // each spool stops and joins its thread
  m_hasList = false;
  return 0;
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

bool CSpoolManager::TakeSpooledFile(const wxString& source, const wxString& ripping,
                                    const wxString& name, const wxString& queue) {
  // Under the lock, so that the target cannot go between the move and the
  // report.
  std::lock_guard<std::mutex> lock(m_targetLock);
  if (!m_target) return false;
  // Never a link, and never blocking on a FIFO put in the file's place.
  const int fd = open(source.fn_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    return false;
  }
  const wxString target = MoveUnderFreeName(source, ripping, name);
  close(fd);
  if (target.empty()) return false;
  // Whoever writes into the spool folder could have swapped the file
  // between the look and the move; in the ripping folder it is out of
  // their reach.
  struct stat moved;
  if (lstat(target.fn_str(), &moved) != 0 || moved.st_dev != opened.st_dev ||
      moved.st_ino != opened.st_ino) {
    MoveSpooledFileToFailed(target, _("it was replaced while it was taken"));
    return false;
  }
  PostThreadEvent(m_target, ID_SPOOL_FILE_READY, target, kDeleteInputAfterRip,
                  new wxString(queue.wc_str()));
  return true;
}
