// The uninstaller's dialog on a real display, driven as its user drives
// it: what it shows, Cancel and the close box, OK with nothing ticked, a
// refused password, the closing message; and, as root against a private
// cupsd with the real queue tool and removal programs, that each tick
// removes exactly its part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "CleanApp.h"
#include "CleanDialog.h"
#include "DialogDriver.h"
#include "GuiTestSupport.h"
#include "PrivateCupsd.h"
#include "RecordingLauncher.h"
#include "UninstallWorld.h"
#include "printerdesc.h"

namespace {

using namespace uninstalltest;
using tooltest::ScratchFolder;
using varnix::RecordingLauncher;
using varnix::testing::PrivateCupsd;

// Answers the toolkit's message boxes with OK and keeps what they said.
class MessagesSeen : public wxModalDialogHook {
 public:
  MessagesSeen() { Register(); }
  ~MessagesSeen() override { Unregister(); }
  struct Message {
    wxString text, caption;
    long style;
  };
  std::vector<Message> seen;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    seen.push_back({box->GetMessage(), box->GetTitle(), box->GetMessageDialogStyle()});
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

wxCheckBox* Box(wxWindow& dialog, int id) { return dynamic_cast<wxCheckBox*>(dialog.FindWindow(id)); }

// Sets the four check boxes as a user would.
void Tick(wxDialog& dialog, const CleanSelection& ticks) {
  const std::vector<std::pair<int, bool>> boxes = {{CCleanDialog::ID_REMOVE_APPLICATION, ticks.application},
                                                   {CCleanDialog::ID_REMOVE_QUEUES, ticks.queues},
                                                   {CCleanDialog::ID_REMOVE_JOBS, ticks.jobs},
                                                   {CCleanDialog::ID_REMOVE_CONFIGURATION, ticks.configuration}};
  for (const auto& [id, value] : boxes) {
    wxCheckBox* box = Box(dialog, id);
    ASSERT_NE(box, nullptr);
    box->SetValue(value);
    wxCommandEvent changed(wxEVT_CHECKBOX, id);
    changed.SetInt(value);
    changed.SetEventObject(box);
    box->ProcessWindowEvent(changed);
  }
}

class CleanDialogTest : public ::testing::Test {
 protected:
  CleanDialogTest() : scratch("cleandialog"), world(scratch.Path()) {
    world.MakeUserFiles();
    world.MakeQueueFiles();
    WriteProgram(world.Helpers() + "rmprog");
    WriteProgram(world.Helpers() + "rmqueues");
  }

  // One run of the program on the dialog; the steps run inside each
  // showing in turn, and each showing must come.
  CleanEnd Run(std::vector<std::function<void(wxDialog&)>> showings) {
    CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
    CUninstaller uninstaller(world.Places(), launcher);
    size_t shown = 0;
    std::function<void(size_t)> arm = [&](size_t index) {
      if (index >= showings.size()) return;
      dialogtest::WhenShown(wxCLASSINFO(CCleanDialog), [&, index](wxDialog& dialog) {
        ++shown;
        arm(index + 1);  // before the steps end this showing
        showings[index](dialog);
      });
    };
    arm(0);
    const CleanEnd end = twRunUninstaller(dialog, uninstaller);
    EXPECT_EQ(shown, showings.size());
    return end;
  }

  ScratchFolder scratch;
  UninstallWorld world;
  RecordingLauncher launcher;
  MessagesSeen messages;
};

TEST_F(CleanDialogTest, WhatTheDialogShows) {
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  EXPECT_EQ(dialog.GetTitle(), "Uninstall");
  EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
  const std::vector<std::pair<int, wxString>> boxes = {
      {CCleanDialog::ID_REMOVE_APPLICATION, "Remove application and libraries"},
      {CCleanDialog::ID_REMOVE_QUEUES, "Remove queues"},
      {CCleanDialog::ID_REMOVE_JOBS, "Remove completed jobs"},
      {CCleanDialog::ID_REMOVE_CONFIGURATION, "Remove configuration data"}};
  for (const auto& [id, label] : boxes) {
    ASSERT_NE(Box(dialog, id), nullptr);
    EXPECT_EQ(Box(dialog, id)->GetLabel(), label);
    EXPECT_EQ(Box(dialog, id)->GetValue(), id == CCleanDialog::ID_REMOVE_APPLICATION) << label;
  }
  EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "OK");
  EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), "Cancel");
  bool textFound = false;
  for (wxWindow* child : dialog.GetChildren())
    if (auto* text = dynamic_cast<wxStaticText*>(child))
      textFound = textFound ||
                  text->GetLabel() == "This application completely removes\nVarnixRIP installations\n(version 3.1)";
  EXPECT_TRUE(textFound);
  // Fitted to its contents: every control lies inside.
  for (wxWindow* child : dialog.GetChildren())
    EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(child->GetRect())) << child->GetLabel();
}

TEST_F(CleanDialogTest, CancelAndTheCloseBoxChangeNothing) {
  const std::vector<std::string> before = Tree(scratch.Path());
  EXPECT_EQ(Run({[](wxDialog& dialog) {
              Tick(dialog, Ticks(true, true, true, true));
              dialogtest::Click(dialog, wxID_CANCEL);
            }}),
            CleanEnd::kCancelled);
  EXPECT_EQ(Run({[](wxDialog& dialog) {
              Tick(dialog, Ticks(true, true, true, true));
              dialog.Close();
            }}),
            CleanEnd::kCancelled);
  EXPECT_TRUE(launcher.Starts().empty());
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(Tree(scratch.Path()), before);
}

TEST_F(CleanDialogTest, OkWithNothingTickedEndsWithoutAWord) {
  const std::vector<std::string> before = Tree(scratch.Path());
  EXPECT_EQ(Run({[](wxDialog& dialog) {
              Tick(dialog, Ticks(false, false, false, false));
              dialogtest::Click(dialog, wxID_OK);
            }}),
            CleanEnd::kNothingTicked);
  EXPECT_TRUE(launcher.Starts().empty());
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(Tree(scratch.Path()), before);
}

TEST_F(CleanDialogTest, ARefusedPasswordShowsTheDialogAgainAsTheUserLeftIt) {
  launcher.Queue(RecordingLauncher::NotGranted());
  EXPECT_EQ(Run({[](wxDialog& dialog) {
                   Tick(dialog, Ticks(true, false, true, false));
                   dialogtest::Click(dialog, wxID_OK);
                 },
                 [this](wxDialog& dialog) {
                   // Nothing was removed, and the ticks are as they were.
                   EXPECT_TRUE(world.UserJobsLeft());
                   EXPECT_TRUE(Box(dialog, CCleanDialog::ID_REMOVE_APPLICATION)->GetValue());
                   EXPECT_FALSE(Box(dialog, CCleanDialog::ID_REMOVE_QUEUES)->GetValue());
                   EXPECT_TRUE(Box(dialog, CCleanDialog::ID_REMOVE_JOBS)->GetValue());
                   EXPECT_FALSE(Box(dialog, CCleanDialog::ID_REMOVE_CONFIGURATION)->GetValue());
                   dialogtest::Click(dialog, wxID_OK);
                 }}),
            CleanEnd::kRemoved);
  // Asked twice: the second time the password was given.
  ASSERT_EQ(launcher.Starts().size(), 2u);
  EXPECT_EQ(launcher.Starts()[1].program, world.Helpers() + "rmprog");
  EXPECT_FALSE(world.UserJobsLeft());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Selected comonents have been removed");
  EXPECT_EQ(messages.seen[0].caption, "uninstall");
  EXPECT_TRUE(messages.seen[0].style & wxICON_INFORMATION);
}

TEST_F(CleanDialogTest, TheClosingMessageNamesWhatStayed) {
  WriteText(world.SettingsFile(), "[Settings]\nTempPath=/\nLogFilename=" + world.Home() + "\n");
  EXPECT_EQ(Run({[](wxDialog& dialog) {
              Tick(dialog, Ticks(false, false, true, false));
              dialogtest::Click(dialog, wxID_OK);
            }}),
            CleanEnd::kRemoved);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].caption, "uninstall");
  EXPECT_TRUE(messages.seen[0].style & wxICON_WARNING);
  const wxString text = messages.seen[0].text;
  EXPECT_TRUE(text.StartsWith("These could not be removed:\n\n")) << text;
  EXPECT_TRUE(text.Contains("</>")) << text;
  EXPECT_TRUE(text.Contains(wxString::FromUTF8(world.Home()) + " (not a plain file)")) << text;
}

// As root, the real programs against a private cupsd: each tick removes
// its part and leaves the others.
class CleanDialogRealTools : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = PrivateCupsd::ShouldSkip();
    if (!skip.empty()) GTEST_SKIP() << skip;
  }
};

TEST_F(CleanDialogRealTools, EachTickRemovesExactlyItsPart) {
  for (const CleanSelection& ticks : {Ticks(true, false, false, false), Ticks(false, true, false, false),
                                      Ticks(false, false, true, false), Ticks(false, false, false, true),
                                      Ticks(true, true, true, true)}) {
    SCOPED_TRACE(testing::Message() << "ticks " << ticks.application << ticks.queues << ticks.jobs
                                    << ticks.configuration);
    PrivateCupsd cups(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
    std::string why;
    ASSERT_TRUE(cups.Start(&why)) << why;
    ScratchFolder scratch("cleanreal");
    UninstallWorld world(scratch.Path(), cups.Base(), "/support/");
    setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
    world.MakeUserFiles();
    world.MakeQueueFiles();
    world.MakeInstallation();
    fs::copy_file(ORVOPRNREMC_PROGRAM, world.Support() + "orvoprnremc");
    fs::copy_file(RMPROG_PROGRAM, world.Helpers() + "rmprog");
    fs::copy_file(RMQUEUES_PROGRAM, world.Helpers() + "rmqueues");
    // Three printers, each with a job waiting in its spool folder.
    for (const char* name : {"Press1", "Press2", "Offset"}) {
      const std::string spool = cups.SpoolParent() + "/" + name + "/";
      const auto added = cups.Run(ORVOPRNADDC_PROGRAM, {name, "0", "Offset Plates", spool});
      ASSERT_EQ(added.status, 0) << added.output;
      Write(spool + "brochure.ps");
    }
    ASSERT_EQ(cups.Printers().size(), 3u);
    const std::string list = ReadText(world.Support() + "printerdesc");

    varnix::SystemPrivilegedLauncher launcher(true, varnix::SystemPrivilegedLauncher::kPkexec);
    CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
    CUninstaller uninstaller(world.Places(), launcher);
    MessagesSeen messages;
    dialogtest::WhenShown(wxCLASSINFO(CCleanDialog), [&ticks](wxDialog& shown) {
      Tick(shown, ticks);
      dialogtest::Click(shown, wxID_OK);
    });
    EXPECT_EQ(twRunUninstaller(dialog, uninstaller), CleanEnd::kRemoved);
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "Selected comonents have been removed");

    const bool printersGo = ticks.application || ticks.queues;
    EXPECT_EQ(cups.Printers().size(), printersGo ? 0u : 3u);
    EXPECT_EQ(ReadText(world.Support() + "printerdesc"), printersGo ? "" : list);
    for (const char* name : {"Press1", "Press2", "Offset"})
      EXPECT_EQ(fs::exists(cups.SpoolParent() + "/" + name + "/brochure.ps"), !printersGo);
    EXPECT_EQ(world.InstallationLeft().size(), ticks.application ? 0u : 7u);
    EXPECT_EQ(world.QueueFolder(),
              ticks.queues ? std::vector<std::string>{"f /README.txt"}
                           : (std::vector<std::string>{"f /Default.ini", "f /Offset Plates.ini", "f /README.txt"}));
    EXPECT_EQ(world.UserJobsLeft(), !ticks.jobs);
    EXPECT_EQ(fs::exists(world.SettingsFile()), !ticks.configuration);
    EXPECT_EQ(ReadText(world.Home() + "/Documents/letter.txt"), "the user's own");
    unsetenv("CUPS_SERVER");
  }
}

}  // namespace

namespace {

// Run in a process of its own (the locale stays for the process).
TEST(CleanDialogGerman, TheMainProgramsLanguageAndCatalogue) {
  ScratchFolder scratch("cleangerman");
  UninstallWorld world(scratch.Path());
  CleanPlaces places = world.Places();
  places.support = guitest::StagedSupportDir();
  Write(world.SettingsFile(), "[Settings]\nLastPath=" + std::to_string(wxLANGUAGE_GERMAN) + "\n");
  wxLocale locale;
  twInitUninstallerTranslations(locale, places);
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Deinstallieren"));
  EXPECT_EQ(Box(dialog, CCleanDialog::ID_REMOVE_JOBS)->GetLabel(), wxString::FromUTF8("Fertige Aufträge entfernen"));
}

}  // namespace
