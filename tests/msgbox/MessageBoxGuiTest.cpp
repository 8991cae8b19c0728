// CTarnBox and CUniversalBox as real windows: the dialog that a question
// becomes on the main thread, a question handed over from a worker thread,
// and a worker that is told to stop while it waits for an answer.
#include "CTarnBox.h"
#include "CUniversalBox.h"
#include "MessageText.h"
#include "ToolkitDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/statbmp.h>
#include <wx/testing.h>
#include <wx/thread.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Checks the message dialog that a question becomes, then presses `id`.
class ExpectAlertDialog : public wxExpectModalBase<wxGenericMessageDialog, ExpectAlertDialog> {
 public:
  ExpectAlertDialog(int id, std::function<void(wxGenericMessageDialog*)> check)
      : id_(id), check_(std::move(check)) {}

 protected:
  // The testing hook calls this instead of opening the dialog, and the returned id becomes the
  // result of its ShowModal. The check runs first, while the dialog object still exists.
  int OnInvoked(wxGenericMessageDialog* dialog) const override {
    check_(dialog);
    return id_;
  }

 private:
  int id_;
  std::function<void(wxGenericMessageDialog*)> check_;
};

// Processes the main thread's queued calls until `done` holds.
void PumpUntil(const std::function<bool()>& done) {
  // After 20 seconds the loop gives up without a word, so a caller has to look at the awaited
  // value itself. The steady clock keeps the limit right when the system time changes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    // Only queued events and calls are run here, which is how a worker's question gets onto this
    // thread; there is no event loop running in these tests otherwise.
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(5);
  }
}

class MessageBoxGuiTest : public ::testing::Test {
 protected:
  // The alert service is global to the process, so each test installs its own and TearDown
  // replaces it with nullptr.
  void SetUp() override { varnix::InstallAlertService(std::make_shared<varnix::WxAlertService>()); }
  void TearDown() override { varnix::InstallAlertService(nullptr); }
};

struct DialogCase {
  long style;
  int pressed;          // the dialog button pressed
  long dialogButtons;   // wxYES_NO, wxCANCEL, wxOK bits the dialog shows
  // For a dialog with only an OK button this is compared with the OK label, and noLabel is not
  // looked at.
  const char* yesLabel; // label of the dialog's Yes or OK button
  const char* noLabel;
  int answer;           // what CTarnBox::ShowModal returns
};

TEST_F(MessageBoxGuiTest, TarnBoxOnTheMainThreadShowsTheCallersTitles) {
  // With wxNO_DEFAULT the two titles change places: the dialog's Yes reads "Abort", so pressing
  // wxID_YES has to come back as wxID_NO. OK with Cancel is shown as a Yes/No pair, "Fine" and
  // "Quit", and pressing No there comes back as wxID_CANCEL.
  const DialogCase cases[] = {
      {0x40a, wxID_YES, wxYES_NO, "Retry", "Abort", wxID_YES},
      {0x40a, wxID_NO, wxYES_NO, "Retry", "Abort", wxID_NO},
      {0x40a, wxID_CANCEL, wxYES_NO, "Retry", "Abort", wxID_CANCEL},  // closed without a button
      {0x41a, wxID_CANCEL, wxYES_NO | wxCANCEL, "Retry", "Abort", wxID_CANCEL},
      {wxYES_NO | wxNO_DEFAULT, wxID_YES, wxYES_NO, "Abort", "Retry", wxID_NO},
      {wxOK, wxID_OK, wxOK, "Fine", "", wxID_OK},
      {wxOK | wxCANCEL, wxID_NO, wxYES_NO, "Fine", "Quit", wxID_CANCEL},
  };
  for (const DialogCase& c : cases) {
    CTarnBox box(nullptr, "Printer in the alarm state:\npaper JAM!\n", "Printer Error", c.style,
                 wxDefaultPosition);
    // Each case sets the four texts whatever its style, so a title that does not belong to the
    // style must not turn up in the dialog.
    box.SetButtonText_Yes("Retry");
    box.SetButtonText_No("Abort");
    box.SetButtonText_Ok("Fine");
    box.SetButtonText_Cancel("Quit");
    int answer = 0;
    // ShowModal has to run inside the macro, since the hook that answers in the user's place is
    // active only there. The lambda may capture by reference because it is called before the macro
    // ends.
    wxTEST_DIALOG(answer = box.ShowModal(), ExpectAlertDialog(c.pressed, [&](wxGenericMessageDialog* dialog) {
                    EXPECT_EQ(dialog->GetMessage(), "Printer in the alarm state:\npaper JAM!\n");
                    EXPECT_EQ(dialog->GetCaption(), "Printer Error");
                    long style = dialog->GetMessageDialogStyle();
                    // The mask leaves out the icon and default-button bits, so only the choice of
                    // buttons is compared.
                    EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), c.dialogButtons) << c.style;
                    if (c.dialogButtons & wxYES_NO) {
                      EXPECT_EQ(dialog->GetYesLabel(), c.yesLabel);
                      EXPECT_EQ(dialog->GetNoLabel(), c.noLabel);
                    } else {
                      EXPECT_EQ(dialog->GetOKLabel(), c.yesLabel);
                    }
                  }));
    EXPECT_EQ(answer, c.answer) << "style " << c.style << " pressed " << c.pressed;
  }
}

TEST_F(MessageBoxGuiTest, QuestionFromAWorkerIsShownOnTheMainThread) {
  // Zero stands for "not answered yet", which works because the answers are wxID values other than
  // zero. It is atomic because the worker writes it while the main thread polls it.
  std::atomic<int> answer{0};
  std::atomic<bool> mainThreadShowed{false};
  wxTEST_DIALOG(
      {
        std::thread worker([&] {
          TarnBoxQuestion question("Printer in the alarm state:\ncover opened!\n", "Printer Error",
                                   0x40a);
          question.yesText = "Retry";
          question.noText = "Abort";
          // Ask returns only when the main thread has dealt with the question, so the main thread
          // must pump before it joins. Joining first would leave each thread waiting for the
          // other.
          answer = question.Ask();
        });
        PumpUntil([&] { return answer != 0; });
        worker.join();
      },
      ExpectAlertDialog(wxID_NO, [&](wxGenericMessageDialog* dialog) {
        // The check runs on the thread that shows the dialog, so the thread is recorded here and
        // compared after the worker has ended.
        mainThreadShowed = wxIsMainThread();
        EXPECT_EQ(dialog->GetYesLabel(), "Retry");
        EXPECT_EQ(dialog->GetNoLabel(), "Abort");
      }));
  EXPECT_TRUE(mainThreadShowed);
  EXPECT_EQ(answer, wxID_NO);
}

class CountingHook : public wxModalDialogHook {
 public:
  int shown = 0;

 protected:
  int Enter(wxDialog*) override {
    ++shown;
    // An id other than wxID_NONE keeps the dialog from opening, so an unexpected one is counted
    // and does not block the test waiting for a user.
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

// A worker thread that asks and is then told to stop before anyone answers.
class AskingThread : public wxThread {
 public:
  // A joinable thread does not delete itself, so it can live on the test's stack and be waited for
  // with Delete.
  AskingThread() : wxThread(wxTHREAD_JOINABLE) {}
  std::atomic<int> answer{0};

 protected:
  ExitCode Entry() override {
    answer = TarnBoxQuestion("m", "Printer Error", 0x40a).Ask();
    return nullptr;
  }
};

TEST_F(MessageBoxGuiTest, WorkerWaitingForAnAnswerCanBeStopped) {
  // Events left over from earlier must be gone first, because the wait below takes any pending
  // event as the sign that the question has arrived.
  wxTheApp->ProcessPendingEvents();
  AskingThread thread;
  ASSERT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
  // The worker has handed its question to the main thread and waits.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < limit) wxMilliSleep(5);
  // This does not end the test on failure: the thread must still be stopped below before its
  // object goes out of scope.
  EXPECT_TRUE(wxTheApp->HasPendingEvents()) << "the question never reached the main thread";
  // Shut-down: the main thread does not answer but ends the thread.
  EXPECT_EQ(thread.Delete(nullptr, wxTHREAD_WAIT_BLOCK), wxTHREAD_NO_ERROR);
  // Delete has waited for Entry to end, so the answer is final here. A stopped worker gets the
  // same answer as one whose question was cancelled.
  EXPECT_EQ(thread.answer, wxID_CANCEL);
  // The question that was handed over is dropped, not shown later.
  CountingHook hook;
  hook.Register();
  // The call queued by the worker is run only now, after its thread has ended, and must find that
  // nobody waits for it any more.
  wxTheApp->ProcessPendingEvents();
  hook.Unregister();
  EXPECT_EQ(hook.shown, 0);
}

// ---------------------------------------------------------------------------
// CUniversalBox

TEST_F(MessageBoxGuiTest, UniversalBoxHasTheButtonsOfItsStyle) {
  struct Case {
    long style;
    std::vector<int> present;
    std::vector<int> absent;
  } cases[] = {
      {wxYES_NO | wxICON_QUESTION, {wxID_YES, wxID_NO}, {wxID_OK, wxID_CANCEL}},
      {wxYES_NO | wxCANCEL, {wxID_YES, wxID_NO, wxID_CANCEL}, {wxID_OK}},
      {wxOK, {wxID_OK}, {wxID_YES, wxID_NO, wxID_CANCEL}},
  };
  for (const Case& c : cases) {
    CUniversalBox box(nullptr, "Delete folder from disk?", "Varnix RIP", c.style);
    // The buttons are looked up by id without showing the box, so they must exist as soon as the
    // constructor returns.
    for (int id : c.present) EXPECT_NE(box.FindWindow(id), nullptr) << c.style << " " << id;
    for (int id : c.absent) EXPECT_EQ(box.FindWindow(id), nullptr) << c.style << " " << id;
    auto* text = dynamic_cast<CMessageText*>(box.FindWindow(14031));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "Delete folder from disk?");
    wxSize size = box.GetSize();
    // The box must be at least one and a half times as wide as it is high: at a height of 200 the
    // width has to reach 300.
    EXPECT_GE(size.x, 3 * size.y / 2);
  }
}

TEST_F(MessageBoxGuiTest, UniversalBoxButtonTextsReplaceLabels) {
  CUniversalBox box(nullptr, "m", "c", wxYES_NO | wxCANCEL);
  // The buttons already exist when their texts change, so the new text must reach the existing
  // button. The longer labels must also leave the proportions checked below intact.
  box.SetButtonText_Yes("Delete from Disk");
  box.SetButtonText_No("Delete from Controller");
  box.SetButtonText_Ok("unused");  // no OK button: only the text is kept
  EXPECT_EQ(box.FindWindow(wxID_YES)->GetLabel(), "Delete from Disk");
  EXPECT_EQ(box.FindWindow(wxID_NO)->GetLabel(), "Delete from Controller");
  wxSize size = box.GetSize();
  EXPECT_GE(size.x, 3 * size.y / 2);
}

TEST_F(MessageBoxGuiTest, UniversalBoxEndsWithThePressedButton) {
  struct Case {
    long style;
    int button;
    int result;  // 0: the box stays open
  } cases[] = {
      {wxYES_NO, wxID_YES, wxID_YES},
      {wxYES_NO, wxID_NO, wxID_NO},
      {wxYES_NO, wxID_CANCEL, 0},  // Yes/No without Cancel must be answered
      {wxYES_NO | wxCANCEL, wxID_CANCEL, wxID_CANCEL},
      {wxOK, wxID_OK, wxID_OK},
  };
  for (const Case& c : cases) {
    CUniversalBox box(nullptr, "m", "c", c.style);
    int result = 0;
    // The call is queued before ShowModal and runs once the modal loop handles pending events,
    // when the box is ready to be ended.
    box.CallAfter([&] {
      wxCommandEvent click(wxEVT_BUTTON, c.button);
      click.SetEventObject(&box);
      box.ProcessWindowEvent(click);
      // A handler that accepted the click has already called EndModal, so IsModal tells whether
      // the click was ignored.
      if (box.IsModal()) {
        // Still open: end it from outside so the test can go on.
        result = 0;
        box.EndModal(-1);
      }
    });
    int code = box.ShowModal();
    // For a Yes/No box that gets wxID_CANCEL, the click is ignored, the box is ended with -1, and
    // that becomes 0, the table's sign for "stays open".
    result = code == -1 ? 0 : code;
    EXPECT_EQ(result, c.result) << c.style << " " << c.button;
  }
}

// Escape and the close box refuse: No for a Yes/No question, whose cancel
// command is ignored, Cancel where there is one. Return presses the
// default button of the style.
TEST_F(MessageBoxGuiTest, UniversalBoxEscapeAndTheCloseBoxRefuse) {
  struct Case {
    long style;
    int refusal;
    int defaultButton;
  } cases[] = {
      {wxYES_NO | wxICON_QUESTION, wxID_NO, wxID_YES},
      {wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO, wxID_NO},
      {wxYES_NO | wxCANCEL, wxID_CANCEL, wxID_YES},
      {wxOK, wxID_OK, wxID_OK},
  };
  for (const Case& c : cases) {
    for (bool closeBox : {false, true}) {
      CUniversalBox box(nullptr, "Delete folder from disk?", "Varnix RIP", c.style);
      // Without this check, a missing button and a missing default item would both be null and
      // pass as equal below.
      ASSERT_NE(nullptr, box.FindWindow(c.defaultButton));
      EXPECT_EQ(box.FindWindow(c.defaultButton), box.GetDefaultItem()) << c.style;
      box.CallAfter([&] {
        if (closeBox) {
          box.Close();
        } else {
          // wx dialogs handle Escape in the char hook event, so it is sent straight to the box and
          // needs no keyboard focus. The key code is set through the public member.
          wxKeyEvent escape(wxEVT_CHAR_HOOK);
          escape.m_keyCode = WXK_ESCAPE;
          escape.SetEventObject(&box);
          box.ProcessWindowEvent(escape);
        }
        if (box.IsModal()) box.EndModal(-1);  // left open: the test goes on
      });
      // The queued call runs inside this ShowModal. A box that ignored the refusal returns -1,
      // which matches no row of the table.
      EXPECT_EQ(c.refusal, box.ShowModal()) << c.style << (closeBox ? " close box" : " Escape");
    }
  }
}

TEST_F(MessageBoxGuiTest, UniversalBoxIsCreatableByName) {
  // Creation by class name uses the default constructor, so the object is no usable window until
  // Create has been called.
  wxObject* object = wxCreateDynamicObject("CUniversalBox");
  ASSERT_NE(object, nullptr);
  auto* box = dynamic_cast<CUniversalBox*>(object);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Create(nullptr, "m", "c", wxDefaultPosition, wxSize(400, 200), wxOK));
  // The test owns the box created on the heap and gives it up through Destroy, as wx expects for
  // top-level windows.
  box->Destroy();
  EXPECT_TRUE(wxClassInfo::FindClass("CTarnBox"));
  // CTarnBox is known to the class registry but cannot be created by name, unlike CUniversalBox.
  EXPECT_FALSE(wxClassInfo::FindClass("CTarnBox")->IsDynamic());
}

// ---- icons ------------------------------------------------------------------------

// The icon a box shows: the bitmap of its first static picture.
wxBitmap ShownIcon(wxWindow* box) {
  for (wxWindow* child : box->GetChildren())
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
      if (picture->GetBitmap().IsOk()) return picture->GetBitmap();
  return wxNullBitmap;
}

bool SamePicture(const wxBitmap& expected, const wxBitmap& shown) {
  // The sizes must match before the pixels are compared, since the comparison takes its length
  // from the first image and would read past the end of a smaller second one.
  if (!expected.IsOk() || !shown.IsOk() || expected.GetSize() != shown.GetSize()) return false;
  const wxImage a = expected.ConvertToImage(), b = shown.ConvertToImage();
  // wxImage keeps three bytes of colour for each pixel, so 32x32 pixels give 3072 bytes.
  // Transparency is stored apart and is not compared.
  const size_t bytes = size_t(a.GetWidth()) * a.GetHeight() * 3;
  return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// Looks at the box shown in place of a toolkit message box and presses a
// button; lets the toolkit's own box pass to the hook that replaces it.
class ShownBox : public wxModalDialogHook {
 public:
  explicit ShownBox(int pressed) : m_pressed(pressed) { Register(); }
  ~ShownBox() override { Unregister(); }
  int shown = 0;
  wxBitmap icon;
  std::map<int, wxString> labels;

 protected:
  int Enter(wxDialog* dialog) override {
    // wxID_NONE lets the dialog carry on as usual, so the toolkit's box can reach the hook that
    // puts the program's box in its place.
    if (dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
    // The generic box is announced once before it builds its controls.
    if (dialog->GetChildren().empty()) return wxID_NONE;
    ++shown;
    // The icon and labels are copied now, because the dialog may be gone by the time the test
    // reads them.
    icon = ShownIcon(dialog);
    for (int id : {wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL})
      if (wxWindow* button = dialog->FindWindow(id)) labels[id] = button->GetLabel();
    // Returning the button's id ends the replacement box before it opens, as if the user had
    // pressed that button.
    return m_pressed;
  }
  void Exit(wxDialog*) override {}

 private:
  int m_pressed;
};

TEST_F(MessageBoxGuiTest, ToolkitMessageBoxesShowTheIconOfTheirStyle) {
  // The replacement must be installed before wxMessageBox is called: ShownBox lets a plain toolkit
  // box pass, and that box would then wait for a user.
  CToolkitDialogs::Install();
  const struct {
    long style;
    wxArtID art;
  } cases[] = {{wxOK | wxICON_WARNING, wxART_WARNING},
               {wxOK | wxICON_ERROR, wxART_ERROR},
               {wxYES_NO | wxICON_QUESTION, wxART_QUESTION},
               {wxOK | wxICON_INFORMATION, wxART_INFORMATION}};
  for (const auto& c : cases) {
    ShownBox box(c.style & wxYES_NO ? wxID_NO : wxID_OK);
    const int answer = wxMessageBox("The queue could not be saved.", "Edit Queue", c.style);
    ASSERT_EQ(1, box.shown) << c.art;
    EXPECT_TRUE(SamePicture(wxArtProvider::GetIcon(c.art, wxART_MESSAGE_BOX), box.icon)) << c.art;
    // wxMessageBox answers with wxNO or wxOK, not with the wxID_NO or wxID_OK that the hook
    // returned.
    EXPECT_EQ(c.style & wxYES_NO ? wxNO : wxOK, answer) << c.art;
  }
}

TEST_F(MessageBoxGuiTest, ToolkitMessageBoxesKeepTheCallersButtonTexts) {
  CToolkitDialogs::Install();
  ShownBox box(wxID_YES);
  wxMessageDialog dialog(nullptr, "Current queue was modified.", "Edit Queue",
                         wxYES_NO | wxCANCEL | wxICON_QUESTION);
  // The ampersand marks a shortcut key in wx and the underscore does so in GTK, so these texts
  // show that neither is lost or converted on the way to the new box.
  dialog.SetYesNoCancelLabels("&Save Changes", "Discard_Changes", "Cancel");
  EXPECT_EQ(wxID_YES, dialog.ShowModal());
  ASSERT_EQ(1, box.shown);
  EXPECT_EQ(wxString("&Save Changes"), box.labels[wxID_YES]);
  EXPECT_EQ(wxString("Discard_Changes"), box.labels[wxID_NO]);
  EXPECT_EQ(wxString("Cancel"), box.labels[wxID_CANCEL]);
}

TEST_F(MessageBoxGuiTest, AlertLevelsShowTheirIcons) {
  const struct {
    varnix::AlertLevel level;
    long icon;
  } cases[] = {{varnix::AlertLevel::Stop, wxICON_ERROR},
               {varnix::AlertLevel::Note, wxICON_INFORMATION},
               {varnix::AlertLevel::Caution, wxICON_QUESTION}};
  for (const auto& c : cases) {
    varnix::AlertRequest request;
    request.level = c.level;
    request.header = "Printer Error";
    request.message = "paper JAM!";
    request.defaultTitle = "Retry";
    request.alternateTitle = "Abort";
    long style = 0;
    // The test is already on the main thread, so it calls the showing function directly and needs
    // no queue or pump.
    wxTEST_DIALOG(varnix::WxAlertService::ShowOnMainThread(request),
                  ExpectAlertDialog(wxID_YES, [&](wxGenericMessageDialog* dialog) {
                    style = dialog->GetMessageDialogStyle();
                  }));
    // Only the icon bits are compared; the buttons that the two titles bring are left out.
    EXPECT_EQ(c.icon, style & wxICON_MASK) << int(c.level);
  }
}

TEST_F(MessageBoxGuiTest, UniversalBoxShowsTheIconOfItsStyle) {
  const struct {
    long style;
    wxArtID art;
  } cases[] = {{wxOK | wxICON_WARNING, wxART_WARNING},
               {wxOK | wxICON_ERROR, wxART_ERROR},
               {wxYES_NO | wxICON_QUESTION, wxART_QUESTION}};
  for (const auto& c : cases) {
    // The box is never shown: its picture must be in place after construction, and ShownIcon reads
    // it from the child windows.
    CUniversalBox box(nullptr, "Delete printer <Press1>?", "Delete Printer", c.style);
    EXPECT_TRUE(SamePicture(wxArtProvider::GetBitmap(c.art, wxART_MESSAGE_BOX), ShownIcon(&box)))
        << c.art;
  }
}

}  // namespace
