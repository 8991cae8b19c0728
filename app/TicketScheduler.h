// The RIP and print ticket queues and the status ticket: at most one ticket
// of each kind runs, first in, first out.
#pragma once
#include "Ticket.h"

// Main thread only (the lists, running tickets and status ticket need no
// lock). The submitting code creates the thread (detached, Create()d, not
// run), creates the ticket with it, appends the ticket to its list and calls
// RunNextTicket_RIP or _PRINT when no ticket of that kind runs. When the
// running ticket's thread posts its thread-ended code (-15 RIP, -5 print),
// the main window calls RunNextTicket_RIP or _PRINT again, which frees the
// finished ticket and starts the next one.
class CTicketScheduler {
public:
  CTicketScheduler() = default;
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

  // Frees the running ticket (not its thread) and starts the next one.
  // Returns 0.
  int RunNextTicket_RIP();
  // The same on the print list; then, when no print ticket runs,
  // RunNextTicket_SCAN(). Returns 0.
  int RunNextTicket_PRINT();
  // Starts the status thread when it has not run yet. Returns 1.
  int RunNextTicket_SCAN();

  // Ask the ticket's thread to stop, through the shared job link: safe also
  // when the thread has already ended. A waiting ticket stays in its list;
  // its thread ends at once when its turn comes. Always true.
  bool AbortTicket_RIP(CTicket* ticket);
  bool AbortTicket_PRINT(CTicket* ticket);

  // Stops the status thread, waits for its end and frees the status ticket.
  // Returns 1.
  int DeleteTicket_SCAN();
  // Has no effect. Returns 1.
  int PauseTicket_SCAN() { return 1; }

  // Shut-down: cancels every RIP and print ticket, frees the threads that
  // never ran, and waits up to timeoutMs (negative: for ever) for the running
  // ones to end. Returns whether every thread has ended; only then may the
  // tickets, and what their threads post to, be freed.
  bool StopAllTickets(long timeoutMs);
  // Frees every RIP and print ticket with its list entry.
  void FreeAllTickets();

private:
  static int RunNext(CTicketsList& list, CTicket*& running);
  static bool Abort(CTicketsList& list, CTicket* ticket, int type);
  static void CancelAll(CTicketsList& list, CTicket* running);
  static bool WaitAll(CTicketsList& list, long timeoutMs);

  CTicketsList m_ripTickets;
  CTicketsList m_printTickets;
  CTicket* m_curRip = nullptr;
  CTicket* m_curPrint = nullptr;
  CTicket* m_scanTicket = nullptr;
};
