#include "SpoolManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "JobThread.h"
#include "SmbFile.h"
#include "SpoolThread.h"
#include "SupportFolder.h"
#include "ThreadEvents.h"

namespace {

const int kDeleteInputAfterRip = 4;  // the ticket option of a spooled file

// A text in the C library's multibyte encoding, cut to fit the field.
void CopyField(char* field, std::size_t size, const wxString& text) {
  const wxCharBuffer bytes = text.mb_str(wxConvLibc);
  const char* source = bytes.data() ? bytes.data() : "";
  const std::size_t length = std::min(std::strlen(source), size - 1);
  std::memcpy(field, source, length);
  field[length] = '\0';
}

wxString FromField(const char* field) { return wxString(field, wxConvLibc); }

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

wxString CSpoolManager::PrinterDescPath() const {
  if (!m_printerDesc.empty()) return m_printerDesc;
  return wxString::FromUTF8(varnix::SupportPath("printerdesc"));
}

std::vector<PrinterInfo> CSpoolManager::ReadPrinterList(const wxString& path) {
  std::vector<PrinterInfo> printers;
  if (!wxFileName::FileExists(path)) return printers;
  wxTextFile file;
  {
    wxLogNull quiet;
    if (!file.Open(path)) return printers;
  }
  const std::size_t lines = file.GetLineCount() / 4 * 4;
  for (std::size_t i = 0; i < lines; i += 4) {
    PrinterInfo printer{};
    CopyField(printer.name, sizeof printer.name, file[i]);
    printer.model = std::atoi(file[i + 1].mb_str(wxConvLibc));
    CopyField(printer.queue, sizeof printer.queue, file[i + 2]);
    CopyField(printer.folder, sizeof printer.folder, file[i + 3]);
    printers.push_back(printer);
  }
  return printers;
}

int CSpoolManager::ListPrintersC(PrinterInfo* records) const {
  const std::vector<PrinterInfo> printers = ReadPrinterList(PrinterDescPath());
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
    for (const PrinterInfo& printer : ReadPrinterList(PrinterDescPath())) {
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
    if ((*spool)->GetName() != name) continue;
    const wxCharBuffer printer = name.mb_str(wxConvLibc);
    if (RemovePrinter(printer.data() ? printer.data() : "", m_samba) < 0) return 0;
    m_spools.erase(spool);  // stops and joins its thread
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

bool CSpoolManager::TakeSpooledFile(const wxString& source, const wxString& target,
                                    const wxString& queue) {
  // Under the lock, so that the target cannot go between the move and the
  // report.
  std::lock_guard<std::mutex> lock(m_targetLock);
  if (!m_target || std::rename(source.fn_str(), target.fn_str()) != 0) return false;
  PostThreadEvent(m_target, ID_SPOOL_FILE_READY, target, kDeleteInputAfterRip,
                  new wxString(queue.wc_str()));
  return true;
}
