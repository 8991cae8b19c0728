#include "CleanApp.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "CleanDialog.h"
#include "MessageBoxIcons.h"
#include "Uninstaller.h"

CleanApp::~CleanApp() = default;

bool CleanApp::OnInit() {
  wxInitAllImageHandlers();
  CMessageBoxIcons::Install();
  const CleanPlaces places = CleanPlaces::ForThisProgram();
  twInitUninstallerTranslations(m_locale, places);
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  CUninstaller uninstaller(places, varnix::GetPrivilegedLauncher());
  twRunUninstaller(dialog, uninstaller);
  return true;
}

int CleanApp::OnRun() { return 0; }

void twInitUninstallerTranslations(wxLocale& locale, const CleanPlaces& places) {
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

CleanEnd twRunUninstaller(CCleanDialog& dialog, CUninstaller& uninstaller) {
  for (;;) {
    if (dialog.ShowModal() != wxID_OK) return CleanEnd::kCancelled;
    const CleanSelection selection = dialog.GetSelection();
    if (!selection.Any()) return CleanEnd::kNothingTicked;
    const CleanOutcome outcome = uninstaller.Remove(selection);
    if (outcome.notGranted) continue;
    if (outcome.notRemoved.empty()) {
      wxMessageBox("Selected comonents have been removed", "uninstall", wxOK | wxICON_INFORMATION);
    } else {
      wxMessageBox(_("These could not be removed:") + "\n\n" + wxJoin(outcome.notRemoved, '\n', '\0'),
                   "uninstall", wxOK | wxICON_WARNING);
    }
    return CleanEnd::kRemoved;
  }
}
