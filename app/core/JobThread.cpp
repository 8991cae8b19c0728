#include "JobThread.h"

void CJobThread::FreeStarted(wxThread* thread, bool askToStop) {
  if (!thread) return;
  // Delete() on a joinable thread sets the stop request and joins it when
  // it still runs; on one that has already ended it does nothing, which the
  // Wait() below covers (a second join is no join).
  if (askToStop) {
    // The toolkit's Delete() resumes a paused thread without the lock that
    // the thread's own look at its stop request holds: a thread caught
    // between reading "paused" and waiting would wait for good, and its
    // owner join it for good (seen with spool watchers that the Printers
    // Manager paused). Resume() takes that lock.
    if (thread->IsPaused()) thread->Resume();
    thread->Delete();
  }
  thread->Wait();
  delete thread;
}
