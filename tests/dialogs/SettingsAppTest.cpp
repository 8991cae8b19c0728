// The main window's "RIP Settings" command in the running application:
// each control shows and stores its key of the settings file, a refused
// jobs folder changes nothing, a new language applies from the next
// start, and "Quit Now" closes the main window, asking first while a job
// runs.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>

#include "AppTestSupport.h"
#include "BusyJob.h"
#include "DialogDriver.h"
#include "EditSettings.h"
#include "PrintPlacement.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "ScriptedAlertService.h"
#include "ShownLabel.h"

namespace fs = std::filesystem;
using apptest::Env;
using dialogtest::Choose;
using dialogtest::Click;
using dialogtest::SpinTo;
using dialogtest::Type;
using varnix::ScriptedAlertService;

namespace {

// Paths and the German texts here are UTF-8; a conversion by the current locale could spoil a
// letter such as the ä in "Später".
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// Reads the settings file on disk and not the application's memory. The tests therefore call it
// after the program has quit, when the values have been written.
std::string Stored(const std::string& key) {
  return guitest::IniValue(Env().home() + "/.VarnixRIP", key);
}

// Names the failed condition on stderr and hands the result on, for the scenario functions that
// answer with a bool after the program's end.
bool Check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "after exit: %s\n", what.c_str());
  return ok;
}

// Opens the settings dialog by the main window's command and runs the
// steps inside it.
void OpenSettings(std::function<void(wxDialog&)> steps) {
  bool shown = false;
  // Has to be set up before the command is sent: the dialog is modal, so the steps must run from
  // inside it while the command is still being handled.
  dialogtest::WhenShown(CLASSINFO(CEditSettings), [&](wxDialog& dialog) {
    shown = true;
    steps(dialog);
  });
  wxCommandEvent command(wxEVT_MENU, wxID_PREFERENCES);
  apptest::MainFrame().ProcessWindowEvent(command);
  apptest::Pump();
  // Without this check, a dialog that did not open would skip all the steps and their checks, and
  // the test would pass.
  EXPECT_TRUE(shown);
}

// Finds the position of a language in the choice. Items carry their language number as client
// data, so the test depends neither on their order nor on their translated names. A missing
// control or language gives -1.
int LanguageItem(wxDialog& dialog, int language) {
  auto* choice = dynamic_cast<wxChoice*>(dialog.FindWindow(ID_XS_CHOICE_LANG));
  for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
    if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == language) return int(i);
  return -1;
}

// Replaces the application's alert service with one that gives these answers in order. The caller
// keeps the returned pointer to read afterwards what was asked, and installs nullptr when done.
std::shared_ptr<ScriptedAlertService> InstallAnswers(std::vector<ScriptedAlertService::Answer> answers) {
  auto alerts = std::make_shared<ScriptedAlertService>();
  alerts->Script(std::move(answers));
  varnix::InstallAlertService(alerts);
  return alerts;
}

// ---- every control, stored under its key ---------------------------------------

apptest::ScenarioRegistration dialog("SettingsDialog", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // Written before the program starts. LastPath is the key that holds the language, so the
      // program comes up in German; the log size is stored in bytes, 20480 for the 20 that the
      // dialog shows.
      apptest::WriteSettings(env.home(), "[Settings]\nTempPath=" + env.home() + "/OldJobs/\n" +
                                              "LogFilename=" + env.home() + "/old.log\n" +
                                              "LogFilenameLength=20480\nUnits=0\nLastPath=" +
                                              std::to_string(wxLANGUAGE_GERMAN) + "\n");
    },
    nullptr});

TEST(SettingsDialog, EachControlShowsItsSettingAndOkStoresIt) {
  const std::string home = Env().home();
  // Answers the restart question with its default button, "Later", so the program goes on and its
  // new values can be read.
  auto alerts = InstallAnswers({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  OpenSettings([&](wxDialog& d) {
    EXPECT_EQ(ID_DIALOG_EDIT_SETTINGS, d.GetId());
    EXPECT_EQ(nullptr, d.GetParent());
    EXPECT_EQ(W("RIP-Einstellungen"), d.GetTitle()) << "the program runs in German";
    // Not GTK's own "Cancel", which follows the system's locale.
    EXPECT_EQ("_Abbrechen", varnix::testing::ShownButtonLabel(dynamic_cast<wxButton*>(d.FindWindow(wxID_CANCEL))));
    EXPECT_EQ(W(home + "/OldJobs/"),
              dynamic_cast<wxComboBox*>(d.FindWindow(ID_XS_COMBOBOX_TEMP))->GetValue());
    EXPECT_EQ(W(home + "/old.log"),
              dynamic_cast<wxComboBox*>(d.FindWindow(ID_XS_COMBOBOX_LOG))->GetValue());
    // 20480 bytes divided by 1024 is 20.
    EXPECT_EQ(20, dynamic_cast<wxSpinCtrl*>(d.FindWindow(ID_XS_SPINCTRL_LOGSIZE))->GetValue());
    EXPECT_EQ(0, dynamic_cast<wxChoice*>(d.FindWindow(ID_XS_CHOICE_UNITS))->GetSelection());
    EXPECT_EQ(LanguageItem(d, wxLANGUAGE_GERMAN),
              dynamic_cast<wxChoice*>(d.FindWindow(ID_XS_CHOICE_LANG))->GetSelection());

    // The folder does not exist yet and is typed without its final slash; OK has to create it and
    // add the slash.
    Type(d, ID_XS_COMBOBOX_TEMP, W(home + "/NewJobs"));
    Type(d, ID_XS_COMBOBOX_LOG, W(home + "/new.log"));
    SpinTo(d, ID_XS_SPINCTRL_LOGSIZE, 30);
    Choose(d, ID_XS_CHOICE_UNITS, 1);
    Choose(d, ID_XS_CHOICE_LANG, LanguageItem(d, wxLANGUAGE_ENGLISH_US));
    Click(d, wxID_OK);
  });
  CRipApp& app = wxGetApp();
  EXPECT_EQ(W(home + "/NewJobs/"), app.GetPathTempFiles());
  EXPECT_TRUE(fs::is_directory(home + "/NewJobs"));
  EXPECT_EQ(W(home + "/new.log"), app.GetLogFilename());
  // 30 in the dialog times 1024 is 30720.
  EXPECT_EQ(30720, app.GetLogFilenameLength());
  // The setting has changed at once, but the button texts checked below are still German, as the
  // running program keeps its language.
  EXPECT_EQ(wxLANGUAGE_ENGLISH_US, app.GetLanguage());
  ASSERT_EQ(1u, alerts->AskedCount()) << "the restart question";
  EXPECT_EQ(W("Später"), alerts->Asked()[0].defaultTitle);
  EXPECT_EQ(W("Jetzt beenden"), alerts->Asked()[0].alternateTitle);
  EXPECT_NE(nullptr, app.GetMainFrame()) << "Later keeps the program running";

  // The units apply at once. The main window shows no lengths; the lengths
  // it prints with stay inches in either unit.
  EXPECT_EQ(1, app.GetMeasureUnits());
  CQueueDocument* queue = app.GetCurrentQueue();
  ASSERT_NE(nullptr, queue);
  queue->SetMediaType(1);  // a plate size with margins
  // The same queue is placed twice, with the unit now set, 1, and with 0. Equal results show that
  // the unit does not leak into the lengths used for printing.
  const TPrintPlacement millimetres = twPrintPlacement(
      *queue, 0x6104, app.GetMeasureUnits(), app.GetMediaSizesFilename(), app.GetMediaTypesFilename());
  const TPrintPlacement inches =
      twPrintPlacement(*queue, 0x6104, 0, app.GetMediaSizesFilename(), app.GetMediaTypesFilename());
  // A margin above zero makes the comparison meaningful: two zeros would be equal even if one had
  // been converted.
  EXPECT_GT(inches.marginTop, 0.0f);
  EXPECT_FLOAT_EQ(inches.marginTop, millimetres.marginTop);
  EXPECT_FLOAT_EQ(inches.marginLeft, millimetres.marginLeft);
  EXPECT_FLOAT_EQ(inches.mediaWidth, millimetres.mediaWidth);
  varnix::InstallAlertService(nullptr);

  // What OK stored is in the settings file once the program has quit.
  apptest::AfterExit([home] {
    EXPECT_EQ(home + "/NewJobs/", Stored("/Settings/TempPath"));
    EXPECT_EQ(home + "/new.log", Stored("/Settings/LogFilename"));
    EXPECT_EQ("30720", Stored("/Settings/LogFilenameLength"));
    EXPECT_EQ("1", Stored("/Settings/Units"));
    EXPECT_EQ(std::to_string(wxLANGUAGE_ENGLISH_US), Stored("/Settings/LastPath"));
  });
}

TEST(SettingsDialog, RefusedJobsFoldersLeaveTheSettingAndTheFolderAlone) {
  const std::string home = Env().home();
  const wxString before = wxGetApp().GetPathTempFiles();
  fs::create_directories(home + "/Documents");
  // Home is among the refused folders, so this file shows whether a refusal touches what lies
  // inside it.
  guitest::WriteFile(home + "/Documents/letter.txt", "kept");
  const std::string systemFolder = "/usr/share/varnix-refused-jobs";
  // The home folder itself, the root, a folder below /usr and a relative name.
  for (const std::string& folder : {home, std::string("/"), systemFolder, std::string("Jobs")}) {
    // A new answerer for each folder starts its count at zero, so exactly one message belongs to
    // each refusal.
    dialogtest::MessageBoxAnswerer boxes;
    OpenSettings([&](wxDialog& d) {
      Type(d, ID_XS_COMBOBOX_TEMP, W(folder));
      Click(d, wxID_OK);
      // The refusal keeps the dialog open, so the user can correct the folder.
      EXPECT_TRUE(d.IsModal()) << folder;
    });
    EXPECT_EQ(1u, boxes.messages.size()) << folder;
    EXPECT_EQ(before, wxGetApp().GetPathTempFiles()) << folder;
  }
  // The folder must be judged before it is created; otherwise a refused one would be left on the
  // disk.
  EXPECT_FALSE(fs::exists(systemFolder));
  EXPECT_EQ("kept", guitest::ReadFile(home + "/Documents/letter.txt"));
}

TEST(SettingsDialog, AnEmptyLogFileNameKeepsTheOldOne) {
  const wxString before = wxGetApp().GetLogFilename();
  OpenSettings([&](wxDialog& d) {
    // The emptied field must not reach the setting; the old name stays in force.
    Type(d, ID_XS_COMBOBOX_LOG, "");
    Click(d, wxID_OK);
  });
  EXPECT_EQ(before, wxGetApp().GetLogFilename());
}

// ---- Quit Now ----------------------------------------------------------------------

// Chooses a new language and answers the restart question with "Quit Now"
// (its alternate button: "Later" is the default).
void ChooseLanguageAndQuitNow(int language) {
  auto alerts = InstallAnswers({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  OpenSettings([&](wxDialog& d) {
    Choose(d, ID_XS_CHOICE_LANG, LanguageItem(d, language));
    Click(d, wxID_OK);
  });
  EXPECT_EQ(1u, alerts->AskedCount());
  // Handles the events still waiting after the answer, so that callers see the final state of the
  // main window.
  apptest::Pump();
  varnix::InstallAlertService(nullptr);
}

// The program runs in English (United States).
void StoreEnglish(guitest::TestEnvironment& env) {
  apptest::WriteSettings(env.home(),
                         "[Settings]\nLastPath=" + std::to_string(wxLANGUAGE_ENGLISH_US) + "\n");
}

apptest::ScenarioRegistration quitBusy("SettingsQuitBusy", apptest::Scenario{
    {},
    StoreEnglish,
    [](guitest::TestEnvironment&) {
      // The test chooses German first and English second, so English must be in the file although
      // the first attempt to quit was refused.
      return Check(Stored("/Settings/LastPath") == std::to_string(wxLANGUAGE_ENGLISH_US),
                   "the language chosen last");
    }});

TEST(SettingsQuitBusy, QuitNowAsksTheMainWindowsQuestionWhileAJobRuns) {
  auto link = apptest::StartBusyRipTicket(&apptest::MainFrame());
  ASSERT_NE(nullptr, link);

  // Answers "Some task(s) in progress" with No at first; the same object is switched to Yes later.
  dialogtest::MessageBoxAnswerer boxes(wxID_NO);
  ChooseLanguageAndQuitNow(wxLANGUAGE_GERMAN);
  ASSERT_EQ(1u, boxes.messages.size());
  EXPECT_EQ(wxString("Some task(s) in progress.\nQuit anyway?"), boxes.messages[0]);
  EXPECT_NE(nullptr, wxGetApp().GetMainFrame()) << "No keeps the program running";
  EXPECT_FALSE(link->HasEnded()) << "and the job";

  boxes.SetAnswer(wxID_YES);
  // The first round left German in the settings, so English counts as a new language and brings
  // the restart question again, even though the program has been running in English all along.
  ChooseLanguageAndQuitNow(wxLANGUAGE_ENGLISH_US);
  // The answerer counts across both rounds: one question for each attempt to quit.
  EXPECT_EQ(2u, boxes.messages.size());
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  // Yes ends the running job along with the main window.
  EXPECT_TRUE(link->HasEnded());
}

apptest::ScenarioRegistration quitIdle("SettingsQuitIdle", apptest::Scenario{
    {},
    StoreEnglish,
    [](guitest::TestEnvironment&) {
      return Check(Stored("/Settings/LastPath") == std::to_string(wxLANGUAGE_GERMAN),
                   "the new language");
    }});

TEST(SettingsQuitIdle, QuitNowWithoutJobsClosesTheMainWindowAtOnce) {
  // Set to No on purpose: an unexpected question would be recorded and would also keep the main
  // window open, so both checks below would notice it.
  dialogtest::MessageBoxAnswerer boxes(wxID_NO);
  ChooseLanguageAndQuitNow(wxLANGUAGE_GERMAN);
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
}

}  // namespace
