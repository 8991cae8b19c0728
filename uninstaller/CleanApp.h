// The uninstaller program: one dialog, the removals the user ticked, a
// closing message, and the end; it never enters the toolkit's event loop.
#pragma once
#include <wx/app.h>
#include <wx/intl.h>

class CCleanDialog;
class CUninstaller;
struct CleanOutcome;
struct CleanPlaces;

class CleanApp : public wxApp {
 public:
  ~CleanApp() override;
  // The whole program.
  bool OnInit() override;
  // Ends the program (with status 0) where the event loop would start.
  int OnRun() override;

 private:
  wxLocale m_locale;
};

// Sets the locale up as the main program does, for the dialog's texts: the
// language of its settings ("/Settings/LastPath", 0 for the system's) and
// its catalogue in the support folder's "Language" folder.
void twInitUninstallerTranslations(wxLocale& locale, const CleanPlaces& places);

// How a pass of the uninstaller ended.
enum class CleanEnd {
  kCancelled,      // Cancel or the close box: nothing removed
  kNothingTicked,  // OK with no box ticked: nothing removed, no message
  kRemoved,        // the removals ran and the closing message was shown
};

// Shows the dialog until the user cancels, ticks nothing or the removals
// ran; a refused right shows it again as the user left it. While the
// user's RIP runs, it asks the user to quit it first: nothing is removed
// under a running RIP, and leaving that question shows the dialog again.
// Ends with the closing message, which names what could not be removed.
CleanEnd twRunUninstaller(CCleanDialog& dialog, CUninstaller& uninstaller);

// The closing message's text when something could not be removed: what
// stayed, and without pkexec the commands to run as root; empty when
// everything went.
wxString twClosingMessage(const CleanOutcome& outcome);
