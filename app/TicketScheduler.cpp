#include "TicketScheduler.h"

#include <chrono>

#include <wx/log.h>

CTicketScheduler::~CTicketScheduler() {
  FreeAllTickets();
  delete m_scanTicket;
}

int CTicketScheduler::RunNext(CTicketsList& list, CTicket*& running) {
  if (running) {
    list.DeleteObject(running);
    delete running;
    running = nullptr;
  }
  if (list.IsEmpty()) return 0;
  CTicket* next = list.GetFirst()->GetData();
  wxThread* thread = next ? next->GetThread() : nullptr;
  if (!thread) return 0;
  running = next;
  if (auto link = next->GetJobLink()) link->MarkStarted();
  if (thread->Run() != wxTHREAD_NO_ERROR)
    wxLogError("Unable to start the worker thread of a job.");
  return 0;
}

int CTicketScheduler::RunNextTicket_RIP() { return RunNext(m_ripTickets, m_curRip); }

int CTicketScheduler::RunNextTicket_PRINT() {
  RunNext(m_printTickets, m_curPrint);
  if (!m_curPrint) RunNextTicket_SCAN();
  return 0;
}

int CTicketScheduler::RunNextTicket_SCAN() {
  if (!m_scanTicket || !m_scanTicket->GetThread()) return 1;
  auto link = m_scanTicket->GetJobLink();
  // The status thread runs until it is deleted and nothing pauses it, so
  // the only thing left to do is its first start.
  if (link && link->HasStarted()) return 1;
  wxThread* thread = m_scanTicket->GetThread();
  if (!link && thread->IsRunning()) return 1;
  if (link) link->MarkStarted();
  if (thread->Run() != wxTHREAD_NO_ERROR)
    wxLogError("Unable to start the printer status thread.");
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
  wxThread* thread = m_scanTicket->GetThread();
  auto link = m_scanTicket->GetJobLink();
  if (thread) {
    if (link && link->HasStarted()) {
      // A running detached thread may end and free itself at any moment, so
      // it is stopped through the link only and never touched again
      // (wxThread::Delete would call into it after it may have gone).
      link->Cancel();
      link->WaitEnded();
    } else if (!link || !link->HasEnded()) {
      // Never ran: the toolkit frees it without running it.
      thread->Delete();
      if (link) link->WaitEnded();
    }
    m_scanTicket->SetThread(nullptr);
  }
  delete m_scanTicket;
  m_scanTicket = nullptr;
  return 1;
}

void CTicketScheduler::CancelAll(CTicketsList& list, CTicket* running) {
  for (CTicket* ticket : list) {
    wxThread* thread = ticket->GetThread();
    if (!thread) continue;
    auto link = ticket->GetJobLink();
    if (link) link->Cancel();
    if (ticket != running && !(link && link->HasStarted())) {
      // Never run: the toolkit frees it without running it.
      thread->Delete();
    }
  }
}

bool CTicketScheduler::WaitAll(CTicketsList& list, long timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  bool allEnded = true;
  for (CTicket* ticket : list) {
    auto link = ticket->GetJobLink();
    if (!link || !ticket->GetThread()) continue;
    long left = -1;
    if (timeoutMs >= 0) {
      auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      left = remaining.count() > 0 ? static_cast<long>(remaining.count()) : 0;
    }
    if (link->WaitEnded(left))
      ticket->SetThread(nullptr);
    else
      allEnded = false;
  }
  return allEnded;
}

bool CTicketScheduler::StopAllTickets(long timeoutMs) {
  CancelAll(m_ripTickets, m_curRip);
  CancelAll(m_printTickets, m_curPrint);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool ended = WaitAll(m_ripTickets, timeoutMs);
  long left = timeoutMs;
  if (timeoutMs >= 0) {
    long spent = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    left = spent < timeoutMs ? timeoutMs - spent : 0;
  }
  return WaitAll(m_printTickets, left) && ended;
}

void CTicketScheduler::FreeAllTickets() {
  for (CTicketsList* list : {&m_ripTickets, &m_printTickets}) {
    for (CTicket* ticket : *list) delete ticket;
    list->Clear();
  }
  m_curRip = nullptr;
  m_curPrint = nullptr;
}
