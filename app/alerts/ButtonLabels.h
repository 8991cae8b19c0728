// The labels of standard buttons (OK, Cancel, Yes, No) in the program's
// language. GTK draws a button whose label is the standard one for its id
// as its own stock item, translated for the system's locale rather than by
// the program's catalogue: a German session on a system without a German
// locale (or one whose language was chosen in the settings) would show
// "Cancel". These give such a button its label as plain text.
#pragma once

#include <wx/string.h>

class wxButton;
class wxWindow;

// Shows the label as the button's text, whatever its id.
void SetPlainButtonLabel(wxButton* button, const wxString& label);

// Shows the label of every standard button below the window as plain
// text (not below other top-level windows).
void ShowPlainButtonLabels(wxWindow* window);
