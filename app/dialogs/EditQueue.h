// The queue editor: the modal dialog in which the user keeps the list of
// queues (new, save as, rename, delete) and edits one queue at a time on
// four pages, "Ink Settings", "Layout", "Print Parameters" and
// "Calibration". Every control writes at once into a private copy of the
// queue being edited (the source queue); OK, Save and a Yes to a save
// question copy the values back into the source queue and write its file.
//
// Where the code lives:
//   EditQueue.cpp                 the window, its controls' frame, the event table
//   EditQueueQueues.cpp           queue list, loading the controls, checks, OK/Save/Cancel
//   EditQueueInkPage.cpp          "Ink Settings": screening style, frequency, separations
//   EditQueueLayoutPage.cpp       "Layout": media size, positioning, offsets
//   EditQueuePrintPage.cpp        "Print Parameters": resolutions, rotation, test page, media type, trapping
//   EditQueueCalibrationPage.cpp  "Calibration": the curve
// Each page file builds its page's controls and holds its handlers.
#pragma once
#include <memory>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

#include "EditQueueIds.h"
#include "MediaSizeReader.h"
#include "MediaTypes.h"
#include "QueueDocument.h"
#include "QueueEditorData.h"
#include "QueueEditorForm.h"
#include "QueueEditorSession.h"
#include "QueueEditorSettings.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxFlexGridSizer;
class wxGrid;
class wxGridEditorCreatedEvent;
class wxGridEvent;
class wxListBox;
class wxNotebook;
class wxBookCtrlEvent;
class wxRadioButton;
class wxScrolledWindow;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxSplitterWindow;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class CDeviceTypeReader;
class CPanelTwoStateButton;
class CQueueList;
class CSeparationTable;
class CTarnTextCtrl;

class CEditQueue : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(CEditQueue);
  wxDECLARE_EVENT_TABLE();

 public:
  // Points of the calibration curve (input tones 0, 5, ... 100 percent).
  static constexpr int kCurvePoints = 21;

  CEditQueue();
  CEditQueue(wxWindow* parent, const TQueueEditorData& data, wxWindowID id = ID_XQ_DIALOG,
             const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(800, 550),
             long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
  ~CEditQueue() override;

  // Every way the editor ends (OK, Cancel, its close box, a quit that
  // cancels it) hides it: its geometry is stored then, while the window is
  // still shown, as it is when it is destroyed shown.
  bool Show(bool show = true) override;

  // Builds the window over the opener's data. False, with no window made,
  // when the RIP-device descriptions are missing or not usable (the user is
  // told) or no queue list is given. An empty caption means "Edit Queue".
  bool Create(wxWindow* parent, const TQueueEditorData& data, wxWindowID id = ID_XQ_DIALOG,
              const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(800, 550),
              long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
  void CreateControls();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips() { return true; }
  // The media-size id that stands for a custom size.
  static int GetMediaTypeCustom() { return 0; }

  // ---- what holds the dialog together (EditQueueQueues.cpp) ----
  void InitDialogExtra();
  void LoadQueuesList();
  void InitDialogControls();
  // True when the private copy may be stored; shows every failure in one box.
  bool ValidateSettings();

  // The queue being edited and the private copy holding its edited values.
  CQueueDocument* GetSourceQueue() const { return Source(); }
  CQueueDocument* GetQueueCopy() const { return Copy(); }

  // ---- page routines ----
  // Ink Settings (EditQueueInkPage.cpp)
  int RefreshFrequency(int device);
  int SetRecommendedAngles(int mode, wxString* out);
  // Layout (EditQueueLayoutPage.cpp)
  int LoadMediaSizes();
  void RecalcPositioningImage();
  // Print Parameters (EditQueuePrintPage.cpp)
  void RefreshResolutions(int device);
  void RefreshAdditionalParameters(int device);
  void RecalcRotationImage();
  int LoadPrinterMediaTypes();
  // Calibration (EditQueueCalibrationPage.cpp)
  void RecalcTumbsFrom(int point);
  void UpdateNonControlTumbs(int point);
  void CalibrationPointChecked(int point, bool checked);

  // ---- handlers: queue list, notebook, bottom row, closing ----
  void OnXqListboxSelected(wxCommandEvent& event);
  void OnXqListboxDoubleClicked(wxCommandEvent& event);
  void OnXqListboxUpdate(wxUpdateUIEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnXqButtonQueueAddClick(wxCommandEvent& event);
  void OnXqButtonQueueAddUpdate(wxUpdateUIEvent& event);
  void OnXqButtonQueueDupClick(wxCommandEvent& event);
  void OnXqButtonQueueDupUpdate(wxUpdateUIEvent& event);
  void OnXdButtonQueueRenClick(wxCommandEvent& event);
  void OnXdButtonQueueRenUpdate(wxUpdateUIEvent& event);
  void OnXqButtonQueueRemClick(wxCommandEvent& event);
  void OnXqButtonQueueRemUpdate(wxUpdateUIEvent& event);
  void OnXqNotebookPageChanged(wxBookCtrlEvent& event);
  void OnXqButtonOkClick(wxCommandEvent& event);
  void OnXqButtonOkUpdate(wxUpdateUIEvent& event);
  void OnXqButtonApplyClick(wxCommandEvent& event);
  void OnXqButtonApplyUpdate(wxUpdateUIEvent& event);
  void OnXqButtonCancelClick(wxCommandEvent& event);
  void OnXqButtonCancelUpdate(wxUpdateUIEvent& event);
  void OnCloseWindow(wxCloseEvent& event);

  // ---- handlers: Ink Settings ----
  void OnXqChoiceDeviceSelected(wxCommandEvent& event);
  void OnXqChoiceDeviceUpdate(wxUpdateUIEvent& event);
  void OnXqComboboxFreqSelected(wxCommandEvent& event);
  void OnXqComboboxFreqUpdated(wxCommandEvent& event);
  void OnXqComboboxFreqEnter(wxCommandEvent& event);
  void OnXqComboboxFreqUpdate(wxUpdateUIEvent& event);
  void OnXqCgridseparationsEditorCreated(wxGridEditorCreatedEvent& event);
  void OnXqCgridseparationsUpdate(wxUpdateUIEvent& event);
  void OnXqCheckboxOverrideJobScreeningClick(wxCommandEvent& event);
  void OnXqCheckboxOverrideJobScreeningUpdate(wxUpdateUIEvent& event);
  void OnXqButtonSepAddClick(wxCommandEvent& event);
  void OnXqButtonSepAddUpdate(wxUpdateUIEvent& event);
  void OnXqButtonSepRemClick(wxCommandEvent& event);
  void OnXqButtonSepRemUpdate(wxUpdateUIEvent& event);
  // Refuses an ink name that is blank or another separation's.
  void OnCellChanging(wxGridEvent& event);
  void OnCellChange(wxGridEvent& event);
  void OnEditorShown(wxGridEvent& event);
  void OnCellSelected(wxGridEvent& event);
  void OnXqChoice_GRID_Selected(wxCommandEvent& event);

  // ---- handlers: Layout ----
  void OnXqChoiceMediaSizeSelected(wxCommandEvent& event);
  void OnXqChoiceMediaSizeUpdate(wxUpdateUIEvent& event);
  void OnXdTextctrlMediaWUpdated(wxCommandEvent& event);
  void OnXdTextctrlMediaWUpdate(wxUpdateUIEvent& event);
  void OnXqTextctrlMediaHUpdated(wxCommandEvent& event);
  void OnXqTextctrlMediaHUpdate(wxUpdateUIEvent& event);
  void OnPositionMenu(wxCommandEvent& event);
  void OnXqPanelClick1Update(wxUpdateUIEvent& event);
  void OnXqPanelClick2Update(wxUpdateUIEvent& event);
  void OnXqPanelClick3Update(wxUpdateUIEvent& event);
  void OnXqPanelClick4Update(wxUpdateUIEvent& event);
  void OnXqTextctrlOffsetWUpdated(wxCommandEvent& event);
  void OnXqTextctrlOffsetWUpdate(wxUpdateUIEvent& event);
  void OnXqTextctrlOffsetHUpdated(wxCommandEvent& event);
  void OnXqTextctrlOffsetHUpdate(wxUpdateUIEvent& event);

  // ---- handlers: Print Parameters ----
  void OnXqChoiceResXSelected(wxCommandEvent& event);
  void OnXqChoiceResXUpdate(wxUpdateUIEvent& event);
  void OnXqComboboxResXSelected(wxCommandEvent& event);
  void OnXqComboboxResXUpdated(wxCommandEvent& event);
  void OnXqComboboxResXUpdate(wxUpdateUIEvent& event);
  void OnXqChoiceResYSelected(wxCommandEvent& event);
  void OnXqChoiceResYUpdate(wxUpdateUIEvent& event);
  void OnXqComboboxResYSelected(wxCommandEvent& event);
  void OnXqComboboxResYUpdated(wxCommandEvent& event);
  void OnXqComboboxResYUpdate(wxUpdateUIEvent& event);
  void OnXqCheckboxNegateClick(wxCommandEvent& event);
  void OnXqCheckboxNegateUpdate(wxUpdateUIEvent& event);
  void OnXqCheckboxMirrorClick(wxCommandEvent& event);
  void OnXqCheckboxMirrorUpdate(wxUpdateUIEvent& event);
  void OnXqChoiceRotateSelected(wxCommandEvent& event);
  void OnXqChoiceRotateUpdate(wxUpdateUIEvent& event);
  void OnXqCheckboxDeleteafterClick(wxCommandEvent& event);
  void OnXqCheckboxDeleteafterUpdate(wxUpdateUIEvent& event);
  void OnXqButtonPrintTestPageClick(wxCommandEvent& event);
  void OnXqButtonPrintTestPageUpdate(wxUpdateUIEvent& event);
  void OnXqChoiceMediatypeSelected(wxCommandEvent& event);
  void OnXqChoiceMediatypeUpdate(wxUpdateUIEvent& event);
  void OnXqSpinctrlLinefeedUpdated(wxSpinEvent& event);
  void OnXqSpinctrlLinefeedTextUpdated(wxCommandEvent& event);
  void OnXqSpinctrlLinefeedUpdate(wxUpdateUIEvent& event);
  void OnXqRadiobuttonTioBatchAutoSelected(wxCommandEvent& event);
  void OnXqRadiobuttonTioInteractiveModeSelected(wxCommandEvent& event);
  void OnXqCheckboxTioStartItrapClick(wxCommandEvent& event);
  void OnXqCheckboxTioStartItrapUpdate(wxUpdateUIEvent& event);
  void OnXqChoiceTioOutPluginSelected(wxCommandEvent& event);
  void OnXqChoiceTioTrapsetSelected(wxCommandEvent& event);

  // ---- handlers: Calibration ----
  void OnXqTumbTrack(wxScrollEvent& event);
  void OnXqTumbChanged(wxScrollEvent& event);
  // Every change of a curve slider's value (bound in code).
  void OnXqCurveSliderChanged(wxCommandEvent& event);
  void OnXqCheckbox1Click(wxCommandEvent& event);
  void OnXqCheckbox2Click(wxCommandEvent& event);
  void OnXqCheckbox3Click(wxCommandEvent& event);
  void OnXqCheckbox4Click(wxCommandEvent& event);
  void OnXqCheckbox5Click(wxCommandEvent& event);
  void OnXqCheckbox6Click(wxCommandEvent& event);
  void OnXqCheckbox7Click(wxCommandEvent& event);
  void OnXqCheckbox8Click(wxCommandEvent& event);
  void OnXqCheckbox9Click(wxCommandEvent& event);
  void OnXqCheckbox10Click(wxCommandEvent& event);
  void OnXqCheckbox11Click(wxCommandEvent& event);
  void OnXqCheckbox12Click(wxCommandEvent& event);
  void OnXqCheckbox13Click(wxCommandEvent& event);
  void OnXqCheckbox14Click(wxCommandEvent& event);
  void OnXqCheckbox15Click(wxCommandEvent& event);
  void OnXqCheckbox16Click(wxCommandEvent& event);
  void OnXqCheckbox17Click(wxCommandEvent& event);
  void OnXqCheckbox18Click(wxCommandEvent& event);
  void OnXqCheckbox19Click(wxCommandEvent& event);
  void OnXqCheckbox20Click(wxCommandEvent& event);
  void OnXqCheckbox21Click(wxCommandEvent& event);
  void OnXqButtonSaveCurveAsClick(wxCommandEvent& event);
  void OnXqButtonSaveCurveAsUpdate(wxUpdateUIEvent& event);
  void OnXqButtonLoadCurveFromClick(wxCommandEvent& event);
  void OnXqButtonLoadCurveFromUpdate(wxUpdateUIEvent& event);
  void OnXqButtonResetCurveClick(wxCommandEvent& event);
  void OnXqButtonResetCurveUpdate(wxUpdateUIEvent& event);
  void OnXqChoiceCurveValueXSelected(wxCommandEvent& event);
  void OnXqTextctrlCurveValueYUpdated(wxCommandEvent& event);
  void OnXqTextctrlCurveValueYEnter(wxCommandEvent& event);
  // Scroll-bar events of the calibration page; they only pass the event on.
  void OnScrollLineUp(wxScrollWinEvent& event);
  void OnScrollLineDown(wxScrollWinEvent& event);
  void OnScrollPageUp(wxScrollWinEvent& event);
  void OnScrollPageDown(wxScrollWinEvent& event);
  void OnScrollThumbRelease(wxScrollWinEvent& event);

 private:
  void Init();
  // The page builders (one per page file).
  wxScrolledWindow* CreateInkPage(wxWindow* parent);
  wxScrolledWindow* CreateLayoutPage(wxWindow* parent);
  wxScrolledWindow* CreatePrintPage(wxWindow* parent);
  wxScrolledWindow* CreateCalibrationPage(wxWindow* parent);
  wxWindow* CreateQueuePanel(wxWindow* parent);

  // Queue list helpers (EditQueueQueues.cpp).
  void FillQueueListBox();
  int ItemOfQueue(const CQueueDocument* queue) const;
  void SelectSourceItem();
  void AppendAndSelect(CQueueDocument* queue);
  // The session's source queue and private copy; null before the queues
  // are taken.
  CQueueDocument* Source() const { return m_session ? m_session->Source() : nullptr; }
  CQueueDocument* Copy() const { return m_session ? &m_session->Copy() : nullptr; }
  // Copies the private copy into the source queue and writes its file;
  // false, with the user told and the copy still modified, when the file
  // cannot be written.
  bool StoreCopy();
  void ShowSaveFailure(const wxString& path);
  // The save question before a queue operation; false when the operation
  // is to end (the user chose to save and the values could not be stored).
  bool AskToSaveFirst(const wxString& caption);
  void RefillCopyFrom(CQueueDocument* queue, const char* failureCode);
  // Asks until a usable new queue name is given; false when the user gives up.
  bool AskQueueName(const wxString& caption, const wxString& message, wxWindow* parent,
                    wxString* name);
  bool ConfirmPrintersLoseQueue(const wxString& question, const wxString& caption);
  // The question about unsaved changes before the dialog ends; true when it
  // may end.
  bool AskToClose();
  // Ends the dialog (modal or not) with the result.
  void Finish(int result);
  // The position and outer size of the shown window, as
  // twApplyStoredGeometry gives them back; nothing for a hidden one, whose
  // size the toolkit no longer knows with its frame.
  void StoreShownGeometry();

  // Ink Settings helpers.
  void SetUpSeparationGrid();
  void StoreSeparationGridWidths();
  // Whether there is a private copy and its device has the capability.
  bool CopyHasCapability(bool (CDeviceTypeReader::*capability)(int) const) const;
  void StoreFrequencyText(const wxString& text);
  void SettleGridCursor();

  // Lets the items of a media or media-type choice point at nothing: their
  // entries belong to a reader that is about to go.
  static void DetachReaderItems(wxChoice* choice);
  // The reader's entry behind an item of such a choice; null for no item
  // or an item without one.
  static void* ReaderEntryAt(const wxChoice* choice, int item);

  // Layout helpers.
  void StoreLengthText(CQueueEditorForm::Length field, const wxString& text);
  // The typed number fields (lengths, frequency, resolutions) that hold no
  // number, as the checks before storing report them; empty when every
  // field holds one.
  wxString CheckTypedFields() const;

  // Print Parameters helpers.
  void RefreshResolutionAxis(wxChoice* choice, wxComboBox* combo, int device, bool horizontal);
  // Why a line feed is refused; "%d" and "%d" take the control's range.
  static wxString LineFeedRefusal();

  // Calibration helpers.
  void CurvePointBoxClicked(wxCommandEvent& event);
  void CurveSliderMoved(int id, int position);
  void CurveValueTyped(const wxString& text);
  // Where the curve file dialogs start; for saving, the user's home when
  // the Calibration folder may not be written.
  wxString CurveFolder(bool forSaving) const;

  // ---- controls, set by CreateControls (null before); tests find them by id ----
  wxSplitterWindow* m_splitter = nullptr;
  wxListBox* m_listQueues = nullptr;
  wxButton* m_buttonQueueAdd = nullptr;
  wxButton* m_buttonQueueDup = nullptr;
  wxButton* m_buttonQueueRem = nullptr;
  wxNotebook* m_notebook = nullptr;
  // Ink Settings
  wxScrolledWindow* m_pageInk = nullptr;
  wxBoxSizer* m_pageInkSizer = nullptr;
  wxStaticBox* m_screeningBox = nullptr;
  wxStaticText* m_labelScreeningStyle = nullptr;
  wxChoice* m_choiceDevice = nullptr;
  wxStaticText* m_labelFrequency = nullptr;
  wxComboBox* m_comboFrequency = nullptr;
  wxFlexGridSizer* m_screeningRowSizer = nullptr;  // the frequency box is re-added here
  wxStaticBox* m_separationsBox = nullptr;
  wxGrid* m_gridSeparations = nullptr;
  wxCheckBox* m_checkOverride = nullptr;
  wxButton* m_buttonSepAdd = nullptr;
  wxButton* m_buttonSepRem = nullptr;
  // Layout
  wxChoice* m_choiceMediaSize = nullptr;
  CTarnTextCtrl* m_textMediaW = nullptr;
  CTarnTextCtrl* m_textMediaH = nullptr;
  CPanelTwoStateButton* m_panelClick[4] = {};  // 14051 to 14054
  CTarnTextCtrl* m_textOffsetW = nullptr;
  CTarnTextCtrl* m_textOffsetH = nullptr;
  // Print Parameters
  wxScrolledWindow* m_pagePrint = nullptr;
  wxBoxSizer* m_pagePrintSizer = nullptr;
  wxStaticBoxSizer* m_resolutionSizer = nullptr;
  wxChoice* m_choiceResX = nullptr;
  wxComboBox* m_comboResX = nullptr;
  wxChoice* m_choiceResY = nullptr;
  wxComboBox* m_comboResY = nullptr;
  wxStaticBoxSizer* m_pageLayoutSizer = nullptr;
  wxFlexGridSizer* m_pageLayoutGrid = nullptr;  // laid out again after loading
  wxStaticBitmap* m_bitmapPreview = nullptr;
  wxCheckBox* m_checkNegate = nullptr;
  wxCheckBox* m_checkMirror = nullptr;
  wxChoice* m_choiceRotate = nullptr;
  wxStaticBox* m_outputBox = nullptr;
  wxStaticBoxSizer* m_outputSizer = nullptr;
  wxCheckBox* m_checkDeleteAfter = nullptr;
  wxStaticBox* m_mediaBox = nullptr;
  wxStaticBoxSizer* m_mediaSizer = nullptr;
  wxChoice* m_choiceMediaType = nullptr;
  wxSpinCtrl* m_spinLineFeed = nullptr;
  wxStaticBox* m_trapTypeBox = nullptr;
  wxStaticBoxSizer* m_trapTypeSizer = nullptr;
  wxRadioButton* m_radioTrapAuto = nullptr;
  wxRadioButton* m_radioTrapInteractive = nullptr;
  wxCheckBox* m_checkStartItrap = nullptr;
  wxStaticBox* m_trapParamsBox = nullptr;
  wxStaticBoxSizer* m_trapParamsSizer = nullptr;
  wxChoice* m_choiceTrapOutPlugin = nullptr;
  wxChoice* m_choiceTrapSet = nullptr;
  wxTextCtrl* m_textTrapSetDesc = nullptr;
  // Calibration
  wxScrolledWindow* m_pageCalibration = nullptr;

  // ---- working state ----
  TQueueEditorData m_data;
  // The source queue and its private copy; made when the queues are taken.
  std::unique_ptr<CQueueEditorSession> m_session;
  // How the controls stand for the copy's values; made with the session.
  std::unique_ptr<CQueueEditorForm> m_form;
  CQueueList* m_queues = nullptr;                    // the application's; not owned
  std::unique_ptr<CMediaSizeReader> m_mediaSizes;    // made by LoadMediaSizes
  std::unique_ptr<CMediaTypes> m_mediaTypes;         // made by LoadPrinterMediaTypes
  CDeviceTypeReader* m_devices = nullptr;            // the application's; not owned
  // The one way to the window's stored geometry and column widths.
  CQueueEditorSettings m_settings;

  // Positioning button pictures, selected ("_s") and plain, in button order.
  wxBitmap m_bitmapCenterNSel, m_bitmapCenterN;
  wxBitmap m_bitmapCenterSel, m_bitmapCenter;
  wxBitmap m_bitmapCenterWSel, m_bitmapCenterW;
  wxBitmap m_bitmapCenterHSel, m_bitmapCenterH;

  // Calibration controls found by id: point i has check box 14097 + i and
  // slider 14076 + i.
  wxCheckBox* m_curveChecks[kCurvePoints] = {};
  wxSlider* m_curveSliders[kCurvePoints] = {};
  wxChoice* m_choiceCurveValueX = nullptr;
  wxTextCtrl* m_textCurveValueY = nullptr;

  // The grid's view of the private copy's separations; owned by the grid
  // once handed to it.
  CSeparationTable* m_separationTable = nullptr;
};
