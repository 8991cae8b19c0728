// The RIP and print ticket queues and the status ticket: at most one ticket
// of each kind runs, first in, first out.
#pragma once
#include "Ticket.h"

// Main thread only (the lists, running tickets and status ticket need no
// lock). The submitting code creates the thread (joinable, Create()d, not
// run), creates the ticket with it, appends the ticket to its list and calls
// RunNextTicket_RIP or _PRINT when no ticket of that kind runs. When the
// running ticket's thread posts its thread-ended code (-15 RIP, -5 print),
// the main window calls RunNextTicket_RIP or _PRINT again, which frees the
// finished ticket and starts the next one.
//
// Once its ticket is queued (or set as the status ticket) a thread belongs
// to the scheduler: the scheduler joins it and frees it, on the main thread,
// before it frees the ticket. So no thread runs on after its ticket has
// gone, and none is left for the toolkit's own clean-up at exit.
class CTicketScheduler {
public:
  CTicketScheduler() = default;
  // Stops and frees whatever is left (see FreeAllTickets, DeleteTicket_SCAN).
  virtual ~CTicketScheduler();
  CTicketScheduler(const CTicketScheduler&) = delete;
  CTicketScheduler& operator=(const CTicketScheduler&) = delete;

  CTicketsList* GetTickets_RIP() { return &m_ripTickets; }
  CTicketsList* GetTickets_PRINT() { return &m_printTickets; }
  CTicket* GetCurTicket_RIP() const { return m_curRip; }
  void SetCurTicket_RIP(CTicket* ticket) { m_curRip = ticket; }
  CTicket* GetCurTicket_PRINT() const { return m_curPrint; }
  void SetCurTicket_PRINT(CTicket* ticket) { m_curPrint = ticket; }
  CTicket* GetCurTicket_SCAN() const { return m_scanTicket; }
  void SetCurTicket_SCAN(CTicket* ticket) { m_scanTicket = ticket; }

  // Frees the running ticket with its thread and starts the next one.
  // Called on the running thread's end code, the last thing that thread
  // does, so joining it takes no time. Returns 0.
  int RunNextTicket_RIP();
  // The same on the print list; then, when no print ticket runs,
  // RunNextTicket_SCAN(). Returns 0.
  int RunNextTicket_PRINT();
  // Starts the status thread when it has not run yet. Returns 1.
  int RunNextTicket_SCAN();

  // Ask the ticket's thread to stop, through the shared job link. A waiting
  // ticket stays in its list; its thread ends at once when its turn comes.
  // Always true.
  bool AbortTicket_RIP(CTicket* ticket);
  bool AbortTicket_PRINT(CTicket* ticket);

  // Asks the status thread to stop through the toolkit, joins it and frees
  // it with the status ticket. Returns 1.
  int DeleteTicket_SCAN();
  // Has no effect. Returns 1.
  int PauseTicket_SCAN() { return 1; }

  // Shut-down, while what the threads post to still exists: cancels every
  // RIP and print ticket as the user's abort does, gives the running jobs
  // up to timeoutMs (negative: no limit) to end by that cancel (a print job
  // is cut at a row boundary and finishes on the device), then asks those
  // still running to stop through the toolkit (a print job stops at its
  // next turn), and joins and frees every thread. The tickets stay queued,
  // without threads. Returns whether every job ended within the time by
  // its cancel; either way no thread is left when it returns.
  bool StopAllTickets(long timeoutMs);
  // Frees every RIP and print ticket with its list entry (a thread still
  // there is stopped at once and joined first).
  void FreeAllTickets();

private:
  static int RunNext(CTicketsList& list, CTicket*& running);
  static bool Abort(CTicketsList& list, CTicket* ticket, int type);
  static bool Start(CTicket& ticket);
  static void FreeThread(CTicket& ticket, bool askToStop);

  CTicketsList m_ripTickets;
  CTicketsList m_printTickets;
  CTicket* m_curRip = nullptr;
  CTicket* m_curPrint = nullptr;
  CTicket* m_scanTicket = nullptr;
};
