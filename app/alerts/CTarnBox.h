// The message box whose button titles the caller can replace ("Retry" and
// "Abort", "Save Changes" and "Discard Changes", ...). It is shown as an
// alert through the alert service, so that a question can be asked from
// any thread.
#pragma once

#include "TarnBoxQuestion.h"

#include <wx/msgdlg.h>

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
