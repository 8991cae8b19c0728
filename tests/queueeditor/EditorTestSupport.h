// What the queue editor's window tests share: a fixture with real queue
// files in a private support folder, the editor opened over them, clicks,
// and answers to the toolkit's dialogs and to the alert service.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "DeviceTypeReader.h"
#include "EditQueue.h"
#include "FrozenFolder.h"
#include "GuiTestSupport.h"
#include "QueueList.h"
#include "ScriptedAlertService.h"

namespace editortest {

inline wxArrayString Strings(std::initializer_list<const char*> texts) {
  wxArrayString strings;
  for (const char* text : texts) strings.Add(text);
  return strings;
}

// A message box that was answered: its text, caption and style bits
// (buttons, default button, icon).
struct Seen {
  wxString message;
  wxString caption;
  long style = 0;
};

// Answers a toolkit message box with the given button id and records it.
class BoxAnswer : public wxExpectModalBase<wxMessageDialog, BoxAnswer> {
 public:
  explicit BoxAnswer(int answer, std::vector<Seen>* seen = nullptr) : m_answer(answer), m_seen(seen) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    if (m_seen) m_seen->push_back({dialog->GetMessage(), dialog->GetCaption(), dialog->GetMessageDialogStyle()});
    return m_answer;
  }

 private:
  int m_answer;
  std::vector<Seen>* m_seen;
};

// Types a name into the toolkit's text prompt and presses OK; an empty
// name cancels the prompt.
class NameAnswer : public wxExpectModalBase<wxTextEntryDialog, NameAnswer> {
 public:
  explicit NameAnswer(const wxString& name, wxString* proposed = nullptr)
      : m_name(name), m_proposed(proposed) {}

 protected:
  int OnInvoked(wxTextEntryDialog* dialog) const override {
    if (m_proposed) *m_proposed = dialog->GetValue();
    if (m_name.empty()) return wxID_CANCEL;
    dialog->SetValue(m_name);
    return wxID_OK;
  }

 private:
  wxString m_name;
  wxString* m_proposed;
};

// A click on a button of a dialog, as the toolkit delivers it.
void ClickIn(wxWindow* dialog, int id);
// The queue editor among the top-level windows, or null.
CEditQueue* OpenEditor();

// Types text into a grid cell through the grid's own editor and ends the
// edit, as the user does.
void EditCell(wxGrid* grid, int row, int col, const wxString& text);

class EditorFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string QueuesDir() const { return m_env->support() + "Queues"; }
  std::string QueuePath(const std::string& name) const { return QueuesDir() + "/" + name + ".ini"; }
  // Writes a real queue file (the default queue, adjusted).
  void WriteQueue(const std::string& name,
                  const std::function<void(CQueueDocument&)>& adjust = nullptr,
                  const std::string& subfolder = "");
  // Replaces the device descriptions before Open.
  void WriteDevices(const std::string& xml);
  // Loads the queue files into the list; current is the named queue (or the first).
  void LoadQueues(const wxString& current = wxString());
  // Opens the editor (shown, not modal) over the list.
  CEditQueue* Open();
  void CloseEditor();

  // A click on a button of the editor, as the toolkit delivers it.
  void Click(int id);
  // A click on an item of the queue list (wxNOT_FOUND: beside the items).
  void SelectQueueItem(int item);
  // The editor's update-UI pass, then whether the control is enabled.
  bool Enabled(int id);
  template <typename T>
  T* Find(int id) {
    return dynamic_cast<T*>(m_editor->FindWindow(id));
  }
  wxArrayString ListedQueues();
  wxString SelectedQueue();
  std::string FileText(const std::string& path) { return guitest::ReadFile(path); }
  std::vector<std::string> QueueFiles();

  std::unique_ptr<guitest::TestEnvironment> m_env;
  // Log lines go here instead of message boxes.
  std::unique_ptr<guitest::CapturingLog> m_log;
  std::shared_ptr<varnix::ScriptedAlertService> m_alerts;
  CDeviceTypeReader m_devices;
  CQueueList m_queues;
  CEditQueue* m_editor = nullptr;
  std::string m_printerList;
  // Takes away the right to create and delete files in a folder (also from
  // root, through the immutable flag) until the test ends; false when it
  // cannot be done here.
  bool Freeze(const std::string& folder);
  std::vector<std::unique_ptr<FrozenFolder>> m_frozen;
  // Changes what Open hands the editor (units, printer model, job submission).
  std::function<void(TQueueEditorData&)> m_adjustData;
};

}  // namespace editortest
