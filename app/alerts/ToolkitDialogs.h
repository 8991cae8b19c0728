// How the program shows the toolkit's modal dialogs. Every toolkit message
// box (wxMessageBox, wxMessageDialog) is shown as a CMessageBoxDialog: GTK 3
// draws its own message dialog without the icon of its style, and the
// program's box keeps the message, the caption, the buttons, their texts
// and the default button while Escape and its close box refuse. Every
// other dialog (the text prompt, the program's own dialogs) shows its
// standard buttons with the labels of the program's catalogue.
#pragma once
#include <wx/modalhook.h>

class wxMessageDialog;

class CToolkitDialogs : public wxModalDialogHook {
 public:
  // Installs the hook for the life of the program (once).
  static void Install();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  int ShowAsMessageBox(const wxMessageDialog& native);
};
