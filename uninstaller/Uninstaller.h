// What the uninstaller removes once the user has said what: the printers
// of the printer list, the installed program, the queues, the completed
// jobs, the settings. Without a window: the dialog hands it the ticks and
// shows what it answers.
//
// The privileged steps come first, each started through the privileged
// launcher and waited for: every printer in one run of orvoprnremc (so the
// password is asked once), then rmqueues, then rmprog (last, as it removes
// the tools and the folders the others emptied; not while a printer stays,
// which needs the filter and the tools). A right that is refused stops
// there, before anything of the user's own is touched. The jobs and
// the settings are removed with the user's own rights.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include "PrivilegedLauncher.h"

// The four check boxes of the dialog.
struct CleanSelection {
  bool application = true;
  bool queues = false;
  bool jobs = false;
  bool configuration = false;

  bool Any() const { return application || queues || jobs || configuration; }
};

// Where the uninstaller finds what it removes and the programs it starts.
struct CleanPlaces {
  std::string home;     // the user's home folder
  std::string support;  // the support folder, ending in "/"
  std::string helpers;  // the folder of rmprog and rmqueues, ending in "/"

  // The running program's: the support folder as every program finds it,
  // the removal programs in the program's own folder of libraries.
  static CleanPlaces ForThisProgram();

  // The main program's settings file in the home folder (~/.VarnixRIP).
  wxString SettingsFile() const;
};

// The main program's settings as the user's own file holds them (not the
// machine-wide one), values taken literally (a "$" is no variable). Only
// read: closing it writes nothing.
std::unique_ptr<wxFileConfig> OpenOwnSettings(const CleanPlaces& places);

struct CleanOutcome {
  // A right was refused (the password not given): back to the dialog.
  bool notGranted = false;
  // What could not be removed, a line each for the user.
  wxArrayString notRemoved;
  // Printers of the list that are still there (CUPS kept them or did not
  // answer, or orvoprnremc did not run): the program files stay for them.
  bool printersStay = false;
  // The commands an administrator runs as root, in this order, when pkexec
  // is missing and nothing could be started with administrator rights.
  std::vector<std::string> rootCommands;
};

class CUninstaller {
 public:
  CUninstaller(CleanPlaces places, varnix::PrivilegedLauncher& launcher);

  CleanOutcome Remove(const CleanSelection& selection);

 private:
  // Each answers false when the right was refused.
  bool RemovePrinters(CleanOutcome* outcome);
  bool RemoveQueueFiles(CleanOutcome* outcome);
  bool RemoveProgram(CleanOutcome* outcome);
  void RemoveJobs(CleanOutcome* outcome);

  // Starts a program with administrator rights; one that is not there is
  // not started (pkexec would take it for a refused right). Without pkexec
  // the command goes to the outcome's commands for root instead.
  varnix::LaunchResult Start(const std::string& program, const std::vector<std::string>& arguments,
                             CleanOutcome* outcome);

  CleanPlaces m_places;
  varnix::PrivilegedLauncher& m_launcher;
};
