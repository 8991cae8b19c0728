/*
 * Loads the program's settings from a config object, holds them in memory and writes them back.
 * InitPaths must run before ReadSettings: it sets the log file and jobs folder that ReadSettings
 * then uses as defaults, and in the other order it would overwrite the stored values. The jobs
 * folder is reached through a locked getter and setter, even inside this class.
 */
#include "AppSettings.h"

#include <climits>

#include <wx/utils.h>

#include "PathNames.h"
#include "SupportFolder.h"

namespace {

const wxString kThemeDefault = "Resources/default-theme.zip";

// An integer setting; a missing key, or one that is not a number within the
// range of int, yields the default.
int ReadInt(wxConfigBase& config, const wxString& key, int defaultValue) {
  wxString text;
  if (!config.Read(key, &text)) return defaultValue;
  long value = 0;
  // Trim changes text in place, and ToLong demands that the whole string is a number: " 12 " gives
  // 12, "12abc" the default. 3000000000 also gives the default, being above INT_MAX.
  if (!text.Trim(true).Trim(false).ToLong(&value) || value < INT_MIN || value > INT_MAX)
    return defaultValue;
  return static_cast<int>(value);
}

}  // namespace

std::unique_ptr<wxFileConfig> OpenSettingsFile() {
  auto config = std::make_unique<wxFileConfig>("VarnixRIP", "Tarnwell");
  // Values are stored literally: a "$" in a folder name is not a variable.
  config->SetExpandEnvVars(false);
  return config;
}

wxString JoinPath(const wxString& left, const wxString& right) {
  // An empty left part adds no "/", so a relative right part does not become absolute. "/a" and
  // "b" give "/a/b", as do "/a/" and "b".
  if (left.empty() || left.EndsWith("/")) return left + right;
  return left + "/" + right;
}

CAppSettings::CAppSettings() = default;

void CAppSettings::ReadDebugSwitches(wxConfigBase& config) {
  m_singleInstanceCheck = ReadInt(config, "/DEBUG/EnableSingleInstanceCheck", 1) != 0;
  m_scanThreadEnabled = ReadInt(config, "/DEBUG/EnablePrinterScanThread", 1) != 0;
}

void CAppSettings::InitPaths(wxConfigBase& config, const wxString& home) {
  // Comes first, because the jobs folder and the log file below are built from m_home.
  m_home = WithSeparator(home.empty() ? wxGetHomeDir() : home);
  m_pathSupport = wxString::FromUTF8(varnix::SupportFolder());
  m_pathFramework = "/Library/Frameworks/orvoGhostscript.framework/";
  m_currentTheme = JoinPath(m_pathSupport, config.Read("/Settings/Theme", kThemeDefault));
  SetPathTempFiles(JoinPath(m_home, "VarnixJobs") + "/");
  m_logFilename = JoinPath(m_home, "Varnix.log");
  const wxString data = JoinPath(m_pathSupport, "Data") + "/";
  m_mediaSizesFilename = data + "MediaSizes.xml";
  m_devicesFilename = data + "Devices.xml";
  m_mediaTypesFilename = data + "MediaTypes.xml";
  m_recommendedAnglesFilename = data + "RecommendedScreeningAngles.xml";
  m_pathThresholds = JoinPath(m_pathSupport, "Thresholds") + "/";
  m_pathQueues = JoinPath(m_pathSupport, "Queues") + "/";
  m_pathTrapSetFiles.clear();
}

void CAppSettings::ReadSettings(wxConfigBase& config) {
  m_autoPrinting = ReadInt(config, "/Main/ModeAutoPrinting", 0) != 0;
  m_lastExpandTreeState = ReadInt(config, "/Main/LastExpandTreeState", 0);
  // The language is stored under this key; WriteSettings uses the same one, so both must change
  // together.
  m_language = ReadInt(config, "/Settings/LastPath", 0);
  m_spoolState = ReadInt(config, "/Spool/Running", 1);
  m_measureUnits = ReadInt(config, "/Settings/Units", 0);
  m_testMode = ReadInt(config, "/DEBUG/TestMode", 0);
  m_logFilename = config.Read("/Settings/LogFilename", m_logFilename);
  m_logFilenameLength = ReadInt(config, "/Settings/LogFilenameLength", 10240);
  // The getter has released the lock before the setter takes it; m_jobsFolderLock is not
  // recursive, so holding it across both calls would deadlock.
  SetPathTempFiles(config.Read("/Settings/TempPath", GetPathTempFiles()));
}

void CAppSettings::WriteSettings(wxConfigBase& config) const {
  config.Write("/Main/ModeAutoPrinting", static_cast<long>(m_autoPrinting ? 1 : 0));
  config.Write("/Main/LastExpandTreeState", static_cast<long>(m_lastExpandTreeState));
  config.Write("/Settings/TempPath", GetPathTempFiles());
  config.Write("/Settings/LogFilename", m_logFilename);
  config.Write("/Settings/LogFilenameLength", static_cast<long>(m_logFilenameLength));
  config.Write("/Settings/Units", static_cast<long>(m_measureUnits));
  config.Write("/DEBUG/TestMode", static_cast<long>(m_testMode));
  config.Write("/Settings/LastPath", static_cast<long>(m_language));
  config.Write("/Spool/Running", static_cast<long>(m_spoolState));
}

wxString CAppSettings::GetPathTempFiles() const {
  std::lock_guard<std::mutex> lock(m_jobsFolderLock);
  return wxString(m_pathTempFiles.wc_str());  // a copy that shares no buffer
}

void CAppSettings::SetPathTempFiles(const wxString& path) {
  std::lock_guard<std::mutex> lock(m_jobsFolderLock);
  // Copied from the characters, so the stored string shares no buffer with the caller's, which the
  // lock does not protect.
  m_pathTempFiles = wxString(path.wc_str());
}
