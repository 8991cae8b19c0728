// The application settings dialog: the jobs folder, the log file and its
// size limit, the measure units and the user-interface language. It reads
// the values when it is made and writes them into the settings it is
// handed when the user presses OK (the application stores them in its
// settings file at exit); a new language asks whether to quit at once.
#pragma once
#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/icon.h>

#include "SettingsDialogIds.h"

class CAppSettings;
class CSettingsForm;
class wxChoice;
class wxComboBox;
class wxSizer;
class wxSpinCtrl;
class wxSpinEvent;

// What the main window hands the dialog.
struct TSettingsDialogData {
  // Read when the dialog is made, written when it is accepted.
  CAppSettings* settings = nullptr;
  // "Quit Now" after a language change: asks the main window to close (it
  // asks first while jobs run); empty when there is no main window.
  std::function<void()> quitNow;
};

class CEditSettings : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(CEditSettings);
  wxDECLARE_EVENT_TABLE();

 public:
  static constexpr long kStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX;

  CEditSettings();
  CEditSettings(wxWindow* parent, const TSettingsDialogData& data,
                wxWindowID id = ID_DIALOG_EDIT_SETTINGS,
                const wxString& caption = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 350),
                long style = kStyle);
  ~CEditSettings() override;

  bool Create(wxWindow* parent, const TSettingsDialogData& data,
              wxWindowID id = ID_DIALOG_EDIT_SETTINGS, const wxString& caption = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 350),
              long style = kStyle);
  void CreateControls();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  // Whether the user has changed a value since the dialog opened.
  bool IsModified() const { return m_modified; }

 private:
  wxSizer* AddPathGroup(wxSizer* top, int boxId, const wxString& label);
  wxComboBox* AddPathRow(wxSizer* grid, int labelId, const wxString& label, int fieldId,
                         const wxSize& fieldSize, int buttonId);
  void LoadValues();
  void FillLanguages();
  // Why a log size is refused; "%d" and "%d" take the control's range.
  static wxString LogSizeRefusal();

  void OnCloseWindow(wxCloseEvent& event);
  void OnXsComboboxTempUpdated(wxCommandEvent& event);
  void OnXsButtonBrowseTempClick(wxCommandEvent& event);
  void OnXsButtonBrowseTempUpdate(wxUpdateUIEvent& event);
  void OnXsComboboxLogUpdated(wxCommandEvent& event);
  void OnXsButtonBrowseLogClick(wxCommandEvent& event);
  void OnXsButtonBrowseLogUpdate(wxUpdateUIEvent& event);
  void OnXsSpinctrlLogSizeUpdated(wxSpinEvent& event);
  void OnXsSpinctrlLogSizeUp(wxSpinEvent& event);
  void OnXsSpinctrlLogSizeDown(wxSpinEvent& event);
  void OnXsSpinctrlLogSizeTextUpdated(wxCommandEvent& event);
  void OnXsSpinctrlLogSizeUpdate(wxUpdateUIEvent& event);
  void OnXsChoiceUnitsSelected(wxCommandEvent& event);
  void OnXsChoiceUnitsUpdate(wxUpdateUIEvent& event);
  void OnXsChoiceLangSelected(wxCommandEvent& event);
  void OnXsChoiceLangUpdate(wxUpdateUIEvent& event);
  void OnXsChoiceSelected(wxCommandEvent& event);
  void OnXsChoiceUpdate(wxUpdateUIEvent& event);
  void OnOkClick(wxCommandEvent& event);
  void OnOkUpdate(wxUpdateUIEvent& event);

  // After a language change: "Quit Now" or "Later".
  void AskToQuit();

  TSettingsDialogData m_data;
  std::unique_ptr<CSettingsForm> m_form;
  wxComboBox* m_jobsFolder = nullptr;
  wxComboBox* m_logFile = nullptr;
  wxSpinCtrl* m_logSize = nullptr;
  wxChoice* m_units = nullptr;
  wxChoice* m_language = nullptr;
  wxChoice* m_theme = nullptr;
  bool m_modified = false;
  // The log size the field stands for: what a refused typed size gives way to.
  int m_logSizeKb = 0;
};
