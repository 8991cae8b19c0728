// The parts of the queue editor's separation grid: a table that views a
// queue's separation list in place, an attribute provider that keeps the
// names of process inks and of the other-colours entry read-only, the
// Angle column's renderer (recommended angles as whole degrees, others as
// custom angles), a colour swatch renderer and a combo-box cell editor.
#pragma once
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/grid.h>

#include "PrintSepertation.h"

class CQueueDocument;

// Columns of the table. Only the first three are shown; the others are
// reached by number through the typed accessors and the type names.
enum TSeparationColumn {
  kSepColName = 0,       // "Ink Name"
  kSepColPrint = 1,      // "Print": Yes, No, Not Blank
  kSepColAngle = 2,      // "Angle"
  kSepColCellWidth = 4,  // threshold cell width
  kSepColCellHeight = 5,
  kSepColThreshold = 6,  // threshold file
  kSepColAngleValue = 7,
  kSepColCyan = 8,
  kSepColMagenta = 9,
  kSepColYellow = 10,
  kSepColBlack = 11,
  kSepColSwatch = 12,
};

// The type name of the Angle column's cells (renderer and editor).
extern const char* const kComboInGridType;  // "combo_in_grid"

class CSeparationTable : public wxGridTableBase {
 public:
  CSeparationTable();
  ~CSeparationTable() override;

  int GetNumberRows() override;
  int GetNumberCols() override { return 3; }
  bool IsEmptyCell(int row, int col) override { return false; }
  wxString GetValue(int row, int col) override;
  void SetValue(int row, int col, const wxString& value) override;
  wxString GetTypeName(int row, int col) override;
  bool CanGetValueAs(int row, int col, const wxString& typeName) override;
  bool CanSetValueAs(int row, int col, const wxString& typeName) override;
  long GetValueAsLong(int row, int col) override;
  double GetValueAsDouble(int row, int col) override;
  void SetValueAsLong(int row, int col, long value) override;
  void SetValueAsDouble(int row, int col, double value) override;
  void* GetValueAsCustom(int row, int col, const wxString& typeName) override { return nullptr; }
  void SetValueAsCustom(int row, int col, const wxString& typeName, void* value) override {}
  void Clear() override;
  bool DeleteRows(size_t pos = 0, size_t numRows = 1) override;
  wxString GetColLabelValue(int col) override;

  // Appends a separation to the viewed list and tells the grid; false for
  // an empty name.
  bool AppendColor(long index, const wxString& name, long printType, double angle, long kind,
                   double cyan, double magenta, double yellow, double black, int cellWidth,
                   int cellHeight, const wxString& threshold);
  // Tells the grid that every row is gone; the list itself is untouched.
  void ClearSoft();
  // Views another list (null: none) and tells the grid its rows.
  void ChangeList(CPrintSepertationList* list);
  CPrintSepertationList* GetList() const { return m_list; }
  // The separation of a row, or null.
  CPrintSepertation* GetRowData(int row) const;

  void SetRecommendedAngles(const wxArrayInt& angles) { m_recommendedAngles = angles; }
  const wxArrayInt& GetRecommendedAngles() const { return m_recommendedAngles; }
  void SetThresholdFiles(const wxArrayString& files) { m_thresholdFiles = files; }
  // The first recommended angle within 0.001 of angle, or -1 when none is.
  int FindRecommendedAngle(double angle) const;

 private:
  void NotifyGrid(wxGridTableMessage& message, const char* failureCode);

  CPrintSepertationList* m_list;
  CPrintSepertationList m_ownList;  // viewed until another list is given; owned
  wxArrayInt m_recommendedAngles;
  wxArrayString m_thresholdFiles;
};

// Makes the ink name of process inks and of the other-colours entry
// read-only; every other cell keeps the attributes set on the grid.
class CSepCellAttrProvider : public wxGridCellAttrProvider {
 public:
  CSepCellAttrProvider(CSeparationTable* table, CQueueDocument* queue);
  ~CSepCellAttrProvider() override;

  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const override;

 private:
  CSeparationTable* m_table;
  CQueueDocument* m_queue;
  wxGridCellAttr* m_readOnly;      // read-only, nothing else set
  wxGridCellAttr* m_readOnlyGrey;  // read-only, light grey with white text
  wxGridCellAttr* m_writable;      // writable, white background
};

// The Angle column: a recommended angle as its whole degrees, any other
// angle as "Custom: %.3f".
class CSepAngleCellRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override { return new CSepAngleCellRenderer; }
};

// A circle in the separation's colour at the right end of the cell.
class CSepCellRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override { return new CSepCellRenderer; }
  // The swatch colour of CMYK percentages.
  static wxColour SwatchColour(double cyan, double magenta, double yellow, double black);
};

// A combo-box cell editor whose text may also be typed (the flag of the
// constructors is ignored). Return is swallowed instead of moving the
// cursor, and its choices can be replaced while it lives.
class twGridCellComboEditor : public wxGridCellChoiceEditor {
 public:
  explicit twGridCellComboEditor(size_t count = 0, const wxString choices[] = nullptr,
                                 bool allowOthers = true);
  explicit twGridCellComboEditor(const wxArrayString& choices, bool allowOthers = true);

  void Show(bool show, wxGridCellAttr* attr = nullptr) override;
  void PaintBackground(wxDC& dc, const wxRect& rectCell, const wxGridCellAttr& attr) override;
  void HandleReturn(wxKeyEvent& event) override;
  wxGridCellEditor* Clone() const override;

  // Replaces the items offered, in the open control too.
  void SetChoices(const wxArrayString& choices);
};

// The angle's text in the Angle cell: the recommended angle as "%d", else
// "%.3f" (GetValue) or "Custom: %.3f" (drawn).
wxString twSeparationAngleText(const CSeparationTable& table, double angle, bool drawn);

// Widens each column of the grid that is narrower than the widest text its
// cells show (their values and the values of their lists) or than the list
// editor of its cells: the toolkit's combo box does not shrink below its
// own width and would cover the next column.
void twWidenColumnsForTheirTexts(wxGrid* grid);
