// An alert service for tests: answers each question from a script (or a
// function) and remembers every question it was asked.
#pragma once

#include "AlertService.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace varnix {

class ScriptedAlertService : public AlertService {
 public:
  // One scripted answer: the response, a failure to show the alert, or no
  // answer at all until the asking thread is told to stop waiting.
  struct Answer {
    bool shown = true;
    AlertResponse response = eAlertDefault;
    bool never = false;
  };
  static Answer Respond(AlertResponse response) { return {true, response, false}; }
  static Answer Fail() { return {false, eAlertCancelled, false}; }
  static Answer Never() { return {false, eAlertCancelled, true}; }

  void Script(std::vector<Answer> answers);
  // Answers every unscripted question; it may act on the test's behalf
  // (clear a device alarm) before answering. Default: the default button.
  void SetAnswerer(std::function<Answer(const AlertRequest&)> answerer);

  bool Show(const AlertRequest& request, AlertResponse* response) override;

  std::vector<AlertRequest> Asked() const;
  size_t AskedCount() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Answer> script_;
  std::function<Answer(const AlertRequest&)> answerer_;
  std::vector<AlertRequest> asked_;
};

}  // namespace varnix
