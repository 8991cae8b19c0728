// The rasterising thread: runs one job file through libOrvoGS and reports
// its progress to the main frame.
#pragma once
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

#include "JobThread.h"
#include "orvogs.h"
#include "QueueDocument.h"
#include "Ticket.h"

// Created (joinable) and configured on the main thread (ticket, which holds
// the input file and the output folder, input size, handler, queue values),
// started, joined and freed by the ticket scheduler. Every report is a menu-command event posted to the handler with
// the ticket as client data: 15560 status text, 15561 log line, 15562
// job-control code (-13 started, 2000+ read progress, 4000+ page progress,
// then -12 done, -11 cancelled or -14 failed, and always -15 at the end).
// A run that ends well without a single page counts as failed, and so does
// a job whose page was refused as larger than the printer's largest media;
// a job aborted before its turn ends as cancelled without starting.
// The thread never touches a window.
class CRIPThread : public CJobThread {
public:
  CRIPThread() = default;

  // The job file's size in bytes; 0 when it could not be opened (no read
  // progress is reported then). 64 bits: job files may exceed 2 GiB.
  void SetInputSize(std::int64_t bytes) { m_inputSize = bytes; }
  void SetHandler(wxEvtHandler* handler) { m_handler = handler; }
  // The job: its input file and output folder are read from the ticket.
  void SetTicket(CTicket_RIP* ticket) { m_ticket = ticket; }
  void SetExtra(long extra) { m_extra = extra; }
  // Copies the queue's values (not its path, name or description), so that
  // the thread never shares the main thread's queue. Null does nothing.
  void SetQueueDocumentValues(CQueueDocument* queue);

  // A job's own lines (what it prints on its standard output and error
  // streams, and the interpreter's report of its errors) are logged as the
  // job's: after this mark, so that none reads as a line of the RIP's own
  // ("Ripping done!"), with their control characters and backslashes
  // escaped (EscapeForLog). It is not translated: whoever reads a log finds
  // the job's lines by one mark in every language.
  static constexpr const char* kJobLineMark = "  job: ";
  // The job's lines logged at most; the others are only counted, and the
  // end of the job says how many were dropped. The interpreter's report of
  // an error with its stacks takes some twenty lines, a font substitution
  // or a repaired PDF object one each: no real job's useful output comes
  // near, while a job that prints for ever costs the log and the window
  // no more than this.
  static constexpr long long kMaxJobLines = 500;

  void StatusOut(const wxString& text);
  void LogOut(const wxString& text, int level = 0);
  void JobControl(int code);

  // The rasteriser's reports, called on this thread while it runs (public
  // so that their arithmetic can be checked without an interpreter).
  void OnJobOutput(const wxString& line);
  void OnReadPosition(long position);
  void OnStartPage(int page, int width, int height);
  void OnOutline(int line);
  void OnEndPage(int page);
  // The job asked for a page larger than the printer's largest media
  // (sizes in points): the job fails, naming both sizes.
  void OnPageRefused(int width, int height);
  // Why the run failed with one of the front-end's own codes.
  void OnRunFailure(const orvogs_failure& failure);

protected:
  ExitCode Entry() override;
  void OnExit() override;

private:
  int Rasterise();
  // Notes the job's end in its link, then reports it.
  void EndJob(int code);
  // Logs why the run failed. When the job folder or the run's temporary
  // folder took no data (a full disk), the ticket's folderFailure says
  // so: the job is kept to be run again.
  void LogFailure(int result);

  CTicket_RIP* m_ticket = nullptr;
  long m_extra = 0;
  wxEvtHandler* m_handler = nullptr;
  CQueueDocument m_queue;
  int m_page = 0;
  int m_pagesBegun = 0;
  int m_pageWidth = 0;
  int m_pageHeight = 0;
  std::int64_t m_inputSize = 0;
  std::int64_t m_readPosition = -1;
  int m_readPercent = -1;
  int m_line = -1;
  int m_pagePercent = -1;
  long long m_jobLines = 0;
  long long m_droppedJobLines = 0;
  bool m_pageRefused = false;
  int m_refusedWidth = 0;
  int m_refusedHeight = 0;
  double m_pageLimitWidth = 0;
  double m_pageLimitHeight = 0;
  // What the front-end told of a failure of its own codes.
  int m_failureSignal = 0;
  std::int64_t m_failureMemoryLimit = 0;
  int m_failureFolderKind = ORVOGS_FOLDER_OUTPUT;
  wxString m_failurePath;
  wxString m_failureSystemReason;
};
