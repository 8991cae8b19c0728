/*
 * Shows the printer list and turns the user's input into calls on m_logic, which does the adding,
 * deleting and folder naming. Create builds the controls and then applies the stored window
 * geometry; the destructor stores it again. Add and Delete both hand their outcome to ShowOutcome
 * and then reload the list through RefreshPrintersList. The Close button, Escape and the window's
 * close box all end in OnXhButtonCloseClick, which saves the folder history and closes the logic
 * once. m_logic has to exist before Create runs, because CreateControls already reads from it.
 */
#include "PrinterManDialog.h"

#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppSettings.h"
#include "NameTables.h"
#include "SpoolManager.h"

// Creation by class name uses the default constructor, which builds no controls; Create has to
// follow before the window can be used.
wxIMPLEMENT_DYNAMIC_CLASS(CPrinterManDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CPrinterManDialog, wxDialog)
  EVT_CLOSE(CPrinterManDialog::OnCloseWindow)
  EVT_BUTTON(ID_XH_BUTTON_ADD, CPrinterManDialog::OnXhButtonAddClick)
  EVT_UPDATE_UI(ID_XH_BUTTON_ADD, CPrinterManDialog::OnXhButtonAddUpdate)
  EVT_TEXT(ID_XH_TEXTCTRL_NAME, CPrinterManDialog::OnXhTextctrlNameUpdated)
  EVT_CHOICE(ID_XH_CHOICE_QUEUE, CPrinterManDialog::OnXhChoiceQueueSelected)
  EVT_CHOICE(ID_XH_CHOICE_MODEL, CPrinterManDialog::OnXhChoiceModelSelected)
  EVT_COMBOBOX(ID_XH_COMBOBOX_FOLDER, CPrinterManDialog::OnXhComboboxFolderSelected)
  EVT_TEXT(ID_XH_COMBOBOX_FOLDER, CPrinterManDialog::OnXhComboboxFolderUpdated)
  EVT_BUTTON(ID_XH_BUTTON_BROWSE, CPrinterManDialog::OnXhButtonBrowseClick)
  EVT_UPDATE_UI(ID_XH_BUTTON_BROWSE, CPrinterManDialog::OnXhButtonBrowseUpdate)
  EVT_BUTTON(ID_XH_BUTTON_DELETE, CPrinterManDialog::OnXhButtonDeleteClick)
  EVT_UPDATE_UI(ID_XH_BUTTON_DELETE, CPrinterManDialog::OnXhButtonDeleteUpdate)
  EVT_BUTTON(ID_XH_BUTTON_CLOSE, CPrinterManDialog::OnXhButtonCloseClick)
wxEND_EVENT_TABLE()

namespace {

// The leading slash makes the keys absolute, so they do not depend on the current path of the
// settings object. ColumnKey(2) gives "/PrinterManager/ColumnWidth2".
const char* const kGroup = "/PrinterManager/";
const int kDefaultColumnWidths[4] = {100, 100, 100, 250};

wxString Key(const char* name) { return wxString(kGroup) + name; }
wxString ColumnKey(int column) { return wxString::Format("%s%d", Key("ColumnWidth"), column); }

}  // namespace

CPrinterManDialog::CPrinterManDialog()
    : m_logic(std::make_unique<CPrinterManLogic>(PrinterManData(), varnix::GetPrivilegedLauncher())) {}

CPrinterManDialog::CPrinterManDialog(wxWindow* parent, const PrinterManData& data,
                                     varnix::PrivilegedLauncher& launcher, wxWindowID id,
                                     const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
    : m_logic(std::make_unique<CPrinterManLogic>(data, launcher)) {
  // The logic is made in the initializer list, ahead of this call, since filling the controls
  // needs its data, history and printers.
  Create(parent, id, caption, pos, size, style);
  // The watchers would take jobs from folders whose printers are changing.
  if (data.spools) data.spools->ActionPause();
}

// The child controls still exist at this point, as the base class destroys them later, so the
// column widths can still be read.
CPrinterManDialog::~CPrinterManDialog() { SaveGeometry(); }

bool CPrinterManDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                               const wxPoint& pos, const wxSize& size, long style) {
  // Stops command events of the controls from travelling on to the parent window, where a handler
  // could react to the same ids.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  // The stored geometry is applied last and so overrides the pos and size arguments as well as the
  // centring. With no stored values the window opens at 100, 100 and is 600 by 450.
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  const int x = config->ReadLong(Key("PositionX"), 100);
  const int y = config->ReadLong(Key("PositionY"), 100);
  const int width = config->ReadLong(Key("Width"), 600);
  const int height = config->ReadLong(Key("Height"), 450);
  SetSize(width, height);
  Move(x, y);
  return true;
}

void CPrinterManDialog::CreateControls() {
  auto* top = new wxFlexGridSizer(3, 1, 0, 0);
  top->AddGrowableCol(0);
  // Row 1 holds the group with the printer list, so extra height goes to the list while the input
  // fields keep theirs.
  top->AddGrowableRow(1);
  SetSizer(top);

  m_addGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Add new Varnix RIP printer")),
                                    wxHORIZONTAL);
  top->Add(m_addGroup, 0, wxGROW | wxALL, 5);
  auto* addGrid = new wxFlexGridSizer(4, 3, 0, 0);
  addGrid->AddGrowableCol(1);
  m_addGroup->Add(addGrid, 1, wxGROW | wxALL, 5);

  m_nameLabel = new wxStaticText(this, wxID_STATIC, _("Set new printer name:"));
  addGrid->Add(m_nameLabel, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_name = new wxTextCtrl(this, ID_XH_TEXTCTRL_NAME);
  // Limits what the user can type; text set by the program is not cut to this length.
  m_name->SetMaxLength(kNameLength);
  addGrid->Add(m_name, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  addGrid->Add(new wxButton(this, ID_XH_BUTTON_ADD, _("Add")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  addGrid->Add(new wxStaticText(this, wxID_STATIC, _("Select RIP queue:")), 0,
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_queue = new wxChoice(this, ID_XH_CHOICE_QUEUE);
  addGrid->Add(m_queue, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The grid has three columns and this row has no button. The spacer fills the third cell;
  // without it the next label would move up into this row.
  addGrid->Add(5, 5, 0, wxALL, 5);

  addGrid->Add(new wxStaticText(this, wxID_STATIC, _("Select printer model:")), 0,
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_model = new wxChoice(this, ID_XH_CHOICE_MODEL);
  addGrid->Add(m_model, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  addGrid->Add(5, 5, 0, wxALL, 5);

  addGrid->Add(new wxStaticText(this, wxID_STATIC, _("Select queue folder:")), 0,
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Without the read-only style the user can type a folder as well as pick one from the history.
  m_folder = new wxComboBox(this, ID_XH_COMBOBOX_FOLDER, wxEmptyString, wxDefaultPosition,
                            wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
  addGrid->Add(m_folder, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  addGrid->Add(new wxButton(this, ID_XH_BUTTON_BROWSE, _("Browse")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);

  m_printersGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Varnix RIP printers")),
                                         wxHORIZONTAL);
  top->Add(m_printersGroup, 1, wxGROW | wxALL, 5);
  auto* listGrid = new wxFlexGridSizer(2, 2, 0, 0);
  listGrid->AddGrowableCol(0);
  listGrid->AddGrowableRow(1);
  m_printersGroup->Add(listGrid, 1, wxGROW | wxALL, 5);
  m_printersLabel = new wxStaticText(this, wxID_STATIC, _("Created printers:"));
  listGrid->Add(m_printersLabel, 0, wxALIGN_LEFT | wxALL, 5);
  // Fills the cell beside the label, so that the list and its buttons land together in row 1, the
  // row that grows.
  listGrid->Add(5, 5, 0, wxALL, 5);
  m_printers = new wxListCtrl(this, ID_XH_LISTCTRL_PRINTERS, wxDefaultPosition, wxSize(200, 100),
                              wxLC_REPORT | wxLC_SINGLE_SEL);
  listGrid->Add(m_printers, 1, wxGROW | wxALL, 5);
  auto* listButtons = new wxBoxSizer(wxVERTICAL);
  listGrid->Add(listButtons, 0, wxALIGN_TOP | wxALL, 0);
  auto* deleteButton = new wxButton(this, ID_XH_BUTTON_DELETE, _("Delete"));
  if (ShowToolTips()) deleteButton->SetToolTip(_("Delete selected item"));
  listButtons->Add(deleteButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  auto* closeRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(closeRow, 0, wxALIGN_RIGHT | wxALL, 5);
  auto* closeButton = new wxButton(this, ID_XH_BUTTON_CLOSE, _("Close"));
  closeButton->SetDefault();
  // Escape closes, as in the other dialogs; Close is what ends this one.
  SetEscapeId(ID_XH_BUTTON_CLOSE);
  closeRow->Add(closeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // The list's column titles in the program's language, as every other
  // title of the dialog.
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  // The titles must keep the order in which RefreshPrintersList fills the cells: name, model,
  // queue, folder. The columns also have to be there before the first refresh, which writes to
  // columns 1 to 3.
  for (int column = 0; column < 4; ++column)
    m_printers->InsertColumn(column, wxGetTranslation(pchPrintersManListColNames[column]), wxLIST_FORMAT_LEFT,
                             config->ReadLong(ColumnKey(column), kDefaultColumnWidths[column]));
  RefreshPrintersList();

  const PrinterManData& data = m_logic->Data();
  for (const wxString& queue : data.queueNames) m_queue->Append(queue);
  // A current queue that is not among the names leaves the choice without a selection, and Add
  // then passes an empty queue name.
  if (!data.currentQueue.empty()) m_queue->SetStringSelection(data.currentQueue);

  m_logic->SetHistory(CPrinterManLogic::ReadHistorySetting());
  // The entries are replaced before the text is set, so that replacing them cannot disturb the
  // text. The empty first argument asks for a folder without regard to an earlier one.
  m_folder->Set(m_logic->History());
  m_folder->SetValue(m_logic->FolderForName(wxString(), m_name->GetValue()));

  // Add receives the position of the chosen entry, not its text, and InitialModelIndex answers
  // with a position too. Reordering these lines would change which model a printer gets.
  m_model->Append(_("Varnix 100"));
  m_model->Append(_("Varnix 100i"));
  m_model->Append(_("Varnix 200"));
  m_model->SetSelection(m_logic->InitialModelIndex());
}

void CPrinterManDialog::RefreshPrintersList() {
  // The rows go first because their item data are indexes into the vector that Refresh is about to
  // renew.
  m_printers->DeleteAllItems();
  m_logic->Refresh();
  const std::vector<PrinterInfo>& printers = m_logic->Printers();
  for (size_t i = 0; i < printers.size(); ++i) {
    const PrinterInfo& printer = printers[i];
    const long row = m_printers->InsertItem(static_cast<long>(i), wxString::FromUTF8(printer.name));
    m_printers->SetItem(row, 1, CPrinterManLogic::ModelText(printer.model));
    m_printers->SetItem(row, 2, wxString::FromUTF8(printer.queue));
    m_printers->SetItem(row, 3, wxString::FromUTF8(printer.folder));
    // Ties the row to its place in Printers(); OnXhButtonDeleteClick reads it back to learn which
    // printer is meant.
    m_printers->SetItemData(row, static_cast<long>(i));
  }
}

wxBitmap CPrinterManDialog::GetBitmapResource(const wxString&) { return wxNullBitmap; }
wxIcon CPrinterManDialog::GetIconResource(const wxString&) { return wxNullIcon; }
bool CPrinterManDialog::ShowToolTips() { return true; }

// An outcome without a message shows nothing. Every kind other than kDone gets the error icon.
void CPrinterManDialog::ShowOutcome(const PrinterManOutcome& outcome, const wxString& caption) {
  if (outcome.message.empty()) return;
  const long icon = outcome.kind == PrinterManOutcome::Kind::kDone ? wxICON_INFORMATION : wxICON_ERROR;
  wxMessageBox(outcome.message, caption, wxOK | icon, this);
}

void CPrinterManDialog::OnXhButtonAddClick(wxCommandEvent&) {
  const int model = m_model->GetSelection();
  SetNewPrinterAlias(m_name->GetValue());
  SetNewQueueName(m_queue->GetStringSelection());
  SetNewFolder(m_folder->GetValue());
  // With no model selected GetSelection gives -1, which is passed on as 0, the first entry.
  const PrinterManOutcome outcome =
      m_logic->Add(m_newPrinterAlias, model < 0 ? 0 : model, m_newQueueName, m_newFolder);
  ShowOutcome(outcome, _("Add Printer"));
  // On failure the fields keep what was entered, so the user can correct it and press Add again.
  if (outcome.kind != PrinterManOutcome::Kind::kDone) return;
  RefreshPrintersList();
  // ChangeValue sends no text event, so OnXhTextctrlNameUpdated does not run and the folder has to
  // be renewed separately below.
  m_name->ChangeValue(wxEmptyString);
  SetNewPrinterAlias(wxEmptyString);
  // The folder is the new printer's now: the next name gets a proposal.
  m_folder->ChangeValue(m_logic->FolderForName(wxString(), wxString()));
}

// Runs repeatedly while the program is idle, so the button follows the name field without further
// calls. The pointer test covers an event that comes before the field is made.
void CPrinterManDialog::OnXhButtonAddUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_name && !m_name->GetValue().empty());
}

// The folder is named after the printer, not its queue: a queue may have
// several printers, each with a folder of its own.
void CPrinterManDialog::OnXhChoiceQueueSelected(wxCommandEvent& event) { event.Skip(); }

void CPrinterManDialog::OnXhTextctrlNameUpdated(wxCommandEvent&) {
  if (!m_folder) return;  // still being built
  // The folder now in the field goes along with the name, unlike the calls that start afresh with
  // an empty one. ChangeValue keeps this update from raising a text event of its own.
  m_folder->ChangeValue(m_logic->FolderForName(m_folder->GetValue(), m_name->GetValue()));
}

// Nothing is stored when a choice or the folder changes: OnXhButtonAddClick reads the controls at
// the moment Add is pressed.
void CPrinterManDialog::OnXhChoiceModelSelected(wxCommandEvent& event) { event.Skip(); }
void CPrinterManDialog::OnXhComboboxFolderSelected(wxCommandEvent& event) { event.Skip(); }
void CPrinterManDialog::OnXhComboboxFolderUpdated(wxCommandEvent& event) { event.Skip(); }

wxString CPrinterManDialog::AskForFolder(const wxString& start) {
  wxDirDialog dialog(this, _("Please select the printer folder"), start);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void CPrinterManDialog::OnXhButtonBrowseClick(wxCommandEvent&) {
  const wxString chosen = AskForFolder(m_folder->GetValue());
  if (chosen.empty()) return;
  // An empty answer leaves the field and its list untouched. Otherwise the history is read again
  // after the call, so that a change made to it there shows in the list.
  const wxString folder = m_logic->BrowsedFolder(chosen);
  if (folder.empty()) return;
  m_folder->Set(m_logic->History());
  m_folder->SetValue(folder);
}

void CPrinterManDialog::OnXhButtonBrowseUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CPrinterManDialog::OnXhButtonDeleteClick(wxCommandEvent&) {
  // The search starts before the first row and gives -1 when no row is selected. The list allows a
  // single selection, so one result is enough.
  const long row = m_printers->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  const size_t index = static_cast<size_t>(m_printers->GetItemData(row));
  // Guards the vector access below against an index that no longer fits the logic's list.
  if (index >= m_logic->Printers().size()) return;
  const wxString name = wxString::FromUTF8(m_logic->Printers()[index].name);
  if (wxMessageBox(wxString::Format(_("Delete printer <%s>?"), name), _("Delete Printer"),
                   wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
    return;
  const PrinterManOutcome outcome = m_logic->Delete(name);
  ShowOutcome(outcome, _("Delete Printer"));
  // A tool that failed may have removed the printer all the same.
  if (outcome.kind == PrinterManOutcome::Kind::kDone || outcome.kind == PrinterManOutcome::Kind::kFailed)
    RefreshPrintersList();
}

void CPrinterManDialog::OnXhButtonDeleteUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_printers && m_printers->GetSelectedItemCount() > 0);
}

// m_closed makes the saving and the logic's Close happen once, even if several close requests
// arrive.
void CPrinterManDialog::OnXhButtonCloseClick(wxCommandEvent&) {
  if (!m_closed) {
    m_closed = true;
    // These are the entries of the drop-down list; a path that was merely typed into the field is
    // not among them.
    CPrinterManLogic::WriteHistorySetting(m_folder->GetStrings());
    m_logic->Close();
  }
  // EndModal may be called only on a dialog that is being shown modally.
  if (IsModal()) EndModal(wxID_CLOSE);
}

// The event is made just to satisfy the handler's signature; its content is not read.
void CPrinterManDialog::OnCloseWindow(wxCloseEvent&) {
  wxCommandEvent close;
  OnXhButtonCloseClick(close);
}

void CPrinterManDialog::SaveGeometry() {
  if (!m_printers) return;  // never built
  std::unique_ptr<wxFileConfig> config = OpenSettingsFile();
  const wxPoint position = GetPosition();
  const wxSize size = GetSize();
  config->Write(Key("PositionX"), position.x);
  config->Write(Key("PositionY"), position.y);
  config->Write(Key("Width"), size.x);
  config->Write(Key("Height"), size.y);
  for (int column = 0; column < 4; ++column)
    config->Write(ColumnKey(column), m_printers->GetColumnWidth(column));
  // Writes the values to the file now, not when the settings object is destroyed.
  config->Flush();
}
