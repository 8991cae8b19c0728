#include "Uninstaller.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "InstallManifest.h"
#include "JobsFolderCheck.h"
#include "OwnFiles.h"
#include "PathNames.h"
#include "QueueFiles.h"
#include "SupportFolder.h"
#include "printerdesc.h"

namespace {

using varnix::LaunchResult;

// Of a longer list of files that stay, the closing message names this many.
const size_t kFilesNamed = 10;

std::string Bytes(const wxString& text) {
  const wxCharBuffer bytes = text.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

wxString Text(const std::string& bytes) { return wxString(bytes.c_str(), *wxConvFileName); }

// The path without dots and without a final separator, to compare folders.
wxString Plain(const wxString& folder) {
  wxFileName name = wxFileName::DirName(folder);
  name.Normalize(wxPATH_NORM_DOTS);
  return name.GetPath();
}

// The printer list, read as every program reads it; empty on failure.
class PrinterList {
 public:
  explicit PrinterList(const std::string& path) : m_error(printerdesc_read(path.c_str(), &m_list)) {}
  ~PrinterList() { printerdesc_free(&m_list); }
  PrinterList(const PrinterList&) = delete;
  PrinterList& operator=(const PrinterList&) = delete;

  int Error() const { return m_error; }
  const printerdesc_list& Entries() const { return m_list; }
  bool Lists(const char* name) const { return printerdesc_find(&m_list, name) != nullptr; }

 private:
  printerdesc_list m_list{};
  int m_error;
};

// rmprog's exit status while the printer list names printers.
const int kRmprogPrintersRemain = 3;

wxString NotStarted(const std::string& program) {
  return wxString::Format(_("%s (could not be started)"), Text(program));
}

// The line for a program that did not start; none without pkexec, where
// the closing message gives the command for root instead.
void NoteNotStarted(const LaunchResult& result, const std::string& program, CleanOutcome* outcome) {
  if (result.outcome == LaunchResult::Outcome::kNotStarted && !result.pkexecMissing)
    outcome->notRemoved.Add(NotStarted(program));
}

// What a program said on its standard error, a line each.
void AddReasons(const LaunchResult& result, CleanOutcome* outcome) {
  for (const wxString& line : wxSplit(wxString::FromUTF8(result.errorOutput.c_str()), '\n', '\0'))
    if (!line.Strip(wxString::both).empty()) outcome->notRemoved.Add(line);
}

}  // namespace

CleanPlaces CleanPlaces::ForThisProgram() {
  CleanPlaces places;
  places.home = Bytes(wxGetHomeDir());
  places.support = varnix::SupportFolder();
  // The removal programs lie in the program's folder of libraries, which
  // the install places relative to the folder of this program.
  wxFileName helpers = wxFileName::DirName(
      wxPathOnly(wxStandardPaths::Get().GetExecutablePath()) + "/" + VARNIX_HELPERS_FROM_PROGRAM);
  helpers.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  places.helpers = WithSeparator(Bytes(helpers.GetPath()));
  return places;
}

wxString CleanPlaces::SettingsFile() const {
  return Text(WithSeparator(home)) + wxFileConfig::GetLocalFile("VarnixRIP").GetFullName();
}

std::unique_ptr<wxFileConfig> OpenOwnSettings(const CleanPlaces& places) {
  wxLogNull quiet;  // a missing or unreadable file reads as empty
  auto settings = std::make_unique<wxFileConfig>("VarnixRIP", "Tarnwell", places.SettingsFile(),
                                                 wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  settings->SetExpandEnvVars(false);
  return settings;
}

CUninstaller::CUninstaller(CleanPlaces places, varnix::PrivilegedLauncher& launcher)
    : m_places(std::move(places)), m_launcher(launcher) {
  m_places.support = WithSeparator(m_places.support);
  m_places.helpers = WithSeparator(m_places.helpers);
}

CleanOutcome CUninstaller::Remove(const CleanSelection& selection) {
  CleanOutcome outcome;
  if (selection.application || selection.queues) {
    // The queue files go before the program, so that the program's
    // removal finds their folder empty and takes it away too.
    if (!RemovePrinters(&outcome) || (selection.queues && !RemoveQueueFiles(&outcome)) ||
        (selection.application && !RemoveProgram(&outcome))) {
      outcome.notGranted = true;
      return outcome;
    }
  }
  if (selection.jobs) RemoveJobs(&outcome);
  if (selection.configuration) {
    twRemovePlainFile(m_places.SettingsFile(), &outcome.notRemoved);
    twRemoveIpcFolder(m_places.home, &outcome.notRemoved);
  }
  return outcome;
}

LaunchResult CUninstaller::Start(const std::string& program, const std::vector<std::string>& arguments,
                                 CleanOutcome* outcome) {
  if (::access(program.c_str(), X_OK) != 0) return LaunchResult{};
  const LaunchResult result = m_launcher.Run(program, arguments);
  if (result.pkexecMissing) outcome->rootCommands.push_back(varnix::RootCommand(program, arguments));
  return result;
}


bool CUninstaller::RemovePrinters(CleanOutcome* outcome) {
  const std::string listPath = m_places.support + "printerdesc";
  const PrinterList before(listPath);
  if (before.Error()) {
    outcome->notRemoved.Add(wxString::Format("%s (%s)", Text(listPath), wxString(std::strerror(before.Error()))));
    outcome->printersStay = true;  // none can be told apart: all may be there
    return true;
  }
  if (before.Entries().count == 0) return true;
  std::vector<std::string> names;
  for (size_t i = 0; i < before.Entries().count; ++i) names.push_back(before.Entries().entries[i].name);
  const std::string tool = m_places.support + "orvoprnremc";
  const LaunchResult result = Start(tool, names, outcome);
  if (result.outcome == LaunchResult::Outcome::kNotGranted) return false;
  NoteNotStarted(result, tool, outcome);
  if (!result.Succeeded()) AddReasons(result, outcome);

  // What the list still holds stayed. The jobs in the spool folders of the
  // printers that went went with them: orvoprnremc removes them as root,
  // whoever wrote them, and names on standard error what stayed.
  const PrinterList after(listPath);
  for (size_t i = 0; i < before.Entries().count; ++i) {
    const printerdesc_entry& entry = before.Entries().entries[i];
    if (after.Error() || after.Lists(entry.name)) {
      outcome->notRemoved.Add(wxString::Format(_("Printer %s"), wxString::FromUTF8(entry.name)));
      outcome->printersStay = true;
    }
  }
  return true;
}

bool CUninstaller::RemoveQueueFiles(CleanOutcome* outcome) {
  const std::string program = m_places.helpers + "rmqueues";
  const LaunchResult result = Start(program, {}, outcome);
  if (result.outcome == LaunchResult::Outcome::kNotGranted) return false;
  NoteNotStarted(result, program, outcome);
  if (result.Succeeded()) return true;
  // What rmqueues left in the folder, with its reasons; the queue files
  // still there when it said nothing (when it did not run, say).
  const size_t named = outcome->notRemoved.size();
  AddReasons(result, outcome);
  if (outcome->notRemoved.size() == named)
    for (const std::string& name : varnix::removal::QueueFileNames(m_places.support))
      outcome->notRemoved.Add(Text(varnix::removal::QueuesFolder(m_places.support) + "/" + name));
  return true;
}

bool CUninstaller::RemoveProgram(CleanOutcome* outcome) {
  const std::string program = m_places.helpers + "rmprog";
  // A printer that stays needs the filter to print and the tools to be
  // removed later. Without pkexec nothing ran yet: root runs the removal
  // of the printers first, and rmprog checks again.
  if (outcome->printersStay && outcome->rootCommands.empty()) {
    outcome->notRemoved.Add(
        _("The program files: they stay as long as the printers above do, which need them. Uninstall "
          "again once the printers can be removed."));
    return true;
  }
  const LaunchResult result = Start(program, {}, outcome);
  if (result.outcome == LaunchResult::Outcome::kNotGranted) return false;
  if (result.outcome == LaunchResult::Outcome::kNotStarted) {
    NoteNotStarted(result, program, outcome);
    return true;
  }
  if (result.Succeeded()) return true;
  if (result.exitStatus == kRmprogPrintersRemain) {
    AddReasons(result, outcome);
    return true;
  }
  // rmprog keeps the list of installed files when it could not finish.
  varnix::removal::Installation installation;
  const std::string manifest = m_places.support + varnix::removal::kManifestName;
  if (result.exitStatus == 2 || varnix::removal::ReadInstallation(m_places.support, false, &installation) != 0) {
    outcome->notRemoved.Add(wxString::Format(
        _("The program files: their list %s is missing or others may change it."), Text(manifest)));
    return true;
  }
  const std::vector<std::string> left = varnix::removal::FilesLeft(installation);
  for (size_t i = 0; i < left.size() && i < kFilesNamed; ++i) outcome->notRemoved.Add(Text(left[i]));
  if (left.size() > kFilesNamed)
    outcome->notRemoved.Add(wxString::Format(_("... and %zu more program files"), left.size() - kFilesNamed));
  return true;
}

void CUninstaller::RemoveJobs(CleanOutcome* outcome) {
  wxString jobsFolder, logFile;
  {
    const std::unique_ptr<wxFileConfig> settings = OpenOwnSettings(m_places);
    if (settings->HasEntry("/Settings/TempPath")) settings->Read("/Settings/TempPath", &jobsFolder);
    if (settings->HasEntry("/Settings/LogFilename")) settings->Read("/Settings/LogFilename", &logFile);
  }
  const CJobsFolderCheck check(Text(m_places.home), Text(m_places.support));
  twRemoveJobFolders(jobsFolder, check, &outcome->notRemoved);
  twRemovePlainFile(logFile, &outcome->notRemoved);
  const wxString defaultFolder = Text(WithSeparator(m_places.home)) + "VarnixJobs";
  if (jobsFolder.empty() || Plain(jobsFolder) != Plain(defaultFolder))
    twRemoveJobFolders(defaultFolder, check, &outcome->notRemoved);
}
