// The message box the program shows for every question and notice: the
// toolkit's generic message box, which draws the icon of its style, with
// the program's rules for the keyboard and the close box. Escape and the
// close box give the refusing answer: Cancel where the box has a Cancel
// button, else No, else OK. (The toolkit's own box turns Escape into Yes
// when a Yes/No question has no Cancel button, and ignores its close box.)
// Return presses the default button of the style: No with wxNO_DEFAULT,
// Cancel with wxCANCEL_DEFAULT, else Yes or OK. Every button shows its
// label from the program's catalogue. The message (and an extended message
// below it) is shown whole at any screen size: wrapped, selectable, the box
// within the screen (see CMessageText).
#pragma once

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

class CMessageBoxDialog : public wxGenericMessageDialog {
 public:
  CMessageBoxDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style);

  // What Escape and the close box answer instead of the style's refusal.
  void SetRefusal(int id) { m_refusal = id; }
  int GetRefusal() const { return m_refusal; }

  // The refusing answer of a style: wxID_CANCEL, wxID_NO or wxID_OK.
  static int RefusalOf(long style);

  int ShowModal() override;

 private:
  // The box in place of the toolkit's, whose message lines are labels that
  // neither wrap nor stay within the screen.
  void Build();
  wxSizer* MakeButtons();

  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnInitDialog(wxInitDialogEvent& event);

  int m_refusal;
  bool m_built = false;
};
