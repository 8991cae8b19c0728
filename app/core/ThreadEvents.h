// The events that worker threads post to the main frame, and the codes that
// their job-control events carry.
#pragma once
#include <wx/event.h>
#include <wx/string.h>

// Event ids (all of the menu-command event type).
enum ThreadEventId {
  ID_SPOOL_FILE_READY = 9999,     // spool thread: a spooled file to submit
  ID_SPOOL_JOBS_SET_ASIDE = 9998, // spool thread: what it set aside, to tell the user

  ID_PRINT_STATUS_OUT = 15550,    // print thread: status text
  ID_PRINT_LOG_OUT = 15551,       // print thread: log line
  ID_PRINT_JOB_CONTROL = 15552,   // print thread: JobControlCode
  ID_PRINT_PRINTER_ID = 15554,    // print thread: device identity text

  ID_RIP_STATUS_OUT = 15560,      // rasterising thread: status text
  ID_RIP_LOG_OUT = 15561,         // rasterising thread: log line
  ID_RIP_JOB_CONTROL = 15562,     // rasterising thread: JobControlCode

  ID_SCAN_STATUS_OUT = 15570,     // status thread: status text
  ID_SCAN_STATE_REPORT = 15571,   // status thread: state report
  ID_SCAN_JOB_CONTROL = 15572,    // status thread: job control (-21)
  ID_SCAN_PRINTER_ID = 15574,     // status thread: device identity text
};

// Codes of the job-control events.
enum JobControlCode {
  // printing
  JOB_PRINT_FAILED = -1,          // failed or aborted
  JOB_PRINT_DONE = -2,
  JOB_PRINT_STARTED = -3,
  JOB_PRINT_THREAD_ENDED = -5,
  JOB_PRINT_PROGRESS = 1000,      // + percent sent

  // rasterising
  JOB_RIP_CANCELLED = -11,
  JOB_RIP_DONE = -12,
  JOB_RIP_STARTED = -13,
  JOB_RIP_FAILED = -14,
  JOB_RIP_THREAD_ENDED = -15,
  JOB_RIP_READ_PROGRESS = 2000,   // + percent of the job file read
  JOB_RIP_PAGE_PROGRESS = 4000,   // + percent of the current page written

  // status thread
  JOB_SCAN_CONTROL = -21,
};

// Posts one command event to target through the toolkit's thread-safe
// pending-event queue; does nothing when target is null. The text is copied
// into the event.
void PostThreadEvent(wxEvtHandler* target, int id, const wxString& text,
                     int integer, void* clientData, long extra = 0);
