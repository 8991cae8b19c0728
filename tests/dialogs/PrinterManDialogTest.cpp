// The printer manager's window on a real display: its controls, Add and
// Delete through its buttons with the launcher's answers, Browse, Close and
// the settings it keeps. A recording launcher stands in for pkexec; its
// answer writes the printer list as the tools would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "DialogDriver.h"
#include "GuiTestSupport.h"
#include "PrinterManDialog.h"
#include "LogLines.h"
#include "RecordingLauncher.h"
#include "StringList.h"
#include "SpoolManager.h"
#include "printerdesc.h"

namespace {

using varnix::RecordingLauncher;
using Dialog = CPrinterManDialog;

// Answers the toolkit's message box and keeps its text and caption.
class MessageSeen : public wxExpectModalBase<wxMessageDialog, MessageSeen> {
 public:
  MessageSeen(int answer, wxString* message, wxString* caption = nullptr)
      : m_answer(answer), m_message(message), m_caption(caption) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    *m_message = dialog->GetMessage();
    if (m_caption) *m_caption = dialog->GetTitle();
    return m_answer;
  }

 private:
  int m_answer;
  wxString* m_message;
  wxString* m_caption;
};

// The dialog with the folder dialog answered: the folder a user would
// choose, and the folder it was asked to start at.
class BrowsingDialog : public CPrinterManDialog {
 public:
  using CPrinterManDialog::CPrinterManDialog;
  wxString answer;
  wxString askedAt;

 protected:
  wxString AskForFolder(const wxString& start) override {
    askedAt = start;
    return answer;
  }
};

class PrinterManDialogTest : public ::testing::Test {
 protected:
  PrinterManDialogTest()
      : list(env.support() + "printerdesc"),
        spools(wxString::FromUTF8(list), env.home() + "/smb.conf"),
        // Does what orvoprnaddc and orvoprnremc do to the printer list.
        launcher([this](const RecordingLauncher::Start& start) {
          const auto& a = start.arguments;
          if (start.program.find("orvoprnaddc") != std::string::npos) {
            const printerdesc_entry entry = {const_cast<char*>(a[0].c_str()), std::stoi(a[1]),
                                             const_cast<char*>(a[2].c_str()), const_cast<char*>(a[3].c_str())};
            printerdesc_append(list.c_str(), &entry);
          } else {
            printerdesc_remove(list.c_str(), a[0].c_str(), nullptr);
          }
          return RecordingLauncher::Finished(0);
        }) {
    guitest::WriteFile(list, "Press1\n0\nPlates\n/var/spool/varnixrip/Press1/\n"
                             "Offset\n4\nOther\n/srv/spool/offset/\n");
    data.queueNames = Strings({"Default", "Plates", "Other"});
    data.currentQueue = "Plates";
    data.deviceModelId = 0x5103;
    data.jobsFolder = wxString::FromUTF8(env.home()) + "/VarnixJobs/";
    data.homeFolder = wxString::FromUTF8(env.home());
    data.spoolStateAtOpening = 1;
    data.spools = &spools;
    data.toolsFolder = "/opt/varnix/";
  }
  ~PrinterManDialogTest() override { spools.ActionStop(); }

  std::unique_ptr<BrowsingDialog> Open() {
    auto dialog = std::make_unique<BrowsingDialog>(nullptr, data, launcher);
    dialog->Show();
    guitest::Yield();
    return dialog;
  }
  template <typename T>
  static T* Control(Dialog& dialog, int id) {
    return dynamic_cast<T*>(dialog.FindWindow(id));
  }
  static void Click(Dialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.FindWindow(id)->ProcessWindowEvent(click);
  }
  static bool Enabled(Dialog& dialog, int id) {
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return dialog.FindWindow(id)->IsEnabled();
  }
  static std::vector<std::vector<wxString>> Rows(Dialog& dialog) {
    wxListCtrl* list = Control<wxListCtrl>(dialog, Dialog::ID_XH_LISTCTRL_PRINTERS);
    std::vector<std::vector<wxString>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) {
      rows.emplace_back();
      for (int column = 0; column < 4; ++column) rows.back().push_back(list->GetItemText(row, column));
    }
    return rows;
  }
  static std::vector<wxString> ColumnTitles(Dialog& dialog) {
    wxListCtrl* list = Control<wxListCtrl>(dialog, Dialog::ID_XH_LISTCTRL_PRINTERS);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    std::vector<wxString> titles;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
      list->GetColumn(column, header);
      titles.push_back(header.GetText());
    }
    return titles;
  }
  static void SelectQueue(Dialog& dialog, const wxString& queue) {
    wxChoice* choice = Control<wxChoice>(dialog, Dialog::ID_XH_CHOICE_QUEUE);
    choice->SetStringSelection(queue);
    wxCommandEvent selected(wxEVT_CHOICE, Dialog::ID_XH_CHOICE_QUEUE);
    selected.SetEventObject(choice);
    choice->ProcessWindowEvent(selected);
  }

  guitest::TestEnvironment env;
  LogLines log;  // the application's log (Varnix.log and the Log tab)
  std::string list;
  CSpoolManager spools;
  PrinterManData data;
  RecordingLauncher launcher;
};

TEST_F(PrinterManDialogTest, OpensWithThePrintersTheQueuesAndAProposal) {
  spools.ActionStart();
  auto dialog = Open();
  EXPECT_EQ(dialog->GetId(), 14500);
  EXPECT_EQ(dialog->GetTitle(), "Printers Manager");
  EXPECT_EQ(dialog->GetSize(), wxSize(600, 450));
  EXPECT_EQ(dialog->GetPosition(), wxPoint(100, 100));
  EXPECT_EQ(Control<wxChoice>(*dialog, Dialog::ID_XH_CHOICE_QUEUE)->GetStrings(),
            Strings({"Default", "Plates", "Other"}));
  EXPECT_EQ(Control<wxChoice>(*dialog, Dialog::ID_XH_CHOICE_QUEUE)->GetStringSelection(), "Plates");
  wxChoice* model = Control<wxChoice>(*dialog, Dialog::ID_XH_CHOICE_MODEL);
  EXPECT_EQ(model->GetStrings(), Strings({"Varnix 100", "Varnix 100i", "Varnix 200"}));
  EXPECT_EQ(model->GetStringSelection(), "Varnix 200");
  EXPECT_EQ(Control<wxComboBox>(*dialog, Dialog::ID_XH_COMBOBOX_FOLDER)->GetValue(), "/var/spool/varnixrip/");
  EXPECT_EQ(ColumnTitles(*dialog), (std::vector<wxString>{"Printer Alias", "Model", "Queue Name", "Folder"}));
  EXPECT_EQ(Rows(*dialog), (std::vector<std::vector<wxString>>{
                               {"Press1", "Varnix 100", "Plates", "/var/spool/varnixrip/Press1/"},
                               {"Offset", "Virtual Port", "Other", "/srv/spool/offset/"}}));
  EXPECT_FALSE(Enabled(*dialog, Dialog::ID_XH_BUTTON_ADD));
  EXPECT_FALSE(Enabled(*dialog, Dialog::ID_XH_BUTTON_DELETE));
  EXPECT_EQ(dialog->FindWindow(Dialog::ID_XH_BUTTON_DELETE)->GetToolTipText(), "Delete selected item");
  // The watchers rest while the dialog is open.
  EXPECT_TRUE(spools.GetItem("Press1")->HasThread());

  // A thirteenth character cannot be typed (the entry takes what is
  // inserted as it takes what is typed).
  wxTextCtrl* name = Control<wxTextCtrl>(*dialog, Dialog::ID_XH_TEXTCTRL_NAME);
  for (char c : std::string("abcdefghijklmn")) name->WriteText(wxString(c));
  EXPECT_EQ(name->GetValue(), "abcdefghijkl");
  EXPECT_TRUE(Enabled(*dialog, Dialog::ID_XH_BUTTON_ADD));
}

// The column titles are in the program's language, as every other title of
// the dialog.
TEST_F(PrinterManDialogTest, TheColumnTitlesFollowTheProgramsLanguage) {
  guitest::LanguageScope german("de");
  auto dialog = Open();
  EXPECT_EQ(ColumnTitles(*dialog), (std::vector<wxString>{"Druckername", "Modell", "Warteschlange", "Ordner"}));
}

// The folder is named after the printer and follows the name as the user
// types it, until the user types or chooses a folder; choosing a queue
// does not change it. After an Add the next name gets its proposal again.
TEST_F(PrinterManDialogTest, TheFolderFollowsThePrinterNameAsItIsTyped) {
  auto dialog = Open();
  wxComboBox* folder = Control<wxComboBox>(*dialog, Dialog::ID_XH_COMBOBOX_FOLDER);
  wxTextCtrl* name = Control<wxTextCtrl>(*dialog, Dialog::ID_XH_TEXTCTRL_NAME);
  for (char c : std::string("Press2")) {
    name->WriteText(wxString(c));
    EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/" + name->GetValue() + "/");
  }
  EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/Press2/");
  SelectQueue(*dialog, "Other");
  EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/Press2/");
  name->Remove(5, 6);
  EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/Press/");

  wxString message;
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message));
  EXPECT_EQ(message, "New printer <Press> was created!");
  ASSERT_EQ(launcher.Starts().size(), 1u);
  EXPECT_EQ(launcher.Starts()[0].arguments[3], "/var/spool/varnixrip/Press/");
  EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/");
  name->WriteText("Offset2");
  EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/Offset2/");

  // A folder of the user's own stays whatever the name.
  folder->SetValue("/srv/plates/mine/");
  name->WriteText("b");
  EXPECT_EQ(folder->GetValue(), "/srv/plates/mine/");
}

// Without pkexec the user is told what is missing and what to run as root.
TEST_F(PrinterManDialogTest, WithoutPkexecAddSaysWhatToRunAsRoot) {
  varnix::SystemPrivilegedLauncher withoutPkexec(false, env.home() + "/no/pkexec");
  auto dialog = std::make_unique<BrowsingDialog>(nullptr, data, withoutPkexec);
  dialog->Show();
  guitest::Yield();
  Control<wxTextCtrl>(*dialog, Dialog::ID_XH_TEXTCTRL_NAME)->SetValue("Press2");
  wxString message, caption;
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message, &caption));
  EXPECT_EQ(caption, "Add Printer");
  EXPECT_EQ(message,
            "Unable to add printer.\n\npkexec, the program that gains administrator rights, is missing (Debian "
            "package \"pkexec\", with a polkit authentication agent on the desktop). Install it, or run this command "
            "as root:\n\n/opt/varnix/orvoprnaddc Press2 2 Plates /var/spool/varnixrip/Press2/");
  EXPECT_TRUE(log.Has(message));
  EXPECT_EQ(spools.GetItem("Press2"), nullptr);
}

TEST_F(PrinterManDialogTest, AddStartsTheToolAndReportsWhatBecameOfIt) {
  auto dialog = Open();
  wxTextCtrl* name = Control<wxTextCtrl>(*dialog, Dialog::ID_XH_TEXTCTRL_NAME);
  // A name that is listed, case aside: refused, nothing started.
  name->ChangeValue("press1");
  wxString message, caption;
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message, &caption));
  EXPECT_EQ(message, "Printer with name <Press1> already registred!");
  EXPECT_EQ(caption, "Add Printer");
  EXPECT_TRUE(launcher.Starts().empty());

  // The right refused: not a word.
  name->SetValue("Press2");
  SelectQueue(*dialog, "Other");
  launcher.Queue(RecordingLauncher::NotGranted());
  message.clear();
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message).Optional());
  EXPECT_EQ(message, "");
  EXPECT_EQ(name->GetValue(), "Press2");
  // The tool failed: no "created", no spool; its reason is shown and
  // logged.
  launcher.Queue(RecordingLauncher::Finished(
      255, "orvoprnaddc: /var/spool/varnixrip/Press2 exists and is not a spool folder\n"));
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message, &caption));
  const wxString failure =
      "Unable to add printer.\n\norvoprnaddc: /var/spool/varnixrip/Press2 exists and is not a spool folder";
  EXPECT_EQ(message, failure);
  EXPECT_EQ(caption, "Add Printer");
  EXPECT_TRUE(log.Has(failure));
  EXPECT_EQ(spools.GetItem("Press2"), nullptr);

  Control<wxChoice>(*dialog, Dialog::ID_XH_CHOICE_MODEL)->SetSelection(1);
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_ADD), MessageSeen(wxID_OK, &message));
  EXPECT_EQ(message, "New printer <Press2> was created!");
  ASSERT_EQ(launcher.Starts().size(), 3u);
  EXPECT_EQ(launcher.Starts()[2].program, "/opt/varnix/orvoprnaddc");
  EXPECT_EQ(launcher.Starts()[2].arguments,
            (std::vector<std::string>{"Press2", "1", "Other", "/var/spool/varnixrip/Press2/"}));
  ASSERT_NE(spools.GetItem("Press2"), nullptr);
  EXPECT_FALSE(spools.GetItem("Press2")->HasThread());
  EXPECT_EQ(Rows(*dialog).size(), 3u);
  EXPECT_EQ(Rows(*dialog)[2][1], "Varnix 100i");
  EXPECT_EQ(name->GetValue(), "");
  EXPECT_EQ(dialog->GetNewPrinterAlias(), "");
  EXPECT_EQ(dialog->GetNewQueueName(), "Other");
  EXPECT_FALSE(Enabled(*dialog, Dialog::ID_XH_BUTTON_ADD));
}

TEST_F(PrinterManDialogTest, DeleteAsksAndActsOnTheAnswerAndTheTool) {
  spools.ActionStart();
  auto dialog = Open();
  wxListCtrl* printers = Control<wxListCtrl>(*dialog, Dialog::ID_XH_LISTCTRL_PRINTERS);
  printers->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(Enabled(*dialog, Dialog::ID_XH_BUTTON_DELETE));
  wxString message, caption;
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_DELETE), MessageSeen(wxID_NO, &message, &caption));
  EXPECT_EQ(message, "Delete printer <Press1>?");
  EXPECT_EQ(caption, "Delete Printer");
  EXPECT_TRUE(launcher.Starts().empty());

  launcher.Queue(RecordingLauncher::Finished(255));
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_DELETE), MessageSeen(wxID_YES, &message),
                MessageSeen(wxID_OK, &caption));
  EXPECT_EQ(caption, "Unable to delete printer <Press1>.\n\norvoprnremc ended with status 255 and gave no reason.");
  EXPECT_TRUE(log.Has(caption));
  EXPECT_NE(spools.GetItem("Press1"), nullptr);

  printers->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  wxTEST_DIALOG(Click(*dialog, Dialog::ID_XH_BUTTON_DELETE), MessageSeen(wxID_YES, &message));
  ASSERT_EQ(launcher.Starts().size(), 2u);
  EXPECT_EQ(launcher.Starts()[1].program, "/opt/varnix/orvoprnremc");
  EXPECT_EQ(launcher.Starts()[1].arguments, std::vector<std::string>{"Press1"});
  EXPECT_EQ(spools.GetItem("Press1"), nullptr);
  EXPECT_EQ(Rows(*dialog).size(), 1u);
  EXPECT_FALSE(Enabled(*dialog, Dialog::ID_XH_BUTTON_DELETE));
}

TEST_F(PrinterManDialogTest, BrowseCloseAndTheSettingsItKeeps) {
  // A printer added while the dialog was open: its watcher starts at Close.
  spools.AddSpool("Press2", wxString::FromUTF8(env.home() + "/spool"), "Plates", 0, 0);
  const std::string chosen = env.home() + "/plates";
  guitest::WriteFile(chosen + "/keep", "");
  {
    auto dialog = Open();
    wxComboBox* folder = Control<wxComboBox>(*dialog, Dialog::ID_XH_COMBOBOX_FOLDER);
    // A folder that does not exist changes nothing.
    dialog->answer = "/no/such/folder";
    Click(*dialog, Dialog::ID_XH_BUTTON_BROWSE);
    EXPECT_EQ(dialog->askedAt, "/var/spool/varnixrip/");
    EXPECT_EQ(folder->GetValue(), "/var/spool/varnixrip/");
    EXPECT_TRUE(folder->GetStrings().empty());
    dialog->answer = wxString::FromUTF8(chosen);
    Click(*dialog, Dialog::ID_XH_BUTTON_BROWSE);
    EXPECT_EQ(folder->GetValue(), wxString::FromUTF8(chosen + "/"));
    EXPECT_EQ(folder->GetStrings(), wxArrayString(1, wxString::FromUTF8(chosen + "/")));
    // The close box does what Close does.
    dialog->Close();
    dialog->SetSize(900, 650);
  }
  const std::string settings = env.home() + "/.VarnixRIP";
  EXPECT_EQ(guitest::IniValue(settings, "/PrinterManager/BrowseItem1"), chosen + "/");
  EXPECT_EQ(guitest::IniValue(settings, "/PrinterManager/BrowseItem2"), "<missing>");
  EXPECT_EQ(guitest::IniValue(settings, "/PrinterManager/Width"), "900");
  EXPECT_EQ(guitest::IniValue(settings, "/PrinterManager/ColumnWidth3"), "250");
  // Spooling ran at opening: the watchers run again.
  EXPECT_TRUE(spools.GetItem("Press2")->HasThread());

  // The next opening proposes below the history's base and keeps the
  // stored size.
  auto dialog = Open();
  EXPECT_EQ(Control<wxComboBox>(*dialog, Dialog::ID_XH_COMBOBOX_FOLDER)->GetValue(),
            wxString::FromUTF8(env.home() + "/"));
  EXPECT_EQ(dialog->GetSize(), wxSize(900, 650));
}

TEST_F(PrinterManDialogTest, EscapeClosesAsCloseDoes) {
  // A printer added while the dialog was open: its watcher starts at Close.
  spools.AddSpool("Press2", wxString::FromUTF8(env.home() + "/spool"), "Plates", 0, 0);
  auto dialog = std::make_unique<BrowsingDialog>(nullptr, data, launcher);
  const int result = dialogtest::RunModal(*dialog, [](wxDialog& d) {
    // A key goes to the window with the focus and up to its dialog.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    wxWindow* focused = d.FindWindow(Dialog::ID_XH_TEXTCTRL_NAME);
    escape.SetEventObject(focused);
    focused->ProcessWindowEvent(escape);
  });
  EXPECT_EQ(wxID_CLOSE, result) << "Escape left the dialog open";
  EXPECT_TRUE(spools.GetItem("Press2")->HasThread());
  EXPECT_EQ(guitest::IniValue(env.home() + "/.VarnixRIP", "/PrinterManager/BrowseItem1"), "<missing>");
}

}  // namespace
