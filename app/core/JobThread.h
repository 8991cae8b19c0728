// The base of the worker threads that run a ticket's job (rasterising,
// printing, status polling).
#pragma once
#include <memory>

#include <wx/thread.h>

#include "JobLink.h"

// A joinable thread bound to a ticket through a shared CJobLink: the ticket
// cancels through the link, and the owner that created the thread joins and
// frees it (see FreeStarted).
//
// Joinable, not detached: a detached thread frees itself while it is still
// inside the toolkit (its destructor, the toolkit's thread bookkeeping and
// exit code run after it has reported its end), so an owner that goes on
// once the end is reported, or the toolkit's own clean-up at exit, races
// with that thread. A joined thread has finished all of that when the join
// returns.
class CJobThread : public wxThread {
public:
  CJobThread() : wxThread(wxTHREAD_JOINABLE), m_link(std::make_shared<CJobLink>()) {}
  ~CJobThread() override { m_link->MarkEnded(); }

  std::shared_ptr<CJobLink> GetJobLink() const { return m_link; }

  // May be called from any thread while the ticket lives.
  void AbortJob() { m_link->Cancel(); }

  // A cancel through the link, or the toolkit asking the thread to end
  // (wxThread::Delete); the latter can only be seen on this thread itself.
  bool IsCancelled() { return m_link->IsCancelled() || (This() == this && TestDestroy()); }

  // The owner's end of a thread that has been run: with askToStop the
  // thread is first asked to end through the toolkit (TestDestroy turns
  // true); then its owner waits until it has ended and frees it. Never for
  // a thread that was created and not run: the toolkit's stop request frees
  // such a thread on that thread itself, out of its owner's reach (start it
  // already cancelled instead, and it ends at once).
  static void FreeStarted(wxThread* thread, bool askToStop);

private:
  std::shared_ptr<CJobLink> m_link;
};
