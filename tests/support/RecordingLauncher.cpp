/*
 * Records each start, then answers it from the queue, else from the standing answer, else as
 * finished with status 0.
 */
#include "RecordingLauncher.h"

#include <utility>

namespace varnix {

RecordingLauncher::RecordingLauncher(Answer answer) : m_answer(std::move(answer)) {}

void RecordingLauncher::Queue(LaunchResult result) { m_queued.push_back(result); }

LaunchResult RecordingLauncher::Finished(int exitStatus, std::string errorOutput) {
  return {LaunchResult::Outcome::kFinished, exitStatus, std::move(errorOutput)};
}

LaunchResult RecordingLauncher::NotGranted() { return {LaunchResult::Outcome::kNotGranted, -1}; }

LaunchResult RecordingLauncher::NotStarted() { return {LaunchResult::Outcome::kNotStarted, -1}; }

LaunchResult RecordingLauncher::Run(const std::string& program,
                                    const std::vector<std::string>& arguments) {
  // Recorded before answering, so queued starts show up in Starts() too, and m_starts.back() below
  // is this very start.
  m_starts.push_back({program, arguments});
  if (!m_queued.empty()) {
    // A copy, because pop_front destroys the queued element.
    const LaunchResult result = m_queued.front();
    m_queued.pop_front();
    return result;
  }
  return m_answer ? m_answer(m_starts.back()) : Finished(0);
}

}  // namespace varnix
