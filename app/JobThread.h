// The base of the worker threads that run a ticket's job (rasterising,
// printing, status polling).
#pragma once
#include <memory>

#include <wx/thread.h>

#include "JobLink.h"

// A detached thread bound to a ticket through a shared CJobLink: the ticket
// cancels through the link, and the thread reports its end there as it is
// destroyed, so the owner can wait for it without touching a freed object.
class CJobThread : public wxThread {
public:
  CJobThread() : wxThread(wxTHREAD_DETACHED), m_link(std::make_shared<CJobLink>()) {}
  ~CJobThread() override { m_link->MarkEnded(); }

  std::shared_ptr<CJobLink> GetJobLink() const { return m_link; }

  // May be called from any thread while the ticket lives.
  void AbortJob() { m_link->Cancel(); }

  // A cancel through the link, or the toolkit asking the thread to end
  // (wxThread::Delete); the latter can only be seen on this thread itself.
  bool IsCancelled() { return m_link->IsCancelled() || (This() == this && TestDestroy()); }

private:
  std::shared_ptr<CJobLink> m_link;
};
