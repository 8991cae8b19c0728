#include "JobThread.h"

void CJobThread::FreeStarted(wxThread* thread, bool askToStop) {
  if (!thread) return;
  // Delete() on a joinable thread sets the stop request and joins it when
  // it still runs; on one that has already ended it does nothing, which the
  // Wait() below covers (a second join is no join).
  if (askToStop) thread->Delete();
  thread->Wait();
  delete thread;
}
