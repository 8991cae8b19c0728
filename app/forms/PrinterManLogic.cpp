/*
 * Turns the wishes of a printer window into tool runs and keeps three records in step: the printer
 * list, the folder history and the base of the folder proposal. Add and Delete both go through
 * Run, which turns a launch result into an outcome the window can show. The list held here is only
 * as fresh as the last Refresh, and Add looks for duplicate names in it, so Refresh has to run
 * before the first Add. The history is loaded by SetHistory and grown by BrowsedFolder; storing it
 * is a separate call, WriteHistorySetting.
 */
#include "PrinterManLogic.h"

#include <algorithm>
#include <memory>

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "AppSettings.h"
#include "PathNames.h"
#include "SpoolManager.h"
#include "printerdesc.h"
#include "queuetools.h"

// The final "/" is needed: FolderProposal appends the printer name directly.
const char* const CPrinterManLogic::kDefaultSpoolBase = "/var/spool/varnixrip/";

namespace {

const char* const kHistoryKey = "/PrinterManager/BrowseItem";

// Numbers start at 1, so the keys run from BrowseItem1 to BrowseItem10.
wxString HistoryKey(size_t n) { return wxString::Format("%s%d", kHistoryKey, static_cast<int>(n)); }

std::string Utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace

// The data is copied, but the launcher is held by reference and must outlive this object.
CPrinterManLogic::CPrinterManLogic(const PrinterManData& data, varnix::PrivilegedLauncher& launcher)
    : m_data(data), m_launcher(launcher) {}

// ---- the printer list ----------------------------------------------------------------

void CPrinterManLogic::Refresh() {
  m_printers = m_data.spools ? m_data.spools->ListPrinters() : CSpoolManager::ReadPrinterList();
}

// Model 3 has no text of its own and falls under "Unknown", as does a negative number.
wxString CPrinterManLogic::ModelText(int model) {
  switch (model) {
    case 0: return _("Varnix 100");
    case 1: return _("Varnix 100i");
    case 2: return _("Varnix 200");
    case 4: return _("Virtual Port");
    default: return _("Unknown");
  }
}

int CPrinterManLogic::InitialModelIndex() const {
  switch (m_data.deviceModelId) {
    case 0x6108:
    case 0x6109: return 1;
    case 0x5103: return 2;
    default: return 0;
  }
}

// ---- folder history and proposal -----------------------------------------------------

wxString CPrinterManLogic::HistoryBaseOf(const wxString& folder) {
  // With a final "/" the first step strips only that separator, without one it strips the last
  // name; hence the two results for "/a/b/c/" and "/a/b/c".
  const wxString base = wxPathOnly(wxPathOnly(folder));
  // An empty base stays empty, because FolderProposal takes that as the sign to use the default
  // base.
  return base.empty() ? base : WithSeparator(base);
}

void CPrinterManLogic::SetHistory(const wxArrayString& folders) {
  m_history.clear();
  for (const wxString& folder : folders) {
    if (folder.empty()) continue;
    m_history.Add(folder);
    // Overwritten on each pass, so the last folder that is not empty wins; when there is none, the
    // earlier base stays.
    m_historyBase = HistoryBaseOf(folder);
  }
}

wxString CPrinterManLogic::FolderProposal(const wxString& printerName) const {
  const wxString base = m_historyBase.empty() ? wxString(kDefaultSpoolBase) : m_historyBase;
  return printerName.empty() ? base : base + printerName + "/";
}

wxString CPrinterManLogic::FolderForName(const wxString& shown, const wxString& printerName) {
  // Text that differs from the last proposal counts as the user's own. After the proposal ".../P/"
  // for "P", typing "P1" changes an untouched field to ".../P1/", while an edited one is returned
  // as it is.
  if (!shown.empty() && shown != m_lastProposal) return shown;
  m_lastProposal = FolderProposal(printerName);
  return m_lastProposal;
}

wxString CPrinterManLogic::BrowsedFolder(const wxString& path) {
  if (!wxFileName::DirExists(path)) return wxString();
  const wxString folder = WithSeparator(path);
  // A known folder is neither added again nor moved to the end, so its age in the history does not
  // change.
  const bool known = std::any_of(m_history.begin(), m_history.end(),
                                 [&](const wxString& item) { return item.IsSameAs(folder, false); });
  if (!known) {
    // New folders go to the end, so index 0 is the oldest.
    if (m_history.size() >= kHistorySize) m_history.RemoveAt(0);
    m_history.Add(folder);
  }
  return folder;
}

wxArrayString CPrinterManLogic::ReadHistorySetting() {
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  wxArrayString folders;
  for (size_t n = 1; n <= kHistorySize; ++n) {
    wxString folder;
    // Missing or empty entries are skipped and the gaps close: entries 1 and 3 give a list of two.
    // The order is kept, since SetHistory takes its base from the last one.
    if (config->Read(HistoryKey(n), &folder) && !folder.empty()) folders.Add(folder);
  }
  return folders;
}

void CPrinterManLogic::WriteHistorySetting(const wxArrayString& folders) {
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  // Old entries go first; otherwise a list of three written over one of five would leave entries 4
  // and 5 behind.
  for (size_t n = 1; n <= kHistorySize; ++n)
    if (config->Exists(HistoryKey(n))) config->DeleteEntry(HistoryKey(n));
  for (size_t i = 0; i < folders.size() && i < kHistorySize; ++i)
    config->Write(HistoryKey(i + 1), folders[i]);
  config->Flush();
}

// ---- adding and removing printers ----------------------------------------------------

PrinterManOutcome CPrinterManLogic::Refusal(const wxString& message) const {
  return {PrinterManOutcome::Kind::kRefused, message};
}

wxString CPrinterManLogic::ToolReason(const varnix::LaunchResult& result, const std::string& tool,
                                      const std::string& rootCommand) {
  // Tested before the general case below, which would match a missing pkexec too and hide the
  // advice on what to do.
  if (result.outcome == varnix::LaunchResult::Outcome::kNotStarted && result.pkexecMissing)
    return _("pkexec, the program that gains administrator rights, is missing (Debian package \"pkexec\", "
             "with a polkit authentication agent on the desktop). Install it, or run this command as root:") +
           "\n\n" + wxString::FromUTF8(rootCommand.c_str());
  if (result.outcome == varnix::LaunchResult::Outcome::kNotStarted)
    return wxString::Format(_("%s could not be started."), wxString::FromUTF8(tool));
  wxString reason = wxString::FromUTF8(result.errorOutput.c_str());
  reason.Trim(true).Trim(false);
  // A negative status means there is no exit code to quote; such a run gets the last text instead.
  if (reason.empty() && result.exitStatus >= 0)
    reason = wxString::Format(_("%s ended with status %d and gave no reason."), wxString::FromUTF8(tool),
                              result.exitStatus);
  if (reason.empty()) reason = wxString::Format(_("%s did not end normally."), wxString::FromUTF8(tool));
  return reason;
}

PrinterManOutcome CPrinterManLogic::Run(const std::string& tool,
                                        const std::vector<std::string>& arguments,
                                        const wxString& failure) {
  // Plain joining, so toolsFolder must end in "/".
  const std::string program = m_data.toolsFolder + tool;
  const varnix::LaunchResult result = m_launcher.Run(program, arguments);
  // The empty message tells the window to stay silent, and nothing is logged.
  if (result.outcome == varnix::LaunchResult::Outcome::kNotGranted)
    return {PrinterManOutcome::Kind::kNotGranted, wxString()};
  if (!result.Succeeded()) {
    // The tool says why on its standard error; the user reads it, the log
    // keeps it.
    const wxString message = failure + "\n\n" + ToolReason(result, tool, varnix::RootCommand(program, arguments));
    // Passed through "%s" because the message holds the tool's own output, in which a percent sign
    // would be read as a format.
    wxLogMessage("%s", message);
    return {PrinterManOutcome::Kind::kFailed, message};
  }
  return {PrinterManOutcome::Kind::kDone, wxString()};
}

PrinterManOutcome CPrinterManLogic::Add(const wxString& name, int model, const wxString& queue,
                                        const wxString& folder) {
  // Each check returns before the tool is started, so a refusal changes nothing. The first one
  // that fails decides the message.
  if (name.empty()) return Refusal(wxString::Format(_("Please specify new %s name."), _("printer")));
  if (!printerdesc_valid_name(Utf8(name).c_str()))
    return Refusal(wxString::Format(
        _("The printer name <%s> is not allowed: it may not contain blanks, control characters "
          "or any of / \\ ? ' \" # @."),
        name));
  // Names that differ only in case count as the same; the message quotes the name as it is listed.
  for (const PrinterInfo& printer : m_printers) {
    const wxString listed = wxString::FromUTF8(printer.name);
    if (listed.IsSameAs(name, false))
      return Refusal(wxString::Format(_("%s with name <%s> already registred!"), _("Printer"), listed));
  }
  if (folder.empty()) return Refusal(wxString::Format(_("Please specify %s folder."), _("printer")));
  if (folder.IsSameAs(m_data.jobsFolder, false))
    return Refusal(_("Printer folder cannot be the same as the rip temp folder."));
  if (queue.empty()) return Refusal(_("Please specify queue name."));
  // The same bytes are checked and handed to the tool, so both see one spelling of the path.
  const std::string folderBytes = Utf8(folder);
  if (!printerdesc_valid_text(folderBytes.c_str(), PRINTERDESC_FOLDER_MAX) ||
      !queuetools_spool_folder_allowed(folderBytes.c_str(), Utf8(m_data.homeFolder).c_str()))
    return Refusal(wxString::Format(_("The folder <%s> cannot hold the jobs of a printer: it must be "
                                      "a full path outside the home folders and the system's folders."),
                                    folder));

  // Set before the run, so the next proposal follows this folder even when the tool fails or the
  // right is not granted: "/srv/spool/P1/" makes "/srv/spool/" the base.
  m_historyBase = HistoryBaseOf(folder);
  PrinterManOutcome outcome = Run("orvoprnaddc", {Utf8(name), std::to_string(model), Utf8(queue), folderBytes},
                                  _("Unable to add printer."));
  if (outcome.kind != PrinterManOutcome::Kind::kDone) return outcome;
  // Reached only after the tool succeeded; a spool registered earlier could belong to a printer
  // that does not exist.
  if (m_data.spools) m_data.spools->AddSpool(name, folder, queue, model, 0);
  Refresh();
  outcome.message = wxString::Format(_("New printer <%s> was created!"), name);
  return outcome;
}

PrinterManOutcome CPrinterManLogic::Delete(const wxString& name) {
  PrinterManOutcome outcome =
      Run("orvoprnremc", {Utf8(name)}, wxString::Format(_("Unable to delete printer <%s>."), name));
  // A failed run goes on, because the tool may have removed the printer before it failed. Without
  // the right nothing ran, so there is nothing to reload.
  if (outcome.kind != PrinterManOutcome::Kind::kDone && outcome.kind != PrinterManOutcome::Kind::kFailed)
    return outcome;
  // The reload must come before the search below, which decides from the new list whether a failed
  // run still removed the printer.
  Refresh();
  const bool listed = std::any_of(m_printers.begin(), m_printers.end(), [&](const PrinterInfo& printer) {
    return wxString::FromUTF8(printer.name).IsSameAs(name, false);
  });
  // A failure that leaves the printer listed keeps its spool. The outcome is returned unchanged,
  // so the user still reads why the tool failed.
  if ((outcome.kind == PrinterManOutcome::Kind::kDone || !listed) && m_data.spools) m_data.spools->RemoveSpool(name);
  return outcome;
}

void CPrinterManLogic::Close() {
  if (m_data.spoolStateAtOpening == 1 && m_data.spools) m_data.spools->ActionStart();
}
