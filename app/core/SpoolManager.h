// The spool-folder watchers: one per printer of "printerdesc", each with its
// thread, which turn documents printed to a device print queue into jobs.
#pragma once
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "PrinterInfo.h"

class CSpoolThread;
class CSpoolFolder;
class CPrinterListWatcher;

// How often the spool threads look into their folders, and how long they
// pause after each moved file (tests make these short).
struct SpoolTimings {
  int intervalMs = 3000;
  int movePauseMs = 2000;
};

// While it lives, no queue tool changes the printer list of a manager that
// follows it (the list's readers' lock, printerdesc_lock_shared), so that
// a printer found listed stays so while a spool thread works in its folder.
// It never waits: while a tool changes the list it is not held, and the
// spool thread looks again at its next scan.
class CPrinterListReading {
public:
  explicit CPrinterListReading(const class CSpoolManager& manager);
  ~CPrinterListReading();
  CPrinterListReading(const CPrinterListReading&) = delete;
  CPrinterListReading& operator=(const CPrinterListReading&) = delete;
  // False while a queue tool changes the list.
  bool MayRead() const { return !m_busy; }

private:
  int m_fd = -1;
  bool m_busy = false;
};

// One watched printer and its thread (made when it is first started).
class CSpoolData {
public:
  CSpoolData(const wxString& name, const wxString& folder, const wxString& queue, int model);
  // Asks a running thread to stop and waits for it.
  ~CSpoolData();
  CSpoolData(const CSpoolData&) = delete;
  CSpoolData& operator=(const CSpoolData&) = delete;

  const wxString& GetName() const { return m_name; }
  const wxString& GetFolder() const { return m_folder; }
  const wxString& GetQueue() const { return m_queue; }
  int GetModel() const { return m_model; }
  int GetSpoolState() const { return m_state; }
  void SetSpoolState(int state) { m_state = state; }

  // Starts the thread when it was never started, resumes it when paused.
  // A thread that has ended is not started again.
  void Start(class CSpoolManager* manager);
  void Pause();
  bool HasThread() const { return m_thread != nullptr; }

private:
  wxString m_name;
  wxString m_folder;
  wxString m_queue;
  int m_model;
  int m_state = 0;
  CSpoolThread* m_thread = nullptr;
};

// Main thread only, except TakeSpooledFile(), NoteScanned(),
// IsStillListed() and ListPath(), which the spool threads call.
class CSpoolManager : public wxEvtHandler {
public:
  // The poll interval of the spool threads.
  static constexpr int kTimeOutMs = 3000;

  // printerDesc: the printer list (empty: "printerdesc" in the support
  // folder); samba: the Samba configuration that RemoveSpool edits.
  explicit CSpoolManager(const wxString& printerDesc = wxString(),
                         const std::string& samba = std::string(),
                         const SpoolTimings& timings = SpoolTimings());
  ~CSpoolManager();
  CSpoolManager(const CSpoolManager&) = delete;
  CSpoolManager& operator=(const CSpoolManager&) = delete;

  // The first call builds one spool per printer of the printer list and
  // starts them all, and from then on follows the list while it runs (see
  // FollowPrinterList); later calls resume paused threads and start those
  // never started. Returns 1.
  int ActionStart();
  // Pauses every running thread; 1, or 0 when there is no list yet.
  int ActionPause();
  // Stops every thread and frees the list. Returns 0.
  int ActionStop();
  // The program's orderly end (after the jobs stopped): as ActionStop, and
  // each thread first puts the files its ripping folder still holds (jobs
  // taken and not rasterised) back into their spool folder, where the next
  // start takes them again.
  void StopAndReturnTakenJobs();
  // Whether the threads are to put their taken files back as they stop.
  bool ReturnsTakenJobs() const { return m_returnTakenJobs; }
  // Adds a spool (started when run is not 0); 1 and nothing changed when a
  // spool of that name exists (case does not count), else 0.
  int AddSpool(const wxString& name, const wxString& folder, const wxString& queue, int model,
               int run);
  // Stops and removes the spool of that name (case does not count) and
  // removes the printer's share from the Samba configuration where there is
  // one: 1, or 0 when no spool has the name. The spool goes whatever
  // happens to the share, so that a printer added again under that name
  // gets a watcher on its new folder.
  int RemoveSpool(const wxString& name);

  int GetCount() const { return static_cast<int>(m_spools.size()); }
  CSpoolData* GetItem(int pos) const;
  CSpoolData* GetItem(const wxString& name) const;
  void SetSpoolState(const wxString& name, int state);
  int GetSpoolState(const wxString& name) const;
  int GetTimeOutMs() const { return m_timings.intervalMs; }
  int GetMovePauseMs() const { return m_timings.movePauseMs; }

  // Brings the spools in line with the printer list, which the queue tools
  // change while the program runs: a new printer's folder is watched
  // (started while the spooler runs), the watcher of a printer that has
  // gone stops, and one whose folder, job queue or model changed starts
  // anew. Only for spools built from the list; called on the main thread
  // whenever the list changes after the first ActionStart.
  void FollowPrinterList();

  // Called by each spool thread on itself after every scan (tests wait on
  // it); set before any thread starts.
  void SetScanObserver(std::function<void(const wxString& printer)> observer) {
    m_scanObserver = std::move(observer);
  }
  void NoteScanned(const wxString& printer) const {
    if (m_scanObserver) m_scanObserver(printer);
  }

  // Whether the printer is still in the printer list with that spool
  // folder, as the list stands now. A manager that does not follow the list
  // (its spools were added one by one) lists every spool; a list that
  // cannot be read counts as unchanged. Asked by the spool threads before
  // they make anything in a folder or take a file from it, while they hold
  // a CPrinterListReading, so that the queue tools cannot remove the
  // printer (and the jobs in its folder) meanwhile.
  bool IsStillListed(const wxString& name, const wxString& folder) const;
  // Whether the manager follows the printer list (ActionStart built it).
  bool FollowsList() const { return m_following; }
  // The printer list's path.
  std::string ListPath() const;

  // The printer list ("printerdesc" in the support folder when path is
  // empty): complete entries of four lines (name, model, job queue, spool
  // folder); a trailing incomplete entry is left out. Texts are UTF-8, cut
  // to their fields at a character's end.
  static std::vector<PrinterInfo> ReadPrinterList(const wxString& path = wxString());
  // The manager's printer list, read once.
  std::vector<PrinterInfo> ListPrinters() const;
  // The number of entries; with records (room for that many) fills them.
  int ListPrintersC(PrinterInfo* records) const;

  // Where spooled files are reported (the main frame); null: nowhere. May
  // be changed while threads run: a frame that goes clears it first.
  void SetEventTarget(wxEvtHandler* target);
  // Moves the spooled file name of the spool folder into its ripping folder
  // (both held open, see CSpoolFolder) under a free name and reports it:
  // event 9999 with the ticket option that deletes the input after its
  // rasterising (4), the moved file's path, and the job queue name as a new
  // string in the client data. Only a regular file that still looks as
  // settled (a scan's look at it) is taken, opened without following a
  // link and without blocking; one that another process swaps for
  // something else on the way goes to the ".failed" folder. A name that is
  // not valid UTF-8 is taken under a valid one (see ValidUtf8Name). A file
  // the user may not read is taken all the same and kept aside in ".failed"
  // with a log line (true, but nothing reported). Without a target the
  // file is not moved, so that it waits for a main frame instead of being
  // lost in the ripping folder. False when it was not moved.
  bool TakeSpooledFile(CSpoolFolder& folder, const std::string& name, const struct stat& settled,
                       const wxString& queue);
  // Tells the user, through the target, that jobs a RIP left unfinished
  // were set aside (event 9998 with the message); nothing without a target.
  void ReportSetAside(const wxString& message);

private:
  std::unique_ptr<CSpoolData> MakeSpool(const PrinterInfo& printer);
  void StopFollowing();

  wxString m_printerDesc;
  std::string m_listPath;  // set by the first ActionStart, before any spool thread reads it
  std::string m_samba;
  SpoolTimings m_timings;
  std::function<void(const wxString&)> m_scanObserver;
  bool m_hasList = false;
  bool m_running = false;
  std::atomic<bool> m_following{false};
  std::atomic<bool> m_returnTakenJobs{false};
  CPrinterListWatcher* m_listWatcher = nullptr;  // while the list is followed
  std::vector<std::unique_ptr<CSpoolData>> m_spools;
  std::mutex m_targetLock;
  wxEvtHandler* m_target = nullptr;
};
