/*
 * Answers alerts from a queue of scripted answers, then from the answerer, and with a default
 * Answer when neither is there. One mutex guards the script, the answerer and the list of
 * requests, so a test may read or extend them while another thread is in Show.
 */
#include "ScriptedAlertService.h"

#include <chrono>
#include <thread>

namespace varnix {

void ScriptedAlertService::Script(std::vector<Answer> answers) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.insert(script_.end(), answers.begin(), answers.end());
}

void ScriptedAlertService::SetAnswerer(std::function<Answer(const AlertRequest&)> answerer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerer_ = std::move(answerer);
}

bool ScriptedAlertService::Show(const AlertRequest& request, AlertResponse* response) {
  Answer answer;
  std::function<Answer(const AlertRequest&)> answerer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(request);
    if (!script_.empty()) {
      answer = script_.front();
      script_.pop_front();
    } else {
      answerer = answerer_;
    }
  }
  // Called on a copy and outside the lock, so the answerer may itself call Asked() or Script()
  // without deadlocking.
  if (answerer) answer = answerer(request);
  if (answer.never) {
    while (!AlertStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait ends only on a stop request, and the response stays unwritten.
    return false;
  }
  if (answer.shown) *response = answer.response;
  return answer.shown;
}

std::vector<AlertRequest> ScriptedAlertService::Asked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

size_t ScriptedAlertService::AskedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_.size();
}

}  // namespace varnix
