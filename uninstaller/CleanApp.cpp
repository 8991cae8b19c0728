/*
 * Carries the whole uninstall through inside the toolkit's start-up call. The language of the
 * texts is set first, then a dialog and a remover live on OnInit's stack while a loop hands the
 * ticks from one to the other and turns the outcome into the closing message. A running RIP that
 * the user does not quit, or a refused right, leads back to the same dialog object, which is why
 * its ticks survive.
 */
#include "CleanApp.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "CleanDialog.h"
#include "RipInstance.h"
#include "ToolkitDialogs.h"
#include "Uninstaller.h"

CleanApp::~CleanApp() = default;

bool CleanApp::OnInit() {
  wxInitAllImageHandlers();
  CToolkitDialogs::Install();
  const CleanPlaces places = CleanPlaces::ForThisProgram();
  // Must come before the dialog is built, whose constructor already looks up its labels in the
  // catalogue.
  twInitUninstallerTranslations(m_locale, places);
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  CUninstaller uninstaller(places, varnix::GetPrivilegedLauncher());
  twRunUninstaller(dialog, uninstaller);
  // True after a cancel too: on false the toolkit would skip OnRun and end with an error status.
  return true;
}

int CleanApp::OnRun() { return 0; }

void twInitUninstallerTranslations(wxLocale& locale, const CleanPlaces& places) {
  // The lookup prefix has to be registered before AddCatalog searches for the catalogue.
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(
      wxFileName(wxString(places.support.c_str(), *wxConvFileName), "Language").GetFullPath());
  long language = wxLANGUAGE_DEFAULT;
  OpenOwnSettings(places)->Read("/Settings/LastPath", &language, wxLANGUAGE_DEFAULT);
  {
    wxLogNull quiet;  // a system without that locale still gets our texts
    locale.Init(language == 0 ? wxLANGUAGE_DEFAULT : static_cast<int>(language), wxLOCALE_LOAD_DEFAULT);
  }
  locale.AddCatalog("VarnixRIP");
}

namespace {

// Asks the user to quit the running RIP until it has ended; false when the
// user leaves the question (Cancel, Escape, the close box).
bool RipHasEnded() {
  while (varnix::IsRipRunning()) {
    wxMessageDialog question(nullptr,
                             _("VarnixRIP is running. Quit it first: the uninstaller removes files that it "
                               "uses.\n\nQuit VarnixRIP, then press Try Again."),
                             "uninstall", wxOK | wxCANCEL | wxICON_WARNING);
    question.SetOKCancelLabels(_("Try Again"), wxID_CANCEL);
    if (question.ShowModal() != wxID_OK) return false;
  }
  return true;
}

}  // namespace

wxString twClosingMessage(const CleanOutcome& outcome) {
  wxString text;
  // With '\0' as its escape character wxJoin adds no backslashes, so the entries show as they are.
  // Both parts of the message may appear, with a blank line between them.
  if (!outcome.notRemoved.empty())
    text = _("These could not be removed:") + "\n\n" + wxJoin(outcome.notRemoved, '\n', '\0');
  if (!outcome.rootCommands.empty()) {
    if (!text.empty()) text += "\n\n";
    text += _("pkexec, the program that gains administrator rights, is missing (Debian package \"pkexec\", "
              "with a polkit authentication agent on the desktop). Install it and uninstall again, or run "
              "these commands as root, in this order:");
    text += "\n";
    for (const std::string& command : outcome.rootCommands) text += "\n" + wxString::FromUTF8(command.c_str());
  }
  return text;
}

CleanEnd twRunUninstaller(CCleanDialog& dialog, CUninstaller& uninstaller) {
  for (;;) {
    if (dialog.ShowModal() != wxID_OK) return CleanEnd::kCancelled;
    const CleanSelection selection = dialog.GetSelection();
    if (!selection.Any()) return CleanEnd::kNothingTicked;
    // Asked after each OK that has a tick, since the RIP may have been started while the dialog
    // was open.
    if (!RipHasEnded()) continue;
    const CleanOutcome outcome = uninstaller.Remove(selection);
    if (outcome.notGranted) continue;
    const wxString closing = twClosingMessage(outcome);
    if (closing.empty()) {
      wxMessageBox("Selected comonents have been removed", "uninstall", wxOK | wxICON_INFORMATION);
    } else {
      wxMessageBox(closing, "uninstall", wxOK | wxICON_WARNING);
    }
    return CleanEnd::kRemoved;
  }
}
