#include "AlertService.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "MessageBoxDialog.h"

namespace varnix {

namespace {

std::mutex serviceMutex;
std::shared_ptr<AlertService> installedService;

long IconStyle(AlertLevel level) {
  switch (level) {
    case AlertLevel::Stop:
      return wxICON_ERROR;
    case AlertLevel::Note:
      return wxICON_INFORMATION;
    case AlertLevel::Caution:
      // Every caution alert asks the user something (the message boxes'
      // questions come here).
      return wxICON_QUESTION;
    case AlertLevel::Plain:
      break;
  }
  return wxICON_NONE;
}

// A question on its way from a worker thread to the main thread.
struct PendingAlert {
  std::mutex mutex;
  std::condition_variable answered;
  bool finished = false;
  bool abandoned = false;
  AlertResponse response = eAlertCancelled;
};

thread_local const std::function<bool()>* currentStopCheck = nullptr;

}  // namespace

AlertStopCheck::AlertStopCheck(std::function<bool()> check)
    : check_(std::move(check)), previous_(currentStopCheck) {
  currentStopCheck = &check_;
}

AlertStopCheck::~AlertStopCheck() { currentStopCheck = previous_; }

bool AlertStopRequested() {
  if (currentStopCheck) return (*currentStopCheck)();
  wxThread* self = wxThread::This();
  return self && self->TestDestroy();
}

std::shared_ptr<AlertService> CurrentAlertService() {
  std::lock_guard<std::mutex> lock(serviceMutex);
  if (!installedService) installedService = std::make_shared<WxAlertService>();
  return installedService;
}

void InstallAlertService(std::shared_ptr<AlertService> service) {
  std::lock_guard<std::mutex> lock(serviceMutex);
  installedService = std::move(service);
}

AlertResponse WxAlertService::ShowOnMainThread(const AlertRequest& request) {
  // The default button is the dialog's Yes (or OK) button, the alternate
  // its No button and the other its Cancel button.
  const bool alternate = !request.alternateTitle.empty();
  const bool other = !request.otherTitle.empty();
  long style = wxCENTRE | IconStyle(request.level);
  if (alternate)
    style |= wxYES_NO | (other ? wxCANCEL : 0);
  else
    style |= wxOK | (other ? wxCANCEL : 0);

  CMessageBoxDialog dialog(nullptr, request.message, request.header, style);
  // Escape and the close box dismiss the alert without a button, whichever
  // title the dialog's No button carries.
  dialog.SetRefusal(wxID_CANCEL);
  if (alternate && other)
    dialog.SetYesNoCancelLabels(request.defaultTitle, request.alternateTitle, request.otherTitle);
  else if (alternate)
    dialog.SetYesNoLabels(request.defaultTitle, request.alternateTitle);
  else if (other)
    dialog.SetOKCancelLabels(request.defaultTitle, request.otherTitle);
  else
    dialog.SetOKLabel(request.defaultTitle);

  switch (dialog.ShowModal()) {
    case wxID_YES:
    case wxID_OK:
      return eAlertDefault;
    case wxID_NO:
      return eAlertAlternate;
    case wxID_CANCEL:
      return other ? eAlertOther : eAlertCancelled;
    default:
      return eAlertCancelled;
  }
}

bool WxAlertService::Show(const AlertRequest& request, AlertResponse* response) {
  if (!wxTheApp || !wxTheApp->IsGUI()) return false;
  if (wxIsMainThread()) {
    *response = ShowOnMainThread(request);
    return true;
  }

  auto pending = std::make_shared<PendingAlert>();
  wxTheApp->CallAfter([pending, request] {
    {
      std::lock_guard<std::mutex> lock(pending->mutex);
      if (pending->abandoned) return;
    }
    AlertResponse answer = ShowOnMainThread(request);
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->response = answer;
    pending->finished = true;
    pending->answered.notify_all();
  });

  std::unique_lock<std::mutex> lock(pending->mutex);
  while (!pending->answered.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return pending->finished; })) {
    // A thread that shut-down wants to end must not wait for a user who
    // may never answer.
    if (AlertStopRequested()) {
      pending->abandoned = true;
      return false;
    }
  }
  *response = pending->response;
  return true;
}

}  // namespace varnix
