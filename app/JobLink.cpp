/*
 * Records a worker's end under a mutex and wakes the threads waiting for it.
 */
#include "JobLink.h"

#include <chrono>

void CJobLink::MarkEnded() {
  {
    std::lock_guard<std::mutex> lock(m_endLock);
    m_ended = true;
  }
  m_endSignal.notify_all();
}

bool CJobLink::HasEnded() const {
  std::lock_guard<std::mutex> lock(m_endLock);
  return m_ended;
}

bool CJobLink::WaitEnded(long timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_endLock);
  if (timeoutMs < 0) {
    m_endSignal.wait(lock, [this] { return m_ended; });
    return true;
  }
  // The predicate is tested before sleeping, so an end reported earlier returns at once and a
  // time-out of 0 just polls.
  return m_endSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_ended; });
}
