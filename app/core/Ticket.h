// Job tickets: one per rasterising job, one per print job, one for the
// status thread.
#pragma once
#include <memory>

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "JobLink.h"

enum TicketType {
  TICKET_RIP = 1,
  TICKET_PRINT = 2,
  TICKET_SCAN = 3,
};

enum TicketOption {
  // After a successful print, delete the page file and the folders it
  // leaves empty.
  TICKET_DELETE_AFTER_PRINT = 0x01,
  // Automatic printing was on when the job was submitted (informational).
  TICKET_AUTO_PRINTING = 0x02,
  // Delete the input file when its rasterising ends (spooled files).
  TICKET_DELETE_INPUT = 0x04,
};

// A ticket refers to its joinable worker thread; the scheduler that queues
// the ticket owns the thread, joins it and frees it before it frees the
// ticket (see CTicketScheduler). The ticket itself never deletes it. Aborts
// reach the thread through the shared job link (see CJobLink).
class CTicket : public wxObject {
public:
  CTicket() = default;
  ~CTicket() override = default;

  // Also adopts the job link of a CJobThread (none for a null thread).
  void SetThread(wxThread* thread);
  wxThread* GetThread() const { return m_thread; }
  void SetType(int type) { m_type = type; }
  int GetType() const { return m_type; }
  void SetOption(int option) { m_option = option; }
  int GetOption() const { return m_option; }
  void SetQueueName(const wxString& name) { m_queueName = name; }
  wxString GetQueueName() const { return m_queueName; }

  // Null when the ticket has no thread, or one that is not a CJobThread.
  std::shared_ptr<CJobLink> GetJobLink() const { return m_link; }

private:
  wxThread* m_thread = nullptr;
  int m_type = 0;
  int m_option = 0;
  wxString m_queueName;
  std::shared_ptr<CJobLink> m_link;
};

// The files of a RIP or print job are kept here and nowhere else: the job
// road sets them before the ticket's thread runs and never changes them
// afterwards, and the thread reads them from its ticket, which outlives it.

class CTicket_RIP : public CTicket {
public:
  CTicket_RIP() { SetType(TICKET_RIP); }
  wxString inputFile;   // the job file to rasterise
  wxString jobFolder;   // the folder that receives its raster output
  // Why the run failed when a folder it writes took no data (the disk is
  // full, the job folder cannot be written), which is not the job's
  // fault; empty otherwise. The thread
  // sets it before it reports its end, and only the main thread reads it,
  // after that report or after the thread has been joined.
  wxString folderFailure;
  // The user aborted the job (a cancel without it is the quit's); main
  // thread only.
  bool abortedByUser = false;
  // The job road has dealt with the run's end (its input, its output);
  // main thread only.
  bool settled = false;
};

class CTicket_Print : public CTicket {
public:
  CTicket_Print() { SetType(TICKET_PRINT); }
  wxString printFile;   // the device print file to send
  wxString pageFile;    // the page or separation TIFF it was made from; empty
                        // when the page was itself a print file
};

class CTicket_SCAN : public CTicket {
public:
  CTicket_SCAN() { SetType(TICKET_SCAN); }
};

// The toolkit's typed list of tickets; it does not own them.
WX_DECLARE_LIST(CTicket, CTicketsList);
