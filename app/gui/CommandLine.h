// The command-line table of the program; a command line poked into the
// running instance has the same form.
#pragma once
#include <wx/cmdline.h>

// Switches "h" (help), "d", "m", "n" (no printer status polling), "q";
// optional parameters "file name or mask" and "queue name".
extern const wxCmdLineEntryDesc cmdLineDesc[];
