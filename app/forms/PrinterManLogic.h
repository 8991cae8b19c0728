// What the printer manager does, without a window: the list of device print
// queues from the printer list, the spool-folder proposal and history, the
// checks of a new printer, starting orvoprnaddc and orvoprnremc with
// administrator rights and keeping the spool manager in step with what they
// did. The dialog (CPrinterManDialog) is a thin window over it.
#pragma once
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "PrinterInfo.h"
#include "PrivilegedLauncher.h"

class CSpoolManager;

// What the dialog is handed by its caller.
struct PrinterManData {
  wxArrayString queueNames;  // the loaded queues, in the application's order
  wxString currentQueue;     // the application's current queue; empty: none
  int deviceModelId = 0;     // USB product id of the connected device; 0: none
  wxString jobsFolder;       // the jobs folder ("/Settings/TempPath")
  wxString homeFolder;       // the user's home folder, where no spool folder may be
  int spoolStateAtOpening = 0;      // 1 when spooling was running
  CSpoolManager* spools = nullptr;  // the application's spool manager
  std::string toolsFolder;          // where orvoprnaddc and orvoprnremc lie, ending in "/"
};

// The end of an Add or Delete, for the window to show.
struct PrinterManOutcome {
  enum class Kind {
    kRefused,     // a check failed: message (error icon); nothing started
    kNotGranted,  // the administrator right was not given: say nothing
    kFailed,      // the tool could not start or failed: message with its reason (error icon)
    kDone,        // message (information icon) when not empty
  };
  Kind kind = Kind::kRefused;
  wxString message;
};

class CPrinterManLogic {
 public:
  // The most folders the history keeps.
  static constexpr size_t kHistorySize = 10;
  // The base of the folder proposal while the history is empty.
  static const char* const kDefaultSpoolBase;

  CPrinterManLogic(const PrinterManData& data, varnix::PrivilegedLauncher& launcher);

  const PrinterManData& Data() const { return m_data; }

  // ---- the printer list
  // Reads the printer list once into the records.
  void Refresh();
  const std::vector<PrinterInfo>& Printers() const { return m_printers; }
  // "Varnix 100", "Varnix 100i", "Varnix 200", "Virtual Port" (4) or
  // "Unknown", translated.
  static wxString ModelText(int model);

  // ---- the model choice: 1 for 0x6108 and 0x6109, 2 for 0x5103, else 0.
  int InitialModelIndex() const;

  // ---- folder history and proposal
  // The parent of a folder's parent with a final "/" ("/a/b/c/" and
  // "/a/b/c" give "/a/b/" and "/a/"); empty when there is none.
  static wxString HistoryBaseOf(const wxString& folder);
  // Takes the folder history as stored; the last folder sets the base.
  void SetHistory(const wxArrayString& folders);
  const wxArrayString& History() const { return m_history; }
  const wxString& HistoryBase() const { return m_historyBase; }
  // The proposal for a printer name: the base, the name and "/"; the base
  // alone while there is no name.
  wxString FolderProposal(const wxString& printerName) const;
  // The folder field's text once the printer name reads printerName: the
  // proposal for it while the field shows the proposal made last (or
  // nothing), so that the folder follows the name as it is typed; a folder
  // the user typed or chose stays.
  wxString FolderForName(const wxString& shown, const wxString& printerName);
  // A folder chosen with Browse: when it exists, the path with a final "/",
  // added to the history unless there (case aside), dropping the oldest
  // beyond ten. Empty when no such folder exists.
  wxString BrowsedFolder(const wxString& path);

  // ---- the settings of the dialog ("/PrinterManager/...")
  static wxArrayString ReadHistorySetting();
  static void WriteHistorySetting(const wxArrayString& folders);

  // ---- adding and removing printers
  // Checks the new printer, starts orvoprnaddc and, when it succeeded,
  // registers the printer's spool (not started) and reloads the list.
  PrinterManOutcome Add(const wxString& name, int model, const wxString& queue,
                        const wxString& folder);
  // Starts orvoprnremc for a listed printer, reloads the list and, when it
  // succeeded, removes the printer's spool; a tool that failed after the
  // printer went (jobs stayed in its spool folder) removes it too.
  PrinterManOutcome Delete(const wxString& name);
  // Restarts the spool watchers when spooling was running at opening.
  void Close();

  // Why a tool failed, for the user: what it wrote on standard error, or
  // that it could not start or gave no reason; without pkexec, that it is
  // missing and the command (rootCommand) to run as root instead.
  static wxString ToolReason(const varnix::LaunchResult& result, const std::string& tool,
                             const std::string& rootCommand);

 private:
  PrinterManOutcome Refusal(const wxString& message) const;
  PrinterManOutcome Run(const std::string& tool, const std::vector<std::string>& arguments,
                        const wxString& failure);

  PrinterManData m_data;
  varnix::PrivilegedLauncher& m_launcher;
  std::vector<PrinterInfo> m_printers;
  wxArrayString m_history;
  wxString m_historyBase;
  wxString m_lastProposal;
};
