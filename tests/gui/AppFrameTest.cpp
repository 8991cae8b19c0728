// The main window's commands and update rules, driven by command and
// update-UI events as the toolkit sends them, on the running application.
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "About.h"
#include "AppTestSupport.h"
#include "PrinterManDialog.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SmallWindows.h"
#include "ThreadEvents.h"
#include "Ticket.h"

namespace {

using apptest::Env;

CRipFrame& Frame() { return apptest::MainFrame(); }

// Sends a menu or tool command; answers whether a handler took it.
bool Command(int id) {
  // The event is handled before this returns, so a test can check the effect on the next line. A
  // handler that calls Skip counts as not having taken it.
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(&Frame());
  return Frame().ProcessWindowEvent(command);
}

// What an update handler made of an update-UI event.
struct UpdateResult {
  // False both when no entry matches the id and when the handler skips the event.
  bool handled;
  // Read enabled together with setEnabled: an event that no handler touched also reads as
  // disabled. The same holds for setChecked and checked.
  bool setEnabled, enabled;
  bool setChecked, checked;
  bool setText;
  wxString text;
};

// Sends the event by hand and reads back what the handler wrote into it. The toolkit's own step of
// applying the result to the menu item or tool does not happen here, so tests check the rule, not
// the widget.
UpdateResult Update(int id) {
  wxUpdateUIEvent update(id);
  update.SetEventObject(&Frame());
  UpdateResult result{};
  result.handled = Frame().ProcessWindowEvent(update);
  result.setEnabled = update.GetSetEnabled();
  result.enabled = update.GetEnabled();
  result.setChecked = update.GetSetChecked();
  result.checked = update.GetChecked();
  result.setText = update.GetSetText();
  result.text = update.GetText();
  return result;
}

// The tests below count on these files: the jobs a.ps and b.pdf, the pages Page_1, Page_2 and
// Pages, and four separations make nine tree nodes under the root.
apptest::ScenarioRegistration frameScenario("Frame", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      // The queue name Plates appears again in the title of the RIP File dialog and in brackets in
      // the job folder names.
      apptest::WriteQueue(env.support(), "Plates.ini");
      // Two rasterised jobs in the jobs folder.
      for (const char* file : {"a.ps[Plates]/Page_1/Cyan.tif", "a.ps[Plates]/Page_1/Black.tif",
                               "a.ps[Plates]/Page_2/Cyan.tif", "b.pdf[Plates]/Pages/b_1.tif"})
        guitest::WriteFile(env.home() + "/VarnixJobs/" + file, "II*\0");
    },
    nullptr});

// The screenshot of the main window that the build keeps as an artefact:
// taken once the window has painted, it shows the window (both panels in
// the window's background colour, where a window not drawn yet is black),
// and the file holds those pixels.
TEST(Frame, ScreenshotOfTheMainWindow) {
  CRipFrame& frame = Frame();
  frame.Raise();
  wxWindow* left = wxWindow::FindWindowById(ID_PANEL_LEFT, &frame);
  wxWindow* right = wxWindow::FindWindowById(ID_PANEL_RIGHT, &frame);
  ASSERT_TRUE(left && right);
  guitest::WaitForPaint(frame);
  const wxImage shot = guitest::ShownPixels(frame);
  ASSERT_EQ(frame.GetClientSize().GetWidth(), shot.GetWidth());
  // A corner of each panel, outside the margins of what it holds.
  auto cornerOf = [&](wxWindow* panel) {
    // Turns the panel's screen position into a position in the shot and steps 2 pixels inwards
    // both ways. With the panel at client position (0, 0) and a client area origin of (0, 30), the
    // pixel read is (2, 32).
    const wxPoint at = frame.ScreenToClient(panel->GetScreenPosition()) + frame.GetClientAreaOrigin() + wxPoint(2, 2);
    return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y))
        .GetAsString(wxC2S_HTML_SYNTAX);
  };
  // Needed beside the comparison below, which two undrawn black panels would pass.
  EXPECT_NE("#000000", cornerOf(left)) << "the window was not drawn";
  EXPECT_EQ(cornerOf(left), cornerOf(right));

  const std::string folder = std::string(VARNIX_ARTIFACT_DIR);
  // The full flag also makes missing parent folders and accepts a folder that is already there.
  wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
  const std::string file = folder + "/main-window.png";
  ASSERT_TRUE(shot.SaveFile(file, wxBITMAP_TYPE_PNG));
  const wxImage saved(file, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(saved.IsOk());
  // Must hold before the memcmp, which reads as many bytes from the saved image as the shot has.
  ASSERT_EQ(shot.GetSize(), saved.GetSize());
  // PNG is lossless, so the pixels must come back byte for byte, at 3 bytes (red, green, blue) a
  // pixel. The size_t cast keeps the product out of int arithmetic.
  EXPECT_EQ(0, memcmp(shot.GetData(), saved.GetData(), size_t(shot.GetWidth()) * shot.GetHeight() * 3))
      << "the file holds other pixels than the window showed";
}

// Reads the static event tables instead of sending commands, so that no dialog opens and nothing
// is printed or deleted. A handler attached at run time with Bind would not be found here.
TEST(Frame, EveryMenuItemAndToolHasItsCommandAndUpdateEntries) {
  // Collect what the static table binds.
  std::set<std::pair<wxEventType, int>> bound;
  // The table is a protected static member, which a derived struct may reach. No object of it is
  // made.
  struct TableOf : CRipFrame {
    static const wxEventTable* Get() { return &sm_eventTable; }
  };
  // Climbs from the frame's own table to those of its base classes, so an inherited entry counts
  // as bound too. Each table ends with an entry whose function is null.
  for (const wxEventTable* table = TableOf::Get(); table; table = table->baseTable)
    for (const wxEventTableEntry* entry = table->entries; entry->m_fn; ++entry)
      bound.insert({entry->m_eventType, entry->m_id});

  const int menus[] = {ID_XD_MENU_PRINT, ID_XD_MENU_ABORT, ID_XD_MENUITEM_ABORTALL, wxID_PREFERENCES,
                       ID_XD_MENU_PRINTMAN, wxID_EXIT, ID_XD_MENUITEM_QUEUE_EDIT,
                       ID_XD_MENUITEM_CONTR_RUN, ID_XD_MENUITEM_CONTR_HOLD, ID_XD_MENU_PRINTSEP,
                       ID_XD_MENUITEM_CONTR_VIEW, ID_XD_MENUITEM_CONTR_SELALL,
                       ID_XD_MENUITEM_CONTR_DESELALL, ID_XD_MENU_CONTRACTALL, ID_XD_MENU_EXPANDALL,
                       ID_XD_MENUITEM_CONTR_DEL, ID_XD_MENU_HELP_USERGUIDE, wxID_ABOUT};
  wxMenuBar* bar = Frame().GetMenuBar();
  for (int id : menus) {
    EXPECT_NE(nullptr, bar->FindItem(id)) << "menu item " << id;
    EXPECT_TRUE(bound.count({wxEVT_MENU, id})) << "command " << id;
    // These three commands are expected to have no update entry. The comparison below works both
    // ways: it fails when a rule is missing and also when one of these gains a rule.
    const bool noUpdate = id == wxID_PREFERENCES || id == ID_XD_MENU_PRINTMAN || id == wxID_ABOUT;
    EXPECT_EQ(!noUpdate, bound.count({wxEVT_UPDATE_UI, id}) == 1) << "update " << id;
  }
  const int tools[] = {ID_XD_TOOL_OPEN,  ID_XD_TOOL_PRINTSEP, ID_XD_TOOL_ROAM,
                       ID_XD_TOOL_DELETE, ID_XD_TOOL_ABORT,   ID_XD_TOOL_REFRESH,
                       ID_XD_TOOL_RUN,   ID_XD_TOOL_HOLD,     wxID_EXIT};
  wxToolBar* toolBar = Frame().GetToolBar();
  for (int id : tools) {
    EXPECT_NE(nullptr, toolBar->FindById(id)) << "tool " << id;
    EXPECT_TRUE(bound.count({wxEVT_MENU, id})) << "tool command " << id;
    EXPECT_TRUE(bound.count({wxEVT_UPDATE_UI, id})) << "tool update " << id;
  }
  for (int id : {ID_XD_CHOICE_QUEUE, ID_XD_CHOICE_PRINTER})
    EXPECT_TRUE(bound.count({wxEVT_CHOICE, id}) && bound.count({wxEVT_UPDATE_UI, id})) << id;
  // Worker threads report through menu events with these numbers, so they are looked up under
  // wxEVT_MENU like the commands.
  for (int id : {9999, 15550, 15551, 15552, 15554, 15560, 15561, 15562, 15570, 15571, 15572,
                 15573, 15574, 15575})
    EXPECT_TRUE(bound.count({wxEVT_MENU, id})) << "thread event " << id;
  // The gap in the numbers above is intended; StatusThreadEventsReachTheirFields sends this id and
  // expects no handler to take it.
  EXPECT_FALSE(bound.count({wxEVT_MENU, 15553}));
  // These entries are bound to wxID_ANY, so that is the id to look for, not the id of the tree.
  EXPECT_TRUE(bound.count({wxEVT_TREE_ITEM_ACTIVATED, wxID_ANY}));
  EXPECT_TRUE(bound.count({wxEVT_TREE_SEL_CHANGED, wxID_ANY}));
  EXPECT_TRUE(bound.count({wxEVT_IDLE, wxID_ANY}));
}

TEST(Frame, ControllerTreeListsTheRasterOutputOfTheJobsFolder) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  const wxTreeItemId root = tree->GetRootItem();
  // With false the count covers direct children, here the two job folders; with true, further
  // down, it covers the whole depth. The root itself is not counted.
  ASSERT_EQ(2u, tree->GetChildrenCount(root, false));
  wxTreeItemIdValue cookie;
  const wxTreeItemId job = tree->GetFirstChild(root, cookie);
  EXPECT_EQ(wxString("a.ps[Plates]"), tree->GetItemText(job));
  EXPECT_EQ(2u, tree->GetChildrenCount(job, false));
  EXPECT_EQ(9u, tree->GetChildrenCount(root, true)) << "2 jobs, 3 pages, 4 separations";
  wxArrayString files;
  // Asking for a job gathers the files of its pages: Cyan and Black of Page_1 and Cyan of Page_2.
  EXPECT_TRUE(Frame().GetSeparationsForNode(job, &files));
  EXPECT_EQ(3u, files.size());
  // The folder was written as a.ps, so finding it as A.PS shows that the lookup ignores case.
  EXPECT_TRUE(Frame().GetTreeItemID(Env().home() + "/VarnixJobs/A.PS[Plates]/Page_1/Cyan.tif").IsOk());
}

TEST(Frame, ANodeWithoutItemDataHasNoSeparations) {
  wxArrayString files;
  // An entry put in beforehand shows that a refused lookup neither clears the list nor adds to it.
  files.Add("/earlier/01-Cyan.tif");
  EXPECT_FALSE(Frame().GetSeparationsForNode(apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER)->GetRootItem(), &files));
  EXPECT_EQ(1u, files.size());
}

TEST(Frame, AddingAFileTheTreeAlreadyShowsChangesNothing) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  wxTreeItemIdValue cookie;
  const wxTreeItemId job = tree->GetFirstChild(tree->GetRootItem(), cookie);
  // In state 0 new jobs are expanded, so a job that stays collapsed here was really treated as
  // known.
  wxGetApp().SetLastExpandTreeState(0);
  tree->Collapse(job);
  wxArrayString files;
  files.Add(Env().home() + "/VarnixJobs/a.ps[Plates]/Page_1/Cyan.tif");
  Frame().FileToTree(files);
  EXPECT_FALSE(tree->IsExpanded(job)) << "only a new node is scrolled into view";
  // Still nine nodes: the path was matched to its existing node and not added a second time.
  EXPECT_EQ(9u, tree->GetChildrenCount(tree->GetRootItem(), true));
  // Puts back the expanded state that the collapse above took away.
  tree->Expand(job);
}

TEST(Frame, NewJobsAreExpandedOnlyInExpandState0) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  // 2 and -1 stand for any other value a settings file may hold.
  for (int state : {0, 1, 2, -1}) {
    wxGetApp().SetLastExpandTreeState(state);
    wxArrayString files;
    // The test writes no such file; the nodes come from the path alone.
    files.Add(Env().home() + "/VarnixJobs/new.ps[Plates]/Page_1/Cyan.tif");
    Frame().FileToTree(files);
    wxTreeItemIdValue cookie;
    // Finds the job by its label, so its place among the other jobs does not matter. When the
    // children run out, the item is no longer valid, the loop ends and the assertion fails.
    wxTreeItemId job = tree->GetFirstChild(tree->GetRootItem(), cookie);
    while (job.IsOk() && tree->GetItemText(job) != "new.ps[Plates]")
      job = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(job.IsOk()) << state;
    wxTreeItemIdValue pageCookie;
    // The page is checked as well as the job, since state 0 has to open both levels.
    const wxTreeItemId page = tree->GetFirstChild(job, pageCookie);
    EXPECT_EQ(state == 0, tree->IsExpanded(job)) << "state " << state;
    EXPECT_EQ(state == 0, tree->IsExpanded(page)) << "state " << state;
    // Without this the job would already be known in the next round, and adding it again would
    // change nothing. It also brings the tree back to its nine nodes.
    tree->Delete(job);
  }
  wxGetApp().SetLastExpandTreeState(0);
}

// Answers a message box and remembers what it said.
class MessageBoxSeen : public wxExpectModalBase<wxMessageDialog> {
 public:
  // The strings belong to the test and must outlive the expectation.
  MessageBoxSeen(int answer, wxString* message, wxString* caption)
      : m_answer(answer), m_message(message), m_caption(caption) {}

 protected:
  // Runs in place of showing the box. The method is const, so what it learns goes out through the
  // pointers.
  int OnInvoked(wxMessageDialog* dialog) const override {
    *m_message = dialog->GetMessage();
    *m_caption = dialog->GetTitle();
    // Becomes the result of ShowModal, as if the user had pressed that button.
    return m_answer;
  }

 private:
  int m_answer;
  wxString* m_message;
  wxString* m_caption;
};

// A file that no viewer opens is named to the user with what is missing,
// whether the type is unknown or no program opens it.
TEST(Frame, ViewFileOpensKnownTypesAndNamesWhatIsMissing) {
  std::vector<wxString> opened;
  bool opens = true;
  // The viewer refers to local variables of this test, so it has to be replaced again before the
  // test ends.
  CRipFrame::SetFileViewer([&](const wxString& path) {
    opened.push_back(path);
    return opens;
  });
  const wxString tiff = Env().home() + "/VarnixJobs/a.ps[Plates]/Page_1/Cyan.tif";
  wxString message, caption;
  // The extension is unknown, so the box appears without the viewer being asked. The message
  // writes zzqv in capitals.
  wxTEST_DIALOG(EXPECT_FALSE(Frame().ViewFile("/nowhere/notes.zzqv")),
                MessageBoxSeen(wxID_OK, &message, &caption));
  EXPECT_EQ(wxString("No program to view ZZQV files was found.\n"
                     "Install a viewer for them to open\n</nowhere/notes.zzqv>"),
            message);
  EXPECT_EQ(wxString("Varnix RIP"), caption);
  EXPECT_TRUE(Frame().ViewFile(tiff));
  // The same file and a known type, but now the viewer reports failure, which must lead to the
  // same kind of message.
  opens = false;
  wxTEST_DIALOG(EXPECT_FALSE(Frame().ViewFile(tiff)), MessageBoxSeen(wxID_OK, &message, &caption));
  EXPECT_EQ("No program to view TIF files was found.\nInstall a viewer for them to open\n<" + tiff + ">",
            message);
  // Restores a viewer that does not depend on this test's variables.
  CRipFrame::SetFileViewer([](const wxString& path) { return wxLaunchDefaultApplication(path); });
  EXPECT_EQ((std::vector<wxString>{tiff, tiff}), opened) << "an unknown extension is not opened";
  // Log lines may still be buffered, so they are flushed before the log page is read.
  wxLog::FlushActive();
  const wxString log = apptest::FrameControl<wxTextCtrl>(ID_TEXT_LOG)->GetValue();
  EXPECT_TRUE(log.Contains("WARNING: extension 'zzqv' is unknown.")) << log;
  EXPECT_TRUE(log.Contains("Impossible to find out how to open files of extension 'tif'")) << log;
}

TEST(Frame, RunAndHoldSwitchAutomaticPrintingAndTheirItems) {
  EXPECT_TRUE(Command(ID_XD_MENUITEM_CONTR_RUN));
  EXPECT_TRUE(wxGetApp().GetAutoPrinting());
  // The menu item and the tool are separate ids that must show the same state.
  for (int id : {ID_XD_MENUITEM_CONTR_RUN, ID_XD_TOOL_RUN}) {
    UpdateResult run = Update(id);
    EXPECT_TRUE(run.setChecked && run.checked && run.setEnabled && run.enabled) << id;
  }
  for (int id : {ID_XD_MENUITEM_CONTR_HOLD, ID_XD_TOOL_HOLD}) {
    UpdateResult hold = Update(id);
    EXPECT_TRUE(hold.setChecked && !hold.checked && hold.enabled) << id;
  }
  UpdateResult label = Update(ID_XD_MENU_PRINT);
  // In a menu label a doubled ampersand stands for a single visible one, and the tab separates the
  // text from its shortcut.
  EXPECT_EQ(wxString("RIP && Print File\tCtrl-O"), label.text);
  EXPECT_TRUE(label.setText);

  // Hold is the opposite of Run: it ticks its own items, unticks those of Run and takes "Print"
  // out of the label. It also leaves automatic printing off for the tests that follow.
  EXPECT_TRUE(Command(ID_XD_TOOL_HOLD));
  EXPECT_FALSE(wxGetApp().GetAutoPrinting());
  EXPECT_TRUE(Update(ID_XD_MENUITEM_CONTR_HOLD).checked);
  EXPECT_FALSE(Update(ID_XD_TOOL_RUN).checked);
  EXPECT_EQ(wxString("RIP File\tCtrl-O"), Update(ID_XD_TOOL_OPEN).text);
}

TEST(Frame, SelectionRulesFollowTheControllerTree) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  // Earlier tests may have left something selected, so the rules are first checked from an empty
  // selection.
  EXPECT_TRUE(Command(ID_XD_MENUITEM_CONTR_DESELALL));
  for (int id : {ID_XD_MENU_PRINTSEP, ID_XD_TOOL_PRINTSEP, ID_XD_MENUITEM_CONTR_VIEW,
                 ID_XD_TOOL_ROAM, ID_XD_MENUITEM_CONTR_DEL, ID_XD_TOOL_DELETE}) {
    UpdateResult rule = Update(id);
    // Being disabled is not enough as proof, since an untouched event reads the same; setEnabled
    // shows that the rule really decided.
    EXPECT_TRUE(rule.setEnabled && !rule.enabled) << id;
  }
  EXPECT_TRUE(Command(ID_XD_MENUITEM_CONTR_SELALL));
  wxArrayTreeItemIds selected;
  // Select All takes the two job folders and not the pages and separations below them.
  EXPECT_EQ(2u, tree->GetSelections(selected)) << "every job folder";
  for (int id : {ID_XD_MENU_PRINTSEP, ID_XD_TOOL_PRINTSEP, ID_XD_MENUITEM_CONTR_VIEW,
                 ID_XD_TOOL_ROAM, ID_XD_MENUITEM_CONTR_DEL, ID_XD_TOOL_DELETE})
    EXPECT_TRUE(Update(id).enabled) << id;

  // An item without a node type cannot be deleted.
  tree->UnselectAll();
  // Added without item data, so it has no node type. The print rule is content with a selection,
  // while the delete rule looks at the type too.
  const wxTreeItemId bare = tree->AppendItem(tree->GetRootItem(), "bare");
  tree->SelectItem(bare);
  EXPECT_TRUE(Update(ID_XD_MENU_PRINTSEP).enabled);
  EXPECT_FALSE(Update(ID_XD_TOOL_DELETE).enabled);
  // Removed again, so that later counts of the tree still hold.
  tree->Delete(bare);
  EXPECT_TRUE(Command(ID_XD_MENUITEM_CONTR_DESELALL));
  selected.clear();
  EXPECT_EQ(0u, tree->GetSelections(selected));
  // Select All's update handler takes the event and changes nothing.
  UpdateResult selectAll = Update(ID_XD_MENUITEM_CONTR_SELALL);
  // This sets it apart from the items in ItemsWithoutARulePassTheirUpdateOn, whose update events
  // are not taken.
  EXPECT_TRUE(selectAll.handled);
  EXPECT_FALSE(selectAll.setEnabled);
}

TEST(Frame, ExpandAndContractAllSetTheStateAndTheTree) {
  CTreeConrtoller* tree = apptest::FrameControl<CTreeConrtoller>(ID_TREE_CONTROLLER);
  wxTreeItemIdValue cookie, pageCookie;
  const wxTreeItemId job = tree->GetFirstChild(tree->GetRootItem(), cookie);
  const wxTreeItemId page = tree->GetFirstChild(job, pageCookie);
  EXPECT_TRUE(Command(ID_XD_MENU_CONTRACTALL));
  // State 1 stands for contracted and 0 for expanded. It is the same value that decides whether
  // newly added jobs open, so command and state have to change together.
  EXPECT_EQ(1, wxGetApp().GetLastExpandTreeState());
  EXPECT_FALSE(tree->IsExpanded(job));
  EXPECT_FALSE(tree->IsExpanded(page));
  EXPECT_TRUE(Command(ID_XD_MENU_EXPANDALL));
  // Ends in state 0 with the tree open, as the test found it.
  EXPECT_EQ(0, wxGetApp().GetLastExpandTreeState());
  EXPECT_TRUE(tree->IsExpanded(job));
  EXPECT_TRUE(tree->IsExpanded(page));
}

TEST(Frame, ItemsWithoutARulePassTheirUpdateOn) {
  const int passOn[] = {wxID_EXIT, ID_XD_MENUITEM_QUEUE_EDIT, ID_XD_MENUITEM_CONTR_DESELALL,
                 ID_XD_MENU_CONTRACTALL, ID_XD_MENU_EXPANDALL, ID_XD_MENU_HELP_USERGUIDE,
                 ID_XD_DIRCTRL_BROWSE, ID_XD_LISTCTRL_QUEUE, ID_XD_CHOICE_QUEUE,
                 ID_XD_TOOL_REFRESH};
  for (int id : passOn) {
    UpdateResult pass = Update(id);
    // Several of these ids do have an update entry, as the table test above checks, so an event
    // not taken means that their handler skipped it.
    EXPECT_FALSE(pass.handled) << id;
    EXPECT_FALSE(pass.setEnabled || pass.setChecked || pass.setText) << id;
  }
}

TEST(Frame, AbortRulesFollowTheTicketsAndTheSelectedTasks) {
  for (int id : {ID_XD_MENU_ABORT, ID_XD_TOOL_ABORT, ID_XD_MENUITEM_ABORTALL})
    EXPECT_FALSE(Update(id).enabled) << id;
  // Abort All depends on there being a ticket, while Abort also needs a selected row in the task
  // list. The ticket is therefore added first and the row afterwards.
  auto* ticket = new CTicket_RIP;
  wxGetApp().GetTickets_RIP()->Append(ticket);
  EXPECT_TRUE(Update(ID_XD_MENUITEM_ABORTALL).enabled);
  EXPECT_FALSE(Update(ID_XD_MENU_ABORT).enabled) << "no task row selected";
  wxListCtrl* tasks = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  const long row = tasks->InsertItem(0, "", 0);
  tasks->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(Update(ID_XD_MENU_ABORT).enabled);
  EXPECT_TRUE(Update(ID_XD_TOOL_ABORT).enabled);
  // The row goes first, then the ticket leaves the application's list, and then it is freed, so
  // the list keeps no pointer to a deleted ticket.
  tasks->DeleteAllItems();
  wxGetApp().GetTickets_RIP()->DeleteObject(ticket);
  delete ticket;
}

TEST(Frame, PrinterChoiceShowsTheIdentifiedModel) {
  wxChoice* printer = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_PRINTER);
  wxGetApp().SetPrinterModel_Safe(0x5103);
  // The handler also rewrites the text in the choice, so the text is read after the update and not
  // straight after the model is set.
  UpdateResult identified = Update(ID_XD_CHOICE_PRINTER);
  EXPECT_TRUE(identified.setEnabled && identified.enabled);
  EXPECT_EQ(wxString("Varnix 200"), printer->GetString(0));
  // With 0 no model is identified: the choice is disabled and falls back to the plain name.
  wxGetApp().SetPrinterModel_Safe(0);
  UpdateResult gone = Update(ID_XD_CHOICE_PRINTER);
  EXPECT_TRUE(gone.setEnabled && !gone.enabled);
  EXPECT_EQ(wxString("Varnix"), printer->GetString(0));
  // The name replaces the earlier one; the updates do not pile up entries.
  EXPECT_EQ(1u, printer->GetCount());
}

// Answers the RIP File dialog with Cancel and remembers its title.
class FileDialogTitle : public wxExpectModalBase<wxFileDialog> {
 public:
  explicit FileDialogTitle(wxString* title) : m_title(title) {}

 protected:
  int OnInvoked(wxFileDialog* dialog) const override {
    *m_title = dialog->GetMessage();
    // Cancel ends the command without a file, so no job starts.
    return wxID_CANCEL;
  }

 private:
  wxString* m_title;
};

TEST(Frame, RipFileDialogNamesTheQueueAndTheMode) {
  wxString title;
  wxGetApp().SetAutoPrinting(false);
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINT), FileDialogTitle(&title));
  EXPECT_EQ(wxString("RIP File to <Plates> Queue"), title);
  wxGetApp().SetAutoPrinting(true);
  wxTEST_DIALOG(Command(ID_XD_TOOL_OPEN), FileDialogTitle(&title));
  EXPECT_EQ(wxString("RIP & Print File to <Plates> Queue"), title);
  // Kept so that the queue can be put back after the case without one.
  CQueueDocument* current = wxGetApp().GetCurrentQueue();
  wxGetApp().SetCurrentQueue(nullptr);
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINT), FileDialogTitle(&title));
  EXPECT_EQ(wxString("RIP & Print File to <<NONE>> Queue"), title);
  wxGetApp().SetCurrentQueue(current);
  wxGetApp().SetAutoPrinting(false);
}


// A start of its own without the device file, which the Frame tests need not know about.
apptest::ScenarioRegistration noDevices("NoDevices", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) { std::remove((env.support() + "Data/Devices.xml").c_str()); },
    nullptr});

TEST(NoDevices, StartUpReportsTheMissingFileAndQueuesManagerSaysSo) {
  wxLog::FlushActive();
  EXPECT_NE(std::string::npos, guitest::ReadFile(Env().home() + "/Varnix.log")
                                   .find("Device definition file not exists:\n<" + Env().support() +
                                         "Data/Devices.xml>."));
  // Asserted first, because the message expected below belongs to the case without a device
  // reader.
  ASSERT_EQ(nullptr, wxGetApp().GetDevicesReader());
  wxString message, caption;
  wxTEST_DIALOG(Command(ID_XD_MENUITEM_QUEUE_EDIT), MessageBoxSeen(wxID_OK, &message, &caption));
  EXPECT_EQ(wxString("Device description file is not found or corrupted."), message);
  EXPECT_EQ(wxString("Edit Queue"), caption);
}

// Closes the About box at once and remembers its title.
class AboutSeen : public wxExpectModalBase<CAbout> {
 public:
  explicit AboutSeen(wxString* title) : m_title(title) {}

 protected:
  int OnInvoked(CAbout* about) const override {
    *m_title = about->GetTitle();
    // Answers without showing the box, so the test covers the command and the title.
    return wxID_OK;
  }

 private:
  wxString* m_title;
};

TEST(Frame, AboutCommandShowsTheAboutBox) {
  wxString title;
  wxTEST_DIALOG(Command(wxID_ABOUT), AboutSeen(&title));
  EXPECT_EQ(wxString("About Varnix RIP"), title);
}

TEST(Frame, UserGuideOpensTheInstalledGuideInTheViewer) {
  wxString opened;
  // Takes the path instead of starting a program, and must be replaced before the local string
  // goes away.
  CRipFrame::SetFileViewer([&](const wxString& path) {
    opened = path;
    return true;
  });
  EXPECT_TRUE(Command(ID_XD_MENU_HELP_USERGUIDE));
  CRipFrame::SetFileViewer([](const wxString& path) { return wxLaunchDefaultApplication(path); });
  EXPECT_EQ(wxString(Env().support() + "Data/User_Guide.pdf"), opened);
  // The guide must exist and begin with the PDF signature, so a missing or empty file fails here.
  EXPECT_EQ("%PDF", guitest::ReadFile(opened.ToStdString()).substr(0, 4));

  // Without a program for PDF files the user is told so.
  CRipFrame::SetFileViewer([](const wxString&) { return false; });
  wxString message, caption;
  // The command still counts as taken when nothing could be opened; the failure reaches the user
  // through the box.
  wxTEST_DIALOG(EXPECT_TRUE(Command(ID_XD_MENU_HELP_USERGUIDE)),
                MessageBoxSeen(wxID_OK, &message, &caption));
  CRipFrame::SetFileViewer([](const wxString& path) { return wxLaunchDefaultApplication(path); });
  EXPECT_EQ("No program to view PDF files was found.\nInstall a viewer for them to open\n<" +
                Env().support() + "Data/User_Guide.pdf>",
            message);
}

// Counts the printer managers shown; the first sends the command again
// while it is open.
class PrinterManagerOpened : public wxExpectModalBase<CPrinterManDialog, PrinterManagerOpened> {
 public:
  // The class passes itself to its base as the second argument because Optional(), used below,
  // returns that type.
  PrinterManagerOpened(int* opened, bool again) : m_opened(opened), m_again(again) {}

 protected:
  int OnInvoked(CPrinterManDialog*) const override {
    ++*m_opened;
    // Sent while the first manager's ShowModal has not returned yet, which is the moment when a
    // second one must be refused.
    if (m_again) Command(ID_XD_MENU_PRINTMAN);
    return wxID_CLOSE;
  }

 private:
  int* m_opened;
  bool m_again;
};

TEST(Frame, PrintersManagerCommandIsIgnoredWhileOpen) {
  // A second printer manager would be taken by the optional expectation.
  int opened = 0;
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINTMAN), PrinterManagerOpened(&opened, true),
                PrinterManagerOpened(&opened, false).Optional());
  EXPECT_EQ(1, opened);
  // Closed, it opens again.
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINTMAN), PrinterManagerOpened(&opened, false));
  // One more than before: the refusal ends with the first dialog and does not last.
  EXPECT_EQ(2, opened);
}

TEST(Frame, StatusThreadEventsReachTheirFields) {
  CRipFrame& frame = Frame();
  // Handled at once: the running status thread's own texts, queued at any
  // time, must not come between an event and the check of its field.
  auto post = [&](int id, const wxString& text) {
    // The event carries the id and the text, as a report from the status thread does.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetString(text);
    EXPECT_TRUE(frame.ProcessWindowEvent(event));
  };
  post(ID_SCAN_STATUS_OUT, "Ready to print");
  post(ID_SCAN_STATE_REPORT, "Ribbon: 80%\nCover: closed");
  post(ID_SCAN_PRINTER_ID, "Varnix 200 [S/N:A1]");
  EXPECT_EQ(wxString("Ready to print"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS)->GetValue());
  EXPECT_EQ(wxString("Ribbon: 80%\nCover: closed"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_DETAILS)->GetValue());
  EXPECT_EQ(wxString("Varnix 200 [S/N:A1]"), apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_ID)->GetValue());
  // The reports are read, not typed into.
  for (int id : {ID_TEXT_PRINTER_STATUS, ID_TEXT_DETAILS, ID_TEXT_PRINTER_ID, ID_TEXT_LOG})
    EXPECT_FALSE(apptest::FrameControl<wxTextCtrl>(id)->IsEditable()) << id;

  // The status thread's job control changes nothing; 15553 has no handler.
  const wxString before = apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS)->GetValue();
  wxCommandEvent control(wxEVT_MENU, ID_SCAN_JOB_CONTROL);
  control.SetInt(JOB_SCAN_CONTROL);
  // The event is taken, so the unchanged status field below is the handler's doing and not a
  // missing entry.
  EXPECT_TRUE(frame.ProcessWindowEvent(control));
  EXPECT_EQ(before, apptest::FrameControl<wxTextCtrl>(ID_TEXT_PRINTER_STATUS)->GetValue());
  wxCommandEvent popUp(wxEVT_MENU, 15553);
  EXPECT_FALSE(frame.ProcessWindowEvent(popUp));
}

TEST(Frame, LogLinesReachTheLogPageAndTheLogFile) {
  wxCommandEvent line(wxEVT_MENU, ID_RIP_LOG_OUT);
  line.SetString("Page 1 at 100% done");
  Frame().ProcessWindowEvent(line);
  wxLog::FlushActive();
  // A percent sign sent to the log comes out as a dollar sign, on the page as well as in the file,
  // so 100% is looked for as 100$.
  EXPECT_TRUE(apptest::FrameControl<wxTextCtrl>(ID_TEXT_LOG)->GetValue().Contains("Page 1 at 100$ done"));
  EXPECT_NE(std::string::npos,
            guitest::ReadFile(Env().home() + "/Varnix.log").find("Page 1 at 100$ done"));
}

TEST(Frame, ExitAsksOnlyWhileATaskRunsAndThenClosesTheWindow) {
  auto* ticket = new CTicket_RIP;
  wxGetApp().GetTickets_RIP()->Append(ticket);
  // The ticket is made the current one as well as listed, which stands for a task in progress.
  wxGetApp().SetCurTicket_RIP(ticket);
  wxString message, caption;
  wxTEST_DIALOG(Command(wxID_EXIT), MessageBoxSeen(wxID_NO, &message, &caption));
  EXPECT_EQ(wxString("Some task(s) in progress.\nQuit anyway?"), message);
  EXPECT_EQ(wxString("Varnix RIP"), caption);
  // A window closes through later events, so these are run first; otherwise the check would pass
  // even with the closing still pending.
  apptest::Pump();
  ASSERT_NE(nullptr, wxGetApp().GetMainFrame()) << "No keeps the program running";
  // Cleared before the ticket is removed and freed, so the application does not keep a pointer to
  // it.
  wxGetApp().SetCurTicket_RIP(nullptr);
  wxGetApp().GetTickets_RIP()->DeleteObject(ticket);
  delete ticket;

  // No task: the window goes without a question.
  EXPECT_TRUE(Command(wxID_EXIT));
  // Runs the pending events that destroy the window. After this test there is no main window, so a
  // test that needs one cannot follow it in the same run of the application.
  apptest::Pump();
  EXPECT_EQ(nullptr, wxGetApp().GetMainFrame());
}

}  // namespace
