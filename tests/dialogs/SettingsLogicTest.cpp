// The settings dialog's rules without a window: which languages it offers
// and which one it shows as chosen, which folders may be the jobs folder,
// and what accepting writes into the settings.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/intl.h>

#include "AppSettings.h"
#include "JobsFolderCheck.h"
#include "LanguageList.h"
#include "SettingsForm.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Internal to this file through the unnamed namespace, so it cannot clash at link time with a
// function of the same name elsewhere.
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// create_directories also makes a missing parent and accepts folders that already exist, so
// callers need not prepare the parent.
void MakeFolders(const std::string& parent, std::initializer_list<const char*> names) {
  for (const char* name : names) fs::create_directories(fs::path(parent) / name);
}

// ---- languages ------------------------------------------------------------------

TEST(LanguageList, WithoutALanguageFolderOnlyEnglishIsOfferedAndShownChosen) {
  ScratchHome folder;
  // The scratch folder has no Language folder in it, so the list is built from a path that does
  // not exist.
  const CLanguageList list(W(folder.File("Language/")));
  ASSERT_EQ(1u, list.Items().size());
  EXPECT_EQ(wxString("English (United States)"), list.Items()[0].name);
  EXPECT_EQ(wxLANGUAGE_ENGLISH_US, list.Items()[0].id);
  // With a single item there is nothing to choose between, so even -1 and a French system give
  // item 0. With more languages, the table further down expects -1 for an identifier that cannot
  // be matched.
  for (int stored : {0, int(wxLANGUAGE_GERMAN), -1})
    EXPECT_EQ(0, list.PreselectedItem(stored, wxLANGUAGE_FRENCH)) << stored;
}

TEST(LanguageList, EachFolderOfAKnownLanguageIsOfferedUnderTheToolkitsId) {
  ScratchHome folder;
  const std::string languages = folder.File("Language");
  MakeFolders(languages, {"de", "fr", "ja", "German", "de_AT", "en", "en_US", "xx_unknown", ".it"});
  // Carries the name of a real language, so only its being a file can keep Spanish out of the
  // list.
  WriteFile(languages + "/es", "a file, not a folder");
  const CLanguageList list(W(languages + "/"));

  const auto& items = list.Items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(wxLANGUAGE_ENGLISH_US, items[0].id) << "English (United States) comes first";
  // A multiset because the order in which a directory is read is not fixed, and because a plain
  // set would hide a language offered twice.
  std::multiset<int> ids;
  // Starts at 1 to leave out the fixed English item checked above. Had "en" added a second English
  // entry, it would turn up here.
  for (size_t i = 1; i < items.size(); ++i) ids.insert(items[i].id);
  // Each language once: "German" and "de_AT" name German again, "en" and
  // "en_US" the first item's English. The unknown name, the hidden folder
  // and the file give none.
  const std::multiset<int> expected{wxLANGUAGE_GERMAN, wxLANGUAGE_FRENCH, wxLANGUAGE_JAPANESE};
  EXPECT_EQ(expected, ids);
  for (const TLanguageItem& item : items)
    EXPECT_EQ(wxLocale::GetLanguageName(item.id), item.name) << "untranslated without a catalogue";
}

TEST(LanguageList, TheStoredLanguageIsShownChosenByItsId) {
  ScratchHome folder;
  const std::string languages = folder.File("Language");
  MakeFolders(languages, {"de", "fr"});
  const CLanguageList list(W(languages + "/"));
  // Looks the position up, since only the place of the English item is fixed. The ASSERTs below
  // make sure that both are found, so an expected -1 in the table cannot be confused with a
  // missing language.
  auto itemOf = [&](int id) {
    for (size_t i = 0; i < list.Items().size(); ++i)
      if (list.Items()[i].id == id) return int(i);
    return -1;
  };
  const int german = itemOf(wxLANGUAGE_GERMAN), french = itemOf(wxLANGUAGE_FRENCH);
  ASSERT_GT(german, 0);
  ASSERT_GT(french, 0);

  struct Case {
    // A stored value other than 0 decides alone and system is ignored; 0 hands the choice to
    // system. So {0, wxLANGUAGE_GERMAN_GERMANY} looks for Germany's German, finds no item for that
    // region and settles on the German one.
    int stored, system, expected;
    const char* what;
  } cases[] = {
      {wxLANGUAGE_FRENCH, wxLANGUAGE_GERMAN, french, "the stored language"},
      {wxLANGUAGE_ENGLISH_US, wxLANGUAGE_GERMAN, 0, "English (United States)"},
      {wxLANGUAGE_ENGLISH, wxLANGUAGE_GERMAN, 0, "English: the one English item"},
      {wxLANGUAGE_GERMAN_AUSTRIAN, wxLANGUAGE_FRENCH, german, "a region of German"},
      {0, wxLANGUAGE_GERMAN_GERMANY, german, "0: the system's language, by its language"},
      {0, wxLANGUAGE_ENGLISH_US, 0, "0 on an English (United States) system"},
      {wxLANGUAGE_FRENCH_CANADIAN, wxLANGUAGE_GERMAN, french, "a region of a listed language"},
      {58, wxLANGUAGE_GERMAN, -1, "58 is Azerbaijani to this toolkit, not English"},
      {0, wxLANGUAGE_UNKNOWN, -1, "an unknown system language"},
      {99999, wxLANGUAGE_GERMAN, -1, "no language at all"},
      {-1, wxLANGUAGE_GERMAN, -1, "a negative identifier"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, list.PreselectedItem(c.stored, c.system)) << c.what;
}

// ---- the jobs folder ------------------------------------------------------------

class JobsFolderCheckTest : public testing::Test {
 protected:
  // Builds the check from the scratch home and support folders, so its rules about them apply to
  // folders the test may touch.
  JobsFolderCheckTest() : check(W(folder.Home()), W(folder.Support())) {}

  // Refused: a reason, the output untouched, nothing made on the disk.
  void ExpectRefused(const std::string& path, const std::string& reasonPart) {
    // A marker value: if Accept wrote to its output before refusing, this text would be gone.
    wxString kept = "untouched";
    // Some refused paths exist already, such as "/" and the home folder, so the test compares
    // before and after instead of expecting absence.
    const bool existed = fs::exists(path);
    const wxString reason = check.Accept(W(path), &kept);
    EXPECT_NE(wxString::npos, reason.find(W(reasonPart))) << path << ": " << reason;
    EXPECT_NE(wxString::npos, reason.find(W(path))) << "the reason names the folder";
    EXPECT_EQ(wxString("untouched"), kept) << path;
    EXPECT_EQ(existed, fs::exists(path)) << path << " was made";
  }

  // Declared before check, whose initialiser reads paths from it.
  ScratchHome folder;
  CJobsFolderCheck check;
};

TEST_F(JobsFolderCheckTest, FoldersWhoseContentsAreNotTheRipsAreRefused) {
  const std::string home = folder.Home();  // with a trailing separator
  const std::string support = folder.Support();
  // Home holds links that lead out of it, so a path can look harmless as text and still end in the
  // root or a system folder. Such paths are judged by where they lead as well.
  fs::create_symlink("/", home + "root-link");
  fs::create_symlink("/usr/lib", home + "lib-link");
  const struct {
    // Cases that need care: home ends in a separator, so the first parent_path only drops that and
    // the second gives the folder above. "lib-link/.." is home when read as text, but /usr when
    // the link is followed, and the home reason is expected.
    std::string path;
    const char* reason;
  } cases[] = {
      {"/", "root folder"},
      {home, "home folder"},
      {home.substr(0, home.size() - 1), "home folder"},
      {fs::path(home).parent_path().parent_path().string(), "above it"},
      {home + "Jobs/../..", "home folder"},
      {home + "root-link", "root folder"},
      {home + "lib-link/..", "home folder"},  // the text, not the link, is kept
      {support, "support folder"},
      {support + "Queues", "support folder"},
      {"/usr/share/varnix-jobs-refused", "system folder"},
      {"/etc/varnix-jobs-refused", "system folder"},
      {"/var/tmp/varnix-jobs-refused", "system folder"},
      {"/usr", "system folder"},
      {home + "lib-link/varnix-jobs-refused", "system folder"},
      {"VarnixJobs", "full path"},
      {"./VarnixJobs", "full path"},
      {"~/VarnixJobs", "full path"},
  };
  // The reason is matched by a part of its text, so the wording around that part can change.
  for (const auto& c : cases) ExpectRefused(c.path, c.reason);
}

TEST_F(JobsFolderCheckTest, AnAllowedFolderIsMadeWhenMissingAndKeptWithoutDots) {
  const std::string home = folder.Home();
  const struct {
    // In the second row "." and the doubled separator vanish and "c/.." cancels out, giving
    // a/b/jobs/. The first row gains a trailing separator; the third has one already and gets no
    // second.
    std::string typed, kept;
  } cases[] = {
      {home + "Jobs", home + "Jobs/"},
      {home + "a/./b//c/../jobs", home + "a/b/jobs/"},
      {folder.File("elsewhere/deep/jobs/"), folder.File("elsewhere/deep/jobs/")},
  };
  for (const auto& c : cases) {
    wxString kept;
    // An empty result means accepted; a refusal would be the reason as text.
    EXPECT_EQ(wxString(), check.Accept(W(c.typed), &kept)) << c.typed;
    EXPECT_EQ(W(c.kept), kept);
    EXPECT_TRUE(fs::is_directory(c.kept)) << c.kept;
  }
}

TEST_F(JobsFolderCheckTest, AFolderThatCannotBeMadeIsReported) {
  // A plain file blocks creation in two ways: as the parent of the wanted folder, and as the
  // wanted path itself. Both paths are otherwise allowed, so the failure comes from the disk and
  // not from the rules.
  WriteFile(folder.Home() + "plain-file", "x");
  ExpectRefused(folder.Home() + "plain-file/jobs", "Unable to create the jobs folder");
  ExpectRefused(folder.Home() + "plain-file", "Unable to create the jobs folder");
}

// ---- accepting --------------------------------------------------------------------

class SettingsFormTest : public testing::Test {
 protected:
  SettingsFormTest()
      : config(wxEmptyString, wxEmptyString, W(folder.File("settings.ini")), wxEmptyString,
               wxCONFIG_USE_LOCAL_FILE) {
    // Made before any form is built, so that the forms offer German and French beside English.
    MakeFolders(folder.Support() + "Language", {"de", "fr"});
    settings.InitPaths(config, W(folder.Home()));
    settings.SetLogFilename(W(folder.Home() + "rip.log"));
    settings.SetLogFilenameLength(10240);
    settings.SetMeasureUnits(0);
    // 0 stands for the system's language, which each test then passes to the form itself.
    settings.SetLanguage(0);
  }

  // All five settings that a form can write, compared together, so that one stray write shows up
  // whichever setting it hits.
  struct Snapshot {
    wxString jobs, log;
    int limit, units, language;
    bool operator==(const Snapshot& o) const {
      return jobs == o.jobs && log == o.log && limit == o.limit && units == o.units &&
             language == o.language;
    }
  };
  Snapshot Take() const {
    return {settings.GetPathTempFiles(), settings.GetLogFilename(),
            settings.GetLogFilenameLength(), settings.GetMeasureUnits(), settings.GetLanguage()};
  }
  // Gives the item's position in this form's list, or -1 if the language is not offered.
  int ItemOf(const CSettingsForm& form, int id) {
    const auto& items = form.Languages().Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].id == id) return int(i);
    return -1;
  }

  // Comes before config because the path of the config file is taken from it during
  // initialisation.
  ScratchHome folder;
  wxFileConfig config;
  CAppSettings settings;
};

TEST_F(SettingsFormTest, TheControlsStartWithTheSettings) {
  settings.SetMeasureUnits(1);
  const struct {
    // Whole kB, held within 0 to 1024: 1500 gives 1, 8 << 20 is 8192 kB and is shown as 1024, and
    // -5000 is shown as 0.
    int limit, shownKb;
  } limits[] = {{10240, 10}, {1500, 1}, {0, 0}, {1024 * 1024, 1024}, {8 << 20, 1024}, {-5000, 0}};
  for (const auto& l : limits) {
    settings.SetLogFilenameLength(l.limit);
    // Built anew for each limit, since Initial() is expected to reflect the settings as they stood
    // at construction.
    const CSettingsForm form(settings, wxLANGUAGE_GERMAN_GERMANY);
    EXPECT_EQ(l.shownKb, form.Initial().logSizeKb) << l.limit;
    EXPECT_EQ(settings.GetPathTempFiles(), form.Initial().jobsFolder);
    EXPECT_EQ(W(folder.Home() + "rip.log"), form.Initial().logFilename);
    EXPECT_EQ(1, form.Initial().unitsItem);
    // The stored 0 with a system set to Germany's German leads to the plain German item.
    EXPECT_EQ(ItemOf(form, wxLANGUAGE_GERMAN), form.Initial().languageItem);
  }
  settings.SetMeasureUnits(7);
  EXPECT_EQ(-1, CSettingsForm(settings, wxLANGUAGE_GERMAN).Initial().unitsItem)
      << "units the choice does not hold select nothing";
}

TEST_F(SettingsFormTest, AcceptingUnchangedControlsKeepsEverySetting) {
  // 1500 and 8 << 20 cannot be rebuilt from the field. Written back, they would become 1 * 1024 =
  // 1024 and 1024 * 1024 = 1048576, so Accept has to leave an unchanged size alone.
  for (int limit : {10240, 1500, 8 << 20}) {
    settings.SetLogFilenameLength(limit);
    CSettingsForm form(settings, wxLANGUAGE_GERMAN_GERMANY);
    const Snapshot before = Take();
    const TSettingsAccepted accepted = form.Accept(form.Initial());
    EXPECT_EQ(wxString(), accepted.refusal);
    EXPECT_FALSE(accepted.languageChanged) << "0 and the system's language are one choice";
    EXPECT_TRUE(before == Take()) << "limit " << limit;
    EXPECT_EQ(0, settings.GetLanguage());
  }
}

TEST_F(SettingsFormTest, ChangedControlsAreWritten) {
  CSettingsForm form(settings, wxLANGUAGE_ENGLISH_US);
  // Starting from Initial() means that just the fields altered below differ from what the form
  // showed.
  TSettingsEntries entries = form.Initial();
  entries.jobsFolder = W(folder.Home() + "Plates");
  entries.logFilename = W(folder.File("logs/new.log"));
  entries.logSizeKb = 3;
  entries.unitsItem = 1;
  // The entry is a position in the list, while the setting checked below holds the language
  // identifier.
  entries.languageItem = ItemOf(form, wxLANGUAGE_FRENCH);
  const TSettingsAccepted accepted = form.Accept(entries);
  EXPECT_EQ(wxString(), accepted.refusal);
  EXPECT_TRUE(accepted.languageChanged);
  EXPECT_EQ(W(folder.Home() + "Plates/"), settings.GetPathTempFiles());
  EXPECT_TRUE(fs::is_directory(folder.Home() + "Plates"));
  EXPECT_EQ(W(folder.File("logs/new.log")), settings.GetLogFilename());
  EXPECT_EQ(3072, settings.GetLogFilenameLength());
  EXPECT_EQ(1, settings.GetMeasureUnits());
  EXPECT_EQ(wxLANGUAGE_FRENCH, settings.GetLanguage());

  // Accepts a second time on the same form. Zero is a real value here and must not be taken for an
  // empty field.
  entries.logSizeKb = 0;
  form.Accept(entries);
  EXPECT_EQ(0, settings.GetLogFilenameLength()) << "0 kB stores 0";
}

TEST_F(SettingsFormTest, EmptyFieldsAndUnchosenItemsKeepTheirSettings) {
  CSettingsForm form(settings, wxLANGUAGE_ENGLISH_US);
  const Snapshot before = Take();
  TSettingsEntries entries = form.Initial();
  // An empty folder would fail as a path that is not absolute; here it means "keep the old one",
  // so no refusal may come back.
  entries.jobsFolder.clear();
  entries.logFilename.clear();
  entries.unitsItem = -1;
  entries.languageItem = -1;
  const TSettingsAccepted accepted = form.Accept(entries);
  EXPECT_EQ(wxString(), accepted.refusal);
  EXPECT_FALSE(accepted.languageChanged);
  EXPECT_TRUE(before == Take());
  // Beyond the end of the list, so it has to be treated like -1 and not used as an index.
  entries.languageItem = 99;
  EXPECT_FALSE(form.Accept(entries).languageChanged) << "an item the list does not hold";
  EXPECT_TRUE(before == Take());
}

TEST_F(SettingsFormTest, ARefusedJobsFolderWritesNothingAtAll) {
  CSettingsForm form(settings, wxLANGUAGE_ENGLISH_US);
  const Snapshot before = Take();
  TSettingsEntries entries = form.Initial();
  // The other entries are changed and acceptable, so a value written before the folder was checked
  // would show in the snapshot.
  entries.logFilename = "/tmp/other.log";
  entries.logSizeKb = 99;
  entries.unitsItem = 1;
  entries.languageItem = ItemOf(form, wxLANGUAGE_GERMAN);
  for (const char* refused : {"/", "jobs", "/usr/share/varnix-jobs-refused"}) {
    entries.jobsFolder = refused;
    const TSettingsAccepted accepted = form.Accept(entries);
    EXPECT_NE(wxString(), accepted.refusal) << refused;
    // No restart question may follow a refusal, even though another language was chosen.
    EXPECT_FALSE(accepted.languageChanged);
    // Checked inside the loop against the first snapshot, so a write caused by one folder is
    // reported with that folder's name.
    EXPECT_TRUE(before == Take()) << refused;
  }
}

}  // namespace
