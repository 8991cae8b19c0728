// The main window's side of the job road: the queue choice, the handlers
// of the worker threads' events and of the job commands, which hand their
// work to the job road (CJobRoad), and what the road shows through this
// window (CJobRoadView): texts, gauges, Tasks List rows, tree nodes.
#include <csignal>
#include <cstdio>

#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "AppSettings.h"
#include "CTarnBox.h"
#include "JobRoad.h"
#include "QueueList.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "SharedRoutines.h"
#include "SmallControls.h"
#include "SmallWindows.h"

// ---- queue choice -----------------------------------------------------------------

void CRipFrame::ReloadQueueList() {
  CQueueList& queues = m_app.GetQueueList();
  queues.KeepCurrentListed();
  if (!m_choiceQueue) return;
  m_choiceQueue->Clear();
  // A queue's name is its file's, which any member of the group may choose:
  // shown as the log shows names, and the current queue found by itself.
  for (CQueueDocument* queue : *queues.Documents()) {
    const int item = m_choiceQueue->Append(EscapeForLog(queue->GetName()), queue);
    if (queue == queues.Current()) m_choiceQueue->SetSelection(item);
  }
}

// ---- the job road's work ----------------------------------------------------------

void CRipFrame::InstallEndStepKill() {
  // "<ending> <step>", e.g. "done 2": the program is killed just before
  // that step of a job's ending, as a power cut would end it there, so that
  // the tests can show that every ending leaves its job finished or still
  // waiting wherever it is cut.
  const wxString wanted = OpenSettingsFile()->Read("/DEBUG/KillBeforeJobEndStep", wxString());
  if (wanted.empty()) return;
  m_road->SetEndStepHook([wanted](JobEnding ending, int step) {
    if (wanted != wxString::Format("%s %d", JobEndingName(ending), step)) return;
    std::fprintf(stderr, "killed before step %d of the ending %s\n", step, JobEndingName(ending));
    std::fflush(stderr);
    raise(SIGKILL);
  });
}

void CRipFrame::CreateScanThread() { m_road->StartStatusThread(); }

void CRipFrame::DeleteScanThread() { m_road->StopStatusThread(); }

bool CRipFrame::StopWorkerThreads() { return m_road->StopWorkerThreads(); }

bool CRipFrame::OpenFile(wxArrayString& files, const wxString& queueName, int options) {
  return m_road->OpenFile(files, queueName, options);
}

bool CRipFrame::PrintFile(const wxString& pageFile, const wxString& queueName, int options) {
  return m_road->PrintFile(pageFile, queueName, options);
}

void CRipFrame::OnOpenFileFromEvent(wxCommandEvent& event) { m_road->OnOpenFileFromEvent(event); }
void CRipFrame::OnJobsSetAside(wxCommandEvent& event) { m_road->OnJobsSetAside(event); }
void CRipFrame::OnStatusOut(wxCommandEvent& event) { m_road->OnStatusOut(event); }
void CRipFrame::OnLogOut(wxCommandEvent& event) { m_road->OnLogOut(event); }
void CRipFrame::OnPrinterIdOut(wxCommandEvent& event) { m_road->OnPrinterIdOut(event); }
void CRipFrame::OnJobControl(wxCommandEvent& event) { m_road->OnJobControl(event); }

void CRipFrame::OnXdMenuPrintSepClick(wxCommandEvent& /*event*/) {
  if (!m_treeController) return;
  wxArrayTreeItemIds selected;
  if (m_treeController->GetSelections(selected) == 0) return;
  wxArrayString files;
  for (const wxTreeItemId item : selected) GetSeparationsForNode(item, &files);
  if (!files.empty()) m_road->PrintWithCurrentQueue(files);
}

// ---- aborting tasks ---------------------------------------------------------------

namespace {
// Tasks List columns.
const int kColumnDocument = 1, kColumnStatus = 2, kColumnSize = 3, kColumnSubmitted = 4;

CTicket* RowTicket(const wxListCtrl* list, long row) {
  return reinterpret_cast<CTicket*>(list->GetItemData(row));
}
}  // namespace

std::vector<CTicket*> CRipFrame::TaskTickets(bool selectedOnly) const {
  std::vector<CTicket*> tickets;
  if (!m_tasksList) return tickets;
  for (long row = m_tasksList->GetItemCount() - 1; row >= 0; --row) {
    if (selectedOnly && !m_tasksList->GetItemState(row, wxLIST_STATE_SELECTED)) continue;
    if (CTicket* ticket = RowTicket(m_tasksList, row)) tickets.push_back(ticket);
  }
  return tickets;
}

void CRipFrame::OnXdMenuAbortClick(wxCommandEvent& /*event*/) {
  m_road->AbortTasks(TaskTickets(true));
}

void CRipFrame::OnXdMenuitemAbortallClick(wxCommandEvent& /*event*/) {
  if (!m_tasksList) return;
  // Return alone keeps the tasks.
  CTarnBox box(this, _("Now ALL tasks will be aborted!\nDo you want to continue?"),
               _("Varnix RIP"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxDefaultPosition);
  box.SetButtonText_Yes(_("Abort All"));
  box.SetButtonText_No(_("Cancel"));
  if (box.ShowModal() == wxID_YES) m_road->AbortTasks(TaskTickets(false));
}

// ---- what the job road shows ------------------------------------------------------

namespace {
void ShowStatus(CStatusField* field, const wxString& text) {
  if (field) field->SetStatus(text);
}
}  // namespace

void CRipFrame::SetRipStatus(const wxString& text) { ShowStatus(m_textRipStatus, text); }
void CRipFrame::SetPrinterStatus(const wxString& text) { ShowStatus(m_textPrinterStatus, text); }
void CRipFrame::SetPrinterId(const wxString& text) { ShowStatus(m_textPrinterId, text); }
void CRipFrame::SetPrinterDetails(const wxString& text) {
  if (m_textDetails) m_textDetails->ChangeValue(text);
}

void CRipFrame::SetGauge(Gauge which, int value) {
  wxGauge* gauge = which == kInterpretationGauge ? m_gaugeInterpretation
                   : which == kOutputGauge       ? m_gaugeOutput
                                                 : m_gaugePrinting;
  if (!gauge) return;
  gauge->SetValue(value);
  if (value == 0) gauge->Refresh();
}

void CRipFrame::AppendToLogPage(const wxString& text) {
  if (m_textLog) m_textLog->AppendText(text);
}

void CRipFrame::AddTaskRow(const TaskRow& row) {
  if (!m_tasksList) return;
  const long index = m_tasksList->InsertItem(m_tasksList->GetItemCount(), wxString(), row.picture);
  m_tasksList->SetItem(index, kColumnDocument, row.document);
  m_tasksList->SetItem(index, kColumnStatus, row.status);
  m_tasksList->SetItem(index, kColumnSize, row.size);
  m_tasksList->SetItem(index, kColumnSubmitted, row.submitted);
  m_tasksList->SetItemPtrData(index, reinterpret_cast<wxUIntPtr>(row.ticket));
}

void CRipFrame::SetTaskStatus(const CTicket* ticket, const wxString& status) {
  if (!m_tasksList) return;
  for (long row = 0; row < m_tasksList->GetItemCount(); ++row)
    if (RowTicket(m_tasksList, row) == ticket) m_tasksList->SetItem(row, kColumnStatus, status);
}

void CRipFrame::RemoveTaskRows(const CTicket* ticket) {
  if (!m_tasksList) return;
  for (long row = 0; row < m_tasksList->GetItemCount();) {
    if (RowTicket(m_tasksList, row) == ticket) {
      m_tasksList->SetItemPtrData(row, 0);
      m_tasksList->DeleteItem(row);
    } else {
      ++row;
    }
  }
}

void CRipFrame::AddToTree(const wxArrayString& files) { FileToTree(files); }

void CRipFrame::RemoveTreeNode(const wxString& path) {
  const wxTreeItemId node = GetTreeItemID(path);
  if (node.IsOk()) m_treeController->Delete(node);
}

void CRipFrame::ShowError(const wxString& message, const wxString& caption) {
  wxMessageBox(message, caption, wxOK | wxICON_ERROR, this);
}
