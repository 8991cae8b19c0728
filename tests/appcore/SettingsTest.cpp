// Settings of the application object: defaults, write-back, malformed
// values, test-mode bits, the debug log and the ordinary log file.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include "RipAppCore.h"
#include "SharedRoutines.h"
#include "ScratchFolder.h"
#include "TextFiles.h"
#include "TestMode.h"

namespace {

// Start-up's reading steps on the settings file.
void LoadAll(CAppSettings& settings) {
  // Each call opens the settings file anew, so a test has to let its own config object go out of
  // scope first; wxFileConfig writes its pending changes when it is destroyed. That is why the
  // tests below write inside inner blocks before they load.
  auto config = OpenSettingsFile();
  settings.ReadDebugSwitches(*config);
  settings.InitPaths(*config);
  settings.ReadSettings(*config);
}

// Each test gets its own scratch home, so no stored value passes from one test to another.
// SettingsPath() adds no separator, which means Home() has to end with one.
class SettingsTest : public ::testing::Test {
protected:
  ScratchHome folder;
  std::string SettingsPath() const { return folder.Home() + ".VarnixRIP"; }
};

// Nothing is stored before LoadAll here, so each value checked is the fallback used for a missing
// key. Tests that change one key can rely on these values for the rest.
TEST_F(SettingsTest, FirstRunUsesEveryDefault) {
  CAppSettings s;
  LoadAll(s);
  const wxString home = wxString::FromUTF8(folder.Home());
  const wxString support = wxString::FromUTF8(folder.Support());
  EXPECT_TRUE(s.GetSingleInstanceCheck());
  EXPECT_TRUE(s.GetScanThreadEnabled());
  EXPECT_FALSE(s.GetAutoPrinting());
  EXPECT_EQ(s.GetLastExpandTreeState(), 0);
  EXPECT_EQ(s.GetLanguage(), 0);
  EXPECT_EQ(s.GetSpoolState(), 1);
  EXPECT_EQ(s.GetMeasureUnits(), 0);
  EXPECT_EQ(s.GetTestMode(), 0);
  // Despite its name this is a limit on the size of the log file in bytes, not on the length of
  // its name; LogFileIsEmptiedOnlyWhenLongerThanTheLimit shows it at work.
  EXPECT_EQ(s.GetLogFilenameLength(), 10240);
  EXPECT_EQ(s.GetLogFilename(), home + "Varnix.log");
  EXPECT_EQ(s.GetPathTempFiles(), home + "VarnixJobs/");
  EXPECT_EQ(s.GetPathSupport(), support);
  EXPECT_EQ(s.GetCurrentTheme(), support + "Resources/default-theme.zip");
  EXPECT_EQ(s.GetPathQueues(), support + "Queues/");
  EXPECT_EQ(s.GetPathThresholds(), support + "Thresholds/");
  EXPECT_EQ(s.GetMediaSizesFilename(), support + "Data/MediaSizes.xml");
  EXPECT_EQ(s.GetDevicesFilename(), support + "Data/Devices.xml");
  EXPECT_EQ(s.GetMediaTypesFilename(), support + "Data/MediaTypes.xml");
  EXPECT_EQ(s.GetRecommendedAnglesFilename(), support + "Data/RecommendedScreeningAngles.xml");
  EXPECT_EQ(s.GetPathTrapSetFiles(), "");
  EXPECT_EQ(s.GetPathFramework(), "/Library/Frameworks/orvoGhostscript.framework/");
}

// The stored theme is relative to the support folder and keeps its own subfolder:
// "Resources/dark.zip" becomes the support path followed by that text.
TEST_F(SettingsTest, ThemeNameIsJoinedToTheSupportFolder) {
  {
    auto config = OpenSettingsFile();
    config->Write("/Settings/Theme", "Resources/dark.zip");
  }
  CAppSettings s;
  LoadAll(s);
  EXPECT_EQ(s.GetCurrentTheme(), wxString::FromUTF8(folder.Support()) + "Resources/dark.zip");
}

TEST_F(SettingsTest, ExitWritesEveryKeyOfTheApplication) {
  CAppSettings s;
  LoadAll(s);
  {
    auto config = OpenSettingsFile();
    s.WriteSettings(*config);
  }
  const std::string text = ReadAll(SettingsPath());
  for (const char* line :
       {"[Main]", "ModeAutoPrinting=0", "LastExpandTreeState=0", "[Settings]", "LogFilenameLength=10240",
        "Units=0", "LastPath=0", "[DEBUG]", "TestMode=0", "[Spool]", "Running=1"}) {
    // This looks for the text anywhere in the file. It proves that a key and its value were
    // written, but not under which section they stand.
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_NE(text.find("TempPath=" + folder.Home() + "VarnixJobs/"), std::string::npos) << text;
  EXPECT_NE(text.find("LogFilename=" + folder.Home() + "Varnix.log"), std::string::npos) << text;
  // Debug switches and the theme are only read.
  EXPECT_EQ(text.find("EnableSingleInstanceCheck"), std::string::npos);
  EXPECT_EQ(text.find("Theme"), std::string::npos);
}

// One settings object writes values that all differ from the defaults and a second, fresh one
// reads them, so a key that is not written or not read shows up as its default.
TEST_F(SettingsTest, EveryKeyRoundTrips) {
  {
    CAppSettings s;
    LoadAll(s);
    s.SetAutoPrinting(true);
    s.SetLastExpandTreeState(1);
    s.SetLanguage(87);
    s.SetSpoolState(0);
    s.SetMeasureUnits(1);
    s.SetLogFilenameLength(3 * 1024);
    // wxConfig by default expands variables marked with $ when it reads a string. The "$1", the
    // blanks and the percent sign check that a path comes back exactly as it was set.
    s.SetLogFilename("/var/tmp/a b/Rip $1 100%.log");
    s.SetPathTempFiles(wxString::FromUTF8("/srv/Jöbs/"));
    auto config = OpenSettingsFile();
    // The object loaded test mode 0 before this write, so WriteSettings replaces 0x44 with 0. An
    // edit of this key made while the program runs is therefore lost at exit.
    config->Write("/DEBUG/TestMode", 0x44L);  // test mode is never changed at run time
    s.WriteSettings(*config);
  }
  {
    auto config = OpenSettingsFile();
    // The fallback of -1 tells a key that is missing from one that holds 0.
    EXPECT_EQ(config->ReadLong("/DEBUG/TestMode", -1), 0) << "the value of the run is written back";
    config->Write("/DEBUG/TestMode", 0x44L);
  }
  CAppSettings s;
  LoadAll(s);
  EXPECT_TRUE(s.GetAutoPrinting());
  // Loading the stored flag also sets the separate flag of the run, although only SetAutoPrinting
  // was called before the file was written.
  EXPECT_TRUE(s.GetRunAutoPrinting());
  EXPECT_EQ(s.GetLastExpandTreeState(), 1);
  EXPECT_EQ(s.GetLanguage(), 87);
  EXPECT_EQ(s.GetSpoolState(), 0);
  EXPECT_EQ(s.GetMeasureUnits(), 1);
  EXPECT_EQ(s.GetLogFilenameLength(), 3 * 1024);
  EXPECT_EQ(s.GetLogFilename(), "/var/tmp/a b/Rip $1 100%.log");
  EXPECT_EQ(s.GetPathTempFiles(), wxString::FromUTF8("/srv/Jöbs/"));
  EXPECT_EQ(s.GetTestMode(), 0x44);
}

struct MalformedCase {
  const char* stored;
  int expected;  // of "/Spool/Running", default 1
};

TEST_F(SettingsTest, MissingOrMalformedNumbersYieldTheirDefault) {
  // A number counts only if the whole text is one: "12abc" gives the default 1, not 12.
  // 99999999999 is above the range of a 32-bit int and -2147483649 is one below it, so both are
  // refused, not cut down. Blanks around the 7 are accepted, and so is -3, as no range beyond that
  // of int is applied.
  const MalformedCase cases[] = {
      {"", 1}, {"abc", 1}, {"12abc", 1}, {"99999999999", 1}, {"-2147483649", 1}, {" 7 ", 7}, {"-3", -3},
  };
  for (const auto& c : cases) {
    {
      auto config = OpenSettingsFile();
      config->Write("/Spool/Running", wxString(c.stored));
    }
    CAppSettings s;
    LoadAll(s);
    EXPECT_EQ(s.GetSpoolState(), c.expected) << "stored \"" << c.stored << "\"";
  }
}

TEST_F(SettingsTest, DebugSwitchesAreOffOnlyAtZero) {
  {
    auto config = OpenSettingsFile();
    config->Write("/DEBUG/EnableSingleInstanceCheck", 0L);
    // Any number other than 0 means on; 2 guards against a comparison with 1.
    config->Write("/DEBUG/EnablePrinterScanThread", 2L);
  }
  CAppSettings s;
  LoadAll(s);
  EXPECT_FALSE(s.GetSingleInstanceCheck());
  EXPECT_TRUE(s.GetScanThreadEnabled());
}

TEST_F(SettingsTest, TestModeBits) {
  // Mode 4 sets the print trace but neither the IPC nor the identity trace, while mode 1 answers
  // true for each of the three bits it is tried with. The last two rows share the mode 0x240,
  // which sets SCAN_TRACE2 but not SCAN_TRACE, so the two must stay distinct.
  struct {
    int mode;
    int bit;
    bool set;
  } const cases[] = {
      {0, TEST_MODE_PRINT_TRACE, false},         {4, TEST_MODE_PRINT_TRACE, true},
      {4, TEST_MODE_IPC_TRACE, false},           {4, TEST_MODE_IDENTITY_TRACE, false},
      {1, TEST_MODE_PRINT_TRACE, true},          {1, TEST_MODE_PRINT_USB2, true},
      {1, TEST_MODE_SCAN_TRACE2, true},          {0x40, TEST_MODE_IDENTITY_TRACE, true},
      {0x40 | 0x200, TEST_MODE_SCAN_TRACE, false}, {0x40 | 0x200, TEST_MODE_SCAN_TRACE2, true},
  };
  for (const auto& c : cases) {
    {
      auto config = OpenSettingsFile();
      config->Write("/DEBUG/TestMode", static_cast<long>(c.mode));
    }
    CAppSettings s;
    LoadAll(s);
    EXPECT_EQ(s.IsTestMode(c.bit), c.set) << "mode " << c.mode << " bit " << c.bit;
  }
}

// The first half saves without a current queue and must leave the key out, so that the next start
// falls back to "Default". The second half saves with one, and its name is the file name without
// folder and extension: "Plates A.ini" gives "Plates A".
TEST_F(SettingsTest, LastQueueIsWrittenOnlyWithACurrentQueue) {
  CRipAppCore core;
  LoadAll(core);
  {
    auto config = OpenSettingsFile();
    EXPECT_EQ(CRipAppCore::ReadLastQueueName(*config), "Default");
    core.SaveSettings(*config);
  }
  EXPECT_EQ(ReadAll(SettingsPath()).find("LastQueue"), std::string::npos);

  auto* queue = new CQueueDocument;
  ASSERT_TRUE(queue->CreateNewQueue());
  const wxString path = wxString::FromUTF8(folder.Support()) + "Plates A.ini";
  ASSERT_TRUE(queue->SaveAs(path));
  core.GetQueuesDocumentsList()->Append(path, queue);
  core.SetCurrentQueue(queue);
  EXPECT_EQ(core.GetCurrentQueueName(), "Plates A");
  {
    auto config = OpenSettingsFile();
    core.SaveSettings(*config);
  }
  auto config = OpenSettingsFile();
  EXPECT_EQ(CRipAppCore::ReadLastQueueName(*config), "Plates A");
  EXPECT_EQ(core.GetQueuesDocumentsList()->Find(path)->GetData(), queue) << "keyed by path";
  // FreeQueues has to reset the current queue along with the list; a pointer kept here would
  // outlive its document. The local pointer must not be used after this call either.
  core.FreeQueues();
  EXPECT_EQ(core.GetCurrentQueue(), nullptr);
  EXPECT_EQ(core.GetCurrentQueueName(), "");
}

// GetShortJobName is given only the path, so it takes the jobs folder from the application core
// that exists at the time; the test cannot do without one. The second folder shows that the value
// is looked up on each call and not kept from the first.
TEST_F(SettingsTest, JobNamesAreShortenedAgainstTheCurrentJobsFolder) {
  CRipAppCore core;
  LoadAll(core);
  core.SetPathTempFiles("/srv/jobs/");
  EXPECT_EQ(GetShortJobName("/srv/jobs/a.ps[Default]/Page_0001/01-Cyan.tif"),
            "a.ps[Default]/Page_0001/01-Cyan.tif");
  core.SetPathTempFiles("/srv/other/");
  EXPECT_EQ(GetShortJobName("/srv/other/b.pdf[Q]/Pages/Page_0001.tif"), "b.pdf[Q]/Pages/Page_0001.tif");
}

TEST(DebugLogName, MonthDayHourMinute) {
  std::tm t{};
  // In std::tm years count from 1900 and months from 0, so 124 and 2 mean March 2024. The year
  // does not appear in the name, and day, hour and minute are padded to two digits: 3, 9 and 5
  // give "03-0905".
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  EXPECT_EQ(CAppLog::DebugLogName(t), "VripDebug-Mar03-0905.log");
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  EXPECT_EQ(CAppLog::DebugLogName(t), "VripDebug-Dec31-2359.log");
}

// The log tests need an application core, as start-up has one.
class LogTest : public SettingsTest {
protected:
  // Test mode is taken from the file when the settings are loaded, so this must come before Load.
  void SetTestMode(long mode) {
    auto config = OpenSettingsFile();
    config->Write("/DEBUG/TestMode", mode);
  }
  void Load(CRipAppCore& core) { LoadAll(core); }
};

TEST_F(LogTest, TestModeWritesTheTimedDebugLogAndTraces) {
  SetTestMode(0x40);
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  // With -1, mktime works out itself whether daylight saving time applies. A wrong fixed value
  // could move the time by an hour, and the file name would no longer contain 0905.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const std::string debugLog = folder.Home() + "VripDebug-Mar03-0905.log";
  WriteFile(debugLog, "earlier run\n");
  {
    CRipAppCore core;
    Load(core);
    ASSERT_TRUE(core.OpenLog(when));
    ASSERT_NE(core.GetDebugLogDescriptor(), nullptr);
    wxLogMessage("hello from the log");
    core.SetPrinterModel_Safe(0x5103);
    core.SetPrinterSerial_Safe("");
    core.SetPrinterSerial_Safe("SN42");
    core.CloseLog();
  }
  const std::string text = ReadAll(debugLog);
  EXPECT_EQ(text.rfind("earlier run\n", 0), 0u) << "appended, not replaced";
  EXPECT_NE(text.find("hello from the log"), std::string::npos);
  // The model is traced in decimal: 0x5103 is 20739. An empty serial is traced as the word NULL.
  EXPECT_NE(text.find("Set Printer model: 20739\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Set Printer serial: NULL\n"), std::string::npos);
  EXPECT_NE(text.find("Set Printer serial: SN42\n"), std::string::npos);
  EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(folder.Home() + "Varnix.log")));
}

TEST_F(LogTest, IdentityIsNotTracedWithoutItsBit) {
  SetTestMode(0x04);
  std::string text;
  {
    CRipAppCore core;
    Load(core);
    ASSERT_TRUE(core.OpenLog());
    core.SetPrinterModel_Safe(0x5103);
    core.CloseLog();
  }
  wxArrayString logs;
  // OpenLog was called without a time, so the name depends on the clock and the file has to be
  // found by its pattern.
  wxDir::GetAllFiles(wxString::FromUTF8(folder.Home()), &logs, "VripDebug-*.log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(ReadAll(logs[0].ToStdString()).find("Set Printer model"), std::string::npos);
}

TEST_F(LogTest, UnopenableDebugLogClearsTestModeForTheRunAndTheFile) {
  // A home "folder" below a plain file cannot hold a file, even for root.
  WriteFile(folder.File("plain"), "x");
  // The home folder of this test is unusable, so the settings come from a separate file in the
  // scratch folder.
  wxFileConfig stored("", "", wxString::FromUTF8(folder.File("stored.ini")), "", wxCONFIG_USE_LOCAL_FILE);
  stored.Write("/DEBUG/TestMode", 1L);
  CRipAppCore core;
  core.InitPaths(stored, wxString::FromUTF8(folder.File("plain/home")));
  core.ReadSettings(stored);
  ASSERT_EQ(core.GetTestMode(), 1);
  wxString logged;
  {
    wxLogBuffer* buffer = new wxLogBuffer;
    wxLog* old = wxLog::SetActiveTarget(buffer);
    EXPECT_FALSE(core.OpenLog());
    // The text must be copied before the target is switched back: SetActiveTarget flushes the old
    // target, and a flush empties a wxLogBuffer.
    logged = buffer->GetBuffer();
    wxLog::SetActiveTarget(old);
    delete buffer;
  }
  EXPECT_TRUE(logged.Contains("THE DEBUG MODE SET TO 0!")) << logged;
  EXPECT_EQ(core.GetTestMode(), 0);
  EXPECT_EQ(core.GetDebugLogDescriptor(), nullptr);
  wxFileConfig config("", "", folder.File("written.ini"), "", wxCONFIG_USE_LOCAL_FILE);
  core.SaveSettings(config);
  EXPECT_EQ(config.ReadLong("/DEBUG/TestMode", -1), 0);
}

TEST_F(LogTest, LogFileIsEmptiedOnlyWhenLongerThanTheLimit) {
  // The limit itself is still allowed: 10 bytes at a limit of 10 stay, 11 are emptied. A limit of
  // 0 empties any file that holds something.
  struct {
    int limit;
    size_t existing;
    bool emptied;
  } const cases[] = {
      {10, 10, false}, {10, 11, true}, {0, 1, true}, {10240, 5000, false},
  };
  for (const auto& c : cases) {
    const std::string log = folder.File("rip.log");
    WriteFile(log, std::string(c.existing, 'o'));
    {
      CRipAppCore core;
      Load(core);
      core.SetLogFilename(wxString::FromUTF8(log));
      core.SetLogFilenameLength(c.limit);
      ASSERT_TRUE(core.OpenLog());
      EXPECT_EQ(core.GetDebugLogDescriptor(), nullptr);
      core.CloseLog();
    }
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("RIP started..."), std::string::npos);
    // The start line is written in both cases, so only the filler at the head of the file tells
    // whether the old content survived.
    const bool kept = text.compare(0, c.existing, std::string(c.existing, 'o')) == 0;
    EXPECT_EQ(kept, !c.emptied) << "limit " << c.limit << ", " << c.existing << " bytes";
  }
}

TEST_F(LogTest, LogFileErrorsKeepTheDefaultTarget) {
  CRipAppCore core;
  Load(core);
  wxLogBuffer* buffer = new wxLogBuffer;
  wxLog* old = wxLog::SetActiveTarget(buffer);
  core.SetLogFilename("");
  EXPECT_FALSE(core.OpenLog());
  core.SetLogFilename(wxString::FromUTF8(folder.File("no/such/folder/rip.log")));
  EXPECT_FALSE(core.OpenLog());
  // Both failed calls must leave the buffer as the active target, or later messages would have
  // nowhere to go.
  EXPECT_EQ(wxLog::GetActiveTarget(), buffer);
  const wxString logged = buffer->GetBuffer();
  wxLog::SetActiveTarget(old);
  delete buffer;
  EXPECT_TRUE(logged.Contains("Unable to open the log file!")) << logged;
  EXPECT_TRUE(logged.Contains("Unable to open the log file: <")) << logged;
}

TEST_F(LogTest, AnEscapedNameForgesNoLineOfTheLogFile) {
  const std::string log = folder.File("rip.log");
  {
    CRipAppCore core;
    Load(core);
    core.SetLogFilename(wxString::FromUTF8(log));
    ASSERT_TRUE(core.OpenLog());
    wxLogMessage(_("The spooled file <%s> cannot become a job: %s."),
                 EscapeForLog("inj\n00:00:00: Ripping done!\n-x.ps"), "why");
    core.CloseLog();
  }
  std::istringstream lines(ReadAll(log));
  std::string line;
  int named = 0;
  while (std::getline(lines, line)) {
    // Only the start of a line matters here: the forged text may appear within a line, but must
    // not begin one.
    EXPECT_NE(line.rfind("00:00:00: Ripping done!", 0), 0u) << line;
    if (line.find("<inj") == std::string::npos) continue;
    ++named;
    // The doubled backslashes stand for a backslash and the letter n in the file, so each line
    // break of the name has become two visible characters.
    EXPECT_NE(line.find("<inj\\n00:00:00: Ripping done!\\n-x.ps> cannot become a job: why."), std::string::npos) << line;
  }
  EXPECT_EQ(named, 1) << ReadAll(log);
}

}  // namespace
