// The printer manager: the modal dialog in which the user lists, adds and
// removes device print queues. A thin window over CPrinterManLogic, which
// it is handed the application's data for; the spool-folder watchers stay
// paused while it is open.
#pragma once
#include <memory>

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/intl.h>

#include "PrinterManLogic.h"

class wxButton;
class wxChoice;
class wxComboBox;
class wxListCtrl;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

class CPrinterManDialog : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(CPrinterManDialog);
  wxDECLARE_EVENT_TABLE();

 public:
  enum {
    ID_PRINTERMAN_DIALOG = 14500,
    ID_XH_BUTTON_DELETE = 14502,
    ID_XH_TEXTCTRL_NAME = 14503,
    ID_XH_BUTTON_ADD = 14504,
    ID_XH_CHOICE_QUEUE = 14506,
    ID_XH_LISTCTRL_PRINTERS = 14507,
    ID_XH_BUTTON_CLOSE = 14508,
    ID_XH_BUTTON_BROWSE = 14509,
    ID_XH_CHOICE_MODEL = 14510,
    ID_XH_COMBOBOX_FOLDER = 14511,
  };
  // The printer name field takes at most this many characters.
  static constexpr int kNameLength = 12;

  CPrinterManDialog();
  // Pauses the spool watchers of data.spools; launcher starts the tools.
  CPrinterManDialog(wxWindow* parent, const PrinterManData& data,
                    varnix::PrivilegedLauncher& launcher, wxWindowID id = ID_PRINTERMAN_DIALOG,
                    const wxString& caption = _("Printers Manager"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 400),
                    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
  ~CPrinterManDialog() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();
  void RefreshPrintersList();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  const wxString& GetNewQueueName() const { return m_newQueueName; }
  void SetNewQueueName(const wxString& value) { m_newQueueName = value; }
  const wxString& GetNewPrinterAlias() const { return m_newPrinterAlias; }
  void SetNewPrinterAlias(const wxString& value) { m_newPrinterAlias = value; }
  const wxString& GetNewFolder() const { return m_newFolder; }
  void SetNewFolder(const wxString& value) { m_newFolder = value; }
  const wxString& GetNewModel() const { return m_newModel; }
  void SetNewModel(const wxString& value) { m_newModel = value; }

  CPrinterManLogic& Logic() { return *m_logic; }

  void OnCloseWindow(wxCloseEvent& event);
  void OnXhButtonAddClick(wxCommandEvent& event);
  void OnXhButtonAddUpdate(wxUpdateUIEvent& event);
  void OnXhTextctrlNameUpdated(wxCommandEvent& event);
  void OnXhChoiceQueueSelected(wxCommandEvent& event);
  void OnXhChoiceModelSelected(wxCommandEvent& event);
  void OnXhComboboxFolderSelected(wxCommandEvent& event);
  void OnXhComboboxFolderUpdated(wxCommandEvent& event);
  void OnXhButtonBrowseClick(wxCommandEvent& event);
  void OnXhButtonBrowseUpdate(wxUpdateUIEvent& event);
  void OnXhButtonDeleteClick(wxCommandEvent& event);
  void OnXhButtonDeleteUpdate(wxUpdateUIEvent& event);
  void OnXhButtonCloseClick(wxCommandEvent& event);

 protected:
  // Asks for a folder, starting at start; empty when the user cancels. The
  // toolkit's folder dialog; tests answer in its place.
  virtual wxString AskForFolder(const wxString& start);

 private:
  void ShowOutcome(const PrinterManOutcome& outcome, const wxString& caption);
  void SaveGeometry();

  wxStaticBoxSizer* m_addGroup = nullptr;
  wxStaticText* m_nameLabel = nullptr;
  wxTextCtrl* m_name = nullptr;
  wxChoice* m_queue = nullptr;
  wxChoice* m_model = nullptr;
  wxComboBox* m_folder = nullptr;
  wxStaticBoxSizer* m_printersGroup = nullptr;
  wxStaticText* m_printersLabel = nullptr;
  wxListCtrl* m_printers = nullptr;

  wxString m_newQueueName;
  wxString m_newPrinterAlias;
  wxString m_newFolder;
  wxString m_newModel;

  std::unique_ptr<CPrinterManLogic> m_logic;
  bool m_closed = false;
};
