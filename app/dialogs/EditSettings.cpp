/*
 * Runs the dialog for the program's settings: jobs folder, log file and its size limit, measure
 * unit and language. Create makes a CSettingsForm from the caller's settings, builds the controls
 * and loads them from the form's initial entries. The edit handlers do little more than set
 * m_modified, which enables OK; the log size is also kept as a number in m_logSizeKb, apart from
 * the control. OnOkClick gathers the entries and hands them to the form, which either refuses them
 * with a message, leaving the dialog open, or accepts them. A changed language then leads to the
 * question whether to quit at once.
 */
#include "EditSettings.h"

#include <algorithm>
#include <cstdint>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "AppSettings.h"
#include "ButtonLabels.h"
#include "CTarnBox.h"
#include "ImageNames.h"
#include "PathNames.h"
#include "SettingsForm.h"
#include "TypedSpin.h"

// Creating an object by class name needs the default constructor below. Such an object has no
// window, form or controls until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(CEditSettings, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CEditSettings, wxDialog)
  EVT_CLOSE(CEditSettings::OnCloseWindow)
  EVT_TEXT(ID_XS_COMBOBOX_TEMP, CEditSettings::OnXsComboboxTempUpdated)
  EVT_BUTTON(ID_XS_BUTTON_BROWSE_TEMP, CEditSettings::OnXsButtonBrowseTempClick)
  EVT_UPDATE_UI(ID_XS_BUTTON_BROWSE_TEMP, CEditSettings::OnXsButtonBrowseTempUpdate)
  EVT_TEXT(ID_XS_COMBOBOX_LOG, CEditSettings::OnXsComboboxLogUpdated)
  EVT_BUTTON(ID_XS_BUTTON_BROWSE_LOG, CEditSettings::OnXsButtonBrowseLogClick)
  EVT_UPDATE_UI(ID_XS_BUTTON_BROWSE_LOG, CEditSettings::OnXsButtonBrowseLogUpdate)
  EVT_SPINCTRL(ID_XS_SPINCTRL_LOGSIZE, CEditSettings::OnXsSpinctrlLogSizeUpdated)
  EVT_SPIN_UP(ID_XS_SPINCTRL_LOGSIZE, CEditSettings::OnXsSpinctrlLogSizeUp)
  EVT_SPIN_DOWN(ID_XS_SPINCTRL_LOGSIZE, CEditSettings::OnXsSpinctrlLogSizeDown)
  EVT_TEXT(ID_XS_SPINCTRL_LOGSIZE, CEditSettings::OnXsSpinctrlLogSizeTextUpdated)
  EVT_UPDATE_UI(ID_XS_SPINCTRL_LOGSIZE, CEditSettings::OnXsSpinctrlLogSizeUpdate)
  EVT_CHOICE(ID_XS_CHOICE_UNITS, CEditSettings::OnXsChoiceUnitsSelected)
  EVT_UPDATE_UI(ID_XS_CHOICE_UNITS, CEditSettings::OnXsChoiceUnitsUpdate)
  EVT_CHOICE(ID_XS_CHOICE_LANG, CEditSettings::OnXsChoiceLangSelected)
  EVT_UPDATE_UI(ID_XS_CHOICE_LANG, CEditSettings::OnXsChoiceLangUpdate)
  EVT_CHOICE(ID_XS_CHOICE_THEME, CEditSettings::OnXsChoiceSelected)
  EVT_UPDATE_UI(ID_XS_CHOICE_THEME, CEditSettings::OnXsChoiceUpdate)
  EVT_BUTTON(wxID_OK, CEditSettings::OnOkClick)
  EVT_UPDATE_UI(wxID_OK, CEditSettings::OnOkUpdate)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
const char* const kIconName = "Images/Main/settings16.png";
}  // namespace

CEditSettings::CEditSettings() = default;

CEditSettings::CEditSettings(wxWindow* parent, const TSettingsDialogData& data, wxWindowID id,
                             const wxString& caption, const wxPoint& pos, const wxSize& size,
                             long style) {
  Create(parent, data, id, caption, pos, size, style);
}

// Defaulted here and not in the class, where CSettingsForm is known in full, as destroying m_form
// requires.
CEditSettings::~CEditSettings() = default;

// The form has to exist before LoadValues and FillLanguages, which read from it, and the controls
// before both. data.settings must not be null, since it is dereferenced at once.
bool CEditSettings::Create(wxWindow* parent, const TSettingsDialogData& data, wxWindowID id,
                           const wxString& caption, const wxPoint& pos, const wxSize& size,
                           long style) {
  m_data = data;
  m_form = std::make_unique<CSettingsForm>(*m_data.settings, wxLocale::GetSystemLanguage());
  // Cleared before the window is created, so that no control pointer is left undefined while
  // CreateControls has yet to set it.
  m_jobsFolder = m_logFile = nullptr;
  m_logSize = nullptr;
  m_units = m_language = m_theme = nullptr;
  m_modified = false;

  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  SetIcon(GetIconResource(kIconName));
  // Fits the window to its contents and makes that its smallest size. Centring comes afterwards
  // because it needs the final size.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);

  LoadValues();
  FillLanguages();
  // Loading may raise edit events; they are not the user's.
  m_modified = false;
  return true;
}

// Builds the window from top to bottom: two path groups, units and interface side by side, and the
// buttons. The dialog is the parent of every control and owns the top sizer, so nothing made here
// is deleted by hand.
void CEditSettings::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  wxSizer* jobsGrid = AddPathGroup(top, wxID_ANY, _("Intermediate files"));
  m_jobsFolder = AddPathRow(jobsGrid, ID_XS_STATIC_TEMP, _("Jobs folder:"), ID_XS_COMBOBOX_TEMP,
                            wxDefaultSize, ID_XS_BUTTON_BROWSE_TEMP);

  wxSizer* logGrid = AddPathGroup(top, ID_XS_STATICBOX_LOG, _("Log file"));
  m_logFile = AddPathRow(logGrid, ID_XS_STATIC_LOG, _("Log filename:"), ID_XS_COMBOBOX_LOG,
                         wxSize(200, -1), ID_XS_BUTTON_BROWSE_LOG);
  logGrid->Add(new wxStaticText(this, ID_XS_STATIC_LOGSIZE, _("Max log file size (kB):")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The control itself limits the arrows to 0 up to kMaxLogSizeKb. Typed text is checked
  // separately, in the text handler and again on OK.
  m_logSize = new wxSpinCtrl(this, ID_XS_SPINCTRL_LOGSIZE, wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, wxSP_ARROW_KEYS, 0, CSettingsForm::kMaxLogSizeKb, 0);
  // 100 pixels wide, unless the platform's arrows need more room.
  m_logSize->SetInitialSize(wxSize(std::max(100, m_logSize->GetBestSize().x), -1));
  logGrid->Add(m_logSize, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* lower = new wxFlexGridSizer(0, 2, 0, 0);
  lower->AddGrowableCol(0);
  lower->AddGrowableCol(1);
  top->Add(lower, 0, wxGROW | wxALL, 5);

  auto* unitsGroup =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Units")), wxHORIZONTAL);
  lower->Add(unitsGroup, 1, wxGROW | wxALL, 5);
  unitsGroup->Add(new wxStaticText(this, wxID_STATIC, _("Measure units:")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The unit's symbol as it is written, in every language.
  const wxString units[] = {_("Inch"), _("mm")};
  // The order of the items carries meaning: the position, 0 for inches and 1 for millimetres, is
  // what passes to and from the form as unitsItem. A new unit must not shift these two.
  m_units = new wxChoice(this, ID_XS_CHOICE_UNITS, wxDefaultPosition, wxDefaultSize, 2, units);
  unitsGroup->Add(m_units, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* interfaceGroup = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, _("Program interface")), wxVERTICAL);
  lower->Add(interfaceGroup, 1, wxGROW | wxALL, 5);
  auto* interfaceGrid = new wxFlexGridSizer(0, 2, 0, 0);
  interfaceGrid->AddGrowableCol(1);
  interfaceGroup->Add(interfaceGrid, 0, wxGROW | wxALL, 0);
  interfaceGrid->Add(new wxStaticText(this, wxID_STATIC, _("Language:")), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_language = new wxChoice(this, ID_XS_CHOICE_LANG);
  interfaceGrid->Add(m_language, 1, wxGROW | wxALL, 5);
  interfaceGrid->Add(new wxStaticText(this, wxID_STATIC, _("Theme:")), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString themes[] = {_("default-theme")};
  m_theme = new wxChoice(this, ID_XS_CHOICE_THEME, wxDefaultPosition, wxDefaultSize, 1, themes);
  m_theme->SetSelection(0);
  interfaceGrid->Add(m_theme, 1, wxGROW | wxALL, 5);

  auto* buttons = new wxStdDialogButtonSizer;
  // The sizer recognises the buttons by their ids and puts them in the platform's usual order when
  // Realize is called, so Realize must follow the last AddButton. Cancel has no entry in the event
  // table; wxDialog's own handling of wxID_CANCEL closes the window.
  buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
  buttons->Realize();
  ShowPlainButtonLabels(this);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// A group box across the dialog holding a grid of path rows.
wxSizer* CEditSettings::AddPathGroup(wxSizer* top, int boxId, const wxString& label) {
  auto* group = new wxStaticBoxSizer(new wxStaticBox(this, boxId, label), wxVERTICAL);
  top->Add(group, 0, wxGROW | wxALL, 5);
  // Three columns, to match the three cells that AddPathRow adds; the middle one takes the spare
  // width. The row for the log size fills only two cells, which works because it is the last row
  // of its grid.
  auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
  grid->AddGrowableCol(1);
  group->Add(grid, 0, wxGROW | wxALL, 5);
  return grid;
}

// A label, a path field that takes the spare width (an editable combo box
// whose list stays empty) and its Browse button.
wxComboBox* CEditSettings::AddPathRow(wxSizer* grid, int labelId, const wxString& label,
                                      int fieldId, const wxSize& fieldSize, int buttonId) {
  // The three cells must be added in this order and number, since the grid places them by
  // counting; one cell more or less would shift each row that follows.
  grid->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* field = new wxComboBox(this, fieldId, wxEmptyString, wxDefaultPosition, fieldSize, 0,
                               nullptr, wxCB_DROPDOWN);
  grid->Add(field, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new wxButton(this, buttonId, _("Browse")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  return field;
}

// Shows the form's initial entries. ChangeValue sets the two paths without raising a text event,
// where SetValue would look like an edit by the user.
void CEditSettings::LoadValues() {
  const TSettingsEntries& initial = m_form->Initial();
  m_jobsFolder->ChangeValue(initial.jobsFolder);
  m_logFile->ChangeValue(initial.logFilename);
  m_logSize->SetValue(initial.logSizeKb);
  // Kept in step with the control from the start, so that OK stores the loaded size when the user
  // never touches the field.
  m_logSizeKb = initial.logSizeKb;
  m_units->SetSelection(initial.unitsItem);
}

// Fills the choice in the order of the form's items, because the position selected here and read
// back on OK is an index into that list. The language id travels as client data: it is a number
// cast to a pointer and must never be dereferenced.
void CEditSettings::FillLanguages() {
  m_language->Clear();
  for (const TLanguageItem& item : m_form->Languages().Items())
    m_language->Append(item.name, reinterpret_cast<void*>(static_cast<intptr_t>(item.id)));
  m_language->SetSelection(m_form->Initial().languageItem);
}

wxBitmap CEditSettings::GetBitmapResource(const wxString& name) {
  return twBitmapForImageName(name);
}

// Looks the image up by name first. Only for the dialog's own icon is there a second attempt,
// which loads the PNG file from that path relative to the working directory. If nothing can be
// loaded, an empty icon is returned.
wxIcon CEditSettings::GetIconResource(const wxString& name) {
  wxIcon icon;
  const wxBitmap bitmap = GetBitmapResource(name);
  if (bitmap.IsOk()) {
    icon.CopyFromBitmap(bitmap);
  } else if (name == kIconName) {
    // Silences wxWidgets' log until the end of this block, so that a missing icon file does not
    // bring up an error message.
    wxLogNull quiet;
    const wxImage image(name, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) icon.CopyFromBitmap(wxBitmap(image));
  }
  return icon;
}

bool CEditSettings::ShowToolTips() { return true; }

// ---- edits ----------------------------------------------------------------------

void CEditSettings::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

void CEditSettings::OnXsComboboxTempUpdated(wxCommandEvent& /*event*/) { m_modified = true; }

void CEditSettings::OnXsButtonBrowseTempClick(wxCommandEvent& /*event*/) {
  wxDirDialog chooser(this, _("Please select the temporary folder"), m_jobsFolder->GetValue());
  if (chooser.ShowModal() != wxID_OK) return;
  const wxString folder = chooser.GetPath();
  // A path that is not an existing folder is dropped without a message, and the field keeps its
  // old text.
  if (!wxFileName::DirExists(folder)) return;
  m_jobsFolder->SetValue(WithSeparator(folder));
  m_modified = true;
}

void CEditSettings::OnXsButtonBrowseTempUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CEditSettings::OnXsComboboxLogUpdated(wxCommandEvent& /*event*/) { m_modified = true; }

void CEditSettings::OnXsButtonBrowseLogClick(wxCommandEvent& /*event*/) {
  // Split into folder and file name so that the chooser opens where the current log file is, with
  // its name filled in.
  const wxFileName current(m_logFile->GetValue());
  const wxString title = _("Please select the log file");
  // The overwrite question is the program's own: the chooser's makes
  // Replace its default button, and a log file that has grown past its
  // size limit is written anew.
  wxFileDialog chooser(this, title, current.GetPath(), current.GetFullName(), "*.log", wxFD_SAVE);
  if (chooser.ShowModal() != wxID_OK || chooser.GetPath().empty()) return;
  const wxString path = chooser.GetPath();
  // Only an existing file needs the question. No is the default, and any answer but Yes leaves the
  // field as it was. Choosing a file here changes only the text of the field; the file itself is
  // not touched.
  if (wxFileName::Exists(path) &&
      wxMessageBox(wxString::Format(_("The file <%s> already exists.\nDo you want to replace it?"),
                                    path),
                   title, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
    return;
  m_logFile->SetValue(path);
  m_modified = true;
}

void CEditSettings::OnXsButtonBrowseLogUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// The number comes with the event, already within the control's range, so it needs no check,
// unlike text typed into the field.
void CEditSettings::OnXsSpinctrlLogSizeUpdated(wxSpinEvent& event) {
  m_logSizeKb = event.GetPosition();
  m_modified = true;
}
void CEditSettings::OnXsSpinctrlLogSizeUp(wxSpinEvent& event) { event.Skip(); }
void CEditSettings::OnXsSpinctrlLogSizeDown(wxSpinEvent& event) { event.Skip(); }
// A typed size outside the range is refused where it is typed.
void CEditSettings::OnXsSpinctrlLogSizeTextUpdated(wxCommandEvent& /*event*/) {
  m_modified = true;
  // When the typed text yields no number, m_logSizeKb keeps the last accepted one. The field and
  // the member can therefore differ for a while, which is why OnOkClick checks the field again.
  if (const auto typed =
          ReadTypedSpin(*m_logSize, m_logSizeKb, LogSizeRefusal(), _("Varnix RIP"), this))
    m_logSizeKb = *typed;
}

// Returned with both %d still in place for the ends of the range, so a translation must keep the
// two of them. The typing handler and OK share this text and refuse a size in the same words.
wxString CEditSettings::LogSizeRefusal() {
  return _("Max log file size must be a whole number between %d and %d kB.");
}
void CEditSettings::OnXsSpinctrlLogSizeUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// A choice only marks the dialog as modified; its position is read when OK is clicked.
void CEditSettings::OnXsChoiceUnitsSelected(wxCommandEvent& /*event*/) { m_modified = true; }
void CEditSettings::OnXsChoiceUnitsUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CEditSettings::OnXsChoiceLangSelected(wxCommandEvent& /*event*/) { m_modified = true; }
void CEditSettings::OnXsChoiceLangUpdate(wxUpdateUIEvent& event) { event.Enable(true); }

// The theme choice holds the one theme there is.
void CEditSettings::OnXsChoiceSelected(wxCommandEvent& /*event*/) {}
void CEditSettings::OnXsChoiceUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- OK -------------------------------------------------------------------------

void CEditSettings::OnOkUpdate(wxUpdateUIEvent& event) { event.Enable(m_modified); }

// Nothing reaches the form until the size field has passed its check, and the dialog closes only
// after the form has accepted the entries. Both refusals return early and leave every field as the
// user typed it.
void CEditSettings::OnOkClick(wxCommandEvent& /*event*/) {
  // A size field left without a number stores nothing that it shows.
  const wxString sizeRefusal = CheckTypedSpin(*m_logSize, LogSizeRefusal());
  if (!sizeRefusal.empty()) {
    wxMessageBox(sizeRefusal, _("Varnix RIP"), wxOK | wxICON_ERROR, this);
    return;
  }
  TSettingsEntries entries;
  entries.jobsFolder = m_jobsFolder->GetValue();
  entries.logFilename = m_logFile->GetValue();
  // The size comes from the member and not from the control. The check above has made sure that
  // the field holds an acceptable number.
  entries.logSizeKb = m_logSizeKb;
  // Units and language are passed as positions in their choices, the same terms in which the form
  // gave its initial entries.
  entries.unitsItem = m_units->GetSelection();
  entries.languageItem = m_language->GetSelection();
  const TSettingsAccepted accepted = m_form->Accept(entries);
  if (!accepted.refusal.empty()) {
    // The dialog stays open, so that the folder can be put right.
    wxMessageBox(accepted.refusal, _("Varnix RIP"), wxOK | wxICON_ERROR, this);
    return;
  }
  // Asked only after the form has accepted the entries, so answering Later does not undo them. The
  // dialog closes with wxID_OK whatever the answer is.
  if (accepted.languageChanged) AskToQuit();
  EndDialog(wxID_OK);
}

// Quitting is left to the caller's callback, which is optional and is tested before the call.
// Later is the default button, so pressing Return does not end the program, and closing the box
// also counts as Later.
void CEditSettings::AskToQuit() {
  CTarnBox question(this,
                    _("Some changes require restarting of the application to take effect.\n"
                      "Do you wish to quit now?"),
                    _("Varnix RIP"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxDefaultPosition);
  question.SetButtonText_Yes(_("Quit Now"));
  question.SetButtonText_No(_("Later"));
  if (question.ShowModal() == wxID_YES && m_data.quitNow) m_data.quitNow();
}
