// The uninstaller's one dialog: what to remove, as four check boxes, with
// OK and Cancel.
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "Uninstaller.h"

class CCleanDialog : public wxDialog {
 public:
  // The check boxes' ids, for those who drive the dialog.
  enum {
    ID_REMOVE_APPLICATION = wxID_HIGHEST + 1,
    ID_REMOVE_QUEUES,
    ID_REMOVE_JOBS,
    ID_REMOVE_CONFIGURATION,
  };

  // The style argument is not used: the dialog always has a caption, a
  // system menu and a close box.
  CCleanDialog(wxWindow* parent, int id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);

  // The ticks as the user left them.
  CleanSelection GetSelection() const;

 private:
  void set_properties();
  void do_layout();

  wxStaticText* m_text;
  wxCheckBox* m_application;
  wxCheckBox* m_queues;
  wxCheckBox* m_jobs;
  wxCheckBox* m_configuration;
  wxButton* m_ok;
  wxButton* m_cancel;

  wxDECLARE_CLASS(CCleanDialog);
};
