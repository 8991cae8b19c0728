// The settings dialog on a real display: what its controls show, when OK
// is enabled, what OK and Cancel write, the restart question and the
// refused jobs folder.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/spinctrl.h>
#include <wx/translation.h>

#include "AppSettings.h"
#include "DialogDriver.h"
#include "EditSettings.h"
#include "GuiTestSupport.h"
#include "ScriptedAlertService.h"

namespace fs = std::filesystem;
using dialogtest::Choose;
using dialogtest::Click;
using dialogtest::IsEnabled;
using dialogtest::RunModal;
using dialogtest::SpinTo;
using dialogtest::Type;
using varnix::ScriptedAlertService;

namespace {

// Decodes explicitly as UTF-8, so the test's paths and texts don't depend on the locale. Bytes
// that are not valid UTF-8 would come back as an empty wxString.
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// Answers a folder or file chooser, keeping what it was opened with.
template <class Chooser>
class ChooserAnswer : public wxModalDialogHook {
 public:
  // Registering makes wxWidgets ask this object about modal dialogs from here until its destructor
  // runs. A test therefore creates the answer before the click that opens the chooser and limits
  // its reach by scope.
  explicit ChooserAnswer(int answer) : m_answer(answer) { Register(); }
  ~ChooserAnswer() override { Unregister(); }
  // Counts choosers of the wanted class; other dialogs return before it is raised.
  int shown = 0;
  wxString message, directory, fileName, wildcard;
  long style = 0;
  wxString chosenPath;  // the path the user picks; none when empty

 protected:
  // Called by wxWidgets as a dialog is about to go modal. Any result but wxID_NONE becomes the
  // result of ShowModal, and the dialog is not shown to anybody.
  int Enter(wxDialog* dialog) override {
    auto* chooser = dynamic_cast<Chooser*>(dialog);
    // wxID_NONE leaves the dialog to the other hooks. This lets a folder answer and a file answer
    // be registered together, each taking its own kind.
    if (!chooser) return wxID_NONE;
    ++shown;
    message = chooser->GetMessage();
    style = chooser->GetWindowStyle();
    // Must run before Pick: picking a path changes the chooser's directory and file name, and the
    // tests want those the dialog opened it with.
    Fill(chooser);
    Pick(chooser);
    // A settled chooser reports the path it started at: OK without a path
    // is a chooser confirmed before it has settled.
    if (m_answer == wxID_OK && chosenPath.empty())
      dialogtest::HoldTheChoosersLook(*chooser);
    else
      dialogtest::LetTheChooserSettle(*chooser);
    return m_answer;
  }
  void Exit(wxDialog*) override {}

 private:
  // Overload resolution on the Chooser type selects Pick and Fill. Both overloads exist for both
  // classes because Enter calls them unconditionally; for a folder chooser they do nothing, so
  // chosenPath is not put into one.
  void Pick(wxDirDialog*) {}
  void Pick(wxFileDialog* chooser) {
    if (!chosenPath.empty()) EXPECT_TRUE(dialogtest::PickPath(*chooser, chosenPath)) << chosenPath;
  }
  void Fill(wxDirDialog*) {}
  void Fill(wxFileDialog* chooser) {
    directory = chooser->GetDirectory();
    fileName = chooser->GetFilename();
    wildcard = chooser->GetWildcard();
  }
  int m_answer;
};

// Each test gets its own home folder, settings and alert script. The dialog reaches the settings
// through the pointer in data, so a test changes the settings first, then calls Open, works the
// controls and finally reads the settings back.
class SettingsDialogTest : public testing::Test {
 protected:
  SettingsDialogTest()
      : config(wxEmptyString, wxEmptyString, W(env.home() + "/.VarnixRIP"), wxEmptyString,
               wxCONFIG_USE_LOCAL_FILE),
        alerts(std::make_shared<ScriptedAlertService>()) {
    // No later line sets the jobs folder: the home/VarnixJobs/ that the tests expect is what
    // stands after this call.
    settings.InitPaths(config, W(env.home()));
    settings.SetLogFilename(W(env.home() + "/rip.log"));
    // 10240 bytes are 10 kB, the size the field starts with in tests that set no other.
    settings.SetLogFilenameLength(10240);
    settings.SetMeasureUnits(0);
    settings.SetLanguage(wxLANGUAGE_ENGLISH_US);
    // The installed service is shared by the whole program, so the language question lands in this
    // script instead of waiting for a user. The destructor takes it out again.
    varnix::InstallAlertService(alerts);
    data.settings = &settings;
    // Counts the requests instead of ending the test program. It captures this, so the fixture
    // must outlive the dialogs that use data.
    data.quitNow = [this] { ++quitRequests; };
  }
  ~SettingsDialogTest() override { varnix::InstallAlertService(nullptr); }

  // Builds a new dialog from the current settings; the caller owns it. Values set after this call
  // are not what the opening checks compare against.
  std::unique_ptr<CEditSettings> Open() {
    return std::make_unique<CEditSettings>(nullptr, data, ID_DIALOG_EDIT_SETTINGS, "RIP Settings",
                                           wxDefaultPosition, wxSize(600, 350));
  }
  // Finds a language by the identifier kept in the item's client data, not by its name, which may
  // be translated. Returns -1 when the language is not offered or the control is missing.
  static int ItemWithId(wxDialog& dialog, int language) {
    auto* choice = dynamic_cast<wxChoice*>(dialog.FindWindow(ID_XS_CHOICE_LANG));
    for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
      if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == language) return int(i);
    return -1;
  }

  // Declared before config because members are initialised in declaration order and the path of
  // the config file comes from env.home(). On destruction the order reverses, so config goes
  // before the environment it was built from.
  guitest::TestEnvironment env;
  wxFileConfig config;
  CAppSettings settings;
  std::shared_ptr<ScriptedAlertService> alerts;
  TSettingsDialogData data;
  int quitRequests = 0;
};

TEST_F(SettingsDialogTest, TheControlsShowTheSettings) {
  // Not a whole number of kB on purpose: 1500 / 1024 is 1 with 476 bytes left over, and the field
  // shows the whole part.
  settings.SetLogFilenameLength(1500);
  settings.SetMeasureUnits(1);
  auto dialog = Open();
  auto* jobs = dynamic_cast<wxComboBox*>(dialog->FindWindow(ID_XS_COMBOBOX_TEMP));
  auto* log = dynamic_cast<wxComboBox*>(dialog->FindWindow(ID_XS_COMBOBOX_LOG));
  auto* size = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(ID_XS_SPINCTRL_LOGSIZE));
  auto* units = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_XS_CHOICE_UNITS));
  auto* language = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_XS_CHOICE_LANG));
  auto* theme = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_XS_CHOICE_THEME));
  // Ends the test here if a control is missing or of another class, since the lines below
  // dereference all six pointers.
  ASSERT_TRUE(jobs && log && size && units && language && theme);
  EXPECT_EQ(W(env.home() + "/VarnixJobs/"), jobs->GetValue());
  EXPECT_EQ(W(env.home() + "/rip.log"), log->GetValue());
  EXPECT_EQ(1, size->GetValue()) << "1500 bytes show as 1 kB";
  EXPECT_EQ(0, size->GetMin());
  EXPECT_EQ(1024, size->GetMax());
  EXPECT_EQ(2u, units->GetCount());
  EXPECT_EQ(wxString("mm"), units->GetString(1)) << "the unit's symbol";
  EXPECT_EQ(1, units->GetSelection());
  EXPECT_EQ(wxString("default-theme"), theme->GetStringSelection());
  // The staged catalogues: "de" and "en".
  EXPECT_EQ(0, language->GetSelection());
  EXPECT_EQ(wxString("English (United States)"), language->GetString(0));
  EXPECT_EQ(2u, language->GetCount()) << "each language once: English and German";
  EXPECT_GT(ItemWithId(*dialog, wxLANGUAGE_GERMAN), 0);
  // Filling the controls while the dialog is built must not count as an edit.
  EXPECT_FALSE(IsEnabled(*dialog, wxID_OK)) << "nothing changed yet";
  EXPECT_TRUE(IsEnabled(*dialog, ID_XS_CHOICE_LANG));

  // A dialog that fits its controls, with a title bar and a close box.
  EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
  EXPECT_TRUE(dialog->HasFlag(wxCAPTION) && dialog->HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(dialog->HasFlag(wxBORDER_NONE));
  EXPECT_EQ(wxString("CEditSettings"), dialog->GetClassInfo()->GetClassName());
  EXPECT_EQ(ID_DIALOG_EDIT_SETTINGS, dialog->GetId());
}

TEST_F(SettingsDialogTest, ItemNamesOfKnownLanguagesAreTranslated) {
  // The prefix has to be known before AddCatalog, which searches the registered places for the
  // file.
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(W(env.support() + "Language"));
  auto* translations = new wxTranslations;
  translations->SetLanguage("de");
  // wxTranslations::Set takes ownership of the object, so the test does not delete it.
  wxTranslations::Set(translations);
  // Loaded before Open, because the item names are read right after the dialog is built and have
  // to be translated by then.
  translations->AddCatalog("VarnixRIP");
  auto dialog = Open();
  const int german = ItemWithId(*dialog, wxLANGUAGE_GERMAN);
  ASSERT_GT(german, 0);
  EXPECT_EQ(W("Deutsch"),
            dynamic_cast<wxChoice*>(dialog->FindWindow(ID_XS_CHOICE_LANG))->GetString(german));
  // Deletes the translations and leaves none installed. Otherwise later tests in this process,
  // which expect English names and messages, would see German ones.
  wxTranslations::Set(nullptr);
}

TEST_F(SettingsDialogTest, EveryEditEnablesOkButTheTheme) {
  const struct {
    const char* what;
    // The values differ from what the fixture shows, so each is a real change: 11 against 10 kB,
    // unit 1 against 0, language item 1 against 0.
    std::function<void(wxDialog&)> edit;
    bool enables;
  } cases[] = {
      {"jobs folder", [](wxDialog& d) { Type(d, ID_XS_COMBOBOX_TEMP, "/tmp/x"); }, true},
      {"log file", [](wxDialog& d) { Type(d, ID_XS_COMBOBOX_LOG, "/tmp/x.log"); }, true},
      {"log size", [](wxDialog& d) { SpinTo(d, ID_XS_SPINCTRL_LOGSIZE, 11); }, true},
      {"units", [](wxDialog& d) { Choose(d, ID_XS_CHOICE_UNITS, 1); }, true},
      {"language", [](wxDialog& d) { Choose(d, ID_XS_CHOICE_LANG, 1); }, true},
      {"theme", [](wxDialog& d) { Choose(d, ID_XS_CHOICE_THEME, 0); }, false},
  };
  for (const auto& c : cases) {
    // A new dialog for each case, so that OK enabled by one edit cannot make the next one pass.
    auto dialog = Open();
    c.edit(*dialog);
    EXPECT_EQ(c.enables, IsEnabled(*dialog, wxID_OK)) << c.what;
  }
}

TEST_F(SettingsDialogTest, ATypedLogSizeOutsideItsRangeIsRefusedWithItsLimits) {
  const wxString refusal = "Max log file size must be a whole number between 0 and 1024 kB.";
  // Each text typed in turn: refused on the spot (the field shows the size
  // it stands for again), or taken.
  const struct {
    const char* typed;
    bool refused;
    // Compared as text. The rows depend on their order: 2000, 1025 and -5 fall back to the initial
    // 10, 1024 is taken, so 99999 falls back to 1024, and then 512 is taken.
    const char* shown;
  } cases[] = {{"2000", true, "10"}, {"1025", true, "10"}, {"-5", true, "10"},
               {"1024", false, "1024"}, {"99999", true, "1024"}, {"512", false, "512"}};
  auto dialog = Open();
  dialogtest::MessageBoxAnswerer boxes;
  // The lambda runs while the dialog is modal, and RunModal hands back the result it closed with.
  EXPECT_EQ(wxID_OK, RunModal(*dialog, [&](wxDialog& d) {
              auto* size = dynamic_cast<wxSpinCtrl*>(d.FindWindow(ID_XS_SPINCTRL_LOGSIZE));
              // In a lambda this ASSERT leaves the lambda, not the whole test.
              ASSERT_NE(nullptr, size);
              for (const auto& c : cases) {
                boxes.messages.clear();
                dialogtest::TypeIntoSpin(d, ID_XS_SPINCTRL_LOGSIZE, c.typed);
                // Comparing whole vectors also fixes the number of boxes: one for a refused text,
                // none for a taken one.
                EXPECT_EQ(c.refused ? std::vector<wxString>{refusal} : std::vector<wxString>{},
                          boxes.messages)
                    << c.typed;
                EXPECT_EQ(c.shown, size->GetTextValue()) << c.typed;
              }
              // Left without a number, the field is refused when OK stores.
              boxes.messages.clear();
              dialogtest::TypeIntoSpin(d, ID_XS_SPINCTRL_LOGSIZE, "");
              EXPECT_TRUE(boxes.messages.empty()) << "still typing";
              Click(d, wxID_OK);
              EXPECT_EQ(std::vector<wxString>{refusal}, boxes.messages);
              // The refusal leaves the modal loop running, so the user can correct the field; the
              // next two lines do that and close the dialog.
              EXPECT_TRUE(d.IsModal());
              dialogtest::TypeIntoSpin(d, ID_XS_SPINCTRL_LOGSIZE, "512");
              Click(d, wxID_OK);
            }));
  // The setting is in bytes and the field in kB: 512 becomes 524288.
  EXPECT_EQ(512 * 1024, settings.GetLogFilenameLength());
}

TEST_F(SettingsDialogTest, OkWritesTheChangedValuesAndCancelNothing) {
  auto dialog = Open();
  // Shared by both runs, so the same four edits are seen to be dropped by Cancel and stored by OK.
  const auto edit = [&](wxDialog& d) {
    Type(d, ID_XS_COMBOBOX_TEMP, W(env.home() + "/Plates"));
    Type(d, ID_XS_COMBOBOX_LOG, W(env.home() + "/other.log"));
    SpinTo(d, ID_XS_SPINCTRL_LOGSIZE, 40);
    Choose(d, ID_XS_CHOICE_UNITS, 1);
  };
  EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&](wxDialog& d) {
              edit(d);
              Click(d, wxID_CANCEL);
            }));
  EXPECT_EQ(W(env.home() + "/VarnixJobs/"), settings.GetPathTempFiles());
  EXPECT_EQ(10240, settings.GetLogFilenameLength());
  EXPECT_EQ(0, settings.GetMeasureUnits());

  // The settings are unchanged after Cancel, so this dialog starts from the same values as the
  // first one did.
  dialog = Open();
  EXPECT_EQ(wxID_OK, RunModal(*dialog, [&](wxDialog& d) {
              edit(d);
              Click(d, wxID_OK);
            }));
  // Typed without a trailing separator, stored with one.
  EXPECT_EQ(W(env.home() + "/Plates/"), settings.GetPathTempFiles());
  EXPECT_TRUE(fs::is_directory(env.home() + "/Plates")) << "a new jobs folder is made";
  EXPECT_EQ(W(env.home() + "/other.log"), settings.GetLogFilename());
  EXPECT_EQ(40 * 1024, settings.GetLogFilenameLength());
  EXPECT_EQ(1, settings.GetMeasureUnits());
  EXPECT_EQ(0u, alerts->AskedCount()) << "the language did not change";
}

// The platform's choosers report a chosen path only when a user chose one;
// answered here without one, they must leave the fields alone.
TEST_F(SettingsDialogTest, TheChoosersStartAtTheFieldsAndAnAnswerWithoutAPathChangesNothing) {
  auto dialog = Open();
  // Both answers use one dialog. If the OK round had altered a field, the second round's starting
  // directory or file name would differ.
  for (int answer : {wxID_OK, wxID_CANCEL}) {
    ChooserAnswer<wxDirDialog> folders(answer);
    Click(*dialog, ID_XS_BUTTON_BROWSE_TEMP);
    EXPECT_EQ(1, folders.shown);
    EXPECT_EQ(wxString("Please select the temporary folder"), folders.message);

    ChooserAnswer<wxFileDialog> files(answer);
    Click(*dialog, ID_XS_BUTTON_BROWSE_LOG);
    EXPECT_EQ(1, files.shown);
    EXPECT_EQ(wxString("Please select the log file"), files.message);
    EXPECT_EQ(W(env.home()), files.directory);
    EXPECT_EQ(wxString("rip.log"), files.fileName);
    EXPECT_EQ(wxString("*.log"), files.wildcard);
    // The style holds other bits too, so only the save flag is tested.
    EXPECT_TRUE(files.style & wxFD_SAVE);
  }
  EXPECT_EQ(W(env.home() + "/VarnixJobs/"),
            dynamic_cast<wxComboBox*>(dialog->FindWindow(ID_XS_COMBOBOX_TEMP))->GetValue());
  EXPECT_EQ(W(env.home() + "/rip.log"),
            dynamic_cast<wxComboBox*>(dialog->FindWindow(ID_XS_COMBOBOX_LOG))->GetValue());
  EXPECT_FALSE(IsEnabled(*dialog, wxID_OK));
}

// The program asks before it takes a log file that exists (it may be
// written anew when it has grown past its limit); No leaves the field.
TEST_F(SettingsDialogTest, AnExistingLogFileIsTakenOnlyWhenTheUserAgreesToReplaceIt) {
  const std::string existing = env.home() + "/existing.log";
  guitest::WriteFile(existing, "somebody's lines\n");
  const struct {
    std::string chosen;
    int answer;
    size_t questions;
    // No on the existing file keeps rip.log in the field, Yes puts the chosen path there. The
    // fresh path raises no question, so its wxID_NO goes unused and the path is taken.
    std::string field;
  } cases[] = {{existing, wxID_NO, 1, env.home() + "/rip.log"},
               {existing, wxID_YES, 1, existing},
               {env.home() + "/fresh.log", wxID_NO, 0, env.home() + "/fresh.log"}};
  for (const auto& c : cases) {
    auto dialog = Open();
    ChooserAnswer<wxFileDialog> files(wxID_OK);
    files.chosenPath = W(c.chosen);
    dialogtest::MessageBoxAnswerer boxes(c.answer);
    Click(*dialog, ID_XS_BUTTON_BROWSE_LOG);
    // An ASSERT, because messages[0] is read next and must exist when a question is expected.
    ASSERT_EQ(c.questions, boxes.messages.size()) << c.chosen;
    if (c.questions)
      EXPECT_EQ(W("The file <" + existing + "> already exists.\nDo you want to replace it?"),
                boxes.messages[0]);
    EXPECT_EQ(W(c.field),
              dynamic_cast<wxComboBox*>(dialog->FindWindow(ID_XS_COMBOBOX_LOG))->GetValue());
  }
  // Agreeing to replace changes the field; the file itself keeps its content.
  EXPECT_EQ("somebody's lines\n", guitest::ReadFile(existing));
}

TEST_F(SettingsDialogTest, TheCloseBoxCancels) {
  auto dialog = Open();
  EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&](wxDialog& d) {
              // A pending change makes the test meaningful: without it, units of 0 afterwards
              // would prove nothing.
              Choose(d, ID_XS_CHOICE_UNITS, 1);
              d.Close();
            }));
  EXPECT_EQ(0, settings.GetMeasureUnits());
}

TEST_F(SettingsDialogTest, AnEmptyLogNameKeepsTheOldOneAndAnUntouchedLimitSurvives) {
  // 8 << 20 is 8388608 bytes, or 8192 kB, against a field maximum of 1024. Writing the field back
  // would cut the limit to 1048576 bytes, so an untouched field must not be stored.
  settings.SetLogFilenameLength(8 << 20);  // above what the field can show
  auto dialog = Open();
  EXPECT_EQ(wxID_OK, RunModal(*dialog, [&](wxDialog& d) {
              // Clearing the name is also the edit that gives OK something to accept.
              Type(d, ID_XS_COMBOBOX_LOG, "");
              Click(d, wxID_OK);
            }));
  EXPECT_EQ(W(env.home() + "/rip.log"), settings.GetLogFilename());
  EXPECT_EQ(8 << 20, settings.GetLogFilenameLength());
}

TEST_F(SettingsDialogTest, ANewLanguageAsksToQuitAndQuitsOnlyOnQuitNow) {
  const struct {
    varnix::AlertResponse answer;
    // The default answer stands for Later and expects no quit request; the alternate one stands
    // for Quit Now and expects one.
    int quits;
  } cases[] = {{varnix::eAlertDefault, 0}, {varnix::eAlertAlternate, 1}};
  for (const auto& c : cases) {
    // The round before stored German. Without this reset, choosing German again would be no change
    // and no question would come.
    settings.SetLanguage(wxLANGUAGE_ENGLISH_US);
    quitRequests = 0;
    alerts->Script({ScriptedAlertService::Respond(c.answer)});
    // The count runs on across rounds, from 0 to 1 and then from 1 to 2, so each round compares
    // with its own start.
    const size_t askedBefore = alerts->AskedCount();
    auto dialog = Open();
    EXPECT_EQ(wxID_OK, RunModal(*dialog, [&](wxDialog& d) {
                Choose(d, ID_XS_CHOICE_LANG, ItemWithId(d, wxLANGUAGE_GERMAN));
                Click(d, wxID_OK);
              }));
    // The new language is stored whichever button answers; the answer decides only about quitting.
    EXPECT_EQ(wxLANGUAGE_GERMAN, settings.GetLanguage());
    ASSERT_EQ(askedBefore + 1, alerts->AskedCount());
    const varnix::AlertRequest asked = alerts->Asked().back();
    EXPECT_EQ(wxString("Some changes require restarting of the application to take effect.\n"
                       "Do you wish to quit now?"),
              asked.message);
    EXPECT_EQ(wxString("Varnix RIP"), asked.header);
    // Later is the default button: Return alone keeps the program running.
    EXPECT_EQ(wxString("Later"), asked.defaultTitle);
    EXPECT_EQ(wxString("Quit Now"), asked.alternateTitle);
    EXPECT_EQ(c.quits, quitRequests);
  }
}

TEST_F(SettingsDialogTest, TheSystemsLanguageStoredAs0AsksNothingWhenKept) {
  // The system's language here is whatever the test runs under; 0 and the
  // item shown for it are one choice.
  settings.SetLanguage(0);
  auto dialog = Open();
  EXPECT_EQ(wxID_OK, RunModal(*dialog, [&](wxDialog& d) {
              // Changes something other than the language, so that OK has an edit to accept.
              Choose(d, ID_XS_CHOICE_UNITS, 1);
              Click(d, wxID_OK);
            }));
  // Still 0, not the identifier of the item shown, so the program goes on following the system.
  EXPECT_EQ(0, settings.GetLanguage());
  EXPECT_EQ(0u, alerts->AskedCount());
}

TEST_F(SettingsDialogTest, ARefusedJobsFolderKeepsTheDialogOpenAndWritesNothing) {
  dialogtest::MessageBoxAnswerer boxes;
  const std::string refusedNew = "/usr/share/varnix-refused-jobs";
  // Three kinds of refusal: the root folder, a path that is not absolute, and a new folder below a
  // system one. refusedNew outlives the array that points into it.
  const char* refused[] = {"/", "relative/jobs", refusedNew.c_str()};
  for (const char* folder : refused) {
    boxes.messages.clear();
    auto dialog = Open();
    EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&](wxDialog& d) {
                // A valid change beside the bad folder, to show that a refusal holds back the
                // other values too.
                Choose(d, ID_XS_CHOICE_UNITS, 1);
                Type(d, ID_XS_COMBOBOX_TEMP, folder);
                Click(d, wxID_OK);
                EXPECT_TRUE(d.IsModal()) << folder << ": the folder can be put right";
                Click(d, wxID_CANCEL);
              }));
    ASSERT_EQ(1u, boxes.messages.size()) << folder;
    EXPECT_NE(wxString::npos, boxes.messages[0].find(folder));
    EXPECT_EQ(W(env.home() + "/VarnixJobs/"), settings.GetPathTempFiles());
    EXPECT_EQ(0, settings.GetMeasureUnits());
  }
  // Refusing must come before creating: the folder may not be left on the disk.
  EXPECT_FALSE(fs::exists(refusedNew));
}

}  // namespace
