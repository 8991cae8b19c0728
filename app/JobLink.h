// What a job's ticket and its worker thread share.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

// A detached worker thread frees itself when it ends, so nobody may call into
// it afterwards. The ticket and the thread therefore meet only here: the
// ticket asks for a cancel, the thread reads that request and reports its
// own end. Both hold the link through a shared pointer, so it outlives
// whichever of them goes first.
class CJobLink {
public:
  // Asks the worker to stop; it may be asked from any thread, any time.
  void Cancel() { m_cancelled = true; }
  bool IsCancelled() const { return m_cancelled; }

  // Set by the scheduler once it has started the thread.
  void MarkStarted() { m_started = true; }
  bool HasStarted() const { return m_started; }

  // Called by the thread object as it is destroyed.
  void MarkEnded();
  bool HasEnded() const;
  // Waits until the thread has ended; a negative time-out waits for ever.
  // Returns whether it has ended.
  bool WaitEnded(long timeoutMs = -1) const;

private:
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_started{false};
  mutable std::mutex m_endLock;
  mutable std::condition_variable m_endSignal;
  bool m_ended = false;
};
