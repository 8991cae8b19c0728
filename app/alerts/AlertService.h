// The one way the program puts a question to the user: a blocking alert
// with a header, a message and up to three titled buttons, which any
// thread may ask. On the main thread it is a wx message dialog; a worker
// thread hands its question to the main thread and waits for the answer,
// never making a window itself. Tests install a scripted answerer.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

namespace varnix {

enum class AlertLevel { Stop = 0, Note = 1, Caution = 2, Plain = 3 };

// Which button ended the alert.
enum AlertResponse {
  eAlertDefault = 0,
  eAlertAlternate = 1,
  eAlertOther = 2,
  eAlertCancelled = 3,  // dismissed without a button
};

struct AlertRequest {
  AlertLevel level = AlertLevel::Plain;
  wxString header;
  wxString message;
  wxString defaultTitle;    // always shown
  wxString alternateTitle;  // empty: no alternate button
  wxString otherTitle;      // empty: no other button
};

class AlertService {
 public:
  virtual ~AlertService() = default;
  // Shows the alert and waits for the answer. False when it could not be
  // shown (or the asking thread was told to stop while it waited).
  virtual bool Show(const AlertRequest& request, AlertResponse* response) = 0;
};

// Lets the current thread stop waiting for an answer: while it waits, the
// check runs every 100 ms and the question ends unanswered once it holds.
// Without a check, a wx thread stops waiting when it is asked to end
// (wxThread::TestDestroy). Scoped to the lifetime of the object.
class AlertStopCheck {
 public:
  explicit AlertStopCheck(std::function<bool()> check);
  ~AlertStopCheck();
  AlertStopCheck(const AlertStopCheck&) = delete;
  AlertStopCheck& operator=(const AlertStopCheck&) = delete;

 private:
  std::function<bool()> check_;
  const std::function<bool()>* previous_;
};

// Whether the current thread has been told to stop waiting for answers.
bool AlertStopRequested();

// The service questions go to: the wx one unless another was installed.
std::shared_ptr<AlertService> CurrentAlertService();
void InstallAlertService(std::shared_ptr<AlertService> service);

// The wx service: a message dialog on the main thread; from a worker
// thread the question goes to the main thread with CallAfter and the thread
// waits for the answer, giving up when AlertStopRequested() turns true, so
// that shut-down can end it.
class WxAlertService : public AlertService {
 public:
  bool Show(const AlertRequest& request, AlertResponse* response) override;
  // The dialog part; main thread only.
  static AlertResponse ShowOnMainThread(const AlertRequest& request);
};

}  // namespace varnix
