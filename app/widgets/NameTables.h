// Read-only name tables shared by the windows. They are filled before any
// translation catalogue is loaded, so they hold the English words; windows
// pass them through the translation lookup when they show them.
#pragma once
#include <wx/string.h>

// Print rules of a separation, by rule index 0, 1, 2.
extern const wxString TPrintSepType[3];          // "Yes", "No", "Not Blank"
// Column headers of the separation grid.
extern const char* const pchSeparationsHeaders[3];  // "Ink Name", "Print", "Angle"
// Columns of the main window's Tasks List, in insertion order.
extern const char* const pchJobsListColNames[5];
// Columns of the printer manager's list.
extern const char* const pchPrintersManListColNames[4];
