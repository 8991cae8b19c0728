// The queue editor's "Print Parameters" page: resolutions, negative,
// mirror and rotation with a preview, "Delete after output" and the test
// page, the print media type and line feed, and the trapping controls.
#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "DeviceTypeReader.h"
#include "EditQueue.h"
#include "TypedSpin.h"
#include "Ticket.h"

namespace {

// "W:" or "H:", the choice of the fixed resolutions and the hidden combo
// box for a typed resolution, as one row.
wxFlexGridSizer* NewResolutionRow(wxWindow* page, const wxString& label, wxChoice* choice,
                                  wxComboBox* combo) {
  // Both controls sit in the row at all times. A sizer gives no room to a hidden window, so
  // RefreshResolutionAxis can swap them with Show alone, as long as a layout follows. The label's
  // column takes the spare width, which keeps the visible control at the right.
  auto* row = new wxFlexGridSizer(0, 3, 0, 0);
  row->AddGrowableRow(0);
  row->AddGrowableCol(0);
  row->Add(new wxStaticText(page, wxID_STATIC, label), 0,
           wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  row->Add(choice, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  row->Add(combo, 0, wxALIGN_CENTER | wxALL, 5);
  return row;
}

// The two items only fill the control until RefreshResolutionAxis puts in the device's own
// resolutions.
wxChoice* NewResolutionChoice(wxWindow* page, wxWindowID id) {
  const wxString placeholders[] = {"600", "1200"};
  auto* choice = new wxChoice(page, id, wxDefaultPosition, wxSize(80, -1), 2, placeholders);
  choice->SetStringSelection("1200");
  return choice;
}

// Without wxCB_READONLY the text can be edited, so the box reports typed text as well as picked
// items. It starts hidden, and RefreshResolutionAxis shows it for a device that allows typing.
wxComboBox* NewResolutionCombo(wxWindow* page, wxWindowID id) {
  const wxString placeholders[] = {"1300"};
  auto* combo = new wxComboBox(page, id, "1300", wxDefaultPosition, wxSize(80, -1), 1,
                               placeholders, wxCB_DROPDOWN);
  // Room for a typed resolution of five digits beside the drop-down button.
  combo->SetMinSize(wxSize(std::max(80, combo->GetSizeFromText("88888").x), -1));
  combo->SetStringSelection("1300");
  combo->Show(false);
  return combo;
}

// Media-type names of the descriptions that are shown translated.
const char* const kTranslatedMediaTypes[] = {wxTRANSLATE("Blue"), wxTRANSLATE("Black")};

// wxTRANSLATE only marks the two names for the message catalogue; the lookup happens here at run
// time. "Blue" comes back in the user's language, while a name outside the table comes back
// unchanged. The result is for display only, since the copy stores the entry's id and not this
// text.
wxString MediaTypeDisplayName(const wxString& name) {
  for (const char* known : kTranslatedMediaTypes)
    if (name == known) return wxGetTranslation(known);
  return name;
}

}  // namespace

// Builds the page once with placeholder values; the Refresh and Load methods put in the real ones
// later. The section sizers are kept in members because RefreshAdditionalParameters shows and
// hides whole sections through them. The controls are children of the page, static boxes included,
// so the page destroys them.
wxScrolledWindow* CEditQueue::CreatePrintPage(wxWindow* parent) {
  m_pagePrint = new wxScrolledWindow(parent, ID_XQ_PAGE_PRINT, wxDefaultPosition, wxSize(319, 390),
                                     wxHSCROLL | wxVSCROLL | wxNO_BORDER);
  wxScrolledWindow* page = m_pagePrint;
  // A scrolled window does not scroll until it has a rate; one pixel per step lets it stop at any
  // position.
  page->SetScrollRate(1, 1);
  m_pagePrintSizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(m_pagePrintSizer);

  auto* topRow = new wxFlexGridSizer(0, 2, 0, 0);
  topRow->AddGrowableCol(1);
  m_pagePrintSizer->Add(topRow, 0, wxEXPAND, 0);

  // Resolutions: a choice of the device's fixed ones, or a combo box for a
  // device whose resolution may be typed (hidden until such a device).
  m_resolutionSizer =
      new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("Resolution (DPI)")), wxVERTICAL);
  topRow->Add(m_resolutionSizer, 0, wxEXPAND | wxALL, 5);
  m_choiceResX = NewResolutionChoice(page, ID_XQ_CHOICE_RESX);
  m_comboResX = NewResolutionCombo(page, ID_XQ_COMBOBOX_RESX);
  m_resolutionSizer->Add(NewResolutionRow(page, _("W:"), m_choiceResX, m_comboResX), 0,
                         wxLEFT | wxRIGHT, 5);
  m_choiceResY = NewResolutionChoice(page, ID_XQ_CHOICE_RESY);
  m_comboResY = NewResolutionCombo(page, ID_XQ_COMBOBOX_RESY);
  m_resolutionSizer->Add(NewResolutionRow(page, _("H:"), m_choiceResY, m_comboResY), 0,
                         wxEXPAND | wxLEFT | wxRIGHT, 5);

  // Page layout with its preview picture.
  m_pageLayoutSizer =
      new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("Page Layout")), wxHORIZONTAL);
  topRow->Add(m_pageLayoutSizer, 1, wxEXPAND | wxALL, 5);
  m_pageLayoutGrid = new wxFlexGridSizer(0, 2, 0, 0);
  m_pageLayoutGrid->AddGrowableCol(0);
  m_pageLayoutSizer->Add(m_pageLayoutGrid, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // A first picture, replaced by RecalcRotationImage. The fixed 80 by 80 size matches the one set
  // there, so the layout stays the same from picture to picture.
  m_bitmapPreview = new wxStaticBitmap(page, wxID_STATIC,
                                       GetBitmapResource("Images/Misc/default_rotation.png"),
                                       wxDefaultPosition, wxSize(80, 80), wxNO_BORDER);
  m_pageLayoutGrid->Add(m_bitmapPreview, 0, wxALIGN_CENTER | wxALL, 5);
  auto* flags = new wxFlexGridSizer(0, 2, 6, 0);
  m_pageLayoutGrid->Add(flags, 0, wxALIGN_BOTTOM | wxLEFT | wxRIGHT | wxTOP, 5);
  m_checkNegate = new wxCheckBox(page, ID_XQ_CHECKBOX_NEGATE, _("Negate"));
  flags->Add(m_checkNegate, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The grid fills its cells from left to right. The spacer takes the second cell, so that the
  // next check box starts a new row.
  flags->Add(5, 5, 0, wxALL, 5);
  m_checkMirror = new wxCheckBox(page, ID_XQ_CHECKBOX_MIRROR, _("Mirror"));
  flags->Add(m_checkMirror, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  flags->Add(5, 5, 0, wxALL, 5);
  flags->Add(new wxStaticText(page, wxID_STATIC, _("Rotate (*) :")), 0,
             wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 6);
  // The order counts: OnXqChoiceRotateSelected stores the index of the item and not its text, so
  // "180" is stored as 2. An item put in between would shift the meaning of those after it.
  const wxString rotations[] = {"0", "90", "180", "270"};
  m_choiceRotate = new wxChoice(page, ID_XQ_CHOICE_ROTATE, wxDefaultPosition, wxDefaultSize, 4,
                                rotations);
  m_choiceRotate->SetSelection(0);
  flags->Add(m_choiceRotate, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 3);

  // Output.
  m_outputBox = new wxStaticBox(page, ID_XQ_STATICBOX_OUTPUT, _("Output"));
  m_outputSizer = new wxStaticBoxSizer(m_outputBox, wxVERTICAL);
  m_pagePrintSizer->Add(m_outputSizer, 0, wxEXPAND | wxALL, 5);
  auto* outputRow = new wxFlexGridSizer(0, 4, 0, 0);
  // Column 2 holds the test page button. It takes the spare width, so the button's right alignment
  // moves it to the far edge of the box.
  outputRow->AddGrowableCol(2);
  m_outputSizer->Add(outputRow, 0, wxEXPAND, 0);
  m_checkDeleteAfter = new wxCheckBox(page, ID_XQ_CHECKBOX_DELETEAFTER, _("Delete after output"));
  // SetValue sends no click event, so this tick does not reach the copy through
  // OnXqCheckboxDeleteafterClick.
  m_checkDeleteAfter->SetValue(true);
  m_checkDeleteAfter->Enable(false);
  outputRow->Add(m_checkDeleteAfter, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  outputRow->Add(5, 5, 0, wxALL, 5);
  outputRow->Add(new wxButton(page, ID_XQ_BUTTON_PRINT_TEST_PAGE, _("Print test page")), 0,
                 wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // Media type and line feed.
  m_mediaBox = new wxStaticBox(page, wxID_ANY, _("Media"));
  m_mediaSizer = new wxStaticBoxSizer(m_mediaBox, wxHORIZONTAL);
  m_pagePrintSizer->Add(m_mediaSizer, 0, wxEXPAND | wxALL, 5);
  m_mediaSizer->Add(new wxStaticText(page, wxID_STATIC, _("Media Type:")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Created empty; LoadPrinterMediaTypes fills it and ties each item to its entry.
  m_choiceMediaType = new wxChoice(page, ID_XQ_CHOICE_MEDIATYPE, wxDefaultPosition, wxSize(150, -1));
  m_mediaSizer->Add(m_choiceMediaType, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_mediaSizer->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_mediaSizer->Add(new wxStaticText(page, wxID_STATIC, _("Line Feed Adjustment:")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The arrows stop at these two limits and report through OnXqSpinctrlLinefeedUpdated. Typed text
  // takes another way, through OnXqSpinctrlLinefeedTextUpdated, which can refuse it.
  m_spinLineFeed = new wxSpinCtrl(page, ID_XQ_SPINCTRL_LINEFEED, "0", wxDefaultPosition,
                                  wxDefaultSize, wxSP_ARROW_KEYS, CQueueEditorForm::kLineFeedMin,
                                  CQueueEditorForm::kLineFeedMax, 0, "wxSpinCtrl");
  if (ShowToolTips())
    m_spinLineFeed->SetToolTip(
        _("Corrects driving amount of the LF motor mechanism when changing line."));
  m_mediaSizer->Add(m_spinLineFeed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // Trapping.
  m_trapTypeBox = new wxStaticBox(page, wxID_ANY, _("Trapping Workflow Type"));
  m_trapTypeSizer = new wxStaticBoxSizer(m_trapTypeBox, wxVERTICAL);
  m_pagePrintSizer->Add(m_trapTypeSizer, 0, wxEXPAND | wxALL, 5);
  auto* trapTypeGrid = new wxFlexGridSizer(0, 2, 0, 0);
  m_trapTypeSizer->Add(trapTypeGrid, 0, wxEXPAND | wxALL, 5);
  // Radio buttons created one after the other under the same parent form one group, so selecting
  // one clears the other. A further radio button on this page would join them unless it starts a
  // group with wxRB_GROUP.
  m_radioTrapAuto = new wxRadioButton(page, ID_XQ_RADIOBUTTON_TIO_BATCH_AUTO, _("Automatic"));
  m_radioTrapAuto->SetValue(true);
  trapTypeGrid->Add(m_radioTrapAuto, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Fills the rest of the first row, so that the interactive button and its check box share the
  // second one.
  trapTypeGrid->Add(5, 5, 0, wxALL, 5);
  m_radioTrapInteractive =
      new wxRadioButton(page, ID_XQ_RADIOBUTTON_TIO_INTERACTIVE, _("Interactive Trapping"));
  m_radioTrapInteractive->SetValue(false);
  trapTypeGrid->Add(m_radioTrapInteractive, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_checkStartItrap = new wxCheckBox(page, ID_XQ_CHECKBOX_TIO_START_ITRAP, _("Start Z-Trap"));
  trapTypeGrid->Add(m_checkStartItrap, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  m_trapParamsBox = new wxStaticBox(page, wxID_ANY, _("Trapping Parameters"));
  m_trapParamsSizer = new wxStaticBoxSizer(m_trapParamsBox, wxVERTICAL);
  m_pagePrintSizer->Add(m_trapParamsSizer, 0, wxEXPAND | wxALL, 5);
  auto* trapGrid = new wxFlexGridSizer(0, 2, 0, 0);
  trapGrid->AddGrowableCol(1);
  m_trapParamsSizer->Add(trapGrid, 0, wxEXPAND | wxALL, 5);
  trapGrid->Add(new wxStaticText(page, wxID_STATIC, _("Output Plugin:")), 0,
                wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_choiceTrapOutPlugin =
      new wxChoice(page, ID_XQ_CHOICE_TIO_OUTPLUGIN, wxDefaultPosition, wxSize(200, -1));
  trapGrid->Add(m_choiceTrapOutPlugin, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  trapGrid->Add(new wxStaticText(page, wxID_STATIC, _("TrapSet:")), 0,
                wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_choiceTrapSet = new wxChoice(page, ID_XQ_CHOICE_TIO_TRAPSET, wxDefaultPosition, wxSize(200, -1));
  trapGrid->Add(m_choiceTrapSet, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  trapGrid->Add(new wxStaticText(page, wxID_STATIC, _("TrapSet\nDescription:")), 0,
                wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_textTrapSetDesc = new wxTextCtrl(page, ID_XQ_TEXTCTRL_TIO_TRAPSET_DESC, wxEmptyString,
                                     wxDefaultPosition, wxSize(-1, 60),
                                     wxTE_MULTILINE | wxTE_READONLY);
  trapGrid->Add(m_textTrapSetDesc, 0, wxEXPAND | wxALL, 5);

  // Sets the scrollable area to what the sizer needs and leaves the window's own size alone. It
  // has to come after the last control is added, or the lower sections would lie outside the
  // scroll range.
  page->FitInside();
  return page;
}

// ---- resolutions -------------------------------------------------------------------------

void CEditQueue::RefreshResolutions(int device) {
  // The two axes are refreshed separately, so a device may offer other values for the height than
  // for the width.
  if (!Copy()) return;
  RefreshResolutionAxis(m_choiceResX, m_comboResX, device, true);
  RefreshResolutionAxis(m_choiceResY, m_comboResY, device, false);
  // Showing one control and hiding the other moves nothing by itself. The box is laid out after
  // both axes are done, then the page around it.
  m_resolutionSizer->Layout();
  m_pagePrint->Layout();
}

// One axis: a combo box for a device whose resolution may be typed, else a
// choice of the device's resolutions, the copy's own moved to the nearest.
void CEditQueue::RefreshResolutionAxis(wxChoice* choice, wxComboBox* combo, int device,
                                       bool horizontal) {
  // Copy() must not be null here; RefreshResolutions tests it before the call.
  if (!choice || !combo || !m_form) return;
  const CQueueDocument& copy = *Copy();
  const int dpi = horizontal ? copy.GetResolutionX() : copy.GetResolutionY();
  wxArrayInt values;
  if (horizontal)
    m_devices->GetResolutionsArray_ValX(device, &values);
  else
    m_devices->GetResolutionsArray_ValY(device, &values);

  // A device with free resolutions shows the copy's value as it is, even if the list lacks it:
  // 1300 stays 1300 beside the items 600 and 1200. The list is then only a set of suggestions.
  if (m_devices->IsResolutionEditable_Val(device)) {
    // Emptying the box empties its text too; that is no value typed.
    wxEventBlocker quiet(combo);
    combo->Clear();
    for (int value : values) combo->Append(wxString::Format("%d", value));
    // ChangeValue sends no text event, unlike SetValue, so showing the copy's value does not store
    // it again.
    combo->ChangeValue(wxString::Format("%d", dpi));
    choice->Show(false);
    combo->Show(true);
  } else {
    choice->Clear();
    for (int value : values) choice->Append(wxString::Format("%d", value));
    // The number is looked up as text: with the items "600" and "1200", an offered 1200 becomes
    // "1200" and selects index 1. If no item matches, FindString gives wxNOT_FOUND and nothing is
    // selected. SetSelection sends no event, so the selection handlers do not run.
    const int offered = m_form->OfferedResolution(device, horizontal);
    choice->SetSelection(choice->FindString(wxString::Format("%d", offered), true));
    choice->Show(true);
    combo->Show(false);
  }
  choice->Refresh();
  combo->Refresh();
}

// The items are the device's resolutions; a typed text that is no whole
// number stores nothing (the checks before storing name the field).
void CEditQueue::OnXqChoiceResXSelected(wxCommandEvent& event) {
  if (m_form) m_form->StoreResolutionText(true, event.GetString());
}

// The first argument names the axis, true for the width and false for the height, as in
// RefreshResolutionAxis.
void CEditQueue::OnXqChoiceResYSelected(wxCommandEvent& event) {
  if (m_form) m_form->StoreResolutionText(false, event.GetString());
}

// The combo boxes store every text on the way, as the user types.
void CEditQueue::OnXqComboboxResXSelected(wxCommandEvent& /*event*/) {
  if (m_form) m_form->StoreResolutionText(true, m_comboResX->GetValue());
}

// Typing 1300 hands over 1, 13, 130 and 1300 in turn, so the values on the way are no sign of an
// error. While RefreshResolutionAxis refills the box its events are blocked and this handler does
// not run.
void CEditQueue::OnXqComboboxResXUpdated(wxCommandEvent& event) {
  if (m_form) m_form->StoreResolutionText(true, event.GetString());
}

void CEditQueue::OnXqComboboxResYSelected(wxCommandEvent& /*event*/) {
  if (m_form) m_form->StoreResolutionText(false, m_comboResY->GetValue());
}

void CEditQueue::OnXqComboboxResYUpdated(wxCommandEvent& event) {
  if (m_form) m_form->StoreResolutionText(false, event.GetString());
}

// These handlers change no state. Skip passes the event on, and the controls keep the state they
// were given elsewhere.
void CEditQueue::OnXqChoiceResXUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqChoiceResYUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqComboboxResXUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqComboboxResYUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- trapping or media and output; the Calibration page ----------------------------------

void CEditQueue::RefreshAdditionalParameters(int device) {
  // The device picks one of two sets of sections: the trapping type and parameters, or the media
  // and output. Hiding a sizer hides all controls in it and frees their room.
  const bool trapping = CQueueEditorForm::IsTrappingDevice(device);
  m_pagePrintSizer->Show(m_trapParamsSizer, trapping, true);
  m_pagePrintSizer->Show(m_trapTypeSizer, trapping, true);
  m_pagePrintSizer->Show(m_mediaSizer, !trapping, true);
  m_pagePrintSizer->Show(m_outputSizer, !trapping, true);
  // Layout closes the gaps left by the hidden sections; FitInside then fits the scroll range to
  // the new height.
  m_pagePrint->Layout();
  m_pagePrint->FitInside();

  bool changed = false;
  // The page count serves as the state: four pages mean that Calibration is there, at index 3. A
  // trapping device takes the count from 4 to 3, and a second call for such a device finds 3 and
  // does nothing. Another device brings it back to 4. Whoever adds a page to the notebook must
  // adapt these numbers.
  if (m_notebook->GetPageCount() == 4 && trapping) {
    m_notebook->RemovePage(3);  // the page window stays, to come back
    changed = true;
  } else if (m_notebook->GetPageCount() != 4 && !trapping) {
    // AddPage appends, so the page returns to index 3, where the removal expects it. The false
    // keeps the user on the page in view.
    m_notebook->AddPage(m_pageCalibration, _("Calibration"), false);
    changed = true;
  }
  if (changed) m_notebook->Refresh();
}

// ---- negative, mirror, rotation and their preview ------------------------------------------

void CEditQueue::RecalcRotationImage() {
  // Called after each change of negative, mirror or rotation; the form gives the name of the
  // picture that fits.
  if (!m_form || !m_bitmapPreview) return;
  const CQueueDocument& copy = *Copy();
  const wxString name = m_form->RotationImageName();
  const wxBitmap picture = name.empty() ? wxNullBitmap : GetBitmapResource(name);
  // One test covers two cases: an empty name gives wxNullBitmap, which is not OK either. The
  // preview then keeps its last picture, and the log gets the three settings that led to the name.
  if (!picture.IsOk()) {
    wxLogWarning(_("Image not found: <%s>; Rotation Type=%d; Negate=%d; Mirror=%d!"), name,
                 copy.GetRotateType(), copy.GetNegate() ? 1 : 0, copy.GetMirror() ? 1 : 0);
    return;
  }
  m_bitmapPreview->ClearBackground();
  m_bitmapPreview->SetBitmap(picture);
  // SetBitmap may resize the control to the picture, so the fixed size is set again.
  m_bitmapPreview->SetSize(80, 80);
}

// The flag is stored first because RecalcRotationImage takes no argument and works from the stored
// settings. The mirror and rotation handlers keep the same order.
void CEditQueue::OnXqCheckboxNegateClick(wxCommandEvent& event) {
  if (!Copy()) return;
  Copy()->SetNegate(event.IsChecked());
  RecalcRotationImage();
}

void CEditQueue::OnXqCheckboxMirrorClick(wxCommandEvent& event) {
  if (!Copy()) return;
  Copy()->SetMirror(event.IsChecked());
  RecalcRotationImage();
}

// The items "0", "90", "180", "270" are the rotations 0 to 3.
void CEditQueue::OnXqChoiceRotateSelected(wxCommandEvent& event) {
  // Without a selection the index is -1, which is no rotation and must not be stored.
  if (!Copy() || event.GetSelection() < 0) return;
  Copy()->SetRotateType(event.GetSelection());
  RecalcRotationImage();
}

void CEditQueue::OnXqCheckboxNegateUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqCheckboxMirrorUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqChoiceRotateUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- output: delete after output, the test page ----------------------------------------------

void CEditQueue::OnXqCheckboxDeleteafterClick(wxCommandEvent& event) {
  if (Copy()) Copy()->SetDeleteAfter(event.IsChecked());
}

// Created disabled; usable for every queue.
void CEditQueue::OnXqCheckboxDeleteafterUpdate(wxUpdateUIEvent& event) { event.Enable(true); }

void CEditQueue::OnXqButtonPrintTestPageClick(wxCommandEvent& /*event*/) {
  const wxString testPage = m_data.testPageFile;
  // The job needs a configured file that exists, a saved queue and a callback to submit it. If one
  // of them is lacking, nothing is submitted and the message appears.
  if (!testPage.empty() && wxFileName::FileExists(testPage) && Source() && m_data.submitJob) {
    // The button is usable only while the copy equals the saved queue, so
    // the job runs with what the user sees.
    wxArrayString files;
    files.Add(testPage);
    m_data.submitJob(files, Source()->GetName(), TICKET_DELETE_AFTER_PRINT);
  } else {
    wxLogError(_("Unable to find print test file!"));
    // Said on screen too: the log page is not in view while the editor is.
    wxMessageBox(_("Unable to find print test file!"), _("Edit Queue..."), wxOK | wxICON_ERROR, this);
  }
  // Reached after a submitted job and after the message alike. With false the close is a request
  // that a close handler may veto.
  Close(false);
}

// The toolkit sends update events again and again, so the button follows the copy by itself: it
// goes grey soon after a change, and no edit handler has to see to it.
void CEditQueue::OnXqButtonPrintTestPageUpdate(wxUpdateUIEvent& event) {
  event.Enable(Copy() && !Copy()->IsModified());
}

// ---- media type and line feed ------------------------------------------------------------------

int CEditQueue::LoadPrinterMediaTypes() {
  if (!m_choiceMediaType) return 1;
  // The items carry pointers to entries of the reader in m_mediaTypes. They are detached and
  // cleared before the new reader replaces the old one below; in the other order the list would
  // still point at entries of a reader that is gone.
  DetachReaderItems(m_choiceMediaType);
  m_choiceMediaType->Clear();

  m_mediaTypes = std::make_unique<CMediaTypes>();
  const int count = m_mediaTypes->LoadFile(m_data.mediaTypesFile);
  // A count of zero or less leaves the choice empty. Null entries are skipped, so an item's index
  // may differ from the reader's; that is why each item carries its entry.
  for (int i = 0; i < count; ++i)
    if (CMediaTypeData* entry = m_mediaTypes->GetItem(i))
      m_choiceMediaType->Append(MediaTypeDisplayName(entry->m_name), entry);
  return 1;
}

void CEditQueue::OnXqChoiceMediatypeSelected(wxCommandEvent& event) {
  const auto* entry =
      static_cast<const CMediaTypeData*>(ReaderEntryAt(m_choiceMediaType, event.GetSelection()));
  // Stores the entry's id, so the choice does not depend on the language of the shown name.
  // Without an entry the copy keeps its media type.
  if (Copy() && entry) Copy()->SetPrintMediaTypeId(entry->m_id);
}

void CEditQueue::OnXqSpinctrlLinefeedUpdated(wxSpinEvent& event) {
  if (Copy()) Copy()->SetPrintMediaLineFeed(event.GetPosition());
}

// A typed number outside the range is refused where it is typed.
void CEditQueue::OnXqSpinctrlLinefeedTextUpdated(wxCommandEvent& /*event*/) {
  if (!Copy()) return;
  // The copy's present value goes in along with the refusal text. If no number comes back, the
  // copy keeps that value.
  if (const auto typed = ReadTypedSpin(*m_spinLineFeed, Copy()->GetPrintMediaLineFeed(),
                                       LineFeedRefusal(), _("Edit Queue..."), this))
    Copy()->SetPrintMediaLineFeed(*typed);
}

// The two %d stand for the lower and the upper limit, to be filled in later; a translation must
// keep both.
wxString CEditQueue::LineFeedRefusal() {
  return _("Line Feed Adjustment must be a whole number between %d and %d.");
}

void CEditQueue::OnXqChoiceMediatypeUpdate(wxUpdateUIEvent& event) { event.Skip(); }
void CEditQueue::OnXqSpinctrlLinefeedUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// ---- trapping ------------------------------------------------------------------------------------
// Trapping modes: 0 automatic, 1 interactive, 2 interactive with the
// trapping program started. The queue file keeps neither the mode nor the
// output plug-in; the choices are filled by nothing yet.

void CEditQueue::OnXqRadiobuttonTioBatchAutoSelected(wxCommandEvent& /*event*/) {
  if (Copy()) Copy()->SetTrappingBatchMode(0);
}

void CEditQueue::OnXqRadiobuttonTioInteractiveModeSelected(wxCommandEvent& /*event*/) {
  // The check box keeps its tick while the mode is automatic, so coming back to interactive gives
  // 2 again if it was ticked before, otherwise 1.
  if (Copy()) Copy()->SetTrappingBatchMode(m_checkStartItrap->GetValue() ? 2 : 1);
}

void CEditQueue::OnXqCheckboxTioStartItrapClick(wxCommandEvent& event) {
  if (Copy()) Copy()->SetTrappingBatchMode(event.IsChecked() ? 2 : 1);
}

// The box is usable only in modes 1 and 2. A click on it can therefore switch between these two
// but not take the copy out of automatic.
void CEditQueue::OnXqCheckboxTioStartItrapUpdate(wxUpdateUIEvent& event) {
  event.Enable(Copy() && Copy()->GetTrappingBatchMode() != 0);
}

void CEditQueue::OnXqChoiceTioOutPluginSelected(wxCommandEvent& event) {
  // Stores the item's text, not its index, so the order of the list does not matter.
  if (Copy()) Copy()->SetTrappingOutPlugin(event.GetString());
}

void CEditQueue::OnXqChoiceTioTrapsetSelected(wxCommandEvent& event) { event.Skip(); }
