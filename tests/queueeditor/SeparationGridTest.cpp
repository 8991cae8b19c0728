// The separation grid's parts on their own (table, attributes, renderers)
// and the "Ink Settings" page of the editor over real queue files:
// screening style, frequency, adding, removing and editing separations.
#include <unistd.h>

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "EditorTestSupport.h"
#include "SeparationGrid.h"

namespace {

namespace fs = std::filesystem;
using namespace editortest;

wxArrayInt Angles(std::initializer_list<int> values) {
  wxArrayInt angles;
  for (int value : values) angles.Add(value);
  return angles;
}

// A table over a list of its own, shown by a grid on a frame.
class SeparationTable : public testing::Test {
 protected:
  // The grid takes ownership of the table (the true in SetTable), and the frame owns the grid, so
  // no test may delete either. The recommended angles set here are the starting point of every
  // test, and a test that needs others sets them again.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
    grid = new wxGrid(frame, wxID_ANY);
    table = new CSeparationTable;
    grid->SetTable(table, true, wxGrid::wxGridSelectRows);
    table->SetRecommendedAngles(Angles({15, 45, 75}));
  }
  void TearDown() override {
    // Destroy only marks a top-level window for deletion, which happens when events are next
    // handled. The yield gives that its chance before the next test builds its own frame.
    frame->Destroy();
    guitest::Yield();
  }
  // Rows go on at the end, so the first call makes row 0, the second row 1. The assertion leaves
  // only this helper, not the calling test.
  void Append(const wxString& name, double angle, long kind = kSepKindUser, long print = kSepPrintYes) {
    ASSERT_TRUE(table->AppendColor(table->GetNumberRows(), name, print, angle, kind, 0, 0, 0, 0, 0, 0, ""));
  }

  wxFrame* frame = nullptr;
  wxGrid* grid = nullptr;
  CSeparationTable* table = nullptr;
  guitest::CapturingLog log;
};

TEST_F(SeparationTable, ARecommendedAngleShowsAsItsDegreesAndAnyOtherAsACustomAngle) {
  // The two angles stand on either side of the tolerance: 45.0004 is 0.0004 from the recommended
  // 45 and counts as it, 45.002 is 0.002 away and stays an angle of its own.
  Append("Near", 45.0004);
  Append("Off", 45.002);
  EXPECT_EQ(2, grid->GetNumberRows());
  EXPECT_EQ("45", table->GetValue(0, kSepColAngle));
  EXPECT_EQ("45", twSeparationAngleText(*table, 45.0004, true));
  EXPECT_EQ("45.002", table->GetValue(1, kSepColAngle));
  EXPECT_EQ("Custom: 45.002", twSeparationAngleText(*table, 45.002, true));
  // With no recommended angles even a plain 45 is a custom one, written with three decimals.
  table->SetRecommendedAngles(wxArrayInt());
  EXPECT_EQ("Custom: 45.000", twSeparationAngleText(*table, 45, true));
  // The part after the colon is the list the cell's editor offers. Row 0 holds 45.0004, which
  // three decimals turn into 45.000.
  EXPECT_EQ("combo_in_grid:Custom: 45.000,Edit Custom Angle...", table->GetTypeName(0, kSepColAngle));
  table->SetRecommendedAngles(Angles({15, 45}));
  EXPECT_EQ("combo_in_grid:15,45,Custom: 45.000,Edit Custom Angle...", table->GetTypeName(0, kSepColAngle));
  // Row 9 does not exist and so has no angle to add as a custom item: only the recommended ones
  // are left.
  EXPECT_EQ("combo_in_grid:15,45", table->GetTypeName(9, kSepColAngle));

  // The renderer draws without complaint, also for a row the table lacks.
  wxBitmap bitmap(100, 30);
  // Drawing goes into the bitmap, so the frame need not be shown.
  wxMemoryDC dc(bitmap);
  CSepAngleCellRenderer renderer;
  // The attribute comes with a reference that belongs to the caller, hence the DecRef after the
  // last drawing.
  wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, kSepColAngle);
  renderer.Draw(*grid, *attr, dc, wxRect(0, 0, 100, 30), 0, kSepColAngle, false);
  renderer.Draw(*grid, *attr, dc, wxRect(0, 0, 100, 30), 7, kSepColAngle, false);
  attr->DecRef();
}

TEST_F(SeparationTable, WrittenTextsBecomeAnglesAndPrintRules) {
  Append("Spot", 45);
  // A comma serves as decimal separator as well as a point: "22,5" is stored as 22.5.
  table->SetValue(0, kSepColAngle, "22,5");
  EXPECT_DOUBLE_EQ(22.5, table->GetValueAsDouble(0, kSepColAngle));
  table->SetValue(0, kSepColAngle, "30.25");
  // The text was written to the angle column and is read through the value column: both give the
  // same stored angle.
  EXPECT_DOUBLE_EQ(30.25, table->GetValueAsDouble(0, kSepColAngleValue));
  // A text that is no number as a whole (a list's "Custom: ..." item too)
  // leaves the angle: nothing typed is dropped unseen.
  for (const char* refused : {"abc", "15 deg", "Custom: 22.500", "1.5.2", ""}) {
    table->SetValue(0, kSepColAngle, refused);
    EXPECT_DOUBLE_EQ(30.25, table->GetValueAsDouble(0, kSepColAngle)) << refused;
  }

  table->SetValue(0, kSepColPrint, "No");
  EXPECT_EQ(kSepPrintNo, table->GetRowData(0)->m_printType);
  // Has to be asked before "yes" is written below, since that logs this very text.
  EXPECT_FALSE(log.Contains("Invalid separation print type"));
  table->SetValue(0, kSepColPrint, "Not Blank");
  EXPECT_EQ(kSepPrintNotBlank, table->GetRowData(0)->m_printType);
  // The texts are matched with their letter case, so "yes" is none of them: it is logged and the
  // row falls back to Yes. The row held Not Blank before, which shows that the fallback is written
  // and not merely left over.
  table->SetValue(0, kSepColPrint, "yes");
  EXPECT_EQ(kSepPrintYes, table->GetRowData(0)->m_printType);
  EXPECT_TRUE(log.Contains("Invalid separation print type value 'yes'."));

  // A rule only a hand-edited file holds is shown as what the rasteriser
  // does with it, and never read beyond the three texts.
  table->GetRowData(0)->m_printType = 7;
  // The stored 7 matches none of the three rules, and the text for it is that of Not Blank.
  EXPECT_EQ("Not Blank", table->GetValue(0, kSepColPrint));
  EXPECT_EQ("choice:Yes,No,Not Blank", table->GetTypeName(0, kSepColPrint));

  // Reading a row the table lacks gives an empty text, -1 or a null pointer, according to the type
  // asked for. A caller has to check for these, as no error is raised.
  EXPECT_EQ("", table->GetValue(5, kSepColName));
  table->SetValue(5, kSepColName, "Nobody");  // no such row: nothing happens
  EXPECT_EQ(-1.0, table->GetValueAsDouble(5, kSepColAngle));
  EXPECT_EQ(-1, table->GetValueAsLong(5, kSepColCellWidth));
  EXPECT_EQ(nullptr, table->GetRowData(5));
}

TEST_F(SeparationTable, TypedAccessGoesByColumn) {
  Append("Spot", 12.5);
  // The angle column is offered as text, because its cell shows recommended and custom angles
  // differently. A caller that asks for a float is pointed to the separate value column, although
  // GetValueAsDouble answers for both.
  EXPECT_FALSE(table->CanGetValueAs(0, kSepColAngle, wxGRID_VALUE_FLOAT));
  EXPECT_DOUBLE_EQ(12.5, table->GetValueAsDouble(0, kSepColAngle));
  EXPECT_TRUE(table->CanGetValueAs(0, kSepColAngleValue, wxGRID_VALUE_FLOAT));
  EXPECT_TRUE(table->CanGetValueAs(0, kSepColCellWidth, wxGRID_VALUE_NUMBER));
  EXPECT_FALSE(table->CanGetValueAs(0, kSepColName, wxGRID_VALUE_NUMBER));
  EXPECT_TRUE(table->CanGetValueAs(0, 3, wxGRID_VALUE_STRING));
  table->SetValueAsDouble(0, kSepColAngle, 99);  // the shown column is written through text only
  EXPECT_DOUBLE_EQ(12.5, table->GetValueAsDouble(0, kSepColAngle));
  table->SetValueAsDouble(0, kSepColCyan, 40);
  table->SetValueAsLong(0, kSepColCellHeight, 16);
  EXPECT_DOUBLE_EQ(40, table->GetValueAsDouble(0, kSepColCyan));
  EXPECT_EQ(16, table->GetValueAsLong(0, kSepColCellHeight));
  EXPECT_EQ("Ink Name", table->GetColLabelValue(0));
  EXPECT_EQ("Angle", table->GetColLabelValue(2));
}

TEST_F(SeparationTable, DeletingRowsStaysWithinTheList) {
  Append("Only", 0);
  EXPECT_TRUE(table->DeleteRows(1, 1));  // at the end: nothing, but true
  EXPECT_EQ(1, table->GetNumberRows());
  // The list has one row. Position 1 is its end and is accepted with nothing to delete, position 2
  // lies beyond it and is refused.
  EXPECT_FALSE(table->DeleteRows(2, 1));
  EXPECT_TRUE(table->DeleteRows(0, 1));
  EXPECT_EQ(0, table->GetNumberRows());
  // The grid keeps a row count of its own, which follows only if the table tells it of the
  // deletion. That is why both counts are compared.
  EXPECT_EQ(0, grid->GetNumberRows());

  for (const char* name : {"A", "B", "C", "D"}) Append(name, 0);
  // Two rows from row 1 on are B and C, so D moves up from row 3 to row 1.
  EXPECT_TRUE(table->DeleteRows(1, 2));
  ASSERT_EQ(2, table->GetNumberRows());
  EXPECT_EQ("A", table->GetValue(0, kSepColName));
  EXPECT_EQ("D", table->GetValue(1, kSepColName));
  EXPECT_EQ(2, grid->GetNumberRows());
  // Position 9 is past the end of the two rows, and an append there is refused instead of leaving
  // a gap.
  EXPECT_FALSE(table->AppendColor(9, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""));
}

TEST_F(SeparationTable, ThresholdFilesAreOfferedByNameWithoutHiddenOnes) {
  Append("Spot", 0);
  wxArrayString files;
  // Four paths go in and two names come out: .hidden and lll are left out, and B.thr loses its
  // folder, so the list shows bare file names only.
  for (const char* path : {"/t/A.thr", "/t/.hidden", "/t/sub/lll", "/t/sub/B.thr"}) files.Add(path);
  table->SetThresholdFiles(files);
  EXPECT_EQ("choice:A.thr,B.thr", table->GetTypeName(0, kSepColThreshold));
}

TEST_F(SeparationTable, ProcessInkNamesAreReadOnly) {
  CQueueDocument queue;
  Append("Cyan", 15, kSepKindProcess);
  Append("<Other colors in job>", 45, kSepKindOtherColors);
  Append("PANTONE", 45, kSepKindUser);
  // The table takes ownership of the provider, and the grid that of the column attribute below.
  // That attribute is one for the whole column, so a read-only state that differs from row to row
  // can only come from the provider, which looks at the kind of the separation.
  table->SetAttrProvider(new CSepCellAttrProvider(table, &queue));
  grid->SetColAttr(kSepColName, new wxGridCellAttr);
  EXPECT_TRUE(grid->IsReadOnly(0, kSepColName));
  EXPECT_TRUE(grid->IsReadOnly(1, kSepColName));
  EXPECT_FALSE(grid->IsReadOnly(2, kSepColName));
  // The lock is on the name alone: how a process ink prints and its angle remain open to editing.
  EXPECT_FALSE(grid->IsReadOnly(0, kSepColPrint));
  EXPECT_FALSE(grid->IsReadOnly(0, kSepColAngle));
}

TEST(SeparationSwatch, ColoursMixTheInksOnWhite) {
  EXPECT_EQ(wxColour(0, 255, 255), CSepCellRenderer::SwatchColour(100, 0, 0, 0));
  EXPECT_EQ(wxColour(0, 0, 0), CSepCellRenderer::SwatchColour(0, 0, 0, 100));
  // Each ink takes its share from one channel of white. 50 of the first ink leaves 255 * 0.5 =
  // 127.5 of red, rounded to 128, the second does the same to green, and blue stays at 255.
  EXPECT_EQ(wxColour(128, 128, 255), CSepCellRenderer::SwatchColour(50, 50, 0, 0));
  // Amounts above 100 stop at a channel value of 0 and do not wrap around to a light colour.
  EXPECT_EQ(wxColour(0, 0, 0), CSepCellRenderer::SwatchColour(300, 300, 300, 0));
}

// ---- the page in the editor -----------------------------------------------------------

class InkSettings : public EditorFixture {
 protected:
  // Has to come first in a test, as grid is null and there is no editor until it has run. The
  // adjustment is made to Plates before its file is written, so the editor meets it as stored
  // content and not as a change.
  void OpenOn(const std::function<void(CQueueDocument&)>& adjust = nullptr) {
    WriteQueue("Plates", adjust);
    WriteQueue("Film");
    LoadQueues("Plates");
    Open();
    grid = Find<wxGrid>(ID_XQ_GRID_SEPARATIONS);
    ASSERT_NE(nullptr, grid);
  }
  // The editor works on this copy. What a test does in the page shows here at once, but reaches
  // the file and the queue list only with OK.
  CQueueDocument& Copy() { return *m_editor->GetQueueCopy(); }
  // SetSelection changes the control without sending an event, so the event a user's choice would
  // cause is built by hand and given to the control's handler.
  void ChooseDevice(int item) {
    auto* choice = Find<wxChoice>(ID_XQ_CHOICE_DEVICE);
    choice->SetSelection(item);
    wxCommandEvent chosen(wxEVT_CHOICE, ID_XQ_CHOICE_DEVICE);
    chosen.SetEventObject(choice);
    chosen.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(chosen);
  }
  wxComboBox* Frequency() { return Find<wxComboBox>(ID_XQ_COMBOBOX_FREQ); }
  // SelectRow with true adds to the selection, so what was selected before has to be cleared
  // first.
  void SelectRows(std::initializer_list<int> rows) {
    grid->ClearSelection();
    for (int row : rows) grid->SelectRow(row, true);
  }

  wxGrid* grid = nullptr;
};

TEST_F(InkSettings, TheGridShowsTheCopysSeparations) {
  OpenOn();
  ASSERT_EQ(5, grid->GetNumberRows());
  EXPECT_EQ("Cyan", grid->GetCellValue(0, kSepColName));
  EXPECT_EQ("Not Blank", grid->GetCellValue(0, kSepColPrint));
  EXPECT_EQ("15", grid->GetCellValue(0, kSepColAngle));
  EXPECT_EQ("Ink Name", grid->GetColLabelValue(0));
  EXPECT_EQ("Print", grid->GetColLabelValue(1));
  EXPECT_EQ(0, Find<wxChoice>(ID_XQ_CHOICE_DEVICE)->GetSelection());
  EXPECT_EQ("133", Frequency()->GetValue());
  EXPECT_TRUE(grid->IsReadOnly(3, kSepColName));  // Black
}

// Threshold files are the files of the thresholds folder itself: two links
// back to the folder once kept the editor from ever opening.
TEST_F(InkSettings, TheThresholdFilesAreTheFilesOfTheFolderItself) {
  const std::string thresholds = m_env->support() + "Thresholds/";
  for (const char* name : {"A.thr", "B.thr", "sub/C.thr"}) guitest::WriteFile(thresholds + name, "threshold");
  // The target is relative to the link's own place, so a and b both lead back into the thresholds
  // folder. A walk that followed them would find a/a, a/b, b/a, b/b and twice as many paths with
  // each further level.
  ASSERT_EQ(0, symlink(".", (thresholds + "a").c_str()));
  ASSERT_EQ(0, symlink(".", (thresholds + "b").c_str()));
  OpenOn();
  auto* table = dynamic_cast<CSeparationTable*>(grid->GetTable());
  ASSERT_NE(nullptr, table);
  EXPECT_EQ("choice:A.thr,B.thr", table->GetTypeName(0, kSepColThreshold));
  // One line for what the listing passed over: the folder, and the two
  // links that lead to it (named in the order the folder lists them).
  EXPECT_TRUE(m_log->Contains("passes over 3 of its entries: <sub> (not read: only the files directly in the folder "
                              "are); <"));
  // The three entries are sub and the two links. The text between this part and the one above is
  // the name of a link, a or b, and is left unchecked because the folder's order decides which
  // comes first.
  EXPECT_TRUE(m_log->Contains("> and 1 other (not a regular file)."));
}

TEST_F(InkSettings, AddingRemovingAndEditingSeparationsReachTheSavedFile) {
  OpenOn();
  // The queue starts with five separations, so the two new ones are rows 5 and 6, both named
  // PANTONE at first.
  Click(ID_XQ_BUTTON_SEP_ADD);
  Click(ID_XQ_BUTTON_SEP_ADD);
  ASSERT_EQ(7, grid->GetNumberRows());
  EXPECT_EQ("PANTONE", grid->GetCellValue(6, kSepColName));
  EXPECT_EQ("Not Blank", grid->GetCellValue(6, kSepColPrint));
  EXPECT_EQ("45", grid->GetCellValue(6, kSepColAngle));
  EXPECT_TRUE(Copy().IsModified());
  EXPECT_FALSE(grid->IsReadOnly(6, kSepColName));

  EditCell(grid, 6, kSepColName, "Varnish");
  EditCell(grid, 6, kSepColAngle, "22,5");
  EditCell(grid, 2, kSepColPrint, "No");  // Yellow

  // Black (a process ink) and the first PANTONE are selected: only the
  // PANTONE goes.
  SelectRows({3, 5});
  Click(ID_XQ_BUTTON_SEP_REM);
  ASSERT_EQ(6, grid->GetNumberRows());
  EXPECT_EQ("Black", grid->GetCellValue(3, kSepColName));
  // With the PANTONE of row 5 gone, Varnish has moved from row 6 to row 5, and the file below
  // numbers it 5 as well.
  EXPECT_EQ("Varnish", grid->GetCellValue(5, kSepColName));

  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(m_editor->IsShown());
  const std::string file = FileText(QueuePath("Plates"));
  EXPECT_NE(std::string::npos, file.find("[Separations]\nCount=6"));
  // The angle typed as "22,5" is stored with a point. Ink_Print=2 is the Not Blank a new
  // separation starts with, while the No chosen for Yellow is stored as 1.
  EXPECT_NE(std::string::npos, file.find("[Separation_5]\nInk_Index=5\nInk_Name=Varnish\nInk_Angle=22.5\nInk_Print=2\nInk_Flag=4"));
  EXPECT_NE(std::string::npos, file.find("[Separation_2]\nInk_Index=2\nInk_Name=Yellow\nInk_Angle=0\nInk_Print=1"));
  EXPECT_EQ(6, m_queues.Find("Plates")->GetInksCount());
}

TEST_F(InkSettings, ABlankInkNameOrOneAnotherSeparationHasIsRefusedWithAMessage) {
  OpenOn();
  Click(ID_XQ_BUTTON_SEP_ADD);
  ASSERT_EQ(6, grid->GetNumberRows());
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {{"", "An ink name may not be empty."},
               {"  ", "An ink name may not be empty."},
               {"Cyan", "Ink name <Cyan> is used by another separation."},
               {" Cyan ", "Ink name <Cyan> is used by another separation."},
               {"<Other colors in job>", "Ink name <<Other colors in job>> is used by another separation."}};
  for (const auto& c : cases) {
    // A list for each case, so that the count of one below means one message for this text alone.
    std::vector<Seen> seen;
    wxTEST_DIALOG(EditCell(grid, 5, kSepColName, c.typed), BoxAnswer(wxID_OK, &seen));
    ASSERT_EQ(1u, seen.size()) << c.typed;
    EXPECT_EQ(c.refusal, seen[0].message);
    // A refused text leaves the name the cell had, so each case starts again from PANTONE.
    EXPECT_EQ("PANTONE", grid->GetCellValue(5, kSepColName));
  }
  // Letter case tells inks apart; the blanks around a name are not kept.
  EditCell(grid, 5, kSepColName, "  cyan ");
  EXPECT_EQ("cyan", grid->GetCellValue(5, kSepColName));
}

TEST_F(InkSettings, TwoSeparationsOfOneNameAreNotStored) {
  OpenOn();
  // Adding does not look for a name already in use, so two clicks give two separations named
  // PANTONE. Only the check on OK finds them.
  Click(ID_XQ_BUTTON_SEP_ADD);
  Click(ID_XQ_BUTTON_SEP_ADD);
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Ink name <PANTONE> is used by another separation.\n\n", seen[0].message);
  EXPECT_TRUE(m_editor->IsShown());
  EXPECT_EQ(std::string::npos, FileText(QueuePath("Plates")).find("PANTONE"));

  // Renaming one of the two is enough: the other may keep PANTONE.
  EditCell(grid, 6, kSepColName, "Varnish");
  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(m_editor->IsShown());
  EXPECT_NE(std::string::npos, FileText(QueuePath("Plates")).find("Ink_Name=Varnish"));
}

TEST_F(InkSettings, RemovingWithoutASelectionOrOnlyProcessInksChangesNothing) {
  OpenOn();
  grid->ClearSelection();
  Click(ID_XQ_BUTTON_SEP_REM);
  // Row 0 is Cyan and row 4 the entry for the other colours in the job. Neither was added by the
  // user, so both stay and the copy does not count as modified.
  SelectRows({0, 4});
  Click(ID_XQ_BUTTON_SEP_REM);
  EXPECT_EQ(5, grid->GetNumberRows());
  EXPECT_FALSE(Copy().IsModified());
}

TEST_F(InkSettings, TheSixtyFifthSeparationIsRefusedWithAMessage) {
  OpenOn([](CQueueDocument& q) {
    // The append returns false once the queue is full, which ends the loop: the file is written
    // with all 64 places taken.
    while (q.AppendSepearion("Spot", kSepPrintYes, 45, kSepKindUser, 0, 0, 0, 0, 0, 0, "")) {
    }
  });
  ASSERT_EQ(CQueueDocument::kMaxSeparations, grid->GetNumberRows());
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SEP_ADD), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("A queue holds at most 64 separations.", seen[0].message);
  EXPECT_EQ(CQueueDocument::kMaxSeparations, grid->GetNumberRows());
  EXPECT_FALSE(Copy().IsModified());
}

TEST_F(InkSettings, AChoiceInTheGridsComboBoxIsWrittenAtOnce) {
  OpenOn();
  grid->SetGridCursor(1, kSepColPrint);
  // The combo box can be asked for only after the edit has begun, as it is the window of the
  // cell's editor.
  grid->EnableCellEditControl();
  guitest::Yield();
  wxGridCellEditor* editor = grid->GetCellEditor(1, kSepColPrint);
  auto* combo = dynamic_cast<wxComboBox*>(editor->GetWindow());
  // GetCellEditor hands out a counted reference, to be given back. The combo box outlives this
  // because the grid still holds the editor.
  editor->DecRef();
  ASSERT_NE(nullptr, combo);
  EXPECT_EQ(ID_XQ_GRID_CELL_COMBO, combo->GetId());

  // Selecting in code sends no event, so the one the grid page waits for is made by hand.
  const auto choose = [&](const wxString& text) {
    combo->SetStringSelection(text);
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    chosen.SetString(text);
    chosen.SetInt(combo->GetSelection());
    combo->GetEventHandler()->ProcessEvent(chosen);
  };
  choose("Not Blank");  // what the cell holds: no change
  EXPECT_FALSE(grid->IsCellEditControlEnabled());
  EXPECT_FALSE(Copy().IsModified());

  // The choice above closed the edit although the value stayed the same, so it is opened again
  // before the same combo box is used a second time.
  grid->EnableCellEditControl();
  guitest::Yield();
  choose("Yes");
  EXPECT_FALSE(grid->IsCellEditControlEnabled());
  EXPECT_EQ("Yes", grid->GetCellValue(1, kSepColPrint));
  EXPECT_TRUE(Copy().IsModified());
  // Column 0 is asked about though another column was edited: the selection covers the row.
  EXPECT_TRUE(grid->IsInSelection(1, 0));
}

TEST_F(InkSettings, TheAngleEditorOffersTheRecommendedAnglesOfTheFrequency) {
  OpenOn();
  grid->SetGridCursor(0, kSepColAngle);
  grid->EnableCellEditControl();
  guitest::Yield();
  wxGridCellEditor* editor = grid->GetCellEditor(0, kSepColAngle);
  auto* combo = dynamic_cast<wxComboBox*>(editor->GetWindow());
  editor->DecRef();
  ASSERT_NE(nullptr, combo);
  // Row 0 holds exactly 15, and the list has the recommended angles alone, without the custom
  // items.
  EXPECT_EQ(Strings({"0", "15", "30", "45", "60", "75", "90"}), combo->GetStrings());

  // Changing the frequency ends the edit.
  Frequency()->SetValue("120");
  EXPECT_FALSE(grid->IsCellEditControlEnabled());
  EXPECT_DOUBLE_EQ(120, Copy().GetFrequencyLPI());
}

TEST_F(InkSettings, TheFrequencyIsReadWithEitherDecimalSeparatorOrRefused) {
  OpenOn();
  for (const char* typed : {"1", "15", "150"}) {
    // Unlike a selection, SetValue sends the text event itself. The texts are the steps of typing
    // 150, and each is stored as soon as it is there.
    Frequency()->SetValue(typed);
    EXPECT_DOUBLE_EQ(atof(typed), Copy().GetFrequencyLPI());
  }
  Frequency()->SetValue("133,5");
  EXPECT_DOUBLE_EQ(133.5, Copy().GetFrequencyLPI());
  Frequency()->SetValue("133.25");
  EXPECT_DOUBLE_EQ(133.25, Copy().GetFrequencyLPI());
  // A text that is no number stores nothing, and the checks before
  // storing refuse it: no field shows what the queue does not hold.
  Frequency()->SetValue("133.25 lpi");
  EXPECT_DOUBLE_EQ(133.25, Copy().GetFrequencyLPI());
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Frequency value must be a number.\n\n", seen[0].message);
  EXPECT_TRUE(m_editor->IsShown());
}

TEST_F(InkSettings, AScreeningStyleWithFixedFrequenciesTakesTheNearest) {
  // Of 60, 85 and 100 the last is nearest to 133.3, being 33.3 away against 48.3 and 73.3.
  OpenOn([](CQueueDocument& q) { q.SetFrequencyLPI(133.3); });
  ChooseDevice(2);  // Grayscale (OrvoDither): 60, 85, 100, read-only
  EXPECT_EQ(2, Copy().GetDevice());
  EXPECT_EQ(Strings({"60", "85", "100"}), Frequency()->GetStrings());
  EXPECT_EQ("100", Frequency()->GetStringSelection());
  EXPECT_DOUBLE_EQ(100, Copy().GetFrequencyLPI());
  EXPECT_TRUE(Copy().IsModified());

  // Nothing of the separations can be used for that style.
  EXPECT_FALSE(Enabled(ID_XQ_GRID_SEPARATIONS));
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_SEP_ADD));
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_SEP_REM));
  EXPECT_FALSE(Enabled(ID_XQ_CHECKBOX_OVERRIDE));

  ChooseDevice(1);  // Grayscale: typed frequency, override but no separations
  EXPECT_FALSE(Enabled(ID_XQ_GRID_SEPARATIONS));
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_SEP_ADD));
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_SEP_REM));
  EXPECT_TRUE(Enabled(ID_XQ_CHECKBOX_OVERRIDE));
  // The 100 taken over from the fixed list stays: going back to a typed frequency does not bring
  // back 133.3.
  EXPECT_EQ("100", Frequency()->GetValue());

  ChooseDevice(0);
  EXPECT_TRUE(Enabled(ID_XQ_GRID_SEPARATIONS));
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_SEP_ADD));
}

TEST_F(InkSettings, AStyleWithTypedFrequenciesKeepsTheQueuesValue) {
  OpenOn([](CQueueDocument& q) {
    q.SetDevice(2);
    q.SetFrequencyLPI(100);
  });
  // Set in the copy directly, past the field, to a value that the fixed list of style 2 lacks.
  // After the change of style the field has to show this 133.3 and not the 100 it held.
  Copy().SetFrequencyLPI(133.3);
  Copy().SetModified(false);
  ChooseDevice(0);
  EXPECT_EQ("133.3", Frequency()->GetValue());
  EXPECT_DOUBLE_EQ(133.3, Copy().GetFrequencyLPI());
}

}  // namespace
