// A message box built as an ordinary dialog: a picture, the message and
// Yes, No, Cancel and OK buttons whose labels the caller can replace. The
// message is shown whole, wrapped and selectable, the box within the
// screen (see CMessageText).
#pragma once

#include <wx/dialog.h>

class wxStaticBitmap;
class CMessageText;
class wxFlexGridSizer;
class wxBoxSizer;

class CUniversalBox : public wxDialog {
 public:
  CUniversalBox();
  CUniversalBox(wxWindow* parent, wxString message, const wxString& caption, long style);

  bool Create(wxWindow* parent, wxString message, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();

  void SetButtonText_Yes(wxString text);
  void SetButtonText_No(wxString text);
  void SetButtonText_Cancel(wxString text);
  void SetButtonText_Ok(wxString text);

  void OnYes(wxCommandEvent& event);
  void OnNo(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  static bool ShowToolTips();
  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);

 private:
  void SetButtonText(int id, const wxString& text);
  void ChooseDefaultAndEscape();

  wxStaticBitmap* m_bitmap = nullptr;
  CMessageText* m_text = nullptr;
  wxFlexGridSizer* m_buttonGrid = nullptr;
  wxString m_yesText;
  wxString m_noText;
  wxString m_cancelText;
  wxString m_okText;
  long m_style = 0;
  wxString m_message;
  wxBoxSizer* m_topSizer = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CUniversalBox);
  wxDECLARE_EVENT_TABLE();
};
