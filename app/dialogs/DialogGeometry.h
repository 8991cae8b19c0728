// Stored window geometry of the dialogs, kept on a display.
#pragma once
#include <wx/gdicmn.h>

class wxWindow;

// Sizes and moves window to the stored rectangle. When its title bar would
// lie on no display (a display that has gone, settings from another
// machine), the window is centred on the display of its parent, or on the
// first display, and shrunk to fit it.
void twApplyStoredGeometry(wxWindow* window, const wxRect& stored);

// Whether a window placed at rect can be grabbed by its title bar on one of
// the displays.
bool twIsOnSomeDisplay(const wxRect& rect);
