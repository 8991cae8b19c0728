// The uninstaller's dialog on a real display, driven as its user drives
// it: what it shows, Cancel and the close box, OK with nothing ticked, a
// refused password, the closing message; and, as root against a private
// cupsd with the real queue tool and removal programs, that each tick
// removes exactly its part.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "CleanApp.h"
#include "CleanDialog.h"
#include "DialogDriver.h"
#include "GuiTestSupport.h"
#include "KeyPresser.h"
#include "PrivateCupsd.h"
#include "RecordingLauncher.h"
#include "RipInstance.h"
#include "ShownLabel.h"
#include "ToolkitDialogs.h"
#include "UninstallWorld.h"
#include "printerdesc.h"

namespace {

using namespace uninstalltest;
using varnix::RecordingLauncher;
using varnix::testing::PrivateCupsd;

// Answers the toolkit's message boxes (with the queued answers, then OK)
// and keeps what they said.
class MessagesSeen : public wxModalDialogHook {
 public:
  MessagesSeen() { Register(); }
  ~MessagesSeen() override { Unregister(); }
  struct Message {
    wxString text, caption, okLabel;
    long style;
  };
  std::vector<Message> seen;
  std::deque<int> answers;
  // Called with each message before it is answered.
  std::function<void(const Message&)> onEach;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    seen.push_back({box->GetMessage(), box->GetTitle(), box->GetOKLabel(), box->GetMessageDialogStyle()});
    if (onEach) onEach(seen.back());
    if (answers.empty()) return wxID_OK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Exit(wxDialog*) override {}
};

// The user's RIP as its single-instance lock shows it: a process of its
// own that takes the lock the RIP takes at its start (in $HOME) and holds
// it until it ends or is killed.
class RunningRip {
 public:
  RunningRip() {
    int ready[2];
    if (pipe(ready) != 0 || pipe(m_stop) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(m_stop[1]);
      std::unique_ptr<wxSingleInstanceChecker> lock = varnix::CreateRipInstanceChecker();
      const char held = lock->IsAnotherRunning() ? 'n' : 'y';
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      char ignored;
      while (::read(m_stop[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      lock.reset();  // the RIP's end gives the lock back
      _exit(0);
    }
    ::close(ready[1]);
    ::close(m_stop[0]);
    char held = 'n';
    m_holds = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~RunningRip() { End(); }
  RunningRip(const RunningRip&) = delete;
  RunningRip& operator=(const RunningRip&) = delete;

  bool Holds() const { return m_holds; }
  // Quits as the RIP quits, or is killed (its lock file stays behind).
  void End(bool killed = false) {
    if (m_pid <= 0) return;
    if (killed) kill(m_pid, SIGKILL);
    ::close(m_stop[1]);
    int status;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_stop[2] = {-1, -1};
  bool m_holds = false;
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
                  text->GetLabel() == "This application completely removes\nVarnixRIP installations\n(version 4.1.0)";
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

const wxString kRipRunning =
    "VarnixRIP is running. Quit it first: the uninstaller removes files that it uses.\n\nQuit VarnixRIP, then "
    "press Try Again.";

// Nothing is removed under the user's running RIP (its log, settings and
// program): the user is asked to quit it first. Leaving the question
// (Cancel, which Escape and the close box give) goes back to the dialog;
// Try Again goes on once the RIP has ended.
TEST_F(CleanDialogTest, TheUsersRunningRipIsQuitFirst) {
  RunningRip rip;
  ASSERT_TRUE(rip.Holds());
  const std::vector<std::string> before = Tree(scratch.Path());
  messages.answers = {wxID_CANCEL, wxID_OK, wxID_OK};
  messages.onEach = [&](const MessagesSeen::Message&) {
    if (messages.seen.size() == 3) rip.End();  // the user quits the RIP, then presses Try Again
  };
  EXPECT_EQ(Run({[](wxDialog& dialog) {
                   Tick(dialog, Ticks(false, false, true, true));
                   dialogtest::Click(dialog, wxID_OK);
                 },
                 [&](wxDialog& dialog) {
                   EXPECT_EQ(Tree(scratch.Path()), before);
                   EXPECT_TRUE(Box(dialog, CCleanDialog::ID_REMOVE_JOBS)->GetValue());
                   dialogtest::Click(dialog, wxID_OK);
                 }}),
            CleanEnd::kRemoved);
  ASSERT_EQ(messages.seen.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(messages.seen[i].text, kRipRunning);
    EXPECT_EQ(messages.seen[i].okLabel, "Try Again");
    EXPECT_TRUE(messages.seen[i].style & wxCANCEL);
  }
  EXPECT_EQ(messages.seen[3].text, "Selected comonents have been removed");
  EXPECT_FALSE(world.UserJobsLeft());
  EXPECT_FALSE(fs::exists(world.SettingsFile()));
}

// The question from the keyboard, as the uninstaller shows it: Escape (like
// the close box) leaves it and goes back to the dialog with nothing
// removed; Return presses Try Again, which asks again while the RIP runs.
TEST_F(CleanDialogTest, TheQuitFirstQuestionFromTheKeyboard) {
  RunningRip rip;
  ASSERT_TRUE(rip.Holds());
  CToolkitDialogs shownAsTheProgramShowsThem;
  shownAsTheProgramShowsThem.Register();
  varnix::testing::KeyPresser keys;
  const std::vector<std::string> before = Tree(scratch.Path());
  const struct {
    int key;
    std::vector<int> answers;  // of the questions in turn
  } cases[] = {{WXK_ESCAPE, {wxID_CANCEL}}, {WXK_RETURN, {wxID_OK, wxID_CANCEL}}};
  for (const auto& c : cases) {
    keys.key = c.key;
    keys.answered.clear();
    // The question that Try Again brings is left with Escape.
    keys.beforeKey = [&] {
      if (keys.answered.size() == 1) keys.key = WXK_ESCAPE;
    };
    EXPECT_EQ(Run({[](wxDialog& dialog) {
                     Tick(dialog, Ticks(false, false, true, true));
                     dialogtest::Click(dialog, wxID_OK);
                   },
                   [](wxDialog&) {}}),
              CleanEnd::kCancelled);
    ASSERT_EQ(c.answers.size(), keys.answered.size()) << c.key;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      EXPECT_EQ(kRipRunning, keys.answered[i].message);
      EXPECT_EQ(c.answers[i], keys.answered[i].result) << c.key << " question " << i;
    }
    EXPECT_EQ(Tree(scratch.Path()), before);
    EXPECT_TRUE(launcher.Starts().empty());
  }
  keys.beforeKey = nullptr;
  shownAsTheProgramShowsThem.Unregister();
}

// Only this user's RIP counts (its lock lies in the home folder), and a RIP
// that was killed holds nothing any more.
TEST_F(CleanDialogTest, AKilledRipOrAnotherUsersDoesNotHoldTheUninstallerBack) {
  const std::string home = world.Home();
  const std::string elsewhere = scratch.File("other home");
  fs::create_directories(elsewhere);
  setenv("HOME", elsewhere.c_str(), 1);
  RunningRip othersRip;
  setenv("HOME", home.c_str(), 1);
  ASSERT_TRUE(othersRip.Holds());
  {
    RunningRip killedRip;
    ASSERT_TRUE(killedRip.Holds());
    killedRip.End(true);
  }
  EXPECT_EQ(Run({[](wxDialog& dialog) {
              Tick(dialog, Ticks(false, false, true, false));
              dialogtest::Click(dialog, wxID_OK);
            }}),
            CleanEnd::kRemoved);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Selected comonents have been removed");
  EXPECT_FALSE(world.UserJobsLeft());
}

// Without pkexec (not installed, as on a fresh Debian), the closing message
// says so and gives the commands to run as root, not a "could not be
// started" for each program.
TEST_F(CleanDialogTest, WithoutPkexecTheClosingMessageGivesTheCommandsForRoot) {
  WriteProgram(world.Support() + "orvoprnremc");
  const std::string list = world.Support() + "printerdesc";
  WriteText(list, "Press1\n0\nPlates\n" + world.SpoolParent() + "/Press1/\n");
  varnix::SystemPrivilegedLauncher withoutPkexec(false, scratch.File("no/pkexec"));
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  CUninstaller uninstaller(world.Places(), withoutPkexec);
  dialogtest::WhenShown(wxCLASSINFO(CCleanDialog), [](wxDialog& shown) {
    Tick(shown, Ticks(true, false, true, false));
    dialogtest::Click(shown, wxID_OK);
  });
  EXPECT_EQ(twRunUninstaller(dialog, uninstaller), CleanEnd::kRemoved);
  ASSERT_EQ(messages.seen.size(), 1u);
  const wxString text = messages.seen[0].text;
  EXPECT_TRUE(messages.seen[0].style & wxICON_WARNING);
  EXPECT_FALSE(text.Contains("could not be started")) << text;
  EXPECT_TRUE(text.Contains("Printer Press1")) << text;
  EXPECT_TRUE(text.Contains("pkexec, the program that gains administrator rights, is missing")) << text;
  const std::string remc = world.Support() + "orvoprnremc", rmprog = world.Helpers() + "rmprog";
  // Each command as root runs it: the removal programs take no arguments.
  EXPECT_TRUE(text.EndsWith(wxString::FromUTF8("\n\n" + varnix::RootCommand(remc, {"Press1"}) + "\n" +
                                                varnix::RootCommand(rmprog, {}))))
      << text;
  // The printer stays listed; the user's jobs went with the user's rights.
  EXPECT_EQ(ReadText(list), "Press1\n0\nPlates\n" + world.SpoolParent() + "/Press1/\n");
  EXPECT_FALSE(world.UserJobsLeft());
}

// As root, the real programs against a private cupsd: each tick removes
// its part and leaves the others.
class CleanDialogRealTools : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = PrivateCupsd::ShouldSkip();
    if (!skip.empty()) GTEST_SKIP() << skip;
  }

  // The user's files, an installation staged in the daemon's folder with
  // the real queue tool and removal programs.
  static void Stage(UninstallWorld& world) {
    world.MakeUserFiles();
    world.MakeQueueFiles();
    world.MakeInstallation();
    fs::copy_file(ORVOPRNREMC_PROGRAM, world.Support() + "orvoprnremc");
    fs::copy_file(RMPROG_PROGRAM, world.Helpers() + "rmprog");
    fs::copy_file(RMQUEUES_PROGRAM, world.Helpers() + "rmqueues");
  }

  // One run of the uninstaller as root with those ticks; its closing
  // message.
  static MessagesSeen::Message Uninstall(const UninstallWorld& world, const CleanSelection& ticks) {
    varnix::SystemPrivilegedLauncher launcher(true, varnix::SystemPrivilegedLauncher::kPkexec);
    CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
    CUninstaller uninstaller(world.Places(), launcher);
    MessagesSeen messages;
    dialogtest::WhenShown(wxCLASSINFO(CCleanDialog), [&ticks](wxDialog& shown) {
      Tick(shown, ticks);
      dialogtest::Click(shown, wxID_OK);
    });
    EXPECT_EQ(twRunUninstaller(dialog, uninstaller), CleanEnd::kRemoved);
    EXPECT_EQ(messages.seen.size(), 1u);
    return messages.seen.empty() ? MessagesSeen::Message{} : messages.seen[0];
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
    Stage(world);
    // Three printers, each with a job waiting in its spool folder.
    for (const char* name : {"Press1", "Press2", "Offset"}) {
      const std::string spool = cups.SpoolParent() + "/" + name + "/";
      const auto added = cups.Run(ORVOPRNADDC_PROGRAM, {name, "0", "Offset Plates", spool});
      ASSERT_EQ(added.status, 0) << added.output;
      Write(spool + "brochure.ps");
    }
    ASSERT_EQ(cups.Printers().size(), 3u);
    const std::string list = ReadText(world.Support() + "printerdesc");

    EXPECT_EQ(Uninstall(world, ticks).text, "Selected comonents have been removed");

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

// With cupsd stopped no printer can be removed: each stays, named with
// the reason, with its entry and everything it needs (the program files),
// so that a later run removes it once CUPS answers again.
TEST_F(CleanDialogRealTools, APrinterThatCupsDoesNotRemoveStaysWithWhatItNeeds) {
  PrivateCupsd cups(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
  std::string why;
  ASSERT_TRUE(cups.Start(&why)) << why;
  ScratchFolder scratch("cleandown");
  UninstallWorld world(scratch.Path(), cups.Base(), "/support/");
  setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
  Stage(world);
  const std::string spool = cups.SpoolParent() + "/P1/";
  const auto added = cups.Run(ORVOPRNADDC_PROGRAM, {"P1", "0", "Default", spool});
  ASSERT_EQ(added.status, 0) << added.output;
  Write(spool + "waiting.ps");
  const std::string list = ReadText(world.Support() + "printerdesc");
  cups.Stop();
  MessagesSeen::Message closing = Uninstall(world, Ticks(true, false, true, false));
  EXPECT_TRUE(closing.style & wxICON_WARNING);
  EXPECT_TRUE(closing.text.Contains("orvoprnremc: P1: CUPS did not remove the printer P1 (lpadmin: status 1;"))
      << closing.text;
  EXPECT_TRUE(closing.text.Contains("\nPrinter P1\n")) << closing.text;
  EXPECT_TRUE(closing.text.Contains("The program files: they stay as long as the printers above do")) << closing.text;
  EXPECT_EQ(ReadText(world.Support() + "printerdesc"), list);
  EXPECT_TRUE(fs::exists(spool + "waiting.ps"));
  EXPECT_EQ(world.InstallationLeft().size(), 7u);
  EXPECT_FALSE(world.UserJobsLeft());

  // CUPS answers again: the printer it kept is still there, and goes now
  // with the program.
  ASSERT_TRUE(cups.Start(&why)) << why;
  EXPECT_EQ(cups.Printers(), std::vector<std::string>{"P1"});
  closing = Uninstall(world, Ticks(true, false, false, false));
  EXPECT_EQ(closing.text, "Selected comonents have been removed");
  EXPECT_TRUE(cups.Printers().empty());
  EXPECT_FALSE(fs::exists(spool + "waiting.ps"));
  EXPECT_TRUE(world.InstallationLeft().empty()) << world.InstallationLeft().front();
  unsetenv("CUPS_SERVER");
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
  // GTK's own "Cancel" would follow the system's locale.
  EXPECT_EQ("Abbrechen", varnix::testing::ShownButtonLabel(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL))));
}

}  // namespace
