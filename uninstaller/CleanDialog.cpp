/*
 * Builds a fixed-size dialog and turns its check boxes into a CleanSelection. The constructor
 * makes the controls first, because set_properties and do_layout work on the pointers it stores.
 * The controls are children of the dialog, which destroys them, so nothing is deleted here.
 */
#include "CleanDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "ButtonLabels.h"
#include "VarnixVersion.h"

wxIMPLEMENT_CLASS(CCleanDialog, wxDialog);

CCleanDialog::CCleanDialog(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long)
    : wxDialog(parent, id, title, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  m_text = new wxStaticText(this, wxID_ANY,
                            wxString::Format(_("This application completely removes\nVarnixRIP "
                                               "installations\n(version %s)"),
                                             VARNIX_VERSION),
                            wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  m_application = new wxCheckBox(this, ID_REMOVE_APPLICATION, _("Remove application and libraries"));
  m_queues = new wxCheckBox(this, ID_REMOVE_QUEUES, _("Remove queues"));
  m_jobs = new wxCheckBox(this, ID_REMOVE_JOBS, _("Remove completed jobs"));
  m_configuration = new wxCheckBox(this, ID_REMOVE_CONFIGURATION, _("Remove configuration data"));
  // The standard ids let the toolkit end ShowModal by itself, with the id as the result that
  // twRunUninstaller compares with wxID_OK.
  m_ok = new wxButton(this, wxID_OK, _("OK"));
  m_cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
  ShowPlainButtonLabels(this);
  set_properties();
  do_layout();
}

// Replaces the title given to the constructor. Only the application box starts ticked; the others
// keep a check box's unticked default.
void CCleanDialog::set_properties() {
  SetTitle(_("Uninstall"));
  m_application->SetValue(true);
}

void CCleanDialog::do_layout() {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
  column->Add(m_application, 0, wxLEFT | wxRIGHT | wxTOP, 20);
  column->Add(m_queues, 0, wxLEFT | wxRIGHT, 20);
  column->Add(m_jobs, 0, wxLEFT | wxRIGHT, 20);
  column->Add(m_configuration, 0, wxLEFT | wxRIGHT | wxBOTTOM, 20);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // This stretching spacer takes the row's spare width and so pushes both buttons to the right.
  buttons->Add(20, 20, 1, 0, 0);
  buttons->Add(m_ok, 0, wxRIGHT, 5);
  buttons->Add(m_cancel, 0, wxRIGHT | wxBOTTOM, 10);
  column->Add(buttons, 1, wxEXPAND, 0);
  SetSizer(column);
  // Sizes the dialog to its translated labels, whatever size the constructor was given.
  column->Fit(this);
  Layout();
}

CleanSelection CCleanDialog::GetSelection() const {
  CleanSelection selection;
  selection.application = m_application->GetValue();
  selection.queues = m_queues->GetValue();
  selection.jobs = m_jobs->GetValue();
  selection.configuration = m_configuration->GetValue();
  return selection;
}
