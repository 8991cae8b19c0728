// What the settings dialog does without its window: the values its
// controls start with, and what accepting the controls' values writes into
// the application's settings.
#pragma once
#include <wx/string.h>

#include "AppSettings.h"
#include "JobsFolderCheck.h"
#include "LanguageList.h"

// What the controls hold.
struct TSettingsEntries {
  wxString jobsFolder;
  wxString logFilename;
  int logSizeKb = 0;
  int unitsItem = -1;     // 0 inches, 1 millimetres; -1 nothing chosen
  int languageItem = -1;  // an item of the language list; -1 nothing chosen
};

// The outcome of accepting.
struct TSettingsAccepted {
  // Empty when the values were written; otherwise why nothing was written.
  wxString refusal;
  // The user-interface language changed; it applies from the next start.
  bool languageChanged = false;
};

class CSettingsForm {
 public:
  // The log size field's range, in kilobytes.
  static constexpr int kMaxLogSizeKb = 1024;

  // systemLanguage: the toolkit's identifier of the system's language,
  // which a stored 0 stands for.
  CSettingsForm(CAppSettings& settings, int systemLanguage);

  const CLanguageList& Languages() const { return m_languages; }

  // The values the controls show when the dialog opens.
  const TSettingsEntries& Initial() const { return m_initial; }

  // Writes the entries into the settings. A jobs folder that may not be
  // used, or cannot be made, writes nothing at all. An empty jobs folder or
  // log file name keeps the one before; the log size limit, the units and
  // the language are written only when their control was changed, so a
  // stored value that the control cannot show survives.
  TSettingsAccepted Accept(const TSettingsEntries& entries);

 private:
  CAppSettings& m_settings;
  CLanguageList m_languages;
  CJobsFolderCheck m_jobsFolderCheck;
  TSettingsEntries m_initial;
};
