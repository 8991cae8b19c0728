// What holds the queue editor together: the queue list with New, Save As,
// Rename and Delete, switching queues, loading the pages' controls from the
// private copy, the checks before storing, OK, Save and Cancel, and the
// window's stored geometry.
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "CTarnBox.h"
#include "DeviceTypeReader.h"
#include "DialogGeometry.h"
#include "EditQueue.h"
#include "QueueChecks.h"
#include "QueueList.h"
#include "SeparationGrid.h"
#include "SmallControls.h"
#include "TypedSpin.h"

// ---- set-up ----------------------------------------------------------------------------

void CEditQueue::InitDialogExtra() {
  m_bitmapCenterNSel = GetBitmapResource("Images/Centering/centerN_s.png");
  m_bitmapCenterN = GetBitmapResource("Images/Centering/centerN.png");
  m_bitmapCenterSel = GetBitmapResource("Images/Centering/center_s.png");
  m_bitmapCenter = GetBitmapResource("Images/Centering/center.png");
  m_bitmapCenterWSel = GetBitmapResource("Images/Centering/centerW_s.png");
  m_bitmapCenterW = GetBitmapResource("Images/Centering/centerW.png");
  m_bitmapCenterHSel = GetBitmapResource("Images/Centering/centerH_s.png");
  m_bitmapCenterH = GetBitmapResource("Images/Centering/centerH.png");

  // The controls are found by consecutive window ids, so the ids of the check boxes and of the
  // sliders must each run without a gap for kCurvePoints entries. A missing window, or one of
  // another class, leaves a null pointer in the array, which is why the first slider is tested
  // further down before it is used.
  for (int i = 0; i < kCurvePoints; ++i) {
    m_curveChecks[i] = dynamic_cast<wxCheckBox*>(FindWindow(ID_XQ_CHECKBOX_POINT_FIRST + i));
    m_curveSliders[i] = dynamic_cast<wxSlider*>(FindWindow(ID_XQ_SLIDER_FIRST + i));
  }
  m_choiceCurveValueX = dynamic_cast<wxChoice*>(FindWindow(ID_XQ_CHOICE_CURVE_VALUEX));
  m_textCurveValueY = dynamic_cast<wxTextCtrl*>(FindWindow(ID_XQ_TEXTCTRL_CURVE_VALUEY));

  // Made before LoadQueuesList, which hands the table the separations of the private copy. Made
  // later, the table would start without a list.
  m_separationTable = new CSeparationTable;

  // The item of a device is at its position in the descriptions.
  m_choiceDevice->Clear();
  wxArrayString names;
  m_devices->GetDevicesArray(nullptr, nullptr, &names);
  for (const wxString& name : names) m_choiceDevice->Append(CDeviceTypeReader::DisplayName(name));

  // The order matters: LoadQueuesList makes the session and the form, the two loaders after it are
  // for the media choices, and InitDialogControls then searches those choices for the ids the copy
  // stores.
  LoadQueuesList();
  LoadMediaSizes();
  LoadPrinterMediaTypes();
  InitDialogControls();
  SetUpSeparationGrid();

  // One horizontal scroll step is the width of one slider, so a slider 24 pixels wide scrolls by
  // 24. The lower limit of 1 matters because a rate of 0 turns scrolling off in that direction.
  if (m_curveSliders[0])
    m_pageCalibration->SetScrollRate(std::max(1, m_curveSliders[0]->GetSize().x), 3);

  twApplyStoredGeometry(this, m_settings.Geometry());
}

// Sets up the editing session over the caller's queue list. Begin comes before the form is made,
// because the form is built on the session's copy, and the table is then pointed at the
// separations of that same copy.
void CEditQueue::LoadQueuesList() {
  m_queues = m_data.queues;
  m_session = std::make_unique<CQueueEditorSession>(*m_queues, m_data.printerListFile);
  m_session->Begin();
  m_form = std::make_unique<CQueueEditorForm>(m_session->Copy(), *m_devices, m_data.measureUnits);
  if (m_separationTable) m_separationTable->ChangeList(Copy()->GetSeparations());

  FillQueueListBox();
}

// Rebuilds the list from the documents. Each item carries its document's pointer as client data,
// and the other methods identify a queue by that pointer, not by its name or position. The
// selection is set only after the items are in, since SelectSourceItem searches them.
void CEditQueue::FillQueueListBox() {
  m_listQueues->Clear();
  for (CQueueDocument* queue : *m_queues->Documents()) m_listQueues->Append(queue->GetName(), queue);
  SelectSourceItem();
  if (m_listQueues->GetCount() > 0) m_listQueues->SetFirstItem(0);
}

// Compares pointers, not texts, so an item is found even while it still shows the name its queue
// had before a rename.
int CEditQueue::ItemOfQueue(const CQueueDocument* queue) const {
  for (unsigned i = 0; i < m_listQueues->GetCount(); ++i)
    if (m_listQueues->GetClientData(i) == queue) return int(i);
  return wxNOT_FOUND;
}

// Puts the highlight back on the queue being edited. It is needed whenever a switch is refused,
// because the list box has moved its selection before the handler runs. Setting the selection from
// code raises no selection event, so this does not call the handler again.
void CEditQueue::SelectSourceItem() {
  const int item = ItemOfQueue(Source());
  if (item != wxNOT_FOUND)
    m_listQueues->SetSelection(item);
  else
    m_listQueues->SetSelection(wxNOT_FOUND);
}

// Loads every page from the private copy, and so has to run after each RefillCopyFrom, never
// before it. Without usable device descriptions or a copy it leaves the controls as they are.
void CEditQueue::InitDialogControls() {
  if (!m_devices || !m_devices->IsOk() || !Copy()) return;
  CQueueDocument& copy = *Copy();
  const bool millimetres = m_data.measureUnits == kUnitMm;

  m_splitter->SetSashPosition(m_settings.Sash(), true);

  const int device = copy.GetDevice();
  // Found by the device value the queue stores, never an index taken from
  // the file, which may name no item or the wrong one.
  // The one log line for a device the descriptions lack: the pages' own
  // lookups give their failure results for it without a word.
  const int deviceItem = m_form->DeviceItem();
  // The warning does not end the load: the remaining controls are still filled, so that the user
  // can pick another device and keep the other values.
  if (!m_devices->CheckDevice_Val(device))
    wxMessageBox(_("Unsupported device in queue file! Please select a supported device."),
                 _("Edit Queue..."), wxOK | wxICON_WARNING, this);
  m_choiceDevice->SetSelection(deviceItem);

  RefreshFrequency(device);
  RefreshResolutions(device);
  RefreshAdditionalParameters(device);
  SetRecommendedAngles(0, nullptr);

  m_checkOverride->SetValue(copy.GetOverrideJobScreening());

  // Only millimetres need new labels; for inches the labels stay as they were created. Nothing
  // here turns them back, which is enough because the unit comes from the data the dialog was
  // given.
  if (millimetres) {
    for (int id : {ID_XQ_STATIC_MEDIAW_UNIT, ID_XQ_STATIC_MEDIAH_UNIT, ID_XQ_STATIC_OFFSETW_UNIT,
                   ID_XQ_STATIC_OFFSETH_UNIT})
      if (wxWindow* label = FindWindow(id)) label->SetLabel(_("mm"));
  }

  // The first entry with the stored id wins and ends the loop, and items without an entry are
  // passed over. With no match the item stays wxNOT_FOUND, which clears the choice, and media
  // stays null, which is what LengthText then receives for the four lengths below.
  const CMediaSize* media = nullptr;
  int mediaItem = wxNOT_FOUND;
  for (unsigned i = 0; i < m_choiceMediaSize->GetCount() && mediaItem == wxNOT_FOUND; ++i) {
    const auto* entry = static_cast<const CMediaSize*>(ReaderEntryAt(m_choiceMediaSize, int(i)));
    if (entry && entry->m_id == copy.GetMediaType()) {
      mediaItem = int(i);
      media = entry;
    }
  }
  m_choiceMediaSize->SetSelection(mediaItem);

  // The same search as for the media size, but only the position is wanted here, so the entry
  // itself is not kept.
  int mediaTypeItem = wxNOT_FOUND;
  for (unsigned i = 0; i < m_choiceMediaType->GetCount() && mediaTypeItem == wxNOT_FOUND; ++i) {
    const auto* entry = static_cast<const CMediaTypeData*>(ReaderEntryAt(m_choiceMediaType, int(i)));
    if (entry && entry->m_id == copy.GetPrintMediaTypeId()) mediaTypeItem = int(i);
  }
  m_choiceMediaType->SetSelection(mediaTypeItem);

  // A line feed beyond the control's range (a hand-edited file) is shown
  // at the end of the range, and the copy takes what is shown.
  m_spinLineFeed->SetValue(copy.GetPrintMediaLineFeed());
  // Reading the control back shows whether it has clipped the value. A value within the range
  // comes back equal and the copy is not written.
  if (m_spinLineFeed->GetValue() != copy.GetPrintMediaLineFeed())
    Copy()->SetPrintMediaLineFeed(m_spinLineFeed->GetValue());

  // Setting the texts runs the fields' handlers, which store the shown
  // values back into the copy (changes below 0.001 inch are none).
  using Length = CQueueEditorForm::Length;
  m_textMediaW->Enable(true);
  m_textMediaH->Enable(true);
  m_textMediaW->SetValue(m_form->LengthText(Length::kMediaWidth, media));
  m_textMediaH->SetValue(m_form->LengthText(Length::kMediaHeight, media));
  m_textOffsetW->SetValue(m_form->LengthText(Length::kOffsetW, media));
  m_textOffsetH->SetValue(m_form->LengthText(Length::kOffsetH, media));

  m_checkNegate->SetValue(copy.GetNegate());
  m_checkMirror->SetValue(copy.GetMirror());
  m_checkDeleteAfter->SetValue(copy.GetDeleteAfter());

  for (auto [choice, dpi] : {std::pair<wxChoice*, int>{m_choiceResX, copy.GetResolutionX()},
                             std::pair<wxChoice*, int>{m_choiceResY, copy.GetResolutionY()}}) {
    // The resolution is matched as text: 1200 dpi selects the item that reads exactly "1200". If
    // the list has no such item, the choice keeps the selection it had, unlike the media choices,
    // which are cleared.
    const int item = choice->FindString(wxString::Format("%d", dpi), true);
    if (item != wxNOT_FOUND) choice->SetSelection(item);
  }

  m_choiceRotate->SetSelection(m_form->RotationItem(m_choiceRotate->GetCount()));

  RecalcPositioningImage();
  RecalcRotationImage();
  m_pageLayoutGrid->Layout();

  RecalcTumbsFrom(-1);
  UpdateNonControlTumbs(-1);

  if (m_listQueues->GetCount() > 0) m_listQueues->SetFirstItem(0);
}

// ---- storing ---------------------------------------------------------------------------

wxString CEditQueue::CheckTypedFields() const {
  // The refusals of the lengths, the frequency, the resolutions and the line feed are joined into
  // one message, so that the user gets a single box. An empty message means that nothing was
  // refused.
  CQueueEditorForm::TypedTexts texts;
  // A field not made yet holds no text to refuse.
  const CTarnTextCtrl* lengths[CQueueEditorForm::kLengths] = {m_textMediaW, m_textMediaH,
                                                              m_textOffsetW, m_textOffsetH};
  for (int i = 0; i < CQueueEditorForm::kLengths; ++i)
    texts.lengths[i] = lengths[i] ? lengths[i]->GetValue() : wxString("0");
  // A list of the device's values is chosen from, not typed into.
  if (m_comboFrequency && !m_comboFrequency->HasFlag(wxCB_READONLY))
    texts.frequency = m_comboFrequency->GetValue();
  // The combo boxes for typed resolutions count only while they are shown. Text in a hidden one
  // cannot be seen or corrected by the user, so it must not block storing.
  if (m_comboResX && m_comboResX->IsShown()) texts.resolutionX = m_comboResX->GetValue();
  if (m_comboResY && m_comboResY->IsShown()) texts.resolutionY = m_comboResY->GetValue();
  wxString message = CQueueEditorForm::CheckTypedTexts(texts);
  // The line feed is checked apart from the other fields because it is a spin control, whose typed
  // text needs a check of its own. The blank line added after its refusal keeps messages apart.
  if (m_spinLineFeed && m_spinLineFeed->IsShown()) {
    const wxString lineFeed = CheckTypedSpin(*m_spinLineFeed, LineFeedRefusal());
    if (!lineFeed.empty()) message += lineFeed + "\n\n";
  }
  return message;
}

// Gate before each store: false means that the user has been told why and the operation must stop.
// Without a copy there is nothing to refuse.
bool CEditQueue::ValidateSettings() {
  if (!Copy()) return true;
  // A number field holding no number has stored nothing: refused whether
  // or not the copy changed, so that what is shown is what is stored.
  wxString message = CheckTypedFields();
  // The stored values are judged only after a change. A queue that was loaded with settings the
  // checks would refuse can therefore still be left with OK, as long as nobody has edited it.
  if (Copy()->IsModified()) {
    // The callback for the printer model is optional; without one the checks are given 0.
    const int model = m_data.printerModel ? m_data.printerModel() : 0;
    message += CheckQueueSettings(*Copy(), m_mediaSizes.get(), *m_devices, model);
  }
  if (message.empty()) return true;
  wxMessageBox(message, _("Edit Queue..."), wxOK | wxICON_ERROR, this);
  return false;
}

// Writes the copy through the session. The box appears only when the session names the path that
// failed, so callers must go by the return value and not assume that a false result has been
// explained.
bool CEditQueue::StoreCopy() {
  if (!m_session) return false;
  wxString failedPath;
  if (m_session->Store(&failedPath)) return true;
  if (!failedPath.empty()) ShowSaveFailure(failedPath);
  return false;
}

void CEditQueue::ShowSaveFailure(const wxString& path) {
  wxMessageBox(wxString::Format(_("The queue could not be saved to\n<%s>.\nCheck that the Queues "
                                  "folder may be written."),
                                path),
               _("Edit Queue..."), wxOK | wxICON_ERROR, this);
}

// Yes stores the changes and No drops them before the operation goes on;
// Cancel (Escape, the close box) stops the operation and keeps them.
bool CEditQueue::AskToSaveFirst(const wxString& caption) {
  if (!m_session || !m_session->IsModified()) return true;
  switch (wxMessageBox(_("Current queue was modified.\nWould you like to save it?"), caption,
                       wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) {
    // A Yes that fails the checks or the write has the same effect as Cancel: the caller stops,
    // and the edits stay in the copy to be corrected.
    case wxYES: return ValidateSettings() && StoreCopy();
    case wxNO: return true;
    default: return false;
  }
}

// Makes the given queue the one being edited. The failure code tells the callers apart in the log:
// 810 for choosing in the list, 811 for a new queue, 812 after a deletion and 813 for Save As.
// Exceptions end here, so callers get no sign of a failure other than the log line.
void CEditQueue::RefillCopyFrom(CQueueDocument* queue, const char* failureCode) {
  try {
    // The table views the separations of the copy, so the grid is settled and the table cleared
    // before Take changes the copy underneath them. The grid may have no table yet, and then there
    // is nothing to release.
    if (m_gridSeparations && m_gridSeparations->GetTable()) {
      SettleGridCursor();
      m_separationTable->ClearSoft();
    }
    m_session->Take(queue);
    if (m_gridSeparations && m_gridSeparations->GetTable()) {
      // The list is asked for again after Take, not remembered from before it, and the grid is
      // redrawn only once the table has its new rows.
      m_separationTable->ChangeList(Copy()->GetSeparations());
      SetRecommendedAngles(0, nullptr);
      m_gridSeparations->ForceRefresh();
    }
  } catch (...) {
    wxLogError("%s", failureCode);
  }
}

// ---- queue names -------------------------------------------------------------------------

bool CEditQueue::AskQueueName(const wxString& caption, const wxString& message, wxWindow* parent,
                              wxString* name) {
  // The session runs the whole conversation and decides which names will do; these three callbacks
  // only show its boxes. They capture the arguments by reference, so they are valid only during
  // this call. The caller must have made sure that there is a session.
  TQueueNamePrompts prompts;
  prompts.ask = [&] { return wxGetTextFromUser(message, caption, _("Queue"), parent); };
  prompts.refuse = [&](const wxString& why) {
    wxMessageBox(why, caption, wxOK | wxICON_EXCLAMATION, this);
  };
  prompts.askAnother = [&](const wxString& question) {
    return wxMessageBox(question, caption, wxYES_NO | wxICON_QUESTION, this) == wxYES;
  };
  return m_session->AskNewName(prompts, name);
}

// ---- the queue list -------------------------------------------------------------------------

void CEditQueue::OnXqListboxSelected(wxCommandEvent& event) {
  const int item = event.GetSelection();
  // An event without an item means a deselection. The highlight is put back, so that the list goes
  // on showing which queue the pages belong to.
  if (item == wxNOT_FOUND) {
    SelectSourceItem();
    return;
  }
  auto* chosen = static_cast<CQueueDocument*>(m_listQueues->GetClientData(unsigned(item)));
  // A click on the queue already being edited must not reload it, since that would replace the
  // unsaved edits in the copy.
  if (!chosen || chosen == Source()) return;
  if (!AskToSaveFirst(_("Close Queue"))) {
    SelectSourceItem();
    return;
  }
  RefillCopyFrom(chosen, "error#810");
  chosen->SetModified(false);
  InitDialogControls();
  SelectSourceItem();
}

void CEditQueue::OnXqListboxUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// Selects the position that Append returns, so the right item is highlighted wherever the list box
// has put it. The pointer goes along as client data, as in FillQueueListBox.
void CEditQueue::AppendAndSelect(CQueueDocument* queue) {
  m_listQueues->SetSelection(m_listQueues->Append(queue->GetName(), queue));
}

// Settles the unsaved edits first, then asks for the name, and only then creates the queue.
// Stopping at either question creates nothing. The new queue becomes the edited one.
void CEditQueue::OnXqButtonQueueAddClick(wxCommandEvent& /*event*/) {
  if (!m_session) return;
  const wxString caption = _("Add Queue");
  if (!AskToSaveFirst(caption)) return;
  wxString name;
  if (!AskQueueName(caption, _("Enter new queue name"), nullptr, &name)) return;

  // A null result means that no queue was added. The message works out the intended path from the
  // name, as there is no document to ask.
  CQueueDocument* added = m_session->AddNew(name);
  if (!added) {
    ShowSaveFailure(m_queues->PathForName(name));
    return;
  }
  wxLogMessage(_("New queue was created:\n<%s>."), added->GetPath());
  RefillCopyFrom(added, "error#811");
  AppendAndSelect(added);
  InitDialogControls();
}

void CEditQueue::OnXqButtonQueueAddUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CEditQueue::OnXqButtonQueueDupClick(wxCommandEvent& /*event*/) {
  if (!m_session) return;
  const wxString caption = _("Save queue as...");
  if (!AskToSaveFirst(caption)) return;
  // The new queue takes the edited values, so they must be fit to store.
  if (!ValidateSettings()) return;
  wxString name;
  if (!AskQueueName(caption, _("Enter new queue name"), this, &name)) return;

  // From here the steps are those of a new queue, except that the session fills the added queue
  // from the copy. Editing goes on in the duplicate, not in the queue it was made from.
  CQueueDocument* added = m_session->AddCopy(name);
  if (!added) {
    ShowSaveFailure(m_queues->PathForName(name));
    return;
  }
  wxLogMessage(_("Queue was duplicated to:\n<%s>."), added->GetPath());
  RefillCopyFrom(added, "error#813");
  AppendAndSelect(added);
  InitDialogControls();
}

void CEditQueue::OnXqButtonQueueDupUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_listQueues->GetSelection() != wxNOT_FOUND);
}

// Asks before a change that leaves printers without their job queue;
// true when there is none or the user goes on. No is the default: Return
// alone keeps the printers' queue.
bool CEditQueue::ConfirmPrintersLoseQueue(const wxString& question, const wxString& caption) {
  // The session's text about the printers comes first and the caller's question below it, which
  // lets Rename and Delete share this box. An empty text means that no printer is affected, and no
  // box is shown.
  const wxString message = m_session->PrintersLosingQueue();
  if (message.empty()) return true;
  return wxMessageBox(message + "\n" + question, caption, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                      this) == wxYES;
}

// Three questions come before anything is renamed: the unsaved edits, the printers that would lose
// their queue, and the new name. Each can end the operation with the old name in place.
void CEditQueue::OnXdButtonQueueRenClick(wxCommandEvent& /*event*/) {
  if (!Source()) return;
  const wxString caption = _("Rename queue...");
  if (!AskToSaveFirst(caption)) return;
  if (!ConfirmPrintersLoseQueue(_("Renamed, the queue no longer takes their jobs. Rename it anyway?"),
                                caption))
    return;
  wxString name;
  if (!AskQueueName(caption, _("Enter queue name"), this, &name)) return;

  const TQueueRename renamed = m_session->Rename(name);
  if (!renamed.renamed) {
    ShowSaveFailure(m_queues->PathForName(name));
    return;
  }
  wxLogMessage(_("Queue was renamed to:\n<%s>."), Source()->GetPath());
  // A leftover file is only a warning: the rename itself has succeeded, so the list below must
  // still be brought up to date.
  if (renamed.oldFileLeft)
    wxMessageBox(wxString::Format(_("The queue was renamed, but its old file could not be "
                                    "deleted:\n<%s>\nIt will be loaded as a queue of its own at "
                                    "the next start."),
                                  renamed.oldPath),
                 caption, wxOK | wxICON_WARNING, this);

  // The item still shows the old name, so it is removed and a new one appended. The removal comes
  // first, because afterwards two items would carry the same pointer and ItemOfQueue would return
  // the first it meets.
  const int item = ItemOfQueue(Source());
  if (item != wxNOT_FOUND) m_listQueues->Delete(unsigned(item));
  AppendAndSelect(Source());
  InitDialogControls();
}

void CEditQueue::OnXdButtonQueueRenUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_listQueues->GetSelection() != wxNOT_FOUND);
}

// Unsaved edits are not asked about, since they belong to the queue that is to go. The user gets
// one question in either case: the plain one, or the one that lists the affected printers.
void CEditQueue::OnXqButtonQueueRemClick(wxCommandEvent& /*event*/) {
  if (!Source()) return;
  const wxString caption = _("Delete Queue");
  const wxString name = Source()->GetName();
  if (m_session->PrintersLosingQueue().empty()) {
    if (wxMessageBox(wxString::Format(_("Delete queue <%s>?"), name), caption,
                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
      return;
  } else if (!ConfirmPrintersLoseQueue(_("Delete the queue anyway?"), caption)) {
    return;
  }

  // Taken before the deletion is tried, so that the failure message names the file that was meant.
  const wxString path = Source()->GetPath();
  if (!m_session->Delete()) {
    wxMessageBox(wxString::Format(_("The queue file could not be deleted:\n<%s>"), path), caption,
                 wxOK | wxICON_ERROR, this);
    return;
  }
  // The list has made its first queue current if the deleted one was.
  if (CQueueDocument* first = m_queues->First()) RefillCopyFrom(first, "error#812");
  InitDialogControls();
  // The whole list is rebuilt instead of one item being removed. This also selects the queue that
  // has just been loaded.
  FillQueueListBox();
}

// The last queue cannot be deleted: with two queues the button is enabled, and after one deletion
// the count is 1 and it goes grey.
void CEditQueue::OnXqButtonQueueRemUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_queues && m_queues->Count() > 1 && m_listQueues->GetSelection() != wxNOT_FOUND);
}

// ---- OK, Save, Cancel, closing ----------------------------------------------------------------

void CEditQueue::OnXqButtonOkClick(wxCommandEvent& /*event*/) {
  if (!ValidateSettings() || !StoreCopy()) return;
  Finish(wxOK);
}

// The dialog's result is the flag wxOK or wxCANCEL, not wxID_OK or wxID_CANCEL, so whoever reads
// the result must compare it with the flags.
void CEditQueue::Finish(int result) {
  SetReturnCode(result);
  EndDialog(result);
}

void CEditQueue::OnXqButtonOkUpdate(wxUpdateUIEvent& event) { event.Skip(); }

// Save leaves the window open however the store ends, so the result is not needed.
void CEditQueue::OnXqButtonApplyClick(wxCommandEvent& /*event*/) {
  if (ValidateSettings()) StoreCopy();
}

void CEditQueue::OnXqButtonApplyUpdate(wxUpdateUIEvent& event) {
  event.Enable(m_session && m_session->IsModified());
}

// Asks as AskToSaveFirst does, but in a box with its own button texts. ShowModal answers with
// wxID_YES and wxID_NO where wxMessageBox answers with wxYES and wxNO; with the wrong set of
// constants every answer would reach the default case and keep the window open.
bool CEditQueue::AskToClose() {
  if (!m_session || !m_session->IsModified()) return true;
  CTarnBox box(this, _("The queue was modified!\nWould you like to save your changes before quitting?"),
               _("Varnix RIP"), wxYES_NO | wxCANCEL | wxICON_QUESTION, wxDefaultPosition);
  box.SetButtonText_Yes(_("Save Changes"));
  box.SetButtonText_No(_("Discard Changes"));
  switch (box.ShowModal()) {
    case wxID_YES: return ValidateSettings() && StoreCopy();
    case wxID_NO: return true;
    default: return false;
  }
}

void CEditQueue::OnXqButtonCancelClick(wxCommandEvent& /*event*/) {
  if (AskToClose()) Finish(wxCANCEL);
}

void CEditQueue::OnXqButtonCancelUpdate(wxUpdateUIEvent& event) { event.Skip(); }

void CEditQueue::OnCloseWindow(wxCloseEvent& event) {
  // When the close cannot be vetoed, no question is asked, because an answer of Cancel could not
  // be honoured. The window then closes without storing.
  if (event.CanVeto() && !AskToClose()) {
    event.Veto();
    return;
  }
  Finish(wxCANCEL);
}

// ---- destruction -------------------------------------------------------------------------------

CEditQueue::~CEditQueue() {
  if (!m_splitter) return;  // never created
  m_settings.StoreGeometry(wxRect(GetPosition(), GetSize()));
  StoreSeparationGridWidths();

  // The grid outlives this object by a moment: let its table view nothing.
  if (m_separationTable && m_gridSeparations && m_gridSeparations->GetTable()) {
    m_separationTable->ClearSoft();
    m_separationTable->ChangeList(nullptr);
  }
  // The form was built on the session's copy, so it goes before the session that owns this copy.
  m_form.reset();
  m_session.reset();
  // The items of both choices point to entries of the readers, so they are detached before the
  // readers are freed.
  DetachReaderItems(m_choiceMediaSize);
  DetachReaderItems(m_choiceMediaType);
  m_mediaSizes.reset();
  m_mediaTypes.reset();

  // The splitter can still be read here, because wxWidgets destroys child windows in the base
  // class destructor, after this body.
  m_settings.StoreSash(m_splitter->GetSashPosition());
}
