// The watcher of one printer's spool folder: every few seconds it moves a
// finished file into the folder's ".ripping" folder and asks the main frame
// to submit it to the printer's job queue.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/thread.h>

class CSpoolManager;

// The ripping folder of a spool folder: "<folder>/.ripping/".
wxString SpoolRippingFolder(const wxString& spoolFolder);
// Where spooled files that cannot become jobs are kept: "<folder>/.failed/".
wxString SpoolFailedFolder(const wxString& spoolFolder);

// The names of the regular files of a folder, in listing order: no links,
// folders, FIFOs or sockets, and no hidden names (the filter's files in
// the making, the ripping folder).
wxArrayString ListSpooledFiles(const wxString& folder);

// Moves a file into a folder under its own name or, when that is taken,
// the first free of "<stem>_1_<extension>", "<stem>_2_<extension>" ...,
// never replacing a file. The new path; empty when it could not be moved.
wxString MoveUnderFreeName(const wxString& source, const wxString& folder, const wxString& name);

// Moves a file of a ripping folder that cannot become a job into the
// spool folder's ".failed" folder (made for the user alone) and logs why.
// The new path; empty when it could not be moved.
wxString MoveSpooledFileToFailed(const wxString& rippingFile, const wxString& why);

// Whether any process of the system has the file open (it is still being
// written). Asked of the kernel's process table, without a shell; false
// when that cannot be asked.
bool IsFileOpenAnywhere(const wxString& path);

// Joinable: its spool (CSpoolData) asks it to stop, waits for it and frees
// it. Pause and resume take effect at its stop tests: before a scan, after
// a listing is exhausted, and during its waits.
class CSpoolThread : public wxThread {
public:
  // The pause after each moved file, before the folder is listed again.
  static constexpr int kMovePauseMs = 2000;

  CSpoolThread(CSpoolManager* manager, const wxString& name, const wxString& queue,
               const wxString& folder, unsigned long intervalMs);

protected:
  ExitCode Entry() override;

private:
  // Logs the files an earlier run left in the ripping folder.
  void ReportLeftovers(const wxString& ripping) const;
  // Moves the spooled files one by one; false when the thread must end.
  bool Scan();
  // Moves the first file that can be moved into the ripping folder and has
  // it reported; false when there is none.
  bool MoveNextFile();
  // Sleeps in short steps; false when the thread must end.
  bool Sleep(int ms);

  CSpoolManager* m_manager;
  wxString m_queue;
  wxString m_folder;
  wxString m_name;
  unsigned long m_intervalMs;
};
