/*
 * Runs the queue editor in a test over real files in a private support folder. SetUp builds that
 * folder, captures the log and installs a scripted alert service; a test then writes queue files,
 * loads them into the list and opens the editor, which works on the fixture's own list and device
 * reader. User actions are made by sending events straight to the controls, so their handlers have
 * finished when the helper returns. TearDown closes the editor before it clears the list the
 * editor points to.
 */
#include "EditorTestSupport.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/listbox.h>

namespace fs = std::filesystem;

namespace editortest {

void ClickIn(wxWindow* dialog, int id) {
  wxWindow* control = dialog->FindWindow(id);
  // A fatal assertion leaves only this function; the calling test goes on with the failure
  // recorded.
  ASSERT_NE(nullptr, control) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(control);
  control->GetEventHandler()->ProcessEvent(click);
}

CEditQueue* OpenEditor() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* editor = dynamic_cast<CEditQueue*>(window)) return editor;
  return nullptr;
}

void EditCell(wxGrid* grid, int row, int col, const wxString& text) {
  grid->SetGridCursor(row, col);
  ASSERT_TRUE(grid->CanEnableCellControl()) << row << "," << col;
  grid->EnableCellEditControl();
  ASSERT_TRUE(grid->IsCellEditControlEnabled());
  // GetCellEditor hands out a counted reference, which DecRef gives back below. The control stays
  // usable because the grid holds the editor too.
  wxGridCellEditor* editor = grid->GetCellEditor(row, col);
  wxWindow* control = editor->GetWindow();
  editor->DecRef();
  if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
    // A read-only combo box takes only texts from its list, so the text is selected there and not
    // typed.
    if (combo->HasFlag(wxCB_READONLY))
      combo->SetStringSelection(text);
    else
      combo->SetValue(text);
  } else if (auto* field = dynamic_cast<wxTextCtrl*>(control)) {
    field->SetValue(text);
  } else {
    FAIL() << "no editor control for " << row << "," << col;
  }
  // Ending the edit is what makes the grid store the text in the cell.
  grid->DisableCellEditControl();
}

bool EditorFixture::Freeze(const std::string& folder) {
  // The object is kept even when freezing failed; the folder stays frozen until TearDown clears
  // the list.
  m_frozen.push_back(std::make_unique<FrozenFolder>(folder));
  return m_frozen.back()->Frozen();
}

void EditorFixture::SetUp() {
  m_env = std::make_unique<guitest::TestEnvironment>();
  m_log = std::make_unique<guitest::CapturingLog>();
  fs::create_directories(QueuesDir());
  m_printerList = m_env->support() + "printerdesc";
  m_alerts = std::make_shared<varnix::ScriptedAlertService>();
  varnix::InstallAlertService(m_alerts);
}

void EditorFixture::TearDown() {
  CloseEditor();
  // The folders must be released before m_env goes, as files in a frozen folder cannot be deleted.
  m_frozen.clear();
  varnix::InstallAlertService(nullptr);
  m_queues.Clear();
  m_log.reset();
  m_env.reset();
}

void EditorFixture::WriteQueue(const std::string& name,
                               const std::function<void(CQueueDocument&)>& adjust,
                               const std::string& subfolder) {
  const std::string folder = subfolder.empty() ? QueuesDir() : QueuesDir() + "/" + subfolder;
  fs::create_directories(folder);
  CQueueDocument queue;
  queue.CreateNewQueue();
  queue.SetDevice(0);  // separations, every control of the first page usable
  queue.SetFrequencyLPI(133);
  // Runs after the defaults are set, so a test can override each of them.
  if (adjust) adjust(queue);
  ASSERT_TRUE(queue.SaveAs(wxString::FromUTF8(folder + "/" + name + ".ini")));
}

void EditorFixture::WriteDevices(const std::string& xml) {
  guitest::WriteFile(m_env->support() + "Data/Devices.xml", xml);
}

void EditorFixture::LoadQueues(const wxString& current) {
  m_queues.Load(wxString::FromUTF8(QueuesDir()));
  // An unknown or empty name leaves the current queue as Load chose it.
  if (CQueueDocument* queue = m_queues.Find(current)) m_queues.SetCurrent(queue);
}

CEditQueue* EditorFixture::Open() {
  // The descriptions are read on the first Open only, so WriteDevices has no effect on an editor
  // opened after that.
  if (m_devices.GetDeviceCount() == 0)
    m_devices.LoadFile(wxString::FromUTF8(m_env->support() + "Data/Devices.xml"));
  TQueueEditorData data;
  data.queues = &m_queues;
  data.devices = &m_devices;
  data.measureUnits = 0;
  data.thresholdsFolder = wxString::FromUTF8(m_env->support() + "Thresholds/");
  data.mediaSizesFile = wxString::FromUTF8(m_env->support() + "Data/MediaSizes.xml");
  data.mediaTypesFile = wxString::FromUTF8(m_env->support() + "Data/MediaTypes.xml");
  data.printerListFile = wxString::FromUTF8(m_printerList);
  data.testPageFile = wxString::FromUTF8(m_env->support() + "Data/VarnixTestPage.pdf");
  data.calibrationFolder = wxString::FromUTF8(m_env->support() + "Calibration/");
  data.printerModel = [] { return 0; };
  // Comes last so that a test can replace any of the values above, but before the editor receives
  // them.
  if (m_adjustData) m_adjustData(data);
  m_editor = new CEditQueue(nullptr, data);
  m_editor->Show();
  guitest::Yield();
  return m_editor;
}

void EditorFixture::CloseEditor() {
  if (!m_editor) return;
  // Destroy only schedules a top-level window for deletion; the Yield below gives the event loop
  // the chance to carry it out.
  m_editor->Destroy();
  m_editor = nullptr;
  guitest::Yield();
}

void EditorFixture::Click(int id) { ClickIn(m_editor, id); }

void EditorFixture::SelectQueueItem(int item) {
  auto* list = Find<wxListBox>(ID_XQ_LISTBOX_QUEUES);
  // SetSelection sends no event of its own, so the one a real click would cause is sent by hand.
  list->SetSelection(item);
  wxCommandEvent select(wxEVT_LISTBOX, ID_XQ_LISTBOX_QUEUES);
  select.SetEventObject(list);
  select.SetInt(item);
  list->GetEventHandler()->ProcessEvent(select);
}

bool EditorFixture::Enabled(int id) {
  // Enabled states are set by update-UI handlers, which normally run in idle time; without this
  // pass the answer could be out of date.
  m_editor->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxWindow* control = m_editor->FindWindow(id);
  return control && control->IsEnabled();
}

wxArrayString EditorFixture::ListedQueues() {
  return Find<wxListBox>(ID_XQ_LISTBOX_QUEUES)->GetStrings();
}

wxString EditorFixture::SelectedQueue() {
  return Find<wxListBox>(ID_XQ_LISTBOX_QUEUES)->GetStringSelection();
}

std::vector<std::string> EditorFixture::QueueFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(m_env->support()))
    if (entry.is_regular_file() && entry.path().extension() == ".ini")
      files.push_back(fs::relative(entry.path(), m_env->support()).string());
  // Directory iteration has no defined order, so the paths are sorted to compare with a fixed
  // list.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace editortest
