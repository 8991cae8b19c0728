// The main window's Queues Manager command in the running application:
// the editor opens modally over the application's queues, the queue
// choice follows what was done in it, and the editor shows lengths in the
// units chosen in the RIP Settings.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "EditSettings.h"
#include "SettingsDialogIds.h"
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
  queue.SetMediaType(5);  // A3
  queue.SetMediaSizeX(11.692913);
  queue.SetMediaSizeY(16.535433);
  queue.SetPositioningOffsetX(0.5);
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

// ---- units ------------------------------------------------------------------------

// The RIP Settings command, choosing the measure units (0 inch, 1 mm).
void ChooseUnits(int units) {
  bool shown = false;
  dialogtest::WhenShown(CLASSINFO(CEditSettings), [&](wxDialog& settings) {
    shown = true;
    dialogtest::Choose(settings, ID_XS_CHOICE_UNITS, units);
    dialogtest::Click(settings, wxID_OK);
    EXPECT_FALSE(settings.IsModal());
  });
  EXPECT_TRUE(Command(wxID_PREFERENCES));
  apptest::Pump();
  EXPECT_TRUE(shown);
  EXPECT_EQ(units, wxGetApp().GetMeasureUnits());
}

// What the Layout page shows of the current queue: the media, its width
// and height, the horizontal offset and the unit labels.
std::vector<wxString> LayoutShown() {
  std::vector<wxString> shown;
  dialogtest::WhenShown(CLASSINFO(CEditQueue), [&](wxDialog& editor) {
    auto* media = dynamic_cast<wxChoice*>(editor.FindWindow(ID_XQ_CHOICE_MEDIASIZE));
    ASSERT_NE(nullptr, media);
    shown = {media->GetStringSelection(),
             dynamic_cast<wxTextCtrl*>(editor.FindWindow(ID_XQ_TEXTCTRL_MEDIAW))->GetValue(),
             dynamic_cast<wxTextCtrl*>(editor.FindWindow(ID_XQ_TEXTCTRL_MEDIAH))->GetValue(),
             dynamic_cast<wxTextCtrl*>(editor.FindWindow(ID_XQ_TEXTCTRL_OFFSETW))->GetValue()};
    for (int unit : {ID_XQ_STATIC_MEDIAW_UNIT, ID_XQ_STATIC_MEDIAH_UNIT, ID_XQ_STATIC_OFFSETW_UNIT,
                     ID_XQ_STATIC_OFFSETH_UNIT})
      shown.push_back(editor.FindWindow(unit)->GetLabel());
    // Showing converted lengths is no change of the queue.
    EXPECT_FALSE(static_cast<CEditQueue&>(editor).GetQueueCopy()->IsModified());
    dialogtest::Click(editor, ID_XQ_BUTTON_CANCEL);
  });
  EXPECT_TRUE(Command(ID_XD_MENUITEM_QUEUE_EDIT));
  apptest::Pump();
  return shown;
}

TEST(QueuesManager, TheLayoutPageShowsLengthsInTheUnitsChosenInTheSettings) {
  const std::vector<wxString> inches = {"A3 (11.69 x 16.54 in)", "11.692913", "16.535433", "0.5",
                                        "inch(es)", "inch(es)", "inch(es)", "inch(es)"};
  EXPECT_EQ(inches, LayoutShown());
  ChooseUnits(1);
  EXPECT_EQ((std::vector<wxString>{"A3 (297 x 420 mm)", "297", "420", "12.7", "mm", "mm", "mm", "mm"}),
            LayoutShown());
  ChooseUnits(0);
  EXPECT_EQ(inches, LayoutShown());
  // The queue file is as it was: lengths stay inches.
  CQueueDocument saved;
  ASSERT_TRUE(saved.LoadQueue(wxString::FromUTF8(Env().support() + "Queues/Plates.ini")));
  EXPECT_DOUBLE_EQ(0.5, saved.GetPositioningOffsetX());
}

}  // namespace
