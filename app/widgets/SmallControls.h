// Small derivations of toolkit controls.
#pragma once
#include <wx/combobox.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

// A text field that selects its whole text when it gets the focus, so a
// typed value replaces the old one (the queue editor's number fields).
class CTarnTextCtrl : public wxTextCtrl {
  wxDECLARE_EVENT_TABLE();

 public:
  CTarnTextCtrl() = default;
  ~CTarnTextCtrl() override = default;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxTextCtrlNameStr);

  void OnSetFocus(wxFocusEvent& event);
};

// A read-only field for a status text that may be longer than the field
// (a job's path, a printer's long state): a text that does not fit is shown
// shortened in its middle, and the whole text is the field's tool tip.
class CStatusField : public wxTextCtrl {
 public:
  CStatusField(wxWindow* parent, wxWindowID id);

  void SetStatus(const wxString& text);
  // The whole text, also where the field shows it shortened.
  const wxString& GetStatus() const { return m_status; }

 private:
  void ShowFitting();
  void OnSize(wxSizeEvent& event);

  wxString m_status;
};

// A combo box whose font is set through the control base class.
class CComboBox : public wxComboBox {
 public:
  CComboBox() = default;
  ~CComboBox() override = default;
  bool SetFont(const wxFont& font) override;
};

// A scrolled window that lays its children out again after each scroll.
class CTarnScrollHelper : public wxScrolledWindow {
  wxDECLARE_EVENT_TABLE();

 public:
  using wxScrolledWindow::wxScrolledWindow;
  ~CTarnScrollHelper() override = default;

  void OnScroll2(wxScrollWinEvent& event);
};
