/*
 * Turns a message box style into an alert request, and the alert's response back into a button id.
 * Ask maps the question with MapTarnBoxQuestion, shows the request through the current alert
 * service and uses the response as an index into the answers filled by the same mapping. A title
 * and its answer must therefore be set in pairs.
 */
#include "TarnBoxQuestion.h"

#include <wx/defs.h>
#include <wx/intl.h>

using varnix::AlertLevel;

namespace {

AlertLevel LevelOf(long style) {
  if (style & wxICON_EXCLAMATION) return AlertLevel::Note;
  if (style & wxICON_HAND) return AlertLevel::Stop;
  if (style & wxICON_INFORMATION) return AlertLevel::Note;
  if (style & wxICON_QUESTION) return AlertLevel::Caution;
  return AlertLevel::Plain;
}

}  // namespace

TarnBoxQuestion::TarnBoxQuestion(const wxString& message, const wxString& caption, long style)
    : message(message),
      caption(caption),
      style(style),
      yesText(_("Yes")),
      noText(_("No")),
      cancelText(_("Cancel")),
      okText(_("OK")) {}

TarnBoxAlert MapTarnBoxQuestion(const TarnBoxQuestion& q) {
  TarnBoxAlert alert{};
  alert.request.level = LevelOf(q.style);
  alert.request.header = q.caption;
  alert.request.message = q.message;
  alert.answers[varnix::eAlertDefault] = 0;
  alert.answers[varnix::eAlertAlternate] = 0;
  alert.answers[varnix::eAlertOther] = 0;
  // Set for any style, so a cancelled alert gives wxID_CANCEL even when the question has no Cancel
  // button.
  alert.answers[varnix::eAlertCancelled] = wxID_CANCEL;

  if (q.style & (wxYES | wxNO)) {
    // With wxNO_DEFAULT the No title and wxID_NO move together to the default slot and Yes becomes
    // the alternate, so the response still gives the right id.
    const bool noFirst = (q.style & wxNO_DEFAULT) != 0;
    alert.request.defaultTitle = noFirst ? q.noText : q.yesText;
    alert.answers[varnix::eAlertDefault] = noFirst ? wxID_NO : wxID_YES;
    alert.request.alternateTitle = noFirst ? q.yesText : q.noText;
    alert.answers[varnix::eAlertAlternate] = noFirst ? wxID_YES : wxID_NO;
    if (q.style & wxCANCEL) {
      alert.request.otherTitle = q.cancelText;
      alert.answers[varnix::eAlertOther] = wxID_CANCEL;
    }
  } else {
    alert.request.defaultTitle = q.okText;
    alert.answers[varnix::eAlertDefault] = wxID_OK;
    // Without Yes and No, Cancel takes the alternate slot; beside them it takes the third.
    if (q.style & wxCANCEL) {
      alert.request.alternateTitle = q.cancelText;
      alert.answers[varnix::eAlertAlternate] = wxID_CANCEL;
    }
  }
  return alert;
}

int TarnBoxQuestion::Ask() const {
  TarnBoxAlert alert = MapTarnBoxQuestion(*this);
  varnix::AlertResponse response = varnix::eAlertCancelled;
  // An alert that cannot be shown counts as Cancel, silently.
  if (!varnix::CurrentAlertService()->Show(alert.request, &response)) return wxID_CANCEL;
  return alert.answers[response];
}
