#include "TicketScheduler.h"

#include <chrono>
#include <vector>

#include <wx/log.h>
#include <wx/utils.h>

#include "JobThread.h"

namespace {

bool HasStarted(const CTicket& ticket) {
  auto link = ticket.GetJobLink();
  return link && link->HasStarted();
}

// Waits until a started thread has finished its run, or the deadline has
// passed; the join that follows a finished run returns at once.
bool WaitForEnd(wxThread* thread, std::chrono::steady_clock::time_point deadline) {
  while (thread->IsAlive()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    wxMilliSleep(5);
  }
  return true;
}

}  // namespace

CTicketScheduler::~CTicketScheduler() {
  FreeAllTickets();
  DeleteTicket_SCAN();
}

bool CTicketScheduler::Start(CTicket& ticket) {
  if (ticket.GetThread()->Run() != wxTHREAD_NO_ERROR) return false;
  if (auto link = ticket.GetJobLink()) link->MarkStarted();
  return true;
}

void CTicketScheduler::FreeThread(CTicket& ticket, bool askToStop) {
  wxThread* thread = ticket.GetThread();
  if (!thread) return;
  if (!HasStarted(ticket)) {
    // The toolkit's stop request would free a thread that never ran on that
    // thread itself, out of reach of a join. Started already cancelled, it
    // ends at once by its own path instead and is joined like any other.
    if (auto link = ticket.GetJobLink()) link->Cancel();
    if (!Start(ticket)) {
      // Run() fails only for a thread that was never created: there is no
      // thread to join.
      ticket.SetThread(nullptr);
      delete thread;
      return;
    }
  }
  ticket.SetThread(nullptr);
  CJobThread::FreeStarted(thread, askToStop);
}

int CTicketScheduler::RunNext(CTicketsList& list, CTicket*& running) {
  if (running) {
    list.DeleteObject(running);
    FreeThread(*running, false);
    delete running;
    running = nullptr;
  }
  if (list.IsEmpty()) return 0;
  CTicket* next = list.GetFirst()->GetData();
  if (!next || !next->GetThread()) return 0;
  running = next;
  if (!Start(*next)) wxLogError("Unable to start the worker thread of a job.");
  return 0;
}

int CTicketScheduler::RunNextTicket_RIP() { return RunNext(m_ripTickets, m_curRip); }

int CTicketScheduler::RunNextTicket_PRINT() {
  RunNext(m_printTickets, m_curPrint);
  if (!m_curPrint) RunNextTicket_SCAN();
  return 0;
}

int CTicketScheduler::RunNextTicket_SCAN() {
  // The status thread runs until it is deleted and nothing pauses it, so
  // the only thing left to do is its first start.
  if (!m_scanTicket || !m_scanTicket->GetThread() || HasStarted(*m_scanTicket)) return 1;
  if (!Start(*m_scanTicket)) wxLogError("Unable to start the printer status thread.");
  return 1;
}

bool CTicketScheduler::Abort(CTicketsList& list, CTicket* ticket, int type) {
  // A ticket that is not in the list is never dereferenced.
  if (list.IsEmpty() || !ticket || !list.Find(ticket)) return true;
  if (ticket->GetType() != type || !ticket->GetThread()) return true;
  if (auto link = ticket->GetJobLink()) link->Cancel();
  return true;
}

bool CTicketScheduler::AbortTicket_RIP(CTicket* ticket) {
  return Abort(m_ripTickets, ticket, TICKET_RIP);
}

bool CTicketScheduler::AbortTicket_PRINT(CTicket* ticket) {
  return Abort(m_printTickets, ticket, TICKET_PRINT);
}

int CTicketScheduler::DeleteTicket_SCAN() {
  if (!m_scanTicket) return 1;
  FreeThread(*m_scanTicket, true);
  delete m_scanTicket;
  m_scanTicket = nullptr;
  return 1;
}

bool CTicketScheduler::StopAllTickets(long timeoutMs) {
  std::vector<CTicket*> tickets;
  for (CTicketsList* list : {&m_ripTickets, &m_printTickets})
    for (CTicket* ticket : *list)
      if (ticket->GetThread()) tickets.push_back(ticket);

  // All at once, so that the jobs end side by side.
  for (CTicket* ticket : tickets) {
    if (auto link = ticket->GetJobLink()) link->Cancel();
    if (!HasStarted(*ticket)) Start(*ticket);  // ends at once
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool allEnded = true;
  for (CTicket* ticket : tickets) {
    const bool ended = timeoutMs < 0 || !HasStarted(*ticket) || WaitForEnd(ticket->GetThread(), deadline);
    allEnded = allEnded && ended;
    FreeThread(*ticket, !ended);
  }
  return allEnded;
}

void CTicketScheduler::FreeAllTickets() {
  for (CTicketsList* list : {&m_ripTickets, &m_printTickets}) {
    for (CTicket* ticket : *list) {
      FreeThread(*ticket, true);
      delete ticket;
    }
    list->Clear();
  }
  m_curRip = nullptr;
  m_curPrint = nullptr;
}
