// The watcher of one printer's spool folder: every few seconds it moves a
// finished file into the folder's ".ripping" folder and asks the main frame
// to submit it to the printer's job queue.
#pragma once
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "SpoolFolder.h"

class CSpoolManager;

// The ripping folder of a spool folder: "<folder>/.ripping/".
wxString SpoolRippingFolder(const wxString& spoolFolder);
// Where spooled files that cannot become jobs are kept: "<folder>/.failed/".
wxString SpoolFailedFolder(const wxString& spoolFolder);

// The names of the regular files of a folder, in listing order: no links,
// folders, FIFOs or sockets, and no hidden names (the filter's files in
// the making, the ripping folder); as ListSpooledNames, within its bound.
wxArrayString ListSpooledFiles(const wxString& folder);

// Moves a file into a folder under its own name or, when that is taken,
// the first free of "<stem>_1_<extension>", "<stem>_2_<extension>" ...,
// never replacing a file. The new path; empty when it could not be moved.
wxString MoveUnderFreeName(const wxString& source, const wxString& folder, const wxString& name);

// Moves a file of a ripping folder ("<spool>/.ripping/<name>") that cannot
// become a job into the spool folder's ".failed" folder (made for the user
// alone) and logs why. Both folders are reached without following a link
// and must be the user's own; anything else is refused with a log line.
// The new path; empty when it could not be moved.
wxString MoveSpooledFileToFailed(const wxString& rippingFile, const wxString& why);
// The same for the file name of the ripping folder of an open spool folder.
wxString MoveSpooledFileToFailed(CSpoolFolder& spool, const std::string& name, const wxString& why);

// Why a spooled file was not set aside: the folder it was to go to (empty
// when there is none) and the reason.
struct NotSetAside {
  wxString folder;
  wxString reason;
};
// Moves a file of a ripping folder into ".failed" as MoveSpooledFileToFailed
// does, without a log line, for a caller that says in its own line where
// the file went. The new path; empty with the problem filled in.
wxString SetSpooledFileAside(const wxString& rippingFile, NotSetAside* problem);

// Deletes the input of a spooled job once its rasterising has ended: a
// file of a ripping folder, reached like MoveSpooledFileToFailed. A file
// elsewhere is deleted by its path (a link there goes, not its target).
// False with a log line when it was not deleted.
bool DeleteSpooledInput(const wxString& path);

// Puts the input of a spooled job whose run did not end (the program quit)
// back into its spool folder, under a free name, to be taken again at the
// next start; reached like MoveSpooledFileToFailed. The path it got there;
// empty, with a log line, when it could not be put back.
wxString ReturnSpooledInput(const wxString& rippingFile);

// Whether any process of the system has the file open (it is still being
// written). Asked of the kernel's process table, without a shell; false
// when that cannot be asked (another user's descriptors cannot be seen).
bool IsFileOpenAnywhere(const wxString& path);
bool IsFileOpenAnywhere(const struct stat& file);

// Joinable: its spool (CSpoolData) asks it to stop, waits for it and frees
// it. Pause and resume take effect at its stop tests: before a scan, after
// a listing is exhausted, and during its waits. It takes files only while
// it holds the spool folder's lock (see CSpoolLock); another RIP that holds
// it is named once in the log, and the lock is taken at the first scan
// after that RIP has quit.
class CSpoolThread : public wxThread {
public:
  CSpoolThread(CSpoolManager* manager, const wxString& name, const wxString& queue,
               const wxString& folder, unsigned long intervalMs);

protected:
  ExitCode Entry() override;

private:
  using Clock = std::chrono::steady_clock;
  // A spooled file as last seen, and since when it looks so.
  struct Sighting {
    struct stat file;
    Clock::time_point since;
  };

  // Looks into the folder until the thread is asked to stop.
  void Watch();
  // At this process's first look into the ripping folder, moves the files
  // an earlier run left there to ".failed" with a log line each, and tells
  // the user how many went where.
  void SetLeftoversAside(CSpoolFolder& folder) const;
  // Holds the folder's lock (taking it when free); false, with the holder
  // named once, when another holds it.
  bool TakeFolder(const CSpoolFolder& folder);
  // Puts the files of the ripping folder back into the spool folder.
  void ReturnTakenFiles();
  // Moves the spooled files one by one; false when the thread must end.
  bool Scan();
  // Moves the next settled file (after the checks of the folder); false
  // when there is none, or when the folder may not be used now.
  bool ScanOnce();
  // Logs once that the printer has gone from the printer list.
  void ReportGone();
  // Moves the first settled file into the ripping folder and has it
  // reported; false when there is none.
  bool MoveNextFile(CSpoolFolder& folder);
  // Whether the file has looked the same (size, time of change) for a whole
  // interval; notes how it looks now.
  bool IsSettled(const std::string& name, const struct stat& file, Clock::time_point now,
                 std::map<std::string, Sighting>& seen) const;
  // Logs that an empty ripping folder of another user gave way to ours.
  void ReportReplaced(const CSpoolFolder& folder) const;
  // Logs a folder that cannot be used, once until its reason changes.
  void ReportProblem(const wxString& folder, const std::string& why, bool ripping);
  // Logs once, until the folder holds fewer entries again, that a scan
  // looks at only as many as one listing does.
  void ReportCrowded(bool cut);
  // Sleeps in short steps; false when the thread must end.
  bool Sleep(int ms);

  CSpoolManager* m_manager;
  wxString m_queue;
  wxString m_folder;
  wxString m_name;
  unsigned long m_intervalMs;
  int m_movePauseMs = 2000;
  std::map<std::string, Sighting> m_seen;
  std::string m_problem;  // the last folder problem logged
  CSpoolLock m_lock;
  bool m_heldElsewhere = false;  // another RIP's holding the folder was logged
  bool m_saidCrowded = false;    // a folder with more entries than a listing was logged
};
