// What the job road shows: the interface that the main window implements
// (and tests stand in for). The road decides what is shown; the view only
// puts it on the screen.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

class CTicket;

// One row of the Tasks List; the ticket is its item data.
struct TaskRow {
  enum Picture { kRipJob = 0, kPrintJob = 1 };
  CTicket* ticket = nullptr;
  int picture = kRipJob;
  wxString document;
  wxString status;
  wxString size;
  wxString submitted;
};

class CJobRoadView {
public:
  enum Gauge { kInterpretationGauge, kOutputGauge, kPrintingGauge };

  virtual ~CJobRoadView() = default;

  // The texts of the "RIP Status" and "Printer Status" boxes and the
  // Details page.
  virtual void SetRipStatus(const wxString& text) = 0;
  virtual void SetPrinterStatus(const wxString& text) = 0;
  virtual void SetPrinterId(const wxString& text) = 0;
  virtual void SetPrinterDetails(const wxString& text) = 0;
  // A gauge (0 to 100); at 0 it is also repainted.
  virtual void SetGauge(Gauge gauge, int value) = 0;
  // Appended to the Log page's own text, not written to the log.
  virtual void AppendToLogPage(const wxString& text) = 0;

  // The Tasks List: rows are appended after the last one and found by
  // their ticket.
  virtual void AddTaskRow(const TaskRow& row) = 0;
  virtual void SetTaskStatus(const CTicket* ticket, const wxString& status) = 0;
  virtual void RemoveTaskRows(const CTicket* ticket) = 0;

  // The Controller tree: separation files added as job folder, page folder
  // and file nodes; a node taken out by its path.
  virtual void AddToTree(const wxArrayString& files) = 0;
  virtual void RemoveTreeNode(const wxString& path) = 0;

  // The toolkit's message box on the window, with an OK button and the
  // error icon.
  virtual void ShowError(const wxString& message, const wxString& caption) = 0;
};
