// The text of a message box: read-only, with the box's background and no
// frame, so that it reads as a label, yet the user may select and copy it
// (a command the box tells to run as root, a path). It wraps at a
// readable width, grows wider for a word that needs it (a path, a long
// command word) and fits the box to the screen it is shown on: never
// wider or taller than that screen, the text scrolling when it is still
// too long. Nothing of a message is ever cut.
#pragma once

#include <wx/textctrl.h>

class CMessageText : public wxTextCtrl {
 public:
  CMessageText(wxWindow* box, wxWindowID id, const wxString& text);

  // Sizes the text, then the box whose sizer holds it: the box fits its
  // contents, at least one and a half times as wide as high, and lies
  // within the screen of its parent (or the first screen), centred.
  void FitBox();

 private:
  // The size the text takes within `room`.
  wxSize SizeWithin(const wxSize& room) const;
  // What the box needs besides the text, across and down.
  wxSize BoxBesidesText();
  int TextWidth(const wxString& text) const;
  // How many lines the text takes wrapped at width: at spaces, and a word
  // wider than that by characters. The toolkit may break at more places
  // (after a hyphen or a slash), so it never needs more lines than this.
  int LinesAt(int width) const;
  int LinesOfParagraph(const wxString& paragraph, int width) const;
  // The lines a word wider than the width is broken into, by characters;
  // `rest` gets the part on the last line.
  int LinesOfLongWord(const wxString& word, int width, wxString* rest) const;
};
