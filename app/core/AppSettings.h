// The program-wide settings of the application object, its fixed folder
// and file paths, and the test-mode bits.
#pragma once
#include <memory>
#include <mutex>

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/string.h>

// Opens the settings file of the program ("VarnixRIP" by "Tarnwell"; on
// Linux ~/.VarnixRIP). Every reader or writer opens its own short-lived
// object; the file is written when the object is destroyed.
std::unique_ptr<wxFileConfig> OpenSettingsFile();

// Values are set in start-up (defaults first, then the stored value), may be
// changed through the setters on the main thread, and are written back in
// shut-down. Worker threads read the test-mode bits, the no-scan flag and the
// paths without a lock: they do not change after start-up.
class CAppSettings {
public:
  CAppSettings();
  virtual ~CAppSettings() = default;

  // Start-up, in this order:
  // "/DEBUG/EnableSingleInstanceCheck" and "/DEBUG/EnablePrinterScanThread".
  void ReadDebugSwitches(wxConfigBase& config);
  // The fixed paths and the defaults that derive from the home folder;
  // reads "/Settings/Theme". An empty home means the current user's.
  void InitPaths(wxConfigBase& config, const wxString& home = wxString());
  // Every setting that is written back at exit.
  void ReadSettings(wxConfigBase& config);
  // Shut-down: writes those settings back, in the order of shut-down.
  void WriteSettings(wxConfigBase& config) const;

  // Debug switches (fixed for the run).
  bool GetSingleInstanceCheck() const { return m_singleInstanceCheck; }
  bool GetScanThreadEnabled() const { return m_scanThreadEnabled; }

  bool GetAutoPrinting() const { return m_autoPrinting; }
  void SetAutoPrinting(bool on) { m_autoPrinting = on; }
  bool GetRunAutoPrinting() const { return m_autoPrinting; }
  void SetRunAutoPrinting(bool on) { m_autoPrinting = on; }
  int GetMeasureUnits() const { return m_measureUnits; }
  void SetMeasureUnits(int units) { m_measureUnits = units; }
  int GetLogFilenameLength() const { return m_logFilenameLength; }
  void SetLogFilenameLength(int bytes) { m_logFilenameLength = bytes; }
  bool GetNoScan() const { return m_noScan; }
  void SetNoScan(bool noScan) { m_noScan = noScan; }
  int GetLastExpandTreeState() const { return m_lastExpandTreeState; }
  void SetLastExpandTreeState(int state) { m_lastExpandTreeState = state; }
  int GetLanguage() const { return m_language; }
  void SetLanguage(int language) { m_language = language; }
  int GetSpoolState() const { return m_spoolState; }
  void SetSpoolState(int state) { m_spoolState = state; }

  int GetTestMode() const { return m_testMode; }
  // True when that bit, or the all-bits bit 0x01, is set.
  bool IsTestMode(int bit) const { return (m_testMode & (bit | 0x01)) != 0; }
  // Used when the debug log cannot be opened: test mode is off for the run
  // and is written back as 0.
  void ClearTestMode() { m_testMode = 0; }

  wxString GetHomeFolder() const { return m_home; }
  wxString GetPathSupport() const { return m_pathSupport; }
  wxString GetPathFramework() const { return m_pathFramework; }
  wxString GetCurrentTheme() const { return m_currentTheme; }
  wxString GetPathQueues() const { return m_pathQueues; }
  wxString GetPathThresholds() const { return m_pathThresholds; }
  wxString GetPathTrapSetFiles() const { return m_pathTrapSetFiles; }
  wxString GetMediaSizesFilename() const { return m_mediaSizesFilename; }
  void SetMediaSizesFilename(const wxString& path) { m_mediaSizesFilename = path; }
  wxString GetDevicesFilename() const { return m_devicesFilename; }
  void SetDevicesFilename(const wxString& path) { m_devicesFilename = path; }
  wxString GetMediaTypesFilename() const { return m_mediaTypesFilename; }
  void SetMediaTypesFilename(const wxString& path) { m_mediaTypesFilename = path; }
  wxString GetRecommendedAnglesFilename() const { return m_recommendedAnglesFilename; }
  void SetRecommendedAnglesFilename(const wxString& path) { m_recommendedAnglesFilename = path; }
  // The jobs folder. The settings dialog may change it while worker threads
  // read it (to shorten job names), so it is kept under a lock.
  wxString GetPathTempFiles() const;
  void SetPathTempFiles(const wxString& path);
  wxString GetLogFilename() const { return m_logFilename; }
  void SetLogFilename(const wxString& path) { m_logFilename = path; }

private:
  bool m_singleInstanceCheck = true;
  bool m_scanThreadEnabled = true;
  int m_lastExpandTreeState = 0;
  int m_language = 0;
  int m_spoolState = 1;
  bool m_noScan = false;
  bool m_autoPrinting = false;
  int m_measureUnits = 0;
  int m_testMode = 0;
  int m_logFilenameLength = 10240;
  mutable std::mutex m_jobsFolderLock;
  wxString m_pathTempFiles;
  wxString m_logFilename;

  wxString m_home;
  wxString m_pathSupport;
  wxString m_pathFramework;
  wxString m_currentTheme;
  wxString m_pathQueues;
  wxString m_pathThresholds;
  wxString m_pathTrapSetFiles;
  wxString m_mediaSizesFilename;
  wxString m_devicesFilename;
  wxString m_mediaTypesFilename;
  wxString m_recommendedAnglesFilename;
};

// Joins two path parts, adding "/" only when the left one lacks it.
wxString JoinPath(const wxString& left, const wxString& right);
