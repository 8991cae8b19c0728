/*
 * Shows and edits a queue's separations in a wxGrid without copying them: the table reads and
 * writes the objects of the list it currently views. Row access goes through GetRowData, which
 * answers null for a row the list does not have, and changes in the number of rows are reported
 * through NotifyGrid after the list has changed, or by ClearSoft without changing it. To switch
 * lists, call ClearSoft and then ChangeList, because ChangeList only announces added rows. The
 * type names built by the table carry the choices of each cell, which supply the editors and are
 * also measured when columns are widened. The attribute provider and the renderers look into the
 * same table while the grid paints.
 */
#include "SeparationGrid.h"

#include <algorithm>
#include <exception>

#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "NameTables.h"
#include "SeparationNames.h"
#include "TypedNumber.h"

// A const at namespace scope is private to its source unless declared extern before; the
// declaration in the header included above makes this one visible to others.
const char* const kComboInGridType = "combo_in_grid";

namespace {

// In degrees; how far an angle may lie from a recommended one and still count as it.
constexpr double kAngleTolerance = 0.001;

// The print rule's text as the grid shows it; a stored rule outside the
// three (only a hand-edited file holds one) is output as "Not Blank" by the
// rasteriser, so it is shown as such.
wxString PrintRuleText(long printType) {
  if (printType < kSepPrintYes || printType > kSepPrintNotBlank) printType = kSepPrintNotBlank;
  return wxGetTranslation(TPrintSepType[printType]);
}

// The print rule of a text written into the Print column: the shown
// (translated) word or the English one; -1 for any other text.
long PrintRuleOfText(const wxString& text) {
  // The rules must stay consecutive numbers that index TPrintSepType, here as well as in
  // PrintRuleText and GetTypeName.
  for (long rule = kSepPrintYes; rule <= kSepPrintNotBlank; ++rule)
    if (text == wxGetTranslation(TPrintSepType[rule]) || text == TPrintSepType[rule]) return rule;
  return -1;
}

// Takes the separation at pos out of list and frees it.
void RemoveSeparationAt(CPrintSepertationList* list, size_t pos) {
  CPrintSepertationList::compatibility_iterator node = list->Item(pos);
  CPrintSepertation* separation = node->GetData();
  // Data pointer and ownership flag are read before Erase, which ends the node. A list that
  // deletes its contents has then freed the separation already, and a second delete would corrupt
  // the heap.
  const bool listDeletes = list->GetDeleteContents();
  list->Erase(node);
  if (!listDeletes) delete separation;
}

}  // namespace

// ---- table ----------------------------------------------------------------------------

CSeparationTable::CSeparationTable() : m_list(&m_ownList), m_ownList(wxKEY_STRING) {}

// Only the table's own list is emptied here; a list given to ChangeList remains with its owner and
// its separations survive the table.
CSeparationTable::~CSeparationTable() { ClearSeparationList(&m_ownList); }

int CSeparationTable::GetNumberRows() { return m_list ? int(m_list->GetCount()) : 0; }

CPrintSepertation* CSeparationTable::GetRowData(int row) const {
  // The sign is tested before the cast to size_t. This check lets the accessors be called with a
  // row that has just been removed, and covers a null list too.
  if (!m_list || row < 0 || size_t(row) >= m_list->GetCount()) return nullptr;
  return m_list->Item(row)->GetData();
}

int CSeparationTable::FindRecommendedAngle(double angle) const {
  // Both bounds are exclusive and the first match wins. 44.9995 is taken as a recommended 45,
  // 44.998 is not.
  for (int recommended : m_recommendedAngles)
    if (angle - kAngleTolerance < recommended && recommended < angle + kAngleTolerance)
      return recommended;
  return -1;
}

wxString twSeparationAngleText(const CSeparationTable& table, double angle, bool drawn) {
  const int recommended = table.FindRecommendedAngle(angle);
  // A matched angle is shown as the whole recommended number, so 45.0004 reads "45". An unmatched
  // 22.5 reads "22.500" as a value and "Custom: 22.500" when drawn.
  if (recommended >= 0) return wxString::Format("%d", recommended);
  return drawn ? wxString::Format(_("Custom: %.3f"), angle) : wxString::Format("%.3f", angle);
}

wxString CSeparationTable::GetValue(int row, int col) {
  const CPrintSepertation* separation = GetRowData(row);
  if (!separation) return wxString();
  switch (col) {
    case kSepColName: return separation->m_name;
    case kSepColPrint: return PrintRuleText(separation->m_printType);
    case kSepColAngle: return twSeparationAngleText(*this, separation->m_angle, false);
    case kSepColThreshold: return separation->m_threshold;
    default: return wxString();
  }
}

void CSeparationTable::SetValue(int row, int col, const wxString& value) {
  CPrintSepertation* separation = GetRowData(row);
  if (!separation) return;
  switch (col) {
    case kSepColName:
      separation->m_name = InkNameAsStored(value);
      break;
    case kSepColPrint: {
      const long rule = PrintRuleOfText(value);
      // An unknown word is reported and the rule becomes Yes; the previous rule is not kept, in
      // contrast to the angle below.
      if (rule < 0) wxLogWarning(_("Invalid separation print type value '%s'."), value);
      separation->m_printType = rule < 0 ? kSepPrintYes : rule;
      break;
    }
    case kSepColAngle: {
      // A text that is no number (a list's "Custom: ..." item among them)
      // leaves the angle, and the cell shows it again.
      double angle;
      if (ReadTypedNumber(value, &angle)) separation->m_angle = float(angle);
      break;
    }
    case kSepColThreshold:
      separation->m_threshold = value;
      break;
    default:
      break;
  }
}

wxString CSeparationTable::GetTypeName(int row, int col) {
  switch (col) {
    case kSepColName:
      // The grid hands the part after the colon to the cell's editor as parameters; for a text
      // editor it is the greatest number of characters.
      return wxString::Format("%s:100", wxGRID_VALUE_STRING);
    case kSepColPrint: {
      wxArrayString rules;
      for (long rule = kSepPrintYes; rule <= kSepPrintNotBlank; ++rule)
        rules.Add(PrintRuleText(rule));
      // Escape character 0 joins the words without adding backslashes, so that the editor's list
      // shows them unchanged.
      return wxString::Format("%s:%s", wxGRID_VALUE_CHOICE, wxJoin(rules, ',', 0));
    }
    case kSepColAngle: {
      wxArrayString items;
      for (int angle : m_recommendedAngles) items.Add(wxString::Format("%d", angle));
      // The current angle and the command are offered only for a row that exists. For an angle of
      // 22.5 and recommended angles 0 and 45 the list is "0", "45", "Custom: 22.500", "Edit Custom
      // Angle...".
      if (const CPrintSepertation* separation = GetRowData(row)) {
        items.Add(wxString::Format(_("Custom: %.3f"), separation->m_angle));
        items.Add(_("Edit Custom Angle..."));
      }
      return wxString::Format("%s:%s", kComboInGridType, wxJoin(items, ',', 0));
    }
    case kSepColCellWidth:
    case kSepColCellHeight:
      return wxGRID_VALUE_NUMBER;
    case kSepColThreshold: {
      wxArrayString names;
      for (const wxString& path : m_thresholdFiles) {
        // The list offers names without their folder, and that bare name is what SetValue stores
        // as the threshold.
        const wxString name = wxFileName(path).GetFullName();
        if (name.StartsWith(".") || name == "lll") continue;
        names.Add(name);
      }
      return wxString::Format("%s:%s", wxGRID_VALUE_CHOICE, wxJoin(names, ',', 0));
    }
    case kSepColAngleValue:
    case kSepColCyan:
    case kSepColMagenta:
    case kSepColYellow:
    case kSepColBlack:
      return wxGRID_VALUE_FLOAT;
    case kSepColSwatch:
      return "separation_colour";
    default:
      return wxString();
  }
}

bool CSeparationTable::CanGetValueAs(int row, int col, const wxString& typeName) {
  if (typeName == wxGRID_VALUE_STRING) return true;
  if (typeName == wxGRID_VALUE_NUMBER) return col == kSepColCellWidth || col == kSepColCellHeight;
  // Relies on the columns from kSepColAngleValue to kSepColBlack being consecutive. The shown
  // Angle column is not announced as a float, so the grid exchanges it as text.
  if (typeName == wxGRID_VALUE_FLOAT) return col >= kSepColAngleValue && col <= kSepColBlack;
  if (typeName == "separation_colour") return col == kSepColSwatch;
  return false;
}

bool CSeparationTable::CanSetValueAs(int row, int col, const wxString& typeName) {
  return CanGetValueAs(row, col, typeName);
}

long CSeparationTable::GetValueAsLong(int row, int col) {
  const CPrintSepertation* separation = GetRowData(row);
  // -1 stands for a missing row as well as for a column that holds no whole number.
  if (!separation) return -1;
  if (col == kSepColCellWidth) return separation->m_cellWidth;
  if (col == kSepColCellHeight) return separation->m_cellHeight;
  return -1;
}

void CSeparationTable::SetValueAsLong(int row, int col, long value) {
  CPrintSepertation* separation = GetRowData(row);
  if (!separation) return;
  if (col == kSepColCellWidth) separation->m_cellWidth = int(value);
  if (col == kSepColCellHeight) separation->m_cellHeight = int(value);
}

double CSeparationTable::GetValueAsDouble(int row, int col) {
  const CPrintSepertation* separation = GetRowData(row);
  if (!separation) return -1.0;
  switch (col) {
    // Both angle columns can be read as a number, which the angle renderer uses for the shown one.
    // Writing a number works only through kSepColAngleValue; SetValueAsDouble ignores
    // kSepColAngle.
    case kSepColAngle:
    case kSepColAngleValue: return separation->m_angle;
    case kSepColCyan: return separation->m_cyan;
    case kSepColMagenta: return separation->m_magenta;
    case kSepColYellow: return separation->m_yellow;
    case kSepColBlack: return separation->m_black;
    default: return -1.0;
  }
}

void CSeparationTable::SetValueAsDouble(int row, int col, double value) {
  CPrintSepertation* separation = GetRowData(row);
  if (!separation) return;
  switch (col) {
    case kSepColAngleValue: separation->m_angle = float(value); break;
    case kSepColCyan: separation->m_cyan = float(value); break;
    case kSepColMagenta: separation->m_magenta = float(value); break;
    case kSepColYellow: separation->m_yellow = float(value); break;
    case kSepColBlack: separation->m_black = float(value); break;
    default: break;
  }
}

wxString CSeparationTable::GetColLabelValue(int col) {
  // Only the three shown columns have headers; the check keeps the index inside them.
  if (col < 0 || col > 2) return wxString();
  return wxGetTranslation(pchSeparationsHeaders[col]);
}

void CSeparationTable::NotifyGrid(wxGridTableMessage& message, const char* failureCode) {
  wxGrid* grid = GetView();
  // A table not yet attached to a grid can still be filled and emptied; there is nobody to tell.
  if (!grid) return;
  // Without a failure code an exception from the grid reaches the caller. With one it is logged
  // and swallowed, so ClearSoft and ChangeList carry on.
  if (!failureCode) {
    grid->ProcessTableMessage(message);
    return;
  }
  try {
    grid->ProcessTableMessage(message);
  } catch (const std::exception&) {
    wxLogError("%s", failureCode);
  } catch (...) {
    wxLogError("%s", failureCode);
  }
}

bool CSeparationTable::DeleteRows(size_t pos, size_t numRows) {
  if (!m_list) return false;
  const size_t count = m_list->GetCount();
  // A position equal to count passes: nothing is removed, no message is sent and the answer is
  // true. It also keeps count - pos below from wrapping around.
  if (pos > count) return false;
  // Cuts the request to the rows present: with 5 rows, position 3 and 10 requested, 2 are removed.
  const size_t n = std::min(numRows, count - pos);
  if (n == count) {
    ClearSeparationList(m_list);
  } else {
    // The position stays the same because the following separations move up after each removal.
    for (size_t i = 0; i < n; ++i) RemoveSeparationAt(m_list, pos);
  }
  // The message carries the number really removed, not the number asked for; the grid subtracts it
  // from its own row count, which has to stay equal to the list's.
  wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, int(pos), int(n));
  if (n > 0) NotifyGrid(message, nullptr);
  return true;
}

void CSeparationTable::Clear() {
  if (!m_list || m_list->IsEmpty()) return;
  // Read before clearing, as the list would answer 0 afterwards.
  const int count = int(m_list->GetCount());
  ClearSeparationList(m_list);
  wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, count);
  NotifyGrid(message, nullptr);
}

void CSeparationTable::ClearSoft() {
  if (!m_list || m_list->IsEmpty()) return;
  // The grid forgets the rows while m_list keeps its separations, so until ChangeList follows,
  // GetNumberRows still reports the old number.
  wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, int(m_list->GetCount()));
  NotifyGrid(message, "error#814");
}

void CSeparationTable::ChangeList(CPrintSepertationList* list) {
  // The new list is in place before the grid is told, since the grid may ask for its cells at
  // once. Rows of the former list must already be gone: going from 4 rows to 6 without ClearSoft
  // would leave the grid counting 10.
  m_list = list;
  if (!list || list->IsEmpty()) return;
  wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, int(list->GetCount()));
  NotifyGrid(message, "error#814");
}

bool CSeparationTable::AppendColor(long index, const wxString& name, long printType, double angle,
                                   long kind, double cyan, double magenta, double yellow,
                                   double black, int cellWidth, int cellHeight,
                                   const wxString& threshold) {
  // Refuses a missing list too, before anything is allocated.
  if (name.empty() || !m_list) return false;
  // The ink name doubles as the key of the list node. The new separation belongs to the list from
  // here on and is freed when its row is deleted or the list cleared.
  m_list->Append(name.wc_str(),
                 new CPrintSepertation(index, name, float(angle), printType, kind, float(cyan),
                                       float(magenta), float(yellow), float(black), cellWidth,
                                       cellHeight, threshold));
  wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 1);
  NotifyGrid(message, nullptr);
  return true;
}

// ---- attribute provider ------------------------------------------------------------------

CSepCellAttrProvider::CSepCellAttrProvider(CSeparationTable* table, CQueueDocument* queue)
    : m_table(table),
      m_queue(queue),
      m_readOnly(new wxGridCellAttr),
      m_readOnlyGrey(new wxGridCellAttr),
      m_writable(new wxGridCellAttr) {
  m_readOnly->SetReadOnly(true);
  m_readOnlyGrey->SetReadOnly(true);
  m_readOnlyGrey->SetBackgroundColour(wxColour(0xD3, 0xD3, 0xD3));
  m_readOnlyGrey->SetTextColour(*wxWHITE);
  m_writable->SetReadOnly(false);
  m_writable->SetBackgroundColour(*wxWHITE);
}

CSepCellAttrProvider::~CSepCellAttrProvider() {
  // Gives back the reference each attribute was created with. They are counted objects that the
  // grid may still hold, so they are released and not deleted.
  m_readOnly->DecRef();
  m_readOnlyGrey->DecRef();
  m_writable->DecRef();
}

wxGridCellAttr* CSepCellAttrProvider::GetAttr(int row, int col,
                                              wxGridCellAttr::wxAttrKind kind) const {
  // The result carries a reference that the caller releases, and it is null when nothing is set
  // for the cell. Each return below has to hand over exactly one such reference.
  wxGridCellAttr* merged = wxGridCellAttrProvider::GetAttr(row, col, kind);
  if (!m_queue || col != kSepColName || !m_table) return merged;
  const CPrintSepertation* separation = m_table->GetRowData(row);
  if (!separation || (separation->m_kind != kSepKindProcess && separation->m_kind != kSepKindOtherColors))
    return merged;
  if (!merged) {
    // The caller will release what it gets; without this extra reference the shared attribute
    // would be destroyed while the provider still uses it.
    m_readOnly->IncRef();
    return m_readOnly;
  }
  if (merged->IsReadOnly()) return merged;
  // The merged attribute may be shared with other cells, so the flag is set on a clone; setting it
  // in place could lock those cells as well. The clone keeps colours, font and alignment.
  wxGridCellAttr* readOnly = merged->Clone();
  readOnly->SetReadOnly(true);
  // The clone is returned in its place, so the reference obtained from the base class is released
  // here.
  merged->DecRef();
  return readOnly;
}

// ---- renderers ---------------------------------------------------------------------------

namespace {

CSeparationTable* SeparationTableOf(wxGrid& grid) {
  // Null when the grid uses another kind of table; the renderers then draw nothing of their own.
  return dynamic_cast<CSeparationTable*>(grid.GetTable());
}

}  // namespace

void CSepAngleCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                                 int row, int col, bool isSelected) {
  CSeparationTable* table = SeparationTableOf(grid);
  // The grid may still paint a row that the list has already lost.
  if (!table || row >= table->GetNumberRows()) return;
  const double angle = table->GetValueAsDouble(row, kSepColAngle);
  // Drawn as the toolkit's string renderer draws a cell's text.
  wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  SetTextColoursAndFont(grid, attr, dc, isSelected);
  int horizontal, vertical;
  attr.GetAlignment(&horizontal, &vertical);
  wxRect inner = rect;
  inner.Deflate(1);
  grid.DrawTextRectangle(dc, twSeparationAngleText(*table, angle, true), inner, horizontal, vertical);
}

wxColour CSepCellRenderer::SwatchColour(double cyan, double magenta, double yellow, double black) {
  const auto channel = [](double percent) {
    // Scales 0 to 100 percent to 0 to 255, rounding to the nearest whole number by adding 0.5
    // before the cut; values above 100 percent are capped at 255.
    const unsigned value = static_cast<unsigned short>(static_cast<long>(percent * 2.55 + 0.5));
    return std::min(value, 255u);
  };
  // Black is added to each ink and the sum capped, so a channel cannot fall below 0. Cyan 40 and
  // black 20 give 102 and 51: red is 255 - 153 = 102, green and blue are 255 - 51 = 204.
  const unsigned k = channel(black);
  return wxColour(static_cast<unsigned char>(255 - std::min(255u, k + channel(cyan))),
                  static_cast<unsigned char>(255 - std::min(255u, k + channel(magenta))),
                  static_cast<unsigned char>(255 - std::min(255u, k + channel(yellow))));
}

void CSepCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                            int row, int col, bool isSelected) {
  // Background and text come first; the circle is then drawn over them.
  wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  CSeparationTable* table = SeparationTableOf(grid);
  if (!table || row >= table->GetNumberRows()) return;
  const wxColour colour = SwatchColour(
      table->GetValueAsDouble(row, kSepColCyan), table->GetValueAsDouble(row, kSepColMagenta),
      table->GetValueAsDouble(row, kSepColYellow), table->GetValueAsDouble(row, kSepColBlack));
  dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
  // The integer division makes the diameter even and leaves at least one pixel above and below: a
  // height of 25 gives 2 * 11 = 22. The circle ends one pixel before the right edge.
  const int diameter = 2 * ((rect.height - 2) / 2);
  dc.DrawEllipse(rect.x + rect.width - diameter - 1, rect.y + 1, diameter, diameter);
}

// ---- combo-box editor --------------------------------------------------------------------

twGridCellComboEditor::twGridCellComboEditor(size_t count, const wxString choices[],
                                             bool /*allowOthers*/)
    : wxGridCellChoiceEditor(count, choices, true) {}

twGridCellComboEditor::twGridCellComboEditor(const wxArrayString& choices, bool /*allowOthers*/)
    : wxGridCellChoiceEditor(choices, true) {}

void twGridCellComboEditor::Show(bool show, wxGridCellAttr* attr) {
  // The grid can ask to show or hide the editor before its control has been created; the base
  // class expects one.
  if (m_control) wxGridCellChoiceEditor::Show(show, attr);
}

void twGridCellComboEditor::PaintBackground(wxDC& /*dc*/, const wxRect& /*rectCell*/,
                                            const wxGridCellAttr& /*attr*/) {
  // The combo box repaints itself in place of the base class filling the cell around it.
  if (m_control) m_control->Refresh(true);
}

void twGridCellComboEditor::HandleReturn(wxKeyEvent& /*event*/) {}

wxGridCellEditor* twGridCellComboEditor::Clone() const {
  // The clone gets the current choices but no control; it creates its own when it is first used.
  return new twGridCellComboEditor(m_choices, true);
}

void twGridCellComboEditor::SetChoices(const wxArrayString& choices) {
  // Kept for a control created later and for clones; the open control, if there is one, is updated
  // separately.
  m_choices = choices;
  if (wxComboBox* combo = Combo()) {
    // Replacing the items can clear the text field, so what the user has typed is saved and put
    // back, even if it is not among the new choices.
    const wxString text = combo->GetValue();
    combo->Set(choices);
    combo->SetValue(text);
  }
}

namespace {

// The values a cell's list offers; the commands (ending in "...") open a
// dialog and are never shown in the cell.
wxArrayString ListedValues(wxGrid* grid, int row, int col) {
  wxArrayString values;
  const wxString typeName = grid->GetTable()->GetTypeName(row, col);
  // Only the two list types carry items after the colon. For others, such as the text type with
  // its length limit, the result is empty.
  if (!typeName.StartsWith(wxString(wxGRID_VALUE_CHOICE) + ":") &&
      !typeName.StartsWith(wxString(kComboInGridType) + ":"))
    return values;
  // Only the first colon separates type from items, since an item like "Custom: 22.500" contains
  // one itself. The split uses the same comma and escape character 0 as the joins in GetTypeName.
  for (const wxString& item : wxSplit(typeName.AfterFirst(':'), ',', 0))
    if (!item.EndsWith("...")) values.Add(item);
  return values;
}

}  // namespace

void twWidenColumnsForTheirTexts(wxGrid* grid) {
  if (!grid || !grid->GetTable()) return;
  // The renderers leave a few pixels beside the text.
  const int textMargin = 6;
  for (int col = 0; col < grid->GetNumberCols(); ++col) {
    int needed = 0;
    wxArrayString widestList;
    int widestListWidth = 0;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
      const wxFont font = grid->GetCellFont(row, col);
      const wxArrayString listed = ListedValues(grid, row, col);
      wxArrayString texts = listed;
      // For an angle the value lacks the word "Custom:", but the drawn form is among the listed
      // items and so is measured too.
      texts.Add(grid->GetCellValue(row, col));
      for (const wxString& text : texts) {
        int width = 0, height = 0;
        grid->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        needed = std::max(needed, width + textMargin);
      }
      int listWidth = 0;
      // Measured in the grid's own font, apart from the cell fonts above, only to compare the
      // lists with one another.
      for (const wxString& text : listed) listWidth = std::max(listWidth, grid->GetTextExtent(text).x);
      // With >= a list whose texts measure 0 is still taken, so the column gets its editor
      // measured; among equally wide lists the last row's wins.
      if (!listed.empty() && listWidth >= widestListWidth) {
        widestListWidth = listWidth;
        widestList = listed;
      }
    }
    if (!widestList.empty()) {
      // The editor of the column, measured with the column's widest list.
      auto* probe = new wxComboBox(grid->GetGridWindow(), wxID_ANY, wxEmptyString,
                                   wxDefaultPosition, wxDefaultSize, widestList, wxCB_DROPDOWN);
      // The probe exists only to be asked for its best size: it is hidden at once and destroyed
      // afterwards. One per column is enough, as the widest list decides.
      probe->Hide();
      needed = std::max(needed, probe->GetBestSize().x);
      probe->Destroy();
    }
    // Columns only grow; one that is already wide enough keeps its width.
    if (grid->GetColSize(col) < needed) grid->SetColSize(col, needed);
  }
}
