// The toolkit's message boxes with their icons. GTK 3 draws its message
// dialog without the icon of its style, so a warning, an error and a
// question look alike; while this hook is installed every toolkit message
// box is shown as the toolkit's generic one instead, which draws the icon
// (the theme's, else the desktop's) and keeps the message, the caption, the
// buttons, their texts and the default button.
#pragma once
#include <wx/modalhook.h>

class wxMessageDialog;

class CMessageBoxIcons : public wxModalDialogHook {
 public:
  // Installs the hook for the life of the program (once).
  static void Install();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  int ShowWithIcon(const wxMessageDialog& native);
};
