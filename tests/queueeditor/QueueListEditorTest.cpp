// The queue editor's window over real queue files: opening, the queue list
// with New, Save As, Rename and Delete, the checks before storing, OK,
// Save, Cancel and the close box.
#include <filesystem>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "DeviceDescriptions.h"
#include "EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace editortest;
using varnix::ScriptedAlertService;

// Drives the queue editor's window against real queue files and checks what it leaves in three
// places: the working copy being edited, the source queue it was loaded from, and the file on
// disk. A test first writes its files and loads m_queues, then opens the editor, because the
// window is built from what is loaded at that moment. Clicks go to the real controls. Modal boxes
// are answered through wxTEST_DIALOG, whose expectations are used up in the order given, while the
// question about unsaved changes on leaving goes through m_alerts and must be scripted before the
// click that raises it.
class QueueEditor : public EditorFixture {
 protected:
  // Three queues; the middle one is current.
  void ThreeQueues() {
    // Beta's 150 lpi differs from the 133 of a queue written without a callback and from the 100
    // of a newly added one, so the frequency in the working copy tells which queue was really
    // loaded.
    WriteQueue("Alpha");
    WriteQueue("Beta", [](CQueueDocument& q) { q.SetFrequencyLPI(150); });
    WriteQueue("Gamma");
    LoadQueues("Beta");
  }
  // A change on the first page: the override box unticked.
  void ChangeSomething() {
    // SetValue on a wxCheckBox changes the tick without sending an event, so the click is built by
    // hand and sent to the box's handler. Its int is 0 so that a handler asking the event, not the
    // box, also sees "unticked".
    auto* box = Find<wxCheckBox>(ID_XQ_CHECKBOX_OVERRIDE);
    box->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, ID_XQ_CHECKBOX_OVERRIDE);
    click.SetEventObject(box);
    click.SetInt(0);
    box->GetEventHandler()->ProcessEvent(click);
    // A fatal assertion in a helper returns from the helper only; the calling test goes on and
    // reports its own failures too.
    ASSERT_TRUE(m_editor->GetQueueCopy()->IsModified());
  }
  bool Shown() { return m_editor->IsShown(); }
};

TEST_F(QueueEditor, OpensWithEveryQueueListedAndTheCurrentOneSelected) {
  ThreeQueues();
  Open();
  EXPECT_EQ(Strings({"Alpha", "Beta", "Gamma"}), ListedQueues());
  EXPECT_EQ("Beta", SelectedQueue());
  // The editor points at the very object in m_queues, not at an equal one. Edits go to the
  // separate copy, which must start unmodified, and that in turn keeps the Apply button disabled.
  EXPECT_EQ(m_queues.Find("Beta"), m_editor->GetSourceQueue());
  EXPECT_DOUBLE_EQ(150, m_editor->GetQueueCopy()->GetFrequencyLPI());
  EXPECT_FALSE(m_editor->GetQueueCopy()->IsModified());
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_APPLY));
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_QUEUE_REM));
  EXPECT_EQ("Edit Queue", m_editor->GetTitle());
}

TEST_F(QueueEditor, TheWindowHoldsItsPagesAndControlsAsBuilt) {
  ThreeQueues();
  Open();
  auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
  ASSERT_EQ(4u, notebook->GetPageCount());
  EXPECT_EQ("Ink Settings", notebook->GetPageText(0));
  EXPECT_EQ("Layout", notebook->GetPageText(1));
  EXPECT_EQ("Print Parameters", notebook->GetPageText(2));
  EXPECT_EQ("Calibration", notebook->GetPageText(3));
  EXPECT_EQ(0, notebook->GetSelection());
  // No settings were written before opening, so the sash stands at its default of 150.
  EXPECT_EQ(150, Find<wxSplitterWindow>(ID_XQ_SPLITTER)->GetSashPosition());

  EXPECT_FALSE(Find<wxWindow>(ID_XQ_COMBOBOX_RESX)->IsShown());
  EXPECT_FALSE(Find<wxWindow>(ID_XQ_COMBOBOX_RESY)->IsShown());
  auto* deleteAfter = Find<wxCheckBox>(ID_XQ_CHECKBOX_DELETEAFTER);
  // Created disabled, it is enabled for every queue once the window updates.
  EXPECT_TRUE(deleteAfter->IsEnabled());
  // The size and positioning boxes are greyed as frames only.
  EXPECT_FALSE(Find<wxStaticBox>(ID_XQ_STATICBOX_MEDIASIZE)->IsEnabled());
  EXPECT_FALSE(Find<wxStaticBox>(ID_XQ_STATICBOX_POSITIONING)->IsEnabled());
  // Disabling a wxStaticBox can disable the controls that belong to it, so the fields and click
  // panels are checked on their own to stay usable inside the greyed frames.
  for (int id : {ID_XQ_TEXTCTRL_MEDIAW, ID_XQ_TEXTCTRL_MEDIAH, ID_XQ_TEXTCTRL_OFFSETW,
                 ID_XQ_TEXTCTRL_OFFSETH, ID_XQ_PANEL_CLICK1, ID_XQ_PANEL_CLICK4})
    EXPECT_TRUE(Find<wxWindow>(id)->IsEnabled()) << id;

  // Sliders and point boxes are found by offset from their first id, so both id ranges must stay
  // consecutive for kCurvePoints entries.
  for (int i = 0; i < CEditQueue::kCurvePoints; ++i) {
    auto* slider = Find<wxSlider>(ID_XQ_SLIDER_FIRST + i);
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(0, slider->GetMin());
    EXPECT_EQ(10000, slider->GetMax());
    ASSERT_NE(nullptr, Find<wxCheckBox>(ID_XQ_CHECKBOX_POINT_FIRST + i));
  }

  // The number fields take the characters of a number only.
  auto* width = Find<wxTextCtrl>(ID_XQ_TEXTCTRL_MEDIAW);
  ASSERT_NE(nullptr, width->GetValidator());
  width->SetFocus();
  for (const wxChar typed : {wxChar('a'), wxChar('7'), wxChar(','), wxChar('e')}) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = typed;
    key.m_uniChar = typed;
    key.SetEventObject(width);
    width->GetValidator()->ProcessEvent(key);
    // A skipped key event is one the validator lets through to the field; an unskipped one is
    // swallowed. So 'a' must stop here, while '7', the comma and the exponent's 'e' pass.
    EXPECT_EQ(typed != 'a', key.GetSkipped()) << char(typed);
  }
}

TEST_F(QueueEditor, OkWithoutAChangeRewritesTheFileAndEndsWithOk) {
  ThreeQueues();
  const std::string beta = QueuePath("Beta");
  // The stray section is put in before the queues are opened in the editor and is nothing a queue
  // writes. Its disappearance proves that OK wrote the whole file anew even though the copy was
  // unmodified.
  guitest::WriteFile(beta, FileText(beta) + "\n[Stray]\nKey=1\n");
  Open();
  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(Shown());
  // The dialog ends with wxOK and wxCANCEL, not with wxID_OK and wxID_CANCEL; a caller comparing
  // against the ids would not match.
  EXPECT_EQ(wxOK, m_editor->GetReturnCode());
  EXPECT_EQ(std::string::npos, FileText(beta).find("Stray"));
  EXPECT_NE(std::string::npos, FileText(beta).find("FrequencyLPI=150"));
}

TEST_F(QueueEditor, NewAsksANameAndAddsTheSavedQueueAtTheEnd) {
  ThreeQueues();
  Open();
  wxString proposed;
  // The blanks around the typed name are trimmed before it becomes a file name: "  Fresh  " gives
  // the queue and file "Fresh". The name box itself opens with "Queue" filled in.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_ADD), NameAnswer("  Fresh  ", &proposed));
  EXPECT_EQ("Queue", proposed);
  ASSERT_TRUE(guitest::FileExists(QueuePath("Fresh")));
  EXPECT_EQ(Strings({"Alpha", "Beta", "Gamma", "Fresh"}), ListedQueues());
  EXPECT_EQ("Fresh", SelectedQueue());
  CQueueDocument* fresh = m_queues.Find("Fresh");
  ASSERT_NE(nullptr, fresh);
  // The new queue becomes the one being edited, while Current() of the list still answers Beta:
  // the editor's source and the application's current queue are separate states.
  EXPECT_EQ(fresh, m_editor->GetSourceQueue());
  EXPECT_DOUBLE_EQ(100, m_editor->GetQueueCopy()->GetFrequencyLPI());  // the default queue's
  EXPECT_FALSE(m_editor->GetQueueCopy()->IsModified());
  // The application's current queue stays.
  EXPECT_EQ(m_queues.Find("Beta"), m_queues.Current());
}

TEST_F(QueueEditor, NamesThatAreNoPlainFileNamesAreRefusedWithAReasonAndAskedAgain) {
  ThreeQueues();
  Open();
  const std::vector<std::string> before = QueueFiles();
  // The names cover path separators of both kinds, the two dot folders, a leading dot, a control
  // character and a length of 300, beyond the 255 that common file systems allow for one name.
  for (const wxString& bad : {wxString("../Escaped"), wxString("a/b"), wxString("a\\b"),
                              wxString("."), wxString(".."), wxString(".hidden"),
                              wxString("tab\there"), wxString(300, 'x')}) {
    std::vector<Seen> seen;
    // Three boxes appear for each bad name: the name prompt, the refusal with its reason, and the
    // prompt again. The empty second answer ends the loop without adding a queue.
    wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_ADD), NameAnswer(bad), BoxAnswer(wxID_OK, &seen),
                  NameAnswer(""));
    ASSERT_EQ(1u, seen.size()) << bad;
    EXPECT_EQ("Add Queue", seen[0].caption);
    EXPECT_FALSE(seen[0].message.empty());
    EXPECT_EQ(before, QueueFiles()) << bad;
    EXPECT_EQ(3u, m_queues.Count());
  }
  // Taken as a path, "../Escaped" would land one level above the queues folder, where the
  // comparison of the folder's own files could not see it.
  EXPECT_FALSE(fs::exists(m_env->support() + "Escaped.ini"));
}

TEST_F(QueueEditor, ANameThatDiffersOnlyInCaseAlreadyExists) {
  ThreeQueues();
  Open();
  std::vector<Seen> seen;
  // Yes in the "already exists" box leads back to the name prompt, so one click takes two names.
  // The copy is unmodified here, hence no question about saving comes first.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_DUP), NameAnswer("ALPHA"), BoxAnswer(wxID_YES, &seen),
                NameAnswer("Delta"));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Queue <ALPHA> already exists!\nEnter new name?", seen[0].message);
  EXPECT_EQ("Save queue as...", seen[0].caption);
  EXPECT_TRUE(guitest::FileExists(QueuePath("Delta")));
  EXPECT_FALSE(guitest::FileExists(QueuePath("ALPHA")));

  // No ends the operation.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_ADD), NameAnswer("gamma"), BoxAnswer(wxID_NO));
  // Four are the three written at the start plus Delta; the refused "gamma" added nothing.
  EXPECT_EQ(4u, m_queues.Count());
}

TEST_F(QueueEditor, AQueueFileOnDiskThatIsNotListedIsNotOverwritten) {
  ThreeQueues();
  Open();
  // Written after the editor opened, this file is unknown to m_queues. Only a look at the disk
  // itself can find the clash, and the file must keep its bytes exactly.
  guitest::WriteFile(QueuePath("Stranger"), "[Queue]\nDescription=Stranger\n");
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_ADD), NameAnswer("Stranger"), BoxAnswer(wxID_NO));
  EXPECT_EQ("[Queue]\nDescription=Stranger\n", FileText(QueuePath("Stranger")));
}

TEST_F(QueueEditor, InAReadOnlyQueuesFolderNothingIsAddedAndChangesStayUnsaved) {
  ThreeQueues();
  Open();
  ChangeSomething();
  const std::string beta = FileText(QueuePath("Beta"));
  // The change and the text to compare with are taken before the freeze. Where the folder cannot
  // be made read-only the writes below would succeed, so the test is skipped rather than failed.
  if (!Freeze(QueuesDir())) GTEST_SKIP() << "cannot make a folder read-only here";

  std::vector<Seen> seen;
  // With a modified copy the order is: save the current queue first (No), the new name, then the
  // failure report. Only the last box records into seen, which is why its size is 1.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_ADD), BoxAnswer(wxID_NO), NameAnswer("Fresh"),
                BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_TRUE(seen[0].message.StartsWith("The queue could not be saved to"));
  EXPECT_EQ(3u, m_queues.Count());
  // The list in memory and the list box are checked separately; a failed write must leave no entry
  // behind in either.
  EXPECT_EQ(3u, ListedQueues().size());

  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_DUP), BoxAnswer(wxID_NO), NameAnswer("Copy"),
                BoxAnswer(wxID_OK));
  EXPECT_EQ(3u, m_queues.Count());

  // OK keeps the dialog open, the changes unsaved and the source as its file has it.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(m_editor->GetQueueCopy()->IsModified());
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_APPLY));
  // The copy has the override off, yet the source still says on. A failed store must not leave the
  // new values in the source, or the program would work with settings its file does not hold.
  EXPECT_TRUE(m_queues.Find("Beta")->GetOverrideJobScreening());
  EXPECT_EQ(beta, FileText(QueuePath("Beta")));

  // The same for Save, and for "Save Changes" when the dialog is to end.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_APPLY), BoxAnswer(wxID_OK));
  // eAlertDefault stands for "Save Changes". The save fails and reports it in a box of its own,
  // and the dialog then stays open instead of dropping the change.
  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_CANCEL), BoxAnswer(wxID_OK));
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(m_editor->GetQueueCopy()->IsModified());
}

TEST_F(QueueEditor, SaveAsWithoutSavingGivesTheNewQueueTheUnsavedValues) {
  ThreeQueues();
  Open();
  ChangeSomething();
  const std::string beta = FileText(QueuePath("Beta"));
  std::vector<Seen> seen;
  // No to saving leaves Beta's file as it was, but the edits are not lost: they go into Copy's
  // file. The copy then counts as unmodified, since what it holds is now stored.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_DUP), BoxAnswer(wxID_NO, &seen), NameAnswer("Copy"));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Current queue was modified.\nWould you like to save it?", seen[0].message);
  EXPECT_EQ("Save queue as...", seen[0].caption);
  EXPECT_EQ(beta, FileText(QueuePath("Beta")));
  EXPECT_NE(std::string::npos, FileText(QueuePath("Copy")).find("OverrideJobScreening=0"));
  EXPECT_EQ("Copy", SelectedQueue());
  EXPECT_FALSE(m_editor->GetQueueCopy()->IsModified());
}

TEST_F(QueueEditor, RenameWritesTheNewFileRemovesTheOldAndMovesTheItemToTheEnd) {
  ThreeQueues();
  Open();
  ChangeSomething();
  // Unlike Save As, a rename after No writes the source's values, not the edited ones. Zeta's file
  // therefore has the override at 1 while the working copy keeps it at 0, still waiting to be
  // saved.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REN), BoxAnswer(wxID_NO), NameAnswer("Zeta"));
  EXPECT_FALSE(guitest::FileExists(QueuePath("Beta")));
  ASSERT_TRUE(guitest::FileExists(QueuePath("Zeta")));
  EXPECT_EQ(Strings({"Alpha", "Gamma", "Zeta"}), ListedQueues());
  EXPECT_EQ("Zeta", SelectedQueue());
  EXPECT_EQ("Zeta", m_editor->GetSourceQueue()->GetName());
  // The file holds the last saved values; the change is still pending.
  EXPECT_NE(std::string::npos, FileText(QueuePath("Zeta")).find("OverrideJobScreening=1"));
  EXPECT_TRUE(m_editor->GetQueueCopy()->IsModified());
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_APPLY));
}

TEST_F(QueueEditor, RenameTakesOutTheItemOfTheRenamedQueueNotAnotherOfTheSameName) {
  // Two files whose names differ only in case, as a case-sensitive disk allows.
  WriteQueue("Same");
  WriteQueue("same");
  LoadQueues("same");
  Open();
  // On a disk that ignores case the second write would hit the first file and only one item would
  // be listed; this assertion stops the test there.
  ASSERT_EQ(Strings({"Same", "same"}), ListedQueues());
  // The current queue "same" is the second item. A lookup that ignores case would find "Same"
  // first and take out the wrong item, so the item must be found by the queue itself.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REN), NameAnswer("Other"));
  EXPECT_EQ(Strings({"Same", "Other"}), ListedQueues());
  EXPECT_TRUE(guitest::FileExists(QueuePath("Same")));
  EXPECT_FALSE(guitest::FileExists(QueuePath("same")));
}

TEST_F(QueueEditor, ARenameWhoseOldFileStaysIsReported) {
  // The old file lies in a folder loaded before the queues folder, so that
  // that folder can be frozen while the new file is written.
  WriteQueue("Alpha");
  WriteQueue("Old", nullptr, "kept");
  m_queues.Load(wxString::FromUTF8(QueuesDir() + "/kept"));
  LoadQueues("Old");
  Open();
  // Only the subfolder is frozen: the new file can be written to the queues folder, but the old
  // one cannot be removed from "kept". The rename still counts as done, so the list shows New and
  // no longer Old.
  if (!Freeze(QueuesDir() + "/kept")) GTEST_SKIP() << "cannot make a folder read-only here";
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REN), NameAnswer("New"), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_TRUE(seen[0].message.StartsWith("The queue was renamed, but its old file could not be deleted"));
  EXPECT_TRUE(guitest::FileExists(QueuePath("New")));
  EXPECT_EQ(Strings({"Alpha", "New"}), ListedQueues());
}

TEST_F(QueueEditor, RenamingOrDeletingTheQueueOfAPrinterAsksFirst) {
  ThreeQueues();
  // Each printer takes four lines, the third naming its queue. The list says "beta" and the queue
  // is "Beta", so the match must ignore case; the message then shows the queue's own spelling.
  guitest::WriteFile(m_printerList, "Plate1\n0\nbeta\n/spool/1\nPlate2\n0\nGamma\n/spool/2\n");
  Open();
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REN), BoxAnswer(wxID_NO, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_TRUE(seen[0].message.StartsWith("Printer <Plate1> sends its jobs to queue <Beta>."));
  EXPECT_TRUE(guitest::FileExists(QueuePath("Beta")));

  // The same vector collects both answers, so the count grows to 2 and the loop below examines the
  // rename and the delete question together.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REM), BoxAnswer(wxID_NO, &seen));
  ASSERT_EQ(2u, seen.size());
  EXPECT_TRUE(seen[1].message.StartsWith("Printer <Plate1> sends its jobs to queue <Beta>."));
  EXPECT_EQ(3u, m_queues.Count());
  // Return alone keeps the printers' queue: No is the default, and the box
  // warns.
  for (const Seen& question : seen) {
    // wxYES_NO is made of two bits, so the masked style is compared for equality; a plain test for
    // non-zero would pass with just one of the three bits set.
    EXPECT_EQ(wxYES_NO | wxNO_DEFAULT, question.style & (wxYES_NO | wxNO_DEFAULT)) << question.message;
    EXPECT_TRUE(question.style & wxICON_EXCLAMATION) << question.message;
  }

  // One Yes is enough: the printer question takes the place of the plain "Delete queue" question,
  // and a second box would have no answer waiting and fail the test.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REM), BoxAnswer(wxID_YES));
  EXPECT_FALSE(guitest::FileExists(QueuePath("Beta")));
}

TEST_F(QueueEditor, DeletingTheCurrentQueueMakesTheFirstCurrentAtOnce) {
  ThreeQueues();
  Open();
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REM), BoxAnswer(wxID_YES, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Delete queue <Beta>?", seen[0].message);
  EXPECT_EQ("Delete Queue", seen[0].caption);
  EXPECT_FALSE(guitest::FileExists(QueuePath("Beta")));
  // Both the application's current queue and the editor's source must move off the deleted object
  // at once, since a pointer left on it would dangle.
  EXPECT_EQ(m_queues.Find("Alpha"), m_queues.Current());
  EXPECT_EQ(m_queues.Find("Alpha"), m_editor->GetSourceQueue());
  EXPECT_EQ(Strings({"Alpha", "Gamma"}), ListedQueues());
  EXPECT_EQ("Alpha", SelectedQueue());

  // Alpha goes next, leaving Gamma alone. The delete button is then disabled, so the list cannot
  // be emptied from this window.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REM), BoxAnswer(wxID_YES));
  EXPECT_EQ(Strings({"Gamma"}), ListedQueues());
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_QUEUE_REM));
}

TEST_F(QueueEditor, AQueueWhoseFileCannotBeDeletedStays) {
  ThreeQueues();
  Open();
  if (!Freeze(QueuesDir())) GTEST_SKIP() << "cannot make a folder read-only here";
  std::vector<Seen> seen;
  // The first box confirms the deletion, the second reports that it failed. The file has to go
  // before the queue is dropped from the list, or a queue still on disk would vanish from the
  // window.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_QUEUE_REM), BoxAnswer(wxID_YES), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_TRUE(seen[0].message.StartsWith("The queue file could not be deleted"));
  EXPECT_EQ(3u, m_queues.Count());
  EXPECT_EQ(m_queues.Find("Beta"), m_editor->GetSourceQueue());
}

TEST_F(QueueEditor, SelectingAnotherQueueAsksToSaveAndLoadsIt) {
  ThreeQueues();
  Open();
  ChangeSomething();
  std::vector<Seen> seen;
  // Item 2 is Gamma. Yes stores the edit into Beta, the queue being left, before Gamma replaces
  // the working copy.
  wxTEST_DIALOG(SelectQueueItem(2), BoxAnswer(wxID_YES, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Close Queue", seen[0].caption);
  EXPECT_NE(std::string::npos, FileText(QueuePath("Beta")).find("OverrideJobScreening=0"));
  EXPECT_EQ(m_queues.Find("Gamma"), m_editor->GetSourceQueue());
  EXPECT_DOUBLE_EQ(133, m_editor->GetQueueCopy()->GetFrequencyLPI());
  EXPECT_FALSE(m_editor->GetQueueCopy()->IsModified());

  // A click that leaves no selection selects the source queue again.
  SelectQueueItem(wxNOT_FOUND);
  EXPECT_EQ("Gamma", SelectedQueue());
}

TEST_F(QueueEditor, ValuesThatFailTheChecksAreListedAndNothingIsStored) {
  ThreeQueues();
  Open();
  const std::string beta = FileText(QueuePath("Beta"));
  auto* frequency = Find<wxComboBox>(ID_XQ_COMBOBOX_FREQ);
  frequency->SetValue("500");  // typed; the device takes 50 to 175
  // The resolution boxes are hidden with these devices, so the zero is set in the copy directly.
  m_editor->GetQueueCopy()->SetResolutionX(0);
  ASSERT_TRUE(m_editor->GetQueueCopy()->IsModified());

  for (int button : {ID_XQ_BUTTON_OK, ID_XQ_BUTTON_APPLY}) {
    std::vector<Seen> seen;
    wxTEST_DIALOG(Click(button), BoxAnswer(wxID_OK, &seen));
    ASSERT_EQ(1u, seen.size());
    // All failures are gathered into one box, each followed by an empty line: 500 is above 175,
    // and 0 is below 1200. The device has a single resolution, so its lower and upper limits are
    // the same.
    EXPECT_EQ("Frequency value must be between 50 and 175.\n\n"
              "Resolution W value must be between 1200 and 1200.\n\n",
              seen[0].message);
    EXPECT_EQ("Edit Queue...", seen[0].caption);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(beta, FileText(QueuePath("Beta")));
  }

  // "Save Changes" checks as well; the dialog stays.
  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_CANCEL), BoxAnswer(wxID_OK));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(beta, FileText(QueuePath("Beta")));
}

TEST_F(QueueEditor, CancelAndTheCloseBoxAskAboutUnsavedChanges) {
  ThreeQueues();
  Open();
  const std::string beta = FileText(QueuePath("Beta"));
  ChangeSomething();

  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertOther)});  // Cancel
  Click(ID_XQ_BUTTON_CANCEL);
  // The alert service counts over the whole test, so the close box below brings the count to 2,
  // not back to 1.
  ASSERT_EQ(1u, m_alerts->AskedCount());
  const varnix::AlertRequest asked = m_alerts->Asked()[0];
  EXPECT_EQ("The queue was modified!\nWould you like to save your changes before quitting?", asked.message);
  EXPECT_EQ("Save Changes", asked.defaultTitle);
  EXPECT_EQ("Discard Changes", asked.alternateTitle);
  EXPECT_EQ("Cancel", asked.otherTitle);
  EXPECT_TRUE(Shown());

  // The close box asks the same question.
  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertOther)});
  // Close returns false when the close event was vetoed, which is how the Cancel answer keeps the
  // window alive.
  EXPECT_FALSE(m_editor->Close());
  EXPECT_EQ(2u, m_alerts->AskedCount());
  EXPECT_TRUE(Shown());

  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});  // Discard
  m_editor->Close();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(wxCANCEL, m_editor->GetReturnCode());
  EXPECT_EQ(beta, FileText(QueuePath("Beta")));
}

TEST_F(QueueEditor, SaveChangesStoresAndEnds) {
  ThreeQueues();
  Open();
  ChangeSomething();
  m_alerts->Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  Click(ID_XQ_BUTTON_CANCEL);
  EXPECT_FALSE(Shown());
  // The return code tells which way the dialog was left, not whether something was stored: here it
  // is wxCANCEL although Beta's file has just been rewritten.
  EXPECT_EQ(wxCANCEL, m_editor->GetReturnCode());
  EXPECT_NE(std::string::npos, FileText(QueuePath("Beta")).find("OverrideJobScreening=0"));
}

TEST_F(QueueEditor, WithoutChangesCancelEndsWithoutAQuestion) {
  ThreeQueues();
  Open();
  Click(ID_XQ_BUTTON_CANCEL);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(0u, m_alerts->AskedCount());
}

TEST_F(QueueEditor, TheDeviceIsChosenByItsValueAndAnUnknownRotationSelectsNothing) {
  // Descriptions whose ids are not their positions.
  std::vector<DeviceDescription> devices = {GrayscaleDevice(), SeparatedDevice()};
  // With id 5 on the first entry, value and position differ. The queue's device is found at index
  // 1; treating a device value as a list index would not hold for such descriptions.
  devices[0].id = 5;
  devices[0].angles = {45};
  devices[1].angles = {15};
  for (DeviceDescription& device : devices) {
    device.defaultYId = 0;
    device.resolutionsX.clear();
    device.resolutionsY.clear();
    device.frequencies = {{100, 0, 50, 175}};
  }
  WriteDevices(DevicesXml(devices));
  WriteQueue("Alpha", [](CQueueDocument& q) { q.SetRotateType(4); });
  LoadQueues("Alpha");
  Open();
  auto* device = Find<wxChoice>(ID_XQ_CHOICE_DEVICE);
  EXPECT_EQ(1, device->GetSelection());
  EXPECT_EQ("Separated", device->GetStringSelection());
  EXPECT_EQ(wxNOT_FOUND, Find<wxChoice>(ID_XQ_CHOICE_ROTATE)->GetSelection());
  // Rotation 4 matches no entry, so the choice stays empty, but the value in the copy is kept and
  // the copy is not marked modified. Filling the controls must not write back into the queue.
  EXPECT_EQ(4, m_editor->GetQueueCopy()->GetRotateType());
  EXPECT_FALSE(m_editor->GetQueueCopy()->IsModified());
}

TEST_F(QueueEditor, AQueueOfAnUnknownDeviceIsLoadedWithAWarning) {
  WriteQueue("Alpha", [](CQueueDocument& q) { q.SetDevice(9); });
  WriteQueue("Beta");
  LoadQueues("Beta");
  Open();
  std::vector<Seen> seen;
  // Beta was opened unmodified, so leaving it asks nothing and the device warning is the only box.
  // The queue is still loaded, with no device selected, so that the user can pick one.
  wxTEST_DIALOG(SelectQueueItem(0), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Unsupported device in queue file! Please select a supported device.", seen[0].message);
  EXPECT_EQ(wxNOT_FOUND, Find<wxChoice>(ID_XQ_CHOICE_DEVICE)->GetSelection());
}

// The controls ask the device's capabilities at every update of the
// window: the unknown device is logged once for each load of its queue.
TEST_F(QueueEditor, AnUnknownDeviceIsLoggedOnceForEachLoadOfItsQueue) {
  WriteQueue("Alpha", [](CQueueDocument& q) { q.SetDevice(7); });
  WriteQueue("Beta");
  LoadQueues("Alpha");
  // Alpha is current, so its unknown device is met while the window opens and the warning box has
  // to be answered right there.
  wxTEST_DIALOG(Open(), BoxAnswer(wxID_OK));
  auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
  for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
    // Showing each page and asking for the state of its controls makes the editor look up the
    // device again and again; the log must still hold one line afterwards.
    notebook->SetSelection(page);
    for (int id : {ID_XQ_BUTTON_SEP_ADD, ID_XQ_BUTTON_SEP_REM, ID_XQ_CHECKBOX_OVERRIDE})
      EXPECT_FALSE(Enabled(id)) << id;
  }
  guitest::Yield();
  EXPECT_EQ(1u, m_log->Count("Unsupported device value 7.")) << m_log->lines.size() << " lines";

  SelectQueueItem(1);
  wxTEST_DIALOG(SelectQueueItem(0), BoxAnswer(wxID_OK));
  Enabled(ID_XQ_BUTTON_SEP_ADD);
  // One line comes from opening with Alpha and one from coming back to it; Beta's load in between
  // adds none.
  EXPECT_EQ(2u, m_log->Count("Unsupported device value 7."));
}

TEST_F(QueueEditor, TheGeometryIsStoredAndAPlaceOffEveryDisplayIsBroughtBack) {
  ThreeQueues();
  // The file has to be in place before Open, which reads the position. It has no sash or column
  // entries, so those start from their defaults.
  guitest::WriteFile(m_env->home() + "/.VarnixRIP",
                     "[EditQueue]\nPositionX=-5000\nPositionY=9000\nWidth=800\nHeight=550\n");
  Open();
  const wxRect placed = m_editor->GetScreenRect();
  EXPECT_TRUE(placed.Intersects(wxRect(0, 0, 1280, 1024))) << placed.x << "," << placed.y;
  // Moving to a known place makes the stored position predictable; closing the editor is what
  // writes it to the file.
  m_editor->Move(40, 60);
  CloseEditor();
  const std::string settings = m_env->home() + "/.VarnixRIP";
  EXPECT_EQ("40", guitest::IniValue(settings, "/EditQueue/PositionX"));
  EXPECT_EQ("60", guitest::IniValue(settings, "/EditQueue/PositionY"));
  EXPECT_EQ("150", guitest::IniValue(settings, "/EditQueue/Sash"));
  // IniValue answers "<missing>" for an absent key, so this checks only that a column width was
  // stored, not its size.
  EXPECT_NE("<missing>", guitest::IniValue(settings, "/SeparationsGrid/Col_Size_1"));
}

}  // namespace

namespace {

TEST_F(QueueEditor, WithoutUsableDeviceDescriptionsNoWindowIsMade) {
  ThreeQueues();
  CDeviceTypeReader unloaded;
  TQueueEditorData data;
  data.queues = &m_queues;
  data.devices = &unloaded;
  auto* editor = new CEditQueue;
  std::vector<Seen> seen;
  // Starting from true makes sure the false below really came from Create.
  bool created = true;
  wxTEST_DIALOG(created = editor->Create(nullptr, data), BoxAnswer(wxID_OK, &seen));
  EXPECT_FALSE(created);
  EXPECT_EQ(nullptr, editor->GetHandle());
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Device description file is not found or corrupted.", seen[0].message);
  EXPECT_EQ("Edit Queue", seen[0].caption);
  // No native window exists after the failed Create, so the object is deleted directly instead of
  // through Destroy. Its destructor must not store a geometry either, as there was none to store.
  delete editor;
  EXPECT_EQ("<missing>", guitest::IniValue(m_env->home() + "/.VarnixRIP", "/EditQueue/Width"));
}

}  // namespace
