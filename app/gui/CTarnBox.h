// The message box whose button titles the caller can replace ("Retry" and
// "Abort", "Save Changes" and "Discard Changes", ...). It is shown as an
// alert through the alert service, so that a question can be asked from
// any thread.
#pragma once

#include "AlertService.h"

#include <wx/msgdlg.h>

// What a CTarnBox asks: a plain value that any thread may build and ask
// with TarnBoxQuestion::Ask, without making a window object.
struct TarnBoxQuestion {
  TarnBoxQuestion(const wxString& message, const wxString& caption, long style);

  wxString message;
  wxString caption;
  long style;
  wxString yesText;     // translated "Yes" unless replaced
  wxString noText;      // translated "No"
  wxString cancelText;  // translated "Cancel"
  wxString okText;      // translated "OK"

  // Asks and waits: 5103 Yes, 5104 No, 5101 Cancel, 5100 OK; 5101 when the
  // alert cannot be shown.
  int Ask() const;
};

// How a style becomes an alert: its level, its button titles, and the
// answer each response gives (default, alternate, other, cancelled).
struct TarnBoxAlert {
  varnix::AlertRequest request;
  int answers[4];
};
TarnBoxAlert MapTarnBoxQuestion(const TarnBoxQuestion& question);

class CTarnBox : public wxMessageDialog {
 public:
  CTarnBox(wxWindow* parent, const wxString& message, const wxString& caption, long style,
           const wxPoint& pos);

  void SetButtonText_Yes(wxString text);
  void SetButtonText_No(wxString text);
  void SetButtonText_Cancel(wxString text);
  void SetButtonText_Ok(wxString text);

  int ShowModal() override;

  // The question as it stands, for asking it elsewhere.
  TarnBoxQuestion Question() const;

 private:
  long m_style;  // the caller's bits; the base keeps a copy it may adjust
  wxString m_yesText;
  wxString m_noText;
  wxString m_cancelText;
  wxString m_okText;

  wxDECLARE_CLASS(CTarnBox);
};
