// The queue editor's window: construction, the frame of its controls (the
// queue panel, the notebook and the bottom row), the static event table
// and the resource hooks. The pages are built by their own files.
#include "EditQueue.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "DeviceTypeReader.h"
#include "ImageNames.h"
#include "SmallControls.h"
#include "SmallWindows.h"

// Creation by class name goes through the default constructor, which leaves an object without a
// window; Create must follow with the opener's data. The event table below finds handlers by
// control id: command and update events of nested controls climb from their page or panel up to
// the dialog, so one table can serve controls at any depth. It is live as soon as the window
// exists, so a handler may run before the session is made, when Source() and Copy() return null.
wxIMPLEMENT_DYNAMIC_CLASS(CEditQueue, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CEditQueue, wxDialog)
  // queue list, notebook, bottom row
  EVT_LISTBOX(ID_XQ_LISTBOX_QUEUES, CEditQueue::OnXqListboxSelected)
  EVT_LISTBOX_DCLICK(ID_XQ_LISTBOX_QUEUES, CEditQueue::OnXqListboxDoubleClicked)
  EVT_UPDATE_UI(ID_XQ_LISTBOX_QUEUES, CEditQueue::OnXqListboxUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_QUEUE_ADD, CEditQueue::OnXqButtonQueueAddClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_QUEUE_ADD, CEditQueue::OnXqButtonQueueAddUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_QUEUE_DUP, CEditQueue::OnXqButtonQueueDupClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_QUEUE_DUP, CEditQueue::OnXqButtonQueueDupUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_QUEUE_REN, CEditQueue::OnXdButtonQueueRenClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_QUEUE_REN, CEditQueue::OnXdButtonQueueRenUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_QUEUE_REM, CEditQueue::OnXqButtonQueueRemClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_QUEUE_REM, CEditQueue::OnXqButtonQueueRemUpdate)
  EVT_NOTEBOOK_PAGE_CHANGED(ID_XQ_NOTEBOOK, CEditQueue::OnXqNotebookPageChanged)
  EVT_BUTTON(ID_XQ_BUTTON_OK, CEditQueue::OnXqButtonOkClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_OK, CEditQueue::OnXqButtonOkUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_APPLY, CEditQueue::OnXqButtonApplyClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_APPLY, CEditQueue::OnXqButtonApplyUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_CANCEL, CEditQueue::OnXqButtonCancelClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_CANCEL, CEditQueue::OnXqButtonCancelUpdate)
  EVT_CLOSE(CEditQueue::OnCloseWindow)

  // Ink Settings
  EVT_CHOICE(ID_XQ_CHOICE_DEVICE, CEditQueue::OnXqChoiceDeviceSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_DEVICE, CEditQueue::OnXqChoiceDeviceUpdate)
  EVT_COMBOBOX(ID_XQ_COMBOBOX_FREQ, CEditQueue::OnXqComboboxFreqSelected)
  EVT_TEXT(ID_XQ_COMBOBOX_FREQ, CEditQueue::OnXqComboboxFreqUpdated)
  EVT_TEXT_ENTER(ID_XQ_COMBOBOX_FREQ, CEditQueue::OnXqComboboxFreqEnter)
  EVT_UPDATE_UI(ID_XQ_COMBOBOX_FREQ, CEditQueue::OnXqComboboxFreqUpdate)
  EVT_GRID_CMD_EDITOR_CREATED(ID_XQ_GRID_SEPARATIONS, CEditQueue::OnXqCgridseparationsEditorCreated)
  EVT_UPDATE_UI(ID_XQ_GRID_SEPARATIONS, CEditQueue::OnXqCgridseparationsUpdate)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_OVERRIDE, CEditQueue::OnXqCheckboxOverrideJobScreeningClick)
  EVT_UPDATE_UI(ID_XQ_CHECKBOX_OVERRIDE, CEditQueue::OnXqCheckboxOverrideJobScreeningUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_SEP_ADD, CEditQueue::OnXqButtonSepAddClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_SEP_ADD, CEditQueue::OnXqButtonSepAddUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_SEP_REM, CEditQueue::OnXqButtonSepRemClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_SEP_REM, CEditQueue::OnXqButtonSepRemUpdate)
  EVT_COMBOBOX(ID_XQ_GRID_CELL_COMBO, CEditQueue::OnXqChoice_GRID_Selected)
  EVT_GRID_CELL_CHANGING(CEditQueue::OnCellChanging)
  EVT_GRID_CELL_CHANGED(CEditQueue::OnCellChange)
  EVT_GRID_EDITOR_SHOWN(CEditQueue::OnEditorShown)
  EVT_GRID_CELL_LEFT_CLICK(CEditQueue::OnCellSelected)

  // Layout
  EVT_CHOICE(ID_XQ_CHOICE_MEDIASIZE, CEditQueue::OnXqChoiceMediaSizeSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_MEDIASIZE, CEditQueue::OnXqChoiceMediaSizeUpdate)
  EVT_TEXT(ID_XQ_TEXTCTRL_MEDIAW, CEditQueue::OnXdTextctrlMediaWUpdated)
  EVT_UPDATE_UI(ID_XQ_TEXTCTRL_MEDIAW, CEditQueue::OnXdTextctrlMediaWUpdate)
  EVT_TEXT(ID_XQ_TEXTCTRL_MEDIAH, CEditQueue::OnXqTextctrlMediaHUpdated)
  EVT_UPDATE_UI(ID_XQ_TEXTCTRL_MEDIAH, CEditQueue::OnXqTextctrlMediaHUpdate)
  EVT_MENU(ID_XQ_PANEL_CLICK1, CEditQueue::OnPositionMenu)
  EVT_UPDATE_UI(ID_XQ_PANEL_CLICK1, CEditQueue::OnXqPanelClick1Update)
  EVT_MENU(ID_XQ_PANEL_CLICK2, CEditQueue::OnPositionMenu)
  EVT_UPDATE_UI(ID_XQ_PANEL_CLICK2, CEditQueue::OnXqPanelClick2Update)
  EVT_MENU(ID_XQ_PANEL_CLICK3, CEditQueue::OnPositionMenu)
  EVT_UPDATE_UI(ID_XQ_PANEL_CLICK3, CEditQueue::OnXqPanelClick3Update)
  EVT_MENU(ID_XQ_PANEL_CLICK4, CEditQueue::OnPositionMenu)
  EVT_UPDATE_UI(ID_XQ_PANEL_CLICK4, CEditQueue::OnXqPanelClick4Update)
  EVT_TEXT(ID_XQ_TEXTCTRL_OFFSETW, CEditQueue::OnXqTextctrlOffsetWUpdated)
  EVT_UPDATE_UI(ID_XQ_TEXTCTRL_OFFSETW, CEditQueue::OnXqTextctrlOffsetWUpdate)
  EVT_TEXT(ID_XQ_TEXTCTRL_OFFSETH, CEditQueue::OnXqTextctrlOffsetHUpdated)
  EVT_UPDATE_UI(ID_XQ_TEXTCTRL_OFFSETH, CEditQueue::OnXqTextctrlOffsetHUpdate)

  // Print Parameters
  EVT_CHOICE(ID_XQ_CHOICE_RESX, CEditQueue::OnXqChoiceResXSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_RESX, CEditQueue::OnXqChoiceResXUpdate)
  EVT_COMBOBOX(ID_XQ_COMBOBOX_RESX, CEditQueue::OnXqComboboxResXSelected)
  EVT_TEXT(ID_XQ_COMBOBOX_RESX, CEditQueue::OnXqComboboxResXUpdated)
  EVT_UPDATE_UI(ID_XQ_COMBOBOX_RESX, CEditQueue::OnXqComboboxResXUpdate)
  EVT_CHOICE(ID_XQ_CHOICE_RESY, CEditQueue::OnXqChoiceResYSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_RESY, CEditQueue::OnXqChoiceResYUpdate)
  EVT_COMBOBOX(ID_XQ_COMBOBOX_RESY, CEditQueue::OnXqComboboxResYSelected)
  EVT_TEXT(ID_XQ_COMBOBOX_RESY, CEditQueue::OnXqComboboxResYUpdated)
  EVT_UPDATE_UI(ID_XQ_COMBOBOX_RESY, CEditQueue::OnXqComboboxResYUpdate)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_NEGATE, CEditQueue::OnXqCheckboxNegateClick)
  EVT_UPDATE_UI(ID_XQ_CHECKBOX_NEGATE, CEditQueue::OnXqCheckboxNegateUpdate)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_MIRROR, CEditQueue::OnXqCheckboxMirrorClick)
  EVT_UPDATE_UI(ID_XQ_CHECKBOX_MIRROR, CEditQueue::OnXqCheckboxMirrorUpdate)
  EVT_CHOICE(ID_XQ_CHOICE_ROTATE, CEditQueue::OnXqChoiceRotateSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_ROTATE, CEditQueue::OnXqChoiceRotateUpdate)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_DELETEAFTER, CEditQueue::OnXqCheckboxDeleteafterClick)
  EVT_UPDATE_UI(ID_XQ_CHECKBOX_DELETEAFTER, CEditQueue::OnXqCheckboxDeleteafterUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_PRINT_TEST_PAGE, CEditQueue::OnXqButtonPrintTestPageClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_PRINT_TEST_PAGE, CEditQueue::OnXqButtonPrintTestPageUpdate)
  EVT_CHOICE(ID_XQ_CHOICE_MEDIATYPE, CEditQueue::OnXqChoiceMediatypeSelected)
  EVT_UPDATE_UI(ID_XQ_CHOICE_MEDIATYPE, CEditQueue::OnXqChoiceMediatypeUpdate)
  EVT_SPINCTRL(ID_XQ_SPINCTRL_LINEFEED, CEditQueue::OnXqSpinctrlLinefeedUpdated)
  EVT_TEXT(ID_XQ_SPINCTRL_LINEFEED, CEditQueue::OnXqSpinctrlLinefeedTextUpdated)
  EVT_UPDATE_UI(ID_XQ_SPINCTRL_LINEFEED, CEditQueue::OnXqSpinctrlLinefeedUpdate)
  EVT_RADIOBUTTON(ID_XQ_RADIOBUTTON_TIO_BATCH_AUTO, CEditQueue::OnXqRadiobuttonTioBatchAutoSelected)
  EVT_RADIOBUTTON(ID_XQ_RADIOBUTTON_TIO_INTERACTIVE, CEditQueue::OnXqRadiobuttonTioInteractiveModeSelected)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_TIO_START_ITRAP, CEditQueue::OnXqCheckboxTioStartItrapClick)
  EVT_UPDATE_UI(ID_XQ_CHECKBOX_TIO_START_ITRAP, CEditQueue::OnXqCheckboxTioStartItrapUpdate)
  EVT_CHOICE(ID_XQ_CHOICE_TIO_OUTPLUGIN, CEditQueue::OnXqChoiceTioOutPluginSelected)
  EVT_CHOICE(ID_XQ_CHOICE_TIO_TRAPSET, CEditQueue::OnXqChoiceTioTrapsetSelected)

  // Calibration
  EVT_SCROLL_THUMBTRACK(CEditQueue::OnXqTumbTrack)
  EVT_SCROLL_CHANGED(CEditQueue::OnXqTumbChanged)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 0, CEditQueue::OnXqCheckbox1Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 1, CEditQueue::OnXqCheckbox2Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 2, CEditQueue::OnXqCheckbox3Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 3, CEditQueue::OnXqCheckbox4Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 4, CEditQueue::OnXqCheckbox5Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 5, CEditQueue::OnXqCheckbox6Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 6, CEditQueue::OnXqCheckbox7Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 7, CEditQueue::OnXqCheckbox8Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 8, CEditQueue::OnXqCheckbox9Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 9, CEditQueue::OnXqCheckbox10Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 10, CEditQueue::OnXqCheckbox11Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 11, CEditQueue::OnXqCheckbox12Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 12, CEditQueue::OnXqCheckbox13Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 13, CEditQueue::OnXqCheckbox14Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 14, CEditQueue::OnXqCheckbox15Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 15, CEditQueue::OnXqCheckbox16Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 16, CEditQueue::OnXqCheckbox17Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 17, CEditQueue::OnXqCheckbox18Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 18, CEditQueue::OnXqCheckbox19Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 19, CEditQueue::OnXqCheckbox20Click)
  EVT_CHECKBOX(ID_XQ_CHECKBOX_POINT_FIRST + 20, CEditQueue::OnXqCheckbox21Click)
  EVT_BUTTON(ID_XQ_BUTTON_SAVE_CURVE_AS, CEditQueue::OnXqButtonSaveCurveAsClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_SAVE_CURVE_AS, CEditQueue::OnXqButtonSaveCurveAsUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_LOAD_CURVE_FROM, CEditQueue::OnXqButtonLoadCurveFromClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_LOAD_CURVE_FROM, CEditQueue::OnXqButtonLoadCurveFromUpdate)
  EVT_BUTTON(ID_XQ_BUTTON_RESET_CURVE, CEditQueue::OnXqButtonResetCurveClick)
  EVT_UPDATE_UI(ID_XQ_BUTTON_RESET_CURVE, CEditQueue::OnXqButtonResetCurveUpdate)
  EVT_CHOICE(ID_XQ_CHOICE_CURVE_VALUEX, CEditQueue::OnXqChoiceCurveValueXSelected)
  EVT_TEXT(ID_XQ_TEXTCTRL_CURVE_VALUEY, CEditQueue::OnXqTextctrlCurveValueYUpdated)
  EVT_TEXT_ENTER(ID_XQ_TEXTCTRL_CURVE_VALUEY, CEditQueue::OnXqTextctrlCurveValueYEnter)
wxEND_EVENT_TABLE()
// clang-format on

CEditQueue::CEditQueue() { Init(); }

// Init must come first, since it would clear the members that Create fills. A constructor cannot
// return Create's result; a caller that needs to know whether the window was made uses the default
// constructor and calls Create itself.
CEditQueue::CEditQueue(wxWindow* parent, const TQueueEditorData& data, wxWindowID id,
                       const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style) {
  Init();
  Create(parent, data, id, caption, pos, size, style);
}

// Puts the working state back to nothing loaded. The raw pointers are merely dropped, not deleted:
// the queue list and the device descriptions belong to the application, the separation table to
// its grid and the controls to their parent windows.
void CEditQueue::Init() {
  // The form goes before the session it was made with. The destructor releases them in the same
  // order, because m_form is declared after m_session.
  m_form.reset();
  m_session.reset();
  m_queues = nullptr;
  m_mediaSizes.reset();
  m_mediaTypes.reset();
  m_devices = nullptr;
  m_separationTable = nullptr;
  m_bitmapPreview = nullptr;
  m_choiceCurveValueX = nullptr;
  m_textCurveValueY = nullptr;
  // Indexes 0 to 20 stand for the 21 input tones in steps of 5 percent, so index 4 is the 20
  // percent point.
  for (int i = 0; i < kCurvePoints; ++i) {
    m_curveChecks[i] = nullptr;
    m_curveSliders[i] = nullptr;
  }
}

// The order is fixed: keep the opener's data, check it, make the window, fill it with controls,
// then let InitDialogExtra finish the set-up. A false result means that none of the later steps
// ran.
bool CEditQueue::Create(wxWindow* parent, const TQueueEditorData& data, wxWindowID id,
                        const wxString& caption, const wxPoint& pos, const wxSize& size,
                        long style) {
  // The page builders receive only a parent window, so the opener's data must be in the members
  // before CreateControls runs. The two pointers are borrowed, so the device descriptions and the
  // queue list must outlive the dialog's use of them. After a refusal below, the members still
  // hold the values passed in.
  m_data = data;
  m_devices = data.devices;
  m_queues = data.queues;
  if (!m_devices || !m_devices->IsOk()) {
    // The dialog is not a window yet, so the message box is given no parent.
    wxMessageBox("Device description file is not found or corrupted.", "Edit Queue",
                 wxOK | wxCENTRE, nullptr);
    return false;
  }
  // A missing queue list ends without a message. Both refusals stand before wxDialog::Create, so
  // neither leaves a window to destroy.
  if (!m_queues) return false;

  // This call replaces the whole set of extra styles, so event blocking, which dialogs have by
  // default, must be named again. It stops unhandled command events from climbing on to the parent
  // window, where an equal id could set off an unrelated handler. The transient style keeps
  // wxWidgets from picking this dialog as the implicit parent of other windows.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_TRANSIENT);
  if (!wxDialog::Create(parent, id, caption.empty() ? _("Edit Queue") : caption, pos, size, style,
                        "dialog"))
    return false;
  CreateControls();
  // Centring after creation replaces the position given in pos; the size stays.
  Centre(wxBOTH);
  // Must stay below CreateControls, before which the control members are null.
  InitDialogExtra();
  return true;
}

// ---- controls ---------------------------------------------------------------------

void CEditQueue::CreateControls() {
  // The frame is built from the outside in. The splitter row has proportion 1 and takes all spare
  // height; the button row has 0 and keeps its own height. Validators and bindings come last
  // because they need pointers that the panel and page builders set.
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 1, wxEXPAND | wxALL, 5);
  m_splitter = new wxSplitterWindow(this, ID_XQ_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                                    wxSP_3DSASH | wxNO_BORDER, "splitter");
  // A minimum of 0 lets the user drag the sash to the edge and so close a pane altogether.
  m_splitter->SetMinimumPaneSize(0);
  row->Add(m_splitter, 1, wxEXPAND | wxALL, 5);

  // Both panes are created as children of the splitter, as SplitVertically requires.
  wxWindow* queuePanel = CreateQueuePanel(m_splitter);

  m_notebook = new wxNotebook(m_splitter, ID_XQ_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
  // A page must be a child of the notebook before it is added. The tabs appear in the order of
  // these calls; false requests no selection, yet the first page added to an empty notebook
  // becomes the current one.
  m_notebook->AddPage(CreateInkPage(m_notebook), _("Ink Settings"), false);
  m_notebook->AddPage(CreateLayoutPage(m_notebook), _("Layout"), false);
  m_notebook->AddPage(CreatePrintPage(m_notebook), _("Print Parameters"), false);
  m_notebook->AddPage(CreateCalibrationPage(m_notebook), _("Calibration"), false);
  // A positive sash position counts from the left: the queue panel starts 150 pixels wide and the
  // notebook gets the rest.
  m_splitter->SplitVertically(queuePanel, m_notebook, 150);

  // Four columns, with as many rows as the items need. The empty 4 by 4 item added first sits in
  // growable column 0 and takes all spare width, which pushes the three buttons in columns 1 to 3
  // to the right edge.
  auto* buttons = new wxFlexGridSizer(0, 4, 0, 0);
  buttons->AddGrowableCol(0);
  top->Add(buttons, 0, wxEXPAND | wxALL, 5);
  buttons->Add(4, 4, 0, wxALL, 5);
  // No members hold these three buttons; the event table reaches them by id, for clicks and for
  // updates.
  buttons->Add(new wxButton(this, ID_XQ_BUTTON_OK, _("OK")), 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, ID_XQ_BUTTON_APPLY, _("Save")), 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, ID_XQ_BUTTON_CANCEL, _("Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
  // Escape and the close box go the way of "Cancel", with its question.
  SetEscapeId(ID_XQ_BUTTON_CANCEL);

  // The number fields refuse characters that cannot be part of a number.
  const wxTextValidator numeric(wxFILTER_NUMERIC);
  // Each control keeps its own clone, so one local validator serves all five fields. It filters by
  // character and does not prove that the text is a number: a lone "-" passes, and
  // CheckTypedFields is what reports such a field before storing.
  m_comboFrequency->SetValidator(numeric);
  m_textMediaW->SetValidator(numeric);
  m_textMediaH->SetValidator(numeric);
  m_textOffsetW->SetValidator(numeric);
  m_textOffsetH->SetValidator(numeric);

  // Mouse events do not climb to parent windows as command events do, so the dialog's event table
  // would not see them. They are bound on the list box itself, with the dialog as the receiver.
  m_listQueues->Bind(wxEVT_LEFT_DOWN, &CEditQueue::OnLeftDown, this);
  m_listQueues->Bind(wxEVT_LEFT_UP, &CEditQueue::OnLeftUp, this);

  // Scroll-window events do not climb either, so they are bound on the page. CreateCalibrationPage
  // has to set the pointer first.
  m_pageCalibration->Bind(wxEVT_SCROLLWIN_LINEUP, &CEditQueue::OnScrollLineUp, this);
  m_pageCalibration->Bind(wxEVT_SCROLLWIN_LINEDOWN, &CEditQueue::OnScrollLineDown, this);
  m_pageCalibration->Bind(wxEVT_SCROLLWIN_PAGEUP, &CEditQueue::OnScrollPageUp, this);
  m_pageCalibration->Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CEditQueue::OnScrollPageDown, this);
  m_pageCalibration->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CEditQueue::OnScrollThumbRelease, this);
}

// Builds the left pane and sets the list and button members. The controls are children of the
// panel, so their command events pass through it and the splitter on their way to the dialog's
// event table.
wxWindow* CEditQueue::CreateQueuePanel(wxWindow* parent) {
  auto* panel = new wxPanel(parent, ID_XQ_PANEL_QUEUES, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL);
  // The box is a sibling of the controls it surrounds and is created before them to keep the
  // stacking order right; made later, it could cover them on some platforms.
  auto* box = new wxStaticBox(panel, wxID_ANY, _("Queues"));
  auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
  panel->SetSizer(sizer);

  // The height of 50 is only a starting size: with proportion 1 the list takes the height that the
  // four buttons below it leave over.
  m_listQueues = new wxListBox(panel, ID_XQ_LISTBOX_QUEUES, wxDefaultPosition, wxSize(-1, 50), 0,
                               nullptr, wxLB_SINGLE | wxLB_ALWAYS_SB);
  sizer->Add(m_listQueues, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  m_buttonQueueAdd = new wxButton(panel, ID_XQ_BUTTON_QUEUE_ADD, _("New"));
  sizer->Add(m_buttonQueueAdd, 0, wxEXPAND | wxALL, 5);
  m_buttonQueueDup = new wxButton(panel, ID_XQ_BUTTON_QUEUE_DUP, _("Save As..."));
  sizer->Add(m_buttonQueueDup, 0, wxEXPAND | wxALL, 5);
  // Unlike its neighbours, this button is not kept in a member; other code has to find it by its
  // id.
  sizer->Add(new wxButton(panel, ID_XQ_BUTTON_QUEUE_REN, _("Rename")), 0, wxEXPAND | wxALL, 5);
  m_buttonQueueRem = new wxButton(panel, ID_XQ_BUTTON_QUEUE_REM, _("Delete"));
  sizer->Add(m_buttonQueueRem, 0, wxEXPAND | wxALL, 5);
  return panel;
}

// ---- resources and pass-through handlers -------------------------------------------

wxBitmap CEditQueue::GetBitmapResource(const wxString& name) { return twBitmapForImageName(name); }

// The name is ignored and every request gets the empty icon, for which IsOk() is false.
wxIcon CEditQueue::GetIconResource(const wxString& /*name*/) { return wxNullIcon; }

// Call this before the reader behind the choice is destroyed; otherwise the items would keep
// pointers to freed entries and ReaderEntryAt would hand them out. The items and their texts stay:
// after a call on a choice of three, all three are still listed, but ReaderEntryAt gives null for
// each.
void CEditQueue::DetachReaderItems(wxChoice* choice) {
  // Untyped data are plain pointers that the control does not delete, so overwriting them frees
  // nothing. A choice that carries no such data has nothing to detach and is left as it is.
  if (!choice || !choice->HasClientUntypedData()) return;
  for (unsigned i = 0; i < choice->GetCount(); ++i) choice->SetClientData(i, nullptr);
}

// The result is borrowed from the reader, and the caller must cast it to the entry type that was
// stored with this choice. Null has to be expected, also for a valid item whose entry has been
// detached.
void* CEditQueue::ReaderEntryAt(const wxChoice* choice, int item) {
  // A selection of wxNOT_FOUND is -1 and is refused before the conversion to unsigned. With three
  // items, 0 to 2 pass and 3 is refused. The data check comes before GetClientData, which may only
  // be used on a choice holding untyped data.
  if (!choice || item < 0 || unsigned(item) >= choice->GetCount() || !choice->HasClientUntypedData())
    return nullptr;
  return choice->GetClientData(unsigned(item));
}

// A double click has no action of its own; Skip lets the search for a handler go on.
void CEditQueue::OnXqListboxDoubleClicked(wxCommandEvent& event) { event.Skip(); }
void CEditQueue::OnXqNotebookPageChanged(wxBookCtrlEvent& event) { event.Skip(); }
// Skip is essential here: without it the list box could lose its normal response to the press,
// such as taking the focus and selecting the item.
void CEditQueue::OnLeftDown(wxMouseEvent& event) { event.Skip(); }
void CEditQueue::OnLeftUp(wxMouseEvent& event) { event.Skip(); }
