// What a job's ticket and its worker thread share.
#pragma once
#include <atomic>

// The ticket asks for a cancel here and the thread reads that request; the
// scheduler notes here that it has started the thread, and the thread
// object notes its own destruction, which its owner performs after joining
// it. Both hold the link through a shared pointer, so it outlives whichever
// of them goes first and the job's state can still be read once the thread
// object is gone.
class CJobLink {
public:
  // Asks the worker to stop; it may be asked from any thread, any time.
  void Cancel() { m_cancelled = true; }
  bool IsCancelled() const { return m_cancelled; }

  // Set by the scheduler once it has started the thread.
  void MarkStarted() { m_started = true; }
  bool HasStarted() const { return m_started; }

  // Set as the thread object is destroyed: the thread has been joined and
  // freed, nothing of it runs any more.
  void MarkEnded() { m_ended = true; }
  bool HasEnded() const { return m_ended; }

  // The end the job came to (its job-control code: done, failed,
  // cancelled), noted by the worker before it reports it, so that the
  // owner knows it also when the report is never handled (shut-down); 0
  // while the job has come to none.
  void SetOutcome(int code) { m_outcome = code; }
  int Outcome() const { return m_outcome; }

private:
  std::atomic<int> m_outcome{0};
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_ended{false};
};
