// The uninstaller: the toolkit's entry creates the one CleanApp and runs it.
#include "CleanApp.h"

wxIMPLEMENT_APP(CleanApp);
