/*
 * Turns the stored settings into control values once, on construction, and keeps them as the
 * reference against which Accept recognises a changed control. Accept tries the jobs folder first,
 * because a refusal must return before any setter has run.
 */
#include "SettingsForm.h"

#include <algorithm>

namespace {
const int kUnitItems = 2;  // "Inch", "mm"
}

CSettingsForm::CSettingsForm(CAppSettings& settings, int systemLanguage)
    : m_settings(settings),
      m_languages(JoinPath(settings.GetPathSupport(), "Language") + "/"),
      m_jobsFolderCheck(settings.GetHomeFolder(), settings.GetPathSupport()) {
  m_initial.jobsFolder = settings.GetPathTempFiles();
  m_initial.logFilename = settings.GetLogFilename();
  // Stored in bytes, shown in whole kilobytes: 2000000 bytes are 1953 KB and show as 1024. If the
  // field is left at 1024, Accept sees no change and the 2000000 stay.
  m_initial.logSizeKb = std::clamp(settings.GetLogFilenameLength() / 1024, 0, kMaxLogSizeKb);
  const int units = settings.GetMeasureUnits();
  // A stored value outside the two items, such as 5, selects nothing; Accept skips an item of -1.
  m_initial.unitsItem = units >= 0 && units < kUnitItems ? units : -1;
  m_initial.languageItem = m_languages.PreselectedItem(settings.GetLanguage(), systemLanguage);
}

TSettingsAccepted CSettingsForm::Accept(const TSettingsEntries& entries) {
  TSettingsAccepted accepted;
  wxString jobsFolder;
  if (!entries.jobsFolder.empty()) {
    accepted.refusal = m_jobsFolderCheck.Accept(entries.jobsFolder, &jobsFolder);
    if (!accepted.refusal.empty()) return accepted;
    m_settings.SetPathTempFiles(jobsFolder);
  }
  if (entries.logSizeKb != m_initial.logSizeKb)
    m_settings.SetLogFilenameLength(std::clamp(entries.logSizeKb, 0, kMaxLogSizeKb) * 1024);
  if (!entries.logFilename.empty()) m_settings.SetLogFilename(entries.logFilename);
  if (entries.unitsItem >= 0 && entries.unitsItem != m_initial.unitsItem)
    m_settings.SetMeasureUnits(entries.unitsItem);
  const auto& languages = m_languages.Items();
  if (entries.languageItem >= 0 && entries.languageItem < static_cast<int>(languages.size()) &&
      entries.languageItem != m_initial.languageItem) {
    m_settings.SetLanguage(languages[entries.languageItem].id);
    accepted.languageChanged = true;
  }
  return accepted;
}
