// A launcher for tests: records what would be started with administrator
// rights and answers from a script (or hands the start on to another
// launcher, to run the tools for real).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "PrivilegedLauncher.h"

namespace varnix {

class RecordingLauncher : public PrivilegedLauncher {
 public:
  struct Start {
    std::string program;
    std::vector<std::string> arguments;
  };
  using Answer = std::function<LaunchResult(const Start&)>;

  // Without an answer every start finishes with exit status 0.
  explicit RecordingLauncher(Answer answer = nullptr);

  // The next starts end so, in order, before the standing answer is used.
  void Queue(LaunchResult result);
  static LaunchResult Finished(int exitStatus, std::string errorOutput = std::string());
  static LaunchResult NotGranted();
  static LaunchResult NotStarted();

  LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) override;

  const std::vector<Start>& Starts() const { return m_starts; }

 private:
  Answer m_answer;
  std::deque<LaunchResult> m_queued;
  std::vector<Start> m_starts;
};

}  // namespace varnix
