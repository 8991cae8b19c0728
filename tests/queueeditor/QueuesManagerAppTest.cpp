// The main window's Queues Manager command in the running application:
// the editor opens modally over the application's queues, and the queue
// choice follows what was done in it.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include "AppTestSupport.h"
#include "EditorTestSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"

namespace {

using apptest::Env;
using namespace editortest;

CRipFrame& Frame() { return apptest::MainFrame(); }

bool Command(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(&Frame());
  return Frame().ProcessWindowEvent(command);
}

void WriteQueue(const std::string& name) {
  CQueueDocument queue;
  queue.CreateNewQueue();
  queue.SaveAs(wxString::FromUTF8(Env().support() + "Queues/" + name + ".ini"));
}

apptest::ScenarioRegistration scenario("QueuesManager", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      guitest::WriteFile(env.support() + "Queues/.keep", "");
      WriteQueue("Plates");
      WriteQueue("Film");
      apptest::WriteSettings(env.home(), "[Main]\nLastQueue=Plates\n[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

TEST(QueuesManager, OpensTheEditorModallyOverTheQueuesAndRefillsTheChoiceAfterwards) {
  CQueueDocument* plates = wxGetApp().GetCurrentQueue();
  ASSERT_NE(nullptr, plates);
  ASSERT_EQ(wxString("Plates"), plates->GetName());

  bool ran = false;
  Frame().CallAfter([&] {
    CEditQueue* editor = OpenEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(editor->IsModal());
    EXPECT_EQ(ID_XQ_DIALOG, editor->GetId());
    EXPECT_EQ(wxString("Edit Queue"), editor->GetTitle());
    EXPECT_EQ(&Frame(), editor->GetParent());
    auto* list = dynamic_cast<wxListBox*>(editor->FindWindow(ID_XQ_LISTBOX_QUEUES));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(Strings({"Film", "Plates"}), list->GetStrings());
    EXPECT_EQ(wxString("Plates"), list->GetStringSelection());

    wxTEST_DIALOG(ClickIn(editor, ID_XQ_BUTTON_QUEUE_ADD), NameAnswer("Proof"));
    ClickIn(editor, ID_XQ_BUTTON_OK);
    ran = true;
    if (editor->IsModal()) editor->EndModal(wxCANCEL);  // never leave the test waiting
  });
  EXPECT_TRUE(Command(ID_XD_MENUITEM_QUEUE_EDIT));
  EXPECT_TRUE(ran);
  apptest::Pump();
  EXPECT_EQ(nullptr, OpenEditor());

  // The editor never changes the current queue; the choice lists the new one.
  EXPECT_EQ(plates, wxGetApp().GetCurrentQueue());
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  EXPECT_EQ(Strings({"Film", "Plates", "Proof"}), choice->GetStrings());
  EXPECT_EQ(wxString("Plates"), choice->GetStringSelection());
  EXPECT_TRUE(guitest::FileExists(Env().support() + "Queues/Proof.ini"));
}

}  // namespace
