// A signal to end (SIGTERM, as a shutdown or kill sends it) while dialogs
// and boxes sit on one another: the program quits as Exit does, every open
// dialog and box ends as its Cancel would (unsaved changes are dropped),
// the running job is stopped, and no window is left to keep the program
// alive. Also the queue editor's size, kept from one opening to the next
// however it was closed.
#include <signal.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include "AppTestSupport.h"
#include "BusyJob.h"
#include "DialogDriver.h"
#include "EditQueue.h"
#include "EditSettings.h"
#include "PrinterManDialog.h"
#include "RipApp.h"
#include "RipFrame.h"

namespace {

using apptest::Env;

std::string Queues() { return Env().support() + "Queues/"; }
std::string PrinterList() { return Env().support() + "printerdesc"; }
std::string Stored(const std::string& key) { return guitest::IniValue(Env().home() + "/.VarnixRIP", key); }

bool Command(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(&apptest::MainFrame());
  return apptest::MainFrame().ProcessWindowEvent(command);
}

apptest::ScenarioRegistration quitSignal("QuitSignal", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Plates.ini");
      apptest::WriteQueue(env.support(), "Films.ini");
      guitest::WriteFile(env.home() + "/spool/.keep", "");
      guitest::WriteFile(env.support() + "printerdesc", "Press1\n0\nPlates\n" + env.home() + "/spool/\n");
      apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                         "[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    [](guitest::TestEnvironment& env) {
      const std::string log = guitest::ReadFile(env.home() + "/Varnix.log");
      if (log.find("The RIP was told to end (signal " + std::to_string(SIGTERM)) != std::string::npos) return true;
      std::fprintf(stderr, "after exit: no word of the signal in the log:\n%s\n", log.c_str());
      return false;
    }});

// Sends the program SIGTERM as the first dialog that the test waits for is
// shown, and lets it show: the signal arrives while it waits for its user.
class SignalWhenShown : public wxModalDialogHook {
 public:
  explicit SignalWhenShown(std::function<bool(wxDialog*)> awaited) : m_awaited(std::move(awaited)) { Register(); }
  ~SignalWhenShown() override { Unregister(); }
  bool sent = false;

 protected:
  int Enter(wxDialog* dialog) override {
    if (!sent && m_awaited(dialog)) {
      sent = true;
      kill(getpid(), SIGTERM);
    }
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<bool(wxDialog*)> m_awaited;
};

// Runs the main loop, as the program does, until the main window is gone.
void RunUntilTheWindowIsGone() {
  wxGUIEventLoop loop;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!wxGetApp().GetMainFrame()) loop.Exit();
  });
  watch.Start(20);
  loop.Run();
  watch.Stop();
  apptest::Pump();
}

bool IsMessageBox(wxDialog* dialog) { return dynamic_cast<wxMessageDialogBase*>(dialog) != nullptr; }

struct NestedCase {
  // Opens the dialog by its command and, inside it, what asks the awaited
  // box or dialog.
  int command;
  const wxClassInfo* dialogClass;
  std::function<void(wxDialog&)> steps;
  std::function<bool(wxDialog*)> awaited;
};

// The signal arrives while the case's innermost box waits for an answer:
// the command returns, the job stops, the window goes and no window is
// left that would keep the program's main loop running.
void QuitWhileNested(const NestedCase& nested) {
  std::shared_ptr<CJobLink> job = apptest::StartBusyRipTicket(&apptest::MainFrame());
  ASSERT_NE(nullptr, job);
  SignalWhenShown signal(nested.awaited);
  bool opened = false;
  dialogtest::WhenShown(nested.dialogClass, [&](wxDialog& dialog) {
    opened = true;
    nested.steps(dialog);
  });
  Command(nested.command);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(signal.sent) << "the box never showed";
  RunUntilTheWindowIsGone();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
  EXPECT_TRUE(job->HasEnded()) << "the running job was stopped as Exit stops it";
  EXPECT_TRUE(wxTopLevelWindows.empty()) << wxTopLevelWindows.size() << " windows left";
}

// Makes the edited queue differ from its file.
void EditTheMediaWidth(wxDialog& editor) { dialogtest::Type(editor, ID_XQ_TEXTCTRL_MEDIAW, "7.5"); }

TEST(QuitSignal, EndsTheQueueEditorWithItsAddQueueDialogOnTop) {
  QuitWhileNested({ID_XD_MENUITEM_QUEUE_EDIT, CLASSINFO(CEditQueue),
                   [](wxDialog& editor) { dialogtest::Click(editor, ID_XQ_BUTTON_QUEUE_ADD); },
                   [](wxDialog* dialog) { return dynamic_cast<wxTextEntryDialog*>(dialog) != nullptr; }});
  EXPECT_EQ(2u, FilesBelow(Queues()).size()) << "no queue was added";
}

TEST(QuitSignal, EndsTheQueueEditorAskingWhetherToSaveItsChangesAndDropsThem) {
  const std::string before = guitest::ReadFile(Queues() + "Plates.ini");
  QuitWhileNested({ID_XD_MENUITEM_QUEUE_EDIT, CLASSINFO(CEditQueue),
                   [](wxDialog& editor) {
                     EditTheMediaWidth(editor);
                     dialogtest::Click(editor, ID_XQ_BUTTON_CANCEL);
                   },
                   IsMessageBox});
  EXPECT_EQ(before, guitest::ReadFile(Queues() + "Plates.ini")) << "the unsaved change was dropped";
}

TEST(QuitSignal, EndsTheQueueEditorAskingWhetherToDeleteAQueue) {
  QuitWhileNested({ID_XD_MENUITEM_QUEUE_EDIT, CLASSINFO(CEditQueue),
                   [](wxDialog& editor) { dialogtest::Click(editor, ID_XQ_BUTTON_QUEUE_REM); }, IsMessageBox});
  EXPECT_TRUE(guitest::FileExists(Queues() + "Plates.ini"));
  EXPECT_TRUE(guitest::FileExists(Queues() + "Films.ini"));
}

TEST(QuitSignal, EndsThePrintersManagerAskingWhetherToDeleteAPrinter) {
  const std::string before = guitest::ReadFile(PrinterList());
  QuitWhileNested({ID_XD_MENU_PRINTMAN, CLASSINFO(CPrinterManDialog),
                   [](wxDialog& manager) {
                     auto* printers = dynamic_cast<wxListCtrl*>(
                         manager.FindWindow(CPrinterManDialog::ID_XH_LISTCTRL_PRINTERS));
                     ASSERT_NE(nullptr, printers);
                     ASSERT_EQ(1, printers->GetItemCount());
                     printers->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                     dialogtest::Click(manager, CPrinterManDialog::ID_XH_BUTTON_DELETE);
                   },
                   IsMessageBox});
  EXPECT_EQ(before, guitest::ReadFile(PrinterList())) << "the printer stays";
}

TEST(QuitSignal, EndsTheSettingsAskingWhetherToQuitForTheNewLanguage) {
  QuitWhileNested({wxID_PREFERENCES, CLASSINFO(CEditSettings),
                   [](wxDialog& settings) {
                     auto* language = dynamic_cast<wxChoice*>(settings.FindWindow(ID_XS_CHOICE_LANG));
                     ASSERT_NE(nullptr, language);
                     dialogtest::Choose(settings, ID_XS_CHOICE_LANG, language->GetSelection() == 1 ? 2 : 1);
                     dialogtest::Click(settings, wxID_OK);
                   },
                   IsMessageBox});
}

// ---- the queue editor's size -------------------------------------------------------

// The editor's size as it is shown, each time it is opened by its command;
// closed by its Cancel unless close says otherwise.
wxSize OpenTheEditor(const std::function<void(wxDialog&)>& close = nullptr) {
  wxSize shown;
  dialogtest::WhenShown(CLASSINFO(CEditQueue), [&](wxDialog& editor) {
    apptest::Pump();
    shown = editor.GetSize();
    if (close)
      close(editor);
    else
      dialogtest::Click(editor, ID_XQ_BUTTON_CANCEL);
  });
  Command(ID_XD_MENUITEM_QUEUE_EDIT);
  return shown;
}

TEST(QuitSignal, TheQueueEditorOpensAtTheSizeItWasClosedAt) {
  const wxSize first = OpenTheEditor();
  EXPECT_NE(wxSize(), first);
  for (int round = 0; round < 3; ++round) EXPECT_EQ(first, OpenTheEditor()) << "round " << round;
  // Closed by its close box as well.
  EXPECT_EQ(first, OpenTheEditor([](wxDialog& editor) { editor.Close(); }));
  EXPECT_EQ(first, OpenTheEditor());
  // And by the signal to end: the next start opens it at that size.
  const wxSize last = OpenTheEditor([](wxDialog&) { kill(getpid(), SIGTERM); });
  EXPECT_EQ(first, last);
  RunUntilTheWindowIsGone();
  apptest::AfterExit([last] {
    EXPECT_EQ(std::to_string(last.x), Stored("/EditQueue/Width"));
    EXPECT_EQ(std::to_string(last.y), Stored("/EditQueue/Height"));
  });
}

}  // namespace
