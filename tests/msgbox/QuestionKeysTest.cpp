// Every question the program asks, answered from the keyboard in the
// running application: the question is opened the way its user opens it,
// shown as a real window, and answered with a real key press (through the
// X server's test extension) once it has the keyboard focus. Escape (like
// the close box) refuses: No or Cancel, never what quits, deletes,
// overwrites or aborts. Return presses the default button, which for those
// questions is No as well.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/textdlg.h>

#include "AppTestSupport.h"
#include "BusyJob.h"
#include "DeviceEmulator.h"
#include "DialogDriver.h"
#include "EditQueue.h"
#include "EditQueueIds.h"
#include "EditSettings.h"
#include "KeyPresser.h"
#include "PrinterManDialog.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "UsbTransport.h"

namespace fs = std::filesystem;
using apptest::Env;
using dialogtest::Click;

namespace {

using namespace std::chrono_literals;

// Text here goes to wxWidgets through an explicit UTF-8 conversion, not the locale's. FromUTF8
// yields an empty string for bytes that are not valid UTF-8.
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// The paths are functions rather than constants, so Env() is asked when a path is needed and not
// while globals are being initialised. Jobs(), Queues() and Home() differ in their ends: the first
// two close with a slash, Home() does not, so what is appended to Home() must start with one.
std::string Home() { return Env().home(); }
std::string Jobs() { return Home() + "/VarnixJobs/"; }
// This string serves twice: as the folder on the disk and, through Node(), as the key of the
// folder's item in the Controller tree.
std::string Job() { return Jobs() + "keys.ps[Plates]"; }
std::string Cyan() { return Job() + "/Page_0001/01-Cyan.tif"; }
std::string Queues() { return Env().support() + "Queues/"; }
std::string PrinterList() { return Env().support() + "printerdesc"; }

// A file that cannot be opened reads as an empty string, so a before-and-after comparison sees a
// deleted file as changed as long as it had content before.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A one-bit separation as the rasteriser writes it, half an inch square.
void WriteSeparation(const std::string& path) {
  // TIFFOpen creates the file but not the folders above it, so these come first.
  fs::create_directories(fs::path(path).parent_path());
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(nullptr, tiff);
  // 600 pixels at 1200 per inch make the half inch. The side must stay a multiple of 8, because a
  // row is packed as side / 8 = 75 whole bytes.
  const int side = 600;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1200.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1200.0f);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
  std::vector<unsigned char> row(side / 8);
  for (int y = 0; y < side; ++y) {
    // Set bits are black under MINISWHITE. Row 0 has 0xF0 in bytes 0, 3, 6 and so on, which is 25
    // of 75 bytes with four black pixels each, 100 of 600 pixels. Row 1 starts at byte 2 instead,
    // so the marks shift from row to row and the page is neither blank nor solid.
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>((x + y) % 3 ? 0 : 0xF0);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
}

void WriteQueueFile(const std::string& name) {
  fs::create_directories(Queues());
  CQueueDocument queue;
  queue.CreateNewQueue();
  queue.SetDevice(0);
  queue.SetFrequencyLPI(133);
  queue.SetDeleteAfter(false);
  ASSERT_TRUE(queue.SaveAs(W(Queues() + name + ".ini")));
}

// Borrowed from the emulated bus, which owns the printer, so it is valid only while that bus
// lives. The rows use it to raise an alarm and to count the bytes that arrived.
varnix::emulator::EmulatedPrinter* g_printer = nullptr;

// The constructor of this global registers the scenario before main() runs. The setup lambda lays
// down the state the rows count on: two queues, one printer tied to one of them, and existing
// files for the "replace" questions to find.
apptest::ScenarioRegistration keys("QuestionKeys", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      const std::string home = env.home();
      WriteQueueFile("Plates");
      WriteQueueFile("Films");
      // A printer whose job queue is "Films".
      fs::create_directories(home + "/spool");
      // Tying the printer to Films makes the two queues differ: renaming or deleting Films raises
      // the "anyway" questions, while deleting Plates raises the plain one.
      guitest::WriteFile(PrinterList(), "Press1\n0\nFilms\n" + home + "/spool/\n");
      // The log name set here is what the "replace a log file" row expects to find unchanged after
      // the refusal.
      apptest::WriteSettings(home, "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                   "[Settings]\nLogFilename=" + home + "/rip.log\n");
      WriteSeparation(Cyan());
      WriteSeparation(Job() + "/Page_0001/02-Black.tif");
      guitest::WriteFile(home + "/in/browsed.ps", "%!PS\nshowpage\n");
      guitest::WriteFile(home + "/old.log", "an older log\n");
      // The curve row compares this text exactly after a refused overwrite, so the two strings
      // must be changed together.
      guitest::WriteFile(home + "/curve.xml", "a curve kept elsewhere\n");
      // The file chooser keeps its settings in memory, not in a desktop
      // session that is not there.
      setenv("GSETTINGS_BACKEND", "memory", 1);
      auto bus = std::make_shared<varnix::emulator::EmulatedBus>();
      // The test body waits for this same model number before it asks the first question, so both
      // places must agree.
      g_printer = &bus->AddPrinter(0x6104, "VX100-0001");
      varnix::InstallUsbTransport(bus);
    },
    nullptr});

// ---- the user at the keyboard --------------------------------------------------

// Answers the text prompt and the file choosers the questions need on
// their way, in order: a name for the prompt (empty cancels it), a path
// for a chooser.
class Chooser : public wxModalDialogHook {
 public:
  // wxWidgets calls a registered hook before a modal dialog is shown. Registration is tied to the
  // object's lifetime, so the hook cannot be called after the chooser is gone.
  Chooser() { Register(); }
  ~Chooser() override { Unregister(); }
  // Used up from the front. A row must fill it before the click that opens the prompt or chooser,
  // since that click does not return until the dialog is done.
  std::vector<wxString> answers;
  // Counts text prompts over the whole test, cancelled ones included, so a row has to compare it
  // with an earlier reading rather than with zero.
  int prompts = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog)) {
      ++prompts;
      const wxString name = Next();
      // An exhausted list also ends here. That is what stops a prompt that keeps coming back: with
      // the single answer "Films", the first prompt gets the name and the second is cancelled.
      if (name.empty()) return wxID_CANCEL;
      prompt->SetValue(name);
      return wxID_OK;
    }
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
      EXPECT_TRUE(dialogtest::PickPath(*files, Next()));
      return wxID_OK;
    }
    // wxID_NONE lets the dialog open as usual. Any other value would become the result of
    // ShowModal without a window, and a question must be a real window to receive the key press.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  wxString Next() {
    if (answers.empty()) return wxString();
    const wxString next = answers.front();
    answers.erase(answers.begin());
    return next;
  }
};

// These two point at locals of the test body, so that the captureless lambdas in the table can
// reach them. They are null outside the test.
varnix::testing::KeyPresser* g_keys = nullptr;
Chooser* g_chooser = nullptr;

// ---- the program's commands ----------------------------------------------------

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
  // The condition is tested before the deadline, so something already true succeeds whatever the
  // limit. The short sleep between pumps gives other threads time to work without a busy loop.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    apptest::Pump();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// ProcessWindowEvent runs the handler before it returns. A modal question opened by the handler
// has therefore been answered when Command() comes back, and a row can check the outcome on its
// next line.
void Command(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(&apptest::MainWindow());
  apptest::MainWindow().ProcessWindowEvent(command);
}

// Both the lists and the current tickets are checked, because an empty list does not by itself say
// that no ticket is being worked on.
bool Idle() {
  CRipApp& app = wxGetApp();
  return app.GetTickets_RIP()->IsEmpty() && app.GetTickets_PRINT()->IsEmpty() &&
         !app.GetCurTicket_RIP() && !app.GetCurTicket_PRINT();
}

CTreeConrtoller* Tree() { return apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER); }

// The id is not Ok when the tree has no such item, which is how the rows tell that an entry has
// left the Controller.
wxTreeItemId Node(const std::string& path) { return apptest::MainFrame().GetTreeItemID(W(path)); }

void SelectOnly(const std::string& path) {
  Tree()->UnselectAll();
  ASSERT_TRUE(Node(path).IsOk()) << path;
  Tree()->SelectItem(Node(path));
}

// The Controller tree as the jobs folder holds it.
void RefreshTree() {
  // The delete rows call this after each key: Return takes the item out of the tree but leaves the
  // file, and rereading the folder puts the item back for the next key and for the rows that print
  // it.
  apptest::FrameControl<wxNotebook>(ID_NOTEBOOK_LEFT)->SetSelection(0);
  Command(ID_XD_TOOL_REFRESH);
}

void Activate(wxTreeCtrl* tree, const wxTreeItemId& item) {
  wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
  tree->HandleWindowEvent(event);
}

// Runs the steps inside the next dialog of that class that the command
// opens; a dialog they leave open is cancelled.
void Inside(const wxClassInfo* dialogClass, int command, std::function<void(wxDialog&)> steps) {
  // Without this flag a dialog that never opened would skip the steps, and every check in them,
  // without a failure.
  bool shown = false;
  // The steps are armed before the command is sent, because Command() stays inside the modal
  // dialog until it closes.
  dialogtest::WhenShown(dialogClass, [&](wxDialog& dialog) {
    shown = true;
    steps(dialog);
  });
  Command(command);
  apptest::Pump();
  EXPECT_TRUE(shown);
}

void InEditor(std::function<void(wxDialog&)> steps) {
  Inside(CLASSINFO(CEditQueue), ID_XD_MENUITEM_QUEUE_EDIT, std::move(steps));
}

void SelectQueue(wxDialog& editor, const wxString& name) {
  auto* list = dynamic_cast<wxListBox*>(editor.FindWindow(ID_XQ_LISTBOX_QUEUES));
  ASSERT_NE(nullptr, list);
  const int item = list->FindString(name);
  ASSERT_NE(wxNOT_FOUND, item) << name;
  list->SetSelection(item);
  // SetSelection changes the list but sends no event, so the one a mouse click would cause is sent
  // by hand. A question raised by the switch is answered within this call.
  wxCommandEvent selected(wxEVT_LISTBOX, ID_XQ_LISTBOX_QUEUES);
  selected.SetInt(item);
  selected.SetEventObject(list);
  list->ProcessWindowEvent(selected);
}

wxString EditedQueue(wxDialog& editor) {
  auto* list = dynamic_cast<wxListBox*>(editor.FindWindow(ID_XQ_LISTBOX_QUEUES));
  return list ? list->GetStringSelection() : wxString();
}

// A change on the first page: "Override Job Screening" flipped.
void ChangeSomething(wxDialog& editor) {
  auto* box = dynamic_cast<wxCheckBox*>(editor.FindWindow(ID_XQ_CHECKBOX_OVERRIDE));
  ASSERT_NE(nullptr, box);
  // Flipping the box makes a real change whatever its state was, including after an earlier row
  // has saved it. SetValue sends no event either, hence the one below.
  box->SetValue(!box->GetValue());
  wxCommandEvent click(wxEVT_CHECKBOX, ID_XQ_CHECKBOX_OVERRIDE);
  click.SetEventObject(box);
  click.SetInt(box->GetValue());
  box->GetEventHandler()->ProcessEvent(click);
}

// The cast holds because InEditor() runs its steps only in a CEditQueue. The flag is read from the
// editor's own copy of the queue, not from the file.
bool Modified(wxDialog& editor) { return static_cast<CEditQueue&>(editor).GetQueueCopy()->IsModified(); }

// ---- the questions -------------------------------------------------------------

struct Question {
  const char* name;
  const char* asks;  // a part of the question's text
  int onEscape;      // the box's answer to Escape
  int onReturn;      // to Return
  // Opens the question and checks what the answer to that key left.
  std::function<void(int key)> askAndCheck;
};

// A task that runs until it is aborted, for the questions asked while
// one runs.
std::shared_ptr<CJobLink> g_busy;

// The rows share one running program, so their order matters. Those that wait for Idle() come
// before the one that starts a task without an end, and the quit row needs that task to be running
// already.
std::vector<Question> Questions() {
  return {
      {"delete a job folder", "Delete folder from disk?", wxID_CANCEL, wxID_YES,
       [](int key) {
         SelectOnly(Job());
         Command(ID_XD_TOOL_DELETE);
         EXPECT_TRUE(fs::exists(Cyan())) << "the folder stays on the disk";
         // Return: "Delete from Controller", the default button.
         EXPECT_EQ(key == WXK_ESCAPE, Node(Job()).IsOk());
         RefreshTree();
       }},
      {"delete a separation", "Delete file from disk?", wxID_CANCEL, wxID_YES,
       [](int key) {
         SelectOnly(Cyan());
         Command(ID_XD_TOOL_DELETE);
         EXPECT_TRUE(fs::exists(Cyan()));
         // Both sides must agree: after Escape the item is still there (true and true), after
         // Return it is gone (false and false).
         EXPECT_EQ(key == WXK_ESCAPE, Node(Cyan()).IsOk());
         RefreshTree();
       }},
      {"print a separation", "Would you like to print the file", wxID_CANCEL, wxID_YES,
       [](int key) {
         // The count covers everything received so far, so only its growth says whether this row
         // printed.
         const uint64_t before = g_printer->ReceivedDataBytes();
         Activate(Tree(), Node(Cyan()));
         ASSERT_TRUE(PumpUntil(Idle));
         // Return: "Print", which destroys nothing.
         EXPECT_EQ(key == WXK_RETURN, g_printer->ReceivedDataBytes() > before);
       }},
      {"printer alarm during a print", "Printer in the alarm state", wxID_CANCEL, wxID_YES,
       [](int) {
         const uint64_t before = g_printer->ReceivedDataBytes();
         // The alarm is raised before the job starts, so the print runs into it. The hook below
         // clears it just before the key is pressed, and the retry that follows finds a ready
         // printer.
         g_printer->SetState(varnix::emulator::StateReply::WithAlarm(
             varnix::emulator::StateReply::PaperJam));
         g_keys->beforeKey = [] { g_printer->SetState(varnix::emulator::StateReply()); };
         const size_t asked = g_keys->answered.size();
         ASSERT_TRUE(apptest::MainFrame().PrintFile(W(Cyan()), "Plates", 0));
         // Idle() alone could hold before the question has come up, so the wait also demands one
         // more answered question.
         ASSERT_TRUE(PumpUntil([&] { return g_keys->answered.size() > asked && Idle(); }));
         // Left in place, the hook would go on resetting the printer at the key presses of later
         // rows.
         g_keys->beforeKey = nullptr;
         EXPECT_GT(g_printer->ReceivedDataBytes(), before) << "retried, not aborted";
       }},
      {"rip a browsed file", "Would you like to rip the file", wxID_CANCEL, wxID_YES,
       [](int key) {
         auto* browse = apptest::FrameControl<wxGenericDirCtrl>(ID_XD_DIRCTRL_BROWSE);
         // Expanding the path also selects the file, and the next line activates that selection.
         browse->ExpandPath(W(Home() + "/in/browsed.ps"));
         Activate(browse->GetTreeCtrl(), browse->GetTreeCtrl()->GetSelection());
         // Checked before events are pumped again, while the job that Return has just queued
         // cannot yet have been waited out. After Escape there must be no job at all.
         EXPECT_EQ(key == WXK_RETURN, !Idle()) << "Return: \"RIP\"";
         ASSERT_TRUE(PumpUntil(Idle));
       }},
      {"quit to take a new language", "Do you wish to quit now?", wxID_CANCEL, wxID_YES,
       [](int) {
         Inside(CLASSINFO(CEditSettings), wxID_PREFERENCES, [](wxDialog& settings) {
           auto* languages = dynamic_cast<wxChoice*>(settings.FindWindow(ID_XS_CHOICE_LANG));
           ASSERT_NE(nullptr, languages);
           // Steps to the next language and wraps at the end: with three entries, 1 becomes 2 and
           // 2 becomes 0. The question needs a selection that differs from the present one.
           const int other = (languages->GetSelection() + 1) % int(languages->GetCount());
           dialogtest::Choose(settings, ID_XS_CHOICE_LANG, other);
           Click(settings, wxID_OK);
         });
         apptest::Pump();
         // Expected for both keys, although Return answers wxID_YES: the id names the button
         // pressed, and the default one here is the one that does not quit.
         EXPECT_NE(nullptr, wxGetApp().GetMainFrame()) << "Later keeps the program running";
       }},
      {"replace a log file", "already exists.\nDo you want to replace it?", wxID_NO, wxID_NO,
       [](int) {
         Inside(CLASSINFO(CEditSettings), wxID_PREFERENCES, [](wxDialog& settings) {
           g_chooser->answers = {W(Home() + "/old.log")};
           Click(settings, ID_XS_BUTTON_BROWSE_LOG);
           auto* log = dynamic_cast<wxComboBox*>(settings.FindWindow(ID_XS_COMBOBOX_LOG));
           EXPECT_EQ(W(Home() + "/rip.log"), log->GetValue());
         });
       }},
      {"save before switching queues", "Current queue was modified.", wxID_CANCEL, wxID_YES,
       [](int key) {
         // Read anew for each key, since the Return pass saves the queue and so changes the file.
         const std::string plates = FileText(Queues() + "Plates.ini");
         InEditor([&](wxDialog& editor) {
           ChangeSomething(editor);
           SelectQueue(editor, "Films");
           if (key == WXK_ESCAPE) {
             EXPECT_EQ("Plates", EditedQueue(editor)) << "Cancel stays on the queue";
             EXPECT_TRUE(Modified(editor)) << "and keeps its changes";
             EXPECT_EQ(plates, FileText(Queues() + "Plates.ini"));
           } else {
             EXPECT_EQ("Films", EditedQueue(editor));
             EXPECT_NE(plates, FileText(Queues() + "Plates.ini")) << "Yes saved the changes";
           }
         });
       }},
      {"another name for a queue that exists", "Queue <Films> already exists!", wxID_NO, wxID_YES,
       [](int) {
         InEditor([](wxDialog& editor) {
           // Return shows the prompt again, which is then cancelled.
           g_chooser->answers = {"Films"};
           Click(editor, ID_XQ_BUTTON_QUEUE_ADD);
           // Plates and Films, as the setup wrote them: neither key may add a third entry.
           EXPECT_EQ(2u, dynamic_cast<wxListBox*>(editor.FindWindow(ID_XQ_LISTBOX_QUEUES))->GetCount());
         });
       }},
      {"rename a queue that printers use", "Rename it anyway?", wxID_NO, wxID_NO,
       [](int) {
         InEditor([](wxDialog& editor) {
           SelectQueue(editor, "Films");
           // Earlier prompts have already raised the counter. An unchanged value shows that the
           // refusal came before a new name was asked for.
           const int prompts = g_chooser->prompts;
           Click(editor, ID_XQ_BUTTON_QUEUE_REN);
           EXPECT_EQ(prompts, g_chooser->prompts) << "no name is asked for";
           EXPECT_TRUE(fs::exists(Queues() + "Films.ini"));
         });
       }},
      {"delete a queue that printers use", "Delete the queue anyway?", wxID_NO, wxID_NO,
       [](int) {
         InEditor([](wxDialog& editor) {
           SelectQueue(editor, "Films");
           Click(editor, ID_XQ_BUTTON_QUEUE_REM);
           EXPECT_TRUE(fs::exists(Queues() + "Films.ini"));
         });
       }},
      {"delete a queue", "Delete queue <Plates>?", wxID_NO, wxID_NO,
       [](int) {
         InEditor([](wxDialog& editor) {
           SelectQueue(editor, "Plates");
           Click(editor, ID_XQ_BUTTON_QUEUE_REM);
           EXPECT_TRUE(fs::exists(Queues() + "Plates.ini"));
         });
       }},
      {"save before closing the editor", "Would you like to save your changes before quitting?",
       wxID_CANCEL, wxID_YES,
       [](int key) {
         InEditor([&](wxDialog& editor) {
           SelectQueue(editor, "Plates");
           // Read before the change is made, so that it is the saved state that both keys are
           // measured against.
           const std::string plates = FileText(Queues() + "Plates.ini");
           ChangeSomething(editor);
           Click(editor, ID_XQ_BUTTON_CANCEL);
           // Escape: Cancel, the editor stays; Return: "Save Changes".
           EXPECT_EQ(key == WXK_ESCAPE, editor.IsModal());
           EXPECT_EQ(key == WXK_ESCAPE, plates == FileText(Queues() + "Plates.ini"));
         });
       }},
      {"replace a calibration curve file", "already exists.\nDo you want to replace it?", wxID_NO,
       wxID_NO,
       [](int) {
         InEditor([](wxDialog& editor) {
           g_chooser->answers = {W(Home() + "/curve.xml")};
           Click(editor, ID_XQ_BUTTON_SAVE_CURVE_AS);
         });
         // Read after the editor has closed, so a write made on the way out would show as well.
         EXPECT_EQ("a curve kept elsewhere\n", FileText(Home() + "/curve.xml"));
       }},
      {"delete a printer", "Delete printer <Press1>?", wxID_NO, wxID_NO,
       [](int) {
         const std::string printers = FileText(PrinterList());
         Inside(CLASSINFO(CPrinterManDialog), ID_XD_MENU_PRINTMAN, [](wxDialog& manager) {
           auto* list = dynamic_cast<wxListCtrl*>(manager.FindWindow(CPrinterManDialog::ID_XH_LISTCTRL_PRINTERS));
           ASSERT_NE(nullptr, list);
           ASSERT_EQ(1, list->GetItemCount());
           // The delete button works on the selected row, so the only printer is selected first.
           list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
           Click(manager, CPrinterManDialog::ID_XH_BUTTON_DELETE);
           EXPECT_EQ(1, list->GetItemCount());
           // Closed with its own button rather than left to be cancelled, so the comparison below
           // also covers what closing the manager may write.
           Click(manager, CPrinterManDialog::ID_XH_BUTTON_CLOSE);
         });
         EXPECT_EQ(printers, FileText(PrinterList()));
       }},
      {"abort every task", "Now ALL tasks will be aborted!", wxID_CANCEL, wxID_YES,
       [](int) {
         // Started once and kept: the Return pass and the quit row meet the same task, which
         // proves that it survived each refusal.
         if (!g_busy) g_busy = apptest::StartBusyRipTicket(&apptest::MainFrame());
         ASSERT_NE(nullptr, g_busy);
         Command(ID_XD_MENUITEM_ABORTALL);
         apptest::Pump();
         EXPECT_FALSE(g_busy->HasEnded()) << "the task runs on";
       }},
      {"quit while a task runs", "Some task(s) in progress.\nQuit anyway?", wxID_NO, wxID_NO,
       [](int) {
         ASSERT_NE(nullptr, g_busy) << "the busy task of the row above";
         Command(wxID_EXIT);
         // Gives a shutdown that was only posted the chance to happen before the checks look for
         // the window.
         apptest::Pump();
         EXPECT_NE(nullptr, wxGetApp().GetMainFrame()) << "No keeps the program running";
         EXPECT_FALSE(g_busy->HasEnded()) << "and the task";
       }},
  };
}

// For each row and key, the presser is told the key, the row opens its question and checks what is
// left behind, and then the presser's record is compared with the expected text and result.
TEST(QuestionKeys, EscapeRefusesAndReturnNeverDestroys) {
  // The printer must be known, or printing shows a notice of its own.
  ASSERT_TRUE(PumpUntil([] { return wxGetApp().GetPrinterModel_Safe() == 0x6104; }, 30s));
  varnix::testing::KeyPresser presser;
  Chooser chooser;
  g_keys = &presser;
  g_chooser = &chooser;
  for (const Question& question : Questions()) {
    // Escape goes first because it leaves things as they were, while Return may save, print or
    // drop an item from the tree.
    for (int key : {WXK_ESCAPE, WXK_RETURN}) {
      SCOPED_TRACE(std::string(question.name) + (key == WXK_ESCAPE ? ", Escape" : ", Return"));
      presser.key = key;
      const size_t before = presser.answered.size();
      question.askAndCheck(key);
      apptest::Pump();
      // Neither no question nor a second one is accepted. It must stop the test on failure,
      // because back() below needs an entry and a stale one would be judged against the wrong row.
      ASSERT_EQ(before + 1, presser.answered.size()) << "one question, answered";
      const varnix::testing::KeyPresser::Answered& answered = presser.answered.back();
      EXPECT_TRUE(answered.message.Contains(question.asks)) << answered.message;
      EXPECT_EQ(key == WXK_ESCAPE ? question.onEscape : question.onReturn, answered.result);
    }
  }

  // The busy task stops; shut-down collects its thread.
  if (g_busy) g_busy->Cancel();
  g_busy.reset();
  // The presser and the chooser end with this function, so the pointers to them are cleared first.
  g_keys = nullptr;
  g_chooser = nullptr;
}

}  // namespace
