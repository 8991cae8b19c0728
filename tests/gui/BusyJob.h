// A rasterising job stand-in for the application tests: it posts status
// texts to the main window until it is cancelled, then ends.
#pragma once
#include <atomic>
#include <memory>

#include "JobLink.h"
#include "JobThread.h"
#include "RipApp.h"
#include "ThreadEvents.h"
#include "Ticket.h"

namespace apptest {

class BusyJob : public CJobThread {
 public:
  explicit BusyJob(wxEvtHandler* target) : m_target(target) {}
  std::atomic<int> posts{0};

 protected:
  ExitCode Entry() override {
    while (!IsCancelled()) {
      PostThreadEvent(m_target, ID_RIP_STATUS_OUT, "Ripping...", 0, nullptr);
      ++posts;
      wxMilliSleep(5);
    }
    return nullptr;
  }

 private:
  wxEvtHandler* m_target;
};

// Runs a busy job as the application's running RIP ticket, posting to the
// target, and waits until it posts. Answers the ticket's job link, or null
// when the thread could not be made.
inline std::shared_ptr<CJobLink> StartBusyRipTicket(wxEvtHandler* target) {
  auto* job = new BusyJob(target);
  if (job->Create() != wxTHREAD_NO_ERROR) {
    delete job;
    return nullptr;
  }
  auto* ticket = new CTicket_RIP;
  ticket->SetThread(job);
  std::shared_ptr<CJobLink> link = ticket->GetJobLink();
  wxGetApp().GetTickets_RIP()->Append(ticket);
  wxGetApp().RunNextTicket_RIP();
  if (wxGetApp().GetCurTicket_RIP() != ticket) return nullptr;
  while (job->posts < 3) wxMilliSleep(5);
  return link;
}

}  // namespace apptest
