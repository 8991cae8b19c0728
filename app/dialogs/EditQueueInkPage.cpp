// The queue editor's "Ink Settings" page: the screening style (a device of
// the RIP-device descriptions), the screen frequency, the separations with
// their print rules and angles, and "Override Job Screening".
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "DeviceTypeReader.h"
#include "EditQueue.h"
#include "SeparationGrid.h"
#include "SeparationNames.h"
#include "SharedRoutines.h"
#include "SupportFiles.h"

namespace {

// The grid's column widths where none is stored, in characters.
const int kDefaultColumnChars[CQueueEditorSettings::kColumns] = {35, 11, 11};

}  // namespace

// Builds the page's controls and leaves them without queue data: the grid gets its table only in
// SetUpSeparationGrid, and the frequency box its items in RefreshFrequency. The controls that
// later code changes are kept in members; the purely structural sizers stay local.
wxScrolledWindow* CEditQueue::CreateInkPage(wxWindow* parent) {
  m_pageInk = new wxScrolledWindow(parent, ID_XQ_PAGE_INK, wxDefaultPosition, wxDefaultSize,
                                   wxHSCROLL | wxVSCROLL);
  wxScrolledWindow* page = m_pageInk;
  page->SetScrollRate(1, 1);
  m_pageInkSizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(m_pageInkSizer);

  // Screening style and frequency.
  m_screeningBox = new wxStaticBox(page, wxID_ANY, wxEmptyString);
  auto* screeningSizer = new wxStaticBoxSizer(m_screeningBox, wxHORIZONTAL);
  m_pageInkSizer->Add(screeningSizer, 0, wxEXPAND | wxALL, 5);
  // The four controls fill the first four of five columns, and column 1, the style choice, takes
  // the spare width. The frequency box has to stay the last item: RefreshFrequency detaches it and
  // adds its successor at the end, so a control placed after it would change places with it.
  m_screeningRowSizer = new wxFlexGridSizer(0, 5, 0, 0);
  m_screeningRowSizer->AddGrowableCol(1);
  screeningSizer->Add(m_screeningRowSizer, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_labelScreeningStyle = new wxStaticText(page, wxID_STATIC, _("Screening Style:"));
  m_screeningRowSizer->Add(m_labelScreeningStyle, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString styles[] = {_("Composit"), _("Separated"), _("OrvoDither")};
  // OnXqChoiceDeviceSelected passes on the index of the chosen item, not its text, so the order of
  // these items matters and translating them does not.
  m_choiceDevice = new wxChoice(page, ID_XQ_CHOICE_DEVICE, wxDefaultPosition, wxDefaultSize, 3, styles);
  m_screeningRowSizer->Add(m_choiceDevice, 0, wxEXPAND | wxALL, 5);
  m_labelFrequency = new wxStaticText(page, wxID_STATIC, _("Frequency (LPI):"));
  m_screeningRowSizer->Add(m_labelFrequency, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString width[] = {_("88888888")};
  // This box is only the first of several: RefreshFrequency destroys it and creates another with
  // the same ID. Reach it through m_comboFrequency each time and do not keep a copy of the
  // pointer.
  m_comboFrequency = new wxComboBox(page, ID_XQ_COMBOBOX_FREQ, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, 1, width, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  m_screeningRowSizer->Add(m_comboFrequency, 0, wxALIGN_CENTER | wxALL, 5);

  // Separations.
  m_separationsBox = new wxStaticBox(page, wxID_ANY, _("Separations"));
  auto* separationsSizer = new wxStaticBoxSizer(m_separationsBox, wxVERTICAL);
  m_pageInkSizer->Add(separationsSizer, 1, wxEXPAND | wxALL, 5);
  m_gridSeparations = new wxGrid(page, ID_XQ_GRID_SEPARATIONS, wxDefaultPosition, wxDefaultSize,
                                 wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER);
  m_gridSeparations->SetDefaultColSize(25);
  m_gridSeparations->SetDefaultRowSize(25);
  m_gridSeparations->SetColLabelSize(25);
  m_gridSeparations->SetRowLabelSize(25);
  separationsSizer->Add(m_gridSeparations, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Override and the separation buttons.
  auto* bottom = new wxBoxSizer(wxVERTICAL);
  m_pageInkSizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* bottomRow = new wxFlexGridSizer(0, 5, 0, 0);
  bottomRow->AddGrowableRow(0);
  bottomRow->AddGrowableCol(2);
  bottom->Add(bottomRow, 1, wxEXPAND, 0);
  m_checkOverride = new wxCheckBox(page, ID_XQ_CHECKBOX_OVERRIDE, _("Override Job Screening"));
  m_checkOverride->SetValue(true);
  bottomRow->Add(m_checkOverride, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  bottomRow->Add(5, 5, 0, wxALL, 5);
  auto* buttons = new wxFlexGridSizer(0, 2, 0, 0);
  bottomRow->Add(buttons, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  m_buttonSepAdd = new wxButton(page, ID_XQ_BUTTON_SEP_ADD, _("Add Separation"));
  buttons->Add(m_buttonSepAdd, 0, wxALIGN_CENTER | wxALL, 5);
  m_buttonSepRem = new wxButton(page, ID_XQ_BUTTON_SEP_REM, _("Remove Separation"));
  buttons->Add(m_buttonSepRem, 0, wxALIGN_CENTER | wxALL, 5);

  // Takes the scrollable size from the sizer, so it has to come after the last control is added.
  page->FitInside();
  return page;
}

// ---- the separation grid's set-up ---------------------------------------------------

void CEditQueue::SetUpSeparationGrid() {
  // The grid and the separation table must both exist by now; neither is tested here. The order
  // below matters: the attribute provider goes to the table first, then the table to the grid,
  // then the column attributes, which the grid stores through its table.
  wxGrid* grid = m_gridSeparations;
  CSeparationTable* table = m_separationTable;
  table->SetAttrProvider(new CSepCellAttrProvider(table, Copy()));

  const wxString& folder = m_data.thresholdsFolder;
  // A missing folder is created together with its parents. A failure is only logged and the set-up
  // goes on; an empty folder name skips both the creation and the listing, which leaves the table
  // with an empty list of threshold files.
  if (!folder.empty() && !wxDirExists(folder) &&
      !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
    wxLogMessage(_("Unable to create thresholds folder:\n<%s>."), folder);
  wxArrayString thresholds;
  if (!folder.empty()) thresholds = twListSupportFolder(folder, wxString(), TFolderLinks::OwnAndRoots);
  table->SetThresholdFiles(thresholds);

  // With true the grid owns the table and deletes it, so m_separationTable is only a borrowed
  // pointer from here on and must not be used once the grid is gone.
  grid->SetTable(table, true, wxGrid::wxGridSelectRows);
  grid->SetLabelFont(wxFontInfo(9).Family(wxFONTFAMILY_MODERN));
  grid->DisableDragRowSize();
  // The grid takes over the renderer and editor given here, as it does the column attributes
  // below. That is why the angle column gets a second pair of its own instead of sharing this one.
  grid->RegisterDataType(kComboInGridType, new CSepAngleCellRenderer, new twGridCellComboEditor);
  grid->SetColAttr(kSepColName, new wxGridCellAttr);
  auto* angle = new wxGridCellAttr;
  angle->SetEditor(new twGridCellComboEditor);
  angle->SetRenderer(new CSepAngleCellRenderer);
  grid->SetColAttr(kSepColAngle, angle);
  grid->EnableGridLines(true);

  const int charWidth = GetCharWidth();
  const int charHeight = GetCharHeight();
  // The defaults follow the dialog's font: at a character width of 8 pixels they are 280, 88 and
  // 88. They are handed to the settings as the fallback for widths that are not stored.
  std::vector<int> defaults;
  for (int chars : kDefaultColumnChars) defaults.push_back(chars * charWidth);
  const std::vector<int> widths = m_settings.ColumnWidths(defaults);
  for (size_t col = 0; col < widths.size(); ++col) grid->SetColSize(int(col), widths[col]);
  grid->SetRowLabelSize(3 * charWidth);
  grid->SetSelectionMode(wxGrid::wxGridSelectRows);
  // True also resizes the rows already there, not only those added later. The height is cut to
  // whole pixels: a character height of 15 gives 22.
  grid->SetDefaultRowSize(int(1.5 * charHeight), true);
  grid->SetColLabelSize(int(1.5 * charHeight));
  if (grid->GetNumberRows() > 0) grid->SetGridCursor(0, 0);
  grid->SetMargins(0, 0);
  SetRecommendedAngles(0, nullptr);
  // Has to follow the loop that sets the column widths, which would otherwise overwrite any width
  // set here.
  twWidenColumnsForTheirTexts(grid);
  grid->Enable(true);
}

// The counterpart of the width loop in SetUpSeparationGrid. It stores at most kColumns widths, and
// fewer if the grid has fewer columns; it must run while the grid still exists.
void CEditQueue::StoreSeparationGridWidths() {
  if (!m_gridSeparations) return;
  std::vector<int> widths;
  for (int col = 0; col < CQueueEditorSettings::kColumns && col < m_gridSeparations->GetNumberCols();
       ++col)
    widths.push_back(m_gridSeparations->GetColSize(col));
  m_settings.StoreColumnWidths(widths);
}

// ---- screening style and frequency ---------------------------------------------------

bool CEditQueue::CopyHasCapability(bool (CDeviceTypeReader::*capability)(int) const) const {
  // The caller names the question as a pointer to a member function of CDeviceTypeReader, and the
  // form answers it. Without a form the answer is false, so controls enabled by it are disabled.
  return m_form && m_form->HasCapability(capability);
}

// The form has to accept the device before anything is refreshed, because the refreshes work from
// what the copy then holds. If it refuses, the user is told and the frequency, resolutions and
// angles stay as they are. Without a form the grid is only redrawn.
void CEditQueue::OnXqChoiceDeviceSelected(wxCommandEvent& event) {
  if (!m_form) {
    m_gridSeparations->ForceRefresh();
    return;
  }
  if (!m_form->ChooseDevice(event.GetSelection())) {
    wxMessageBox(_("Unsupported device selected!"), _("Edit Queue..."), wxOK | wxICON_EXCLAMATION,
                 this);
    return;
  }
  // Read back from the copy instead of using the selection: the index in the choice box need not
  // be the device number.
  const int device = Copy()->GetDevice();
  RefreshFrequency(device);
  RefreshResolutions(device);
  RefreshAdditionalParameters(device);
  SetRecommendedAngles(0, nullptr);
  m_gridSeparations->ForceRefresh();
}

void CEditQueue::OnXqChoiceDeviceUpdate(wxUpdateUIEvent& event) { event.Enable(true); }

// Replaces the frequency box instead of refilling it, because whether its text can be typed is a
// style chosen at creation and differs between devices. The value shown comes from the copy, so it
// outlives the old box. Returns the new box's selection, or 0 without a form; a form is taken to
// mean that the copy and m_devices exist too.
int CEditQueue::RefreshFrequency(int device) {
  if (!m_form) return 0;
  const double value = Copy()->GetFrequencyLPI();

  if (m_comboFrequency) {
    m_comboFrequency->Hide();
    m_screeningRowSizer->Detach(m_comboFrequency);
    m_comboFrequency->Destroy();
    // Cleared at once, so that the handlers which test this pointer cannot reach the destroyed
    // box.
    m_comboFrequency = nullptr;
  }
  // The placeholder item gives the box the width of eight digits.
  const bool editable = m_devices->IsFrequencyEditable_Val(device);
  const wxString width[] = {_("88888888")};
  // The ID is that of the old box, so handlers attached by ID serve the new one as well.
  m_comboFrequency = new wxComboBox(m_pageInk, ID_XQ_COMBOBOX_FREQ, wxEmptyString,
                                    wxDefaultPosition, wxDefaultSize, 1, width,
                                    editable ? wxCB_DROPDOWN | wxTE_PROCESS_ENTER : wxCB_READONLY);
  // The size is fixed while the placeholder is still in the list. After Clear the best size would
  // follow the device's own items, and the box would change its width from device to device.
  m_comboFrequency->SetMinSize(m_comboFrequency->GetBestSize());
  m_screeningRowSizer->Add(m_comboFrequency, 0, wxALIGN_CENTER | wxALL, 5);

  wxArrayDouble frequencies;
  m_devices->GetFrequencysArray_Val(device, &frequencies);
  m_comboFrequency->Clear();
  // "%g" drops trailing zeros and keeps six significant digits: 150.0 becomes "150" and 133.3333
  // becomes "133.333". The selection below is found by comparing texts, so it has to use the same
  // format.
  for (double frequency : frequencies) m_comboFrequency->Append(wxString::Format("%g", frequency));

  // ChangeValue sends no text event, so showing the value does not store it again in its shortened
  // form. A read-only box can show only a listed item, so there the form is asked for the
  // frequency to select.
  if (editable)
    m_comboFrequency->ChangeValue(wxString::Format("%g", value));
  else
    m_comboFrequency->SetStringSelection(wxString::Format("%g", m_form->OfferedFrequency(device, value)));
  m_comboFrequency->Show();
  m_comboFrequency->Refresh();
  // The new box has no place on the page until the sizers are laid out again.
  m_pageInk->Layout();
  return m_comboFrequency->GetSelection();
}

// The items are written in the locale's format ("133,3" under German).
void CEditQueue::StoreFrequencyText(const wxString& text) {
  if (!m_form) return;
  m_form->StoreFrequencyText(text);
  // Comes after the store, because the angles are looked up by the copy's device and frequency.
  SetRecommendedAngles(0, nullptr);
}

void CEditQueue::OnXqComboboxFreqSelected(wxCommandEvent& event) {
  const int item = event.GetSelection();
  // The item's own text is preferred; the event's text serves only when no item is selected or the
  // box does not exist.
  StoreFrequencyText(item >= 0 && m_comboFrequency ? m_comboFrequency->GetString(item)
                                                   : event.GetString());
}

void CEditQueue::OnXqComboboxFreqUpdated(wxCommandEvent& event) {
  if (m_comboFrequency) StoreFrequencyText(m_comboFrequency->GetValue());
  event.Skip();
}

void CEditQueue::OnXqComboboxFreqEnter(wxCommandEvent& /*event*/) {
  if (m_comboFrequency) StoreFrequencyText(m_comboFrequency->GetValue());
}

void CEditQueue::OnXqComboboxFreqUpdate(wxUpdateUIEvent& event) { event.Enable(true); }

// Looks up the angles for the copy's device and frequency and gives them to the table. Mode 0 also
// ends an open edit and redraws the grid. Any other mode appends the angles to out, so that 15, 75
// and 0 become "15,75,0", and does nothing if out is null. The result is 1 in every case, also
// when something needed is missing.
int CEditQueue::SetRecommendedAngles(int mode, wxString* out) {
  if (!Copy() || !m_devices || !m_separationTable) return 1;
  wxArrayInt angles;
  m_devices->GetAnglesArray_Val(Copy()->GetDevice(), Copy()->GetFrequencyLPI(), &angles);
  if (mode == 0) {
    // Ending the edit stores what was typed before the table gets new angles. The other mode must
    // not do this: OnEditorShown calls it while an editor is just being opened.
    if (m_gridSeparations && m_gridSeparations->IsCellEditControlEnabled())
      m_gridSeparations->DisableCellEditControl();
    m_separationTable->SetRecommendedAngles(angles);
    if (m_gridSeparations) m_gridSeparations->ForceRefresh();
  } else if (out) {
    m_separationTable->SetRecommendedAngles(angles);
    wxArrayString texts;
    for (int angle : angles) texts.Add(wxString::Format("%d", angle));
    *out += wxJoin(texts, ',', 0);
  }
  return 1;
}

// ---- override and the separation buttons ----------------------------------------------

void CEditQueue::OnXqCheckboxOverrideJobScreeningClick(wxCommandEvent& event) {
  if (Copy()) Copy()->SetOverrideJobScreening(event.IsChecked());
}

void CEditQueue::OnXqCheckboxOverrideJobScreeningUpdate(wxUpdateUIEvent& event) {
  // Returning without a call to Enable leaves the control's state as it is. The next two update
  // handlers do the same.
  if (!Copy() || !m_devices) return;
  event.Enable(CopyHasCapability(&CDeviceTypeReader::IsOverrideJobScreeningEnabled_Val));
}

void CEditQueue::OnXqCgridseparationsUpdate(wxUpdateUIEvent& event) {
  if (!Copy() || !m_devices) return;
  event.Enable(CopyHasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val));
}

void CEditQueue::OnXqButtonSepAddUpdate(wxUpdateUIEvent& event) {
  if (!Copy() || !m_devices) return;
  event.Enable(CopyHasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val));
}

void CEditQueue::OnXqButtonSepRemUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_gridSeparations &&
               CopyHasCapability(&CDeviceTypeReader::IsOverrideJobScreeningEnabled_Val));
}

// Ends an edit in progress (keeping what was typed) and selects the
// cursor's row alone.
void CEditQueue::SettleGridCursor() {
  wxGrid* grid = m_gridSeparations;
  if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
  const int row = grid->GetGridCursorRow();
  const int col = grid->GetGridCursorCol();
  // An empty grid has no cursor cell, and then there is no row to select.
  if (row < 0 || col < 0 || row >= grid->GetNumberRows()) return;
  grid->SetGridCursor(row, col);
  grid->SelectRow(row);
}

void CEditQueue::OnXqButtonSepAddClick(wxCommandEvent& /*event*/) {
  if (!m_gridSeparations || !Copy()) return;
  // An edit in progress is finished first, so that its text reaches its own row before the list
  // grows.
  SettleGridCursor();
  if (!Copy()->AppendSepearion("PANTONE", kSepPrintNotBlank, 45.0, kSepKindUser, 0, 0, 0, 0,
                                    0, 0, wxEmptyString)) {
    wxMessageBox(wxString::Format(_("A queue holds at most %d separations."),
                                  CQueueDocument::kMaxSeparations),
                 _("Edit Queue..."), wxOK | wxICON_EXCLAMATION, this);
    return;
  }
  // The separation was added to the copy and not through the table, so the grid has not heard of
  // it. Without this message its row count would stay the same and the new row would not appear. A
  // table that is not attached to a grid has nobody to tell.
  if (m_separationTable && m_separationTable->GetView()) {
    wxGridTableMessage appended(m_separationTable, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 1);
    m_gridSeparations->ProcessTableMessage(appended);
  }
  m_gridSeparations->ForceRefresh();
}

// Deletes the selected rows that the form calls removable and passes over the others without a
// message. The edit is ended first, so that its text is not stored into a row that has moved up.
// The copy is marked as modified only if a row is deleted.
void CEditQueue::OnXqButtonSepRemClick(wxCommandEvent& /*event*/) {
  wxGrid* grid = m_gridSeparations;
  if (!grid || !m_separationTable || !Copy()) return;
  if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
  if (grid->IsSelection()) {
    // Runs from the bottom up because a deletion renumbers the rows below it. With rows 1 and 3
    // selected, row 3 goes first and row 1 keeps its number; the other way round, the second one
    // would have become row 2.
    for (int row = grid->GetNumberRows() - 1; row >= 0; --row) {
      const CPrintSepertation* separation = m_separationTable->GetRowData(row);
      if (!separation || !grid->IsInSelection(row, 0)) continue;
      if (!CQueueEditorForm::IsRemovable(*separation)) continue;
      m_separationTable->DeleteRows(row, 1);
      Copy()->SetModified(true);
    }
  }
  grid->ForceRefresh();
}

// ---- editing in the grid -------------------------------------------------------------

void CEditQueue::OnCellSelected(wxGridEvent& event) {
  const int row = event.GetRow();
  const int col = event.GetCol();
  event.Skip();
  if (col != kSepColPrint && col != kSepColAngle) return;
  wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
  if (!grid) return;
  // Open the editor at once, once the grid has moved its cursor there.
  CallAfter([grid, row, col] {
    // Everything is tested again because this runs later, from the event loop: by then the grid
    // may be disabled, the row removed or the cursor somewhere else.
    if (!grid->IsEnabled() || row >= grid->GetNumberRows() || grid->IsReadOnly(row, col)) return;
    if (grid->GetGridCursorRow() != row || grid->GetGridCursorCol() != col)
      grid->SetGridCursor(row, col);
    if (!grid->IsCellEditControlEnabled()) grid->EnableCellEditControl();
  });
}

void CEditQueue::OnXqCgridseparationsEditorCreated(wxGridEditorCreatedEvent& event) {
  event.Skip();
  // The editor's control gets a fixed ID, so that handlers attached by that ID receive its events.
  if (!CopyHasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val)) return;
  if ((event.GetCol() == kSepColPrint || event.GetCol() == kSepColAngle) && event.GetWindow())
    event.GetWindow()->SetId(ID_XQ_GRID_CELL_COMBO);
}

// Fills the angle list each time the editor opens, since the recommended angles change with the
// device and the frequency. The list travels as one comma-separated text, which
// SetRecommendedAngles joins and wxSplit takes apart, both without an escape character.
void CEditQueue::OnEditorShown(wxGridEvent& event) {
  event.Skip();
  if (event.GetCol() != kSepColAngle) return;
  if (!CopyHasCapability(&CDeviceTypeReader::IsSeparationsEnabled_Val)) return;
  wxString list;
  SetRecommendedAngles(1, &list);
  wxGridCellEditor* editor = m_gridSeparations->GetCellEditor(event.GetRow(), event.GetCol());
  if (auto* combo = dynamic_cast<twGridCellComboEditor*>(editor))
    combo->SetChoices(wxSplit(list, ',', 0));
  // GetCellEditor adds a reference for the caller, which has to be given back even if the editor
  // is of another type.
  if (editor) editor->DecRef();
}

void CEditQueue::OnXqChoice_GRID_Selected(wxCommandEvent& event) {
  wxGrid* grid = m_gridSeparations;
  const wxString text = event.GetString();
  if (!grid || !m_separationTable) return;
  const int row = grid->GetGridCursorRow();
  const int col = grid->GetGridCursorCol();
  if (row < 0 || col < 0) return;
  // An empty choice is not written, so it does not clear the cell here.
  if (!text.empty()) m_separationTable->SetValue(row, col, text);
  // Ending the edit commits the chosen text; the grid reports the change
  // when it differs from what the cell held before.
  if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
  grid->SetGridCursor(row, col);
  grid->SelectRow(row);
}

// Checks a new separation name before the grid stores it; changes in other columns pass unchecked.
// A veto keeps the old name in the cell, and OnCellChange is then not reached, so a refused name
// does not mark the queue as modified.
void CEditQueue::OnCellChanging(wxGridEvent& event) {
  event.Skip();
  const CPrintSepertation* separation =
      m_separationTable ? m_separationTable->GetRowData(event.GetRow()) : nullptr;
  if (event.GetCol() != kSepColName || !separation || !m_separationTable->GetList()) return;
  const wxString refusal =
      CheckSeparationName(*m_separationTable->GetList(), separation, event.GetString());
  if (refusal.empty()) return;
  event.Veto();
  wxMessageBox(refusal, _("Edit Queue..."), wxOK | wxICON_EXCLAMATION, this);
}

void CEditQueue::OnCellChange(wxGridEvent& event) {
  if (Copy()) Copy()->SetModified(true);
  event.Skip();
}
