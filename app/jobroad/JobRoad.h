// The job road without a window: submitting job files (job folder,
// rasterising thread, RIP ticket), the events of the worker threads
// (texts, gauges, Tasks List rows, collecting the raster output, starting
// the next ticket), printing a page (print file, print thread, print
// ticket), the clean-up after a print, aborting tasks, and the printer
// status thread. Main thread only.
//
// It works on the application core (queues, tickets, paths, device
// identity) and shows what happens through a CJobRoadView. Its worker
// threads post their events to the event target it is given; whoever owns
// that target hands the events back to the On... operations below (the
// main window does so from its event table).
#pragma once
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include "JobEnding.h"
#include "JobRoadView.h"

class CQueueDocument;
class CRipAppCore;
class CTicket;
class CTicket_RIP;
struct PrintJobHandoff;

class CJobRoad {
public:
  // How often the status thread polls the printer.
  static constexpr int kScanIntervalMs = 1000;

  CJobRoad(CRipAppCore& app, CJobRoadView& view, wxEvtHandler* eventTarget);
  CJobRoad(const CJobRoad&) = delete;
  CJobRoad& operator=(const CJobRoad&) = delete;

  // Submits job files to the queue named so (exactly), or to the current
  // queue when the name is empty. False, with nothing submitted, when
  // there is no such queue.
  bool OpenFile(const wxArrayString& files, const wxString& queueName, int options);
  // Converts a page (or sends a print file as it is) and queues its print
  // job. False when nothing was queued (no printer, no queue, no print
  // file).
  bool PrintFile(const wxString& pageFile, const wxString& queueName, int options);
  // Prints files with the current queue and its delete-after option.
  void PrintWithCurrentQueue(const wxArrayString& files);
  // The ticket options of a print with the current queue.
  int CurrentQueuePrintOptions() const;

  // The worker threads' events (ThreadEventId) and the spool watcher's,
  // one by one as the main window's event table hands them on, or all
  // through Dispatch, which answers whether the event was one of them.
  bool Dispatch(wxCommandEvent& event);
  void OnStatusOut(wxCommandEvent& event);
  void OnLogOut(wxCommandEvent& event);
  void OnPrinterIdOut(wxCommandEvent& event);
  void OnJobControl(wxCommandEvent& event);
  void OnOpenFileFromEvent(wxCommandEvent& event);
  // The spool watcher's word that it set jobs a RIP left unfinished aside:
  // shown in a box (it is in the log already).
  void OnJobsSetAside(wxCommandEvent& event);

  // Aborts the tasks of these tickets (a running one is cancelled, a
  // waiting one ends at once when its turn comes) and takes their rows.
  void AbortTasks(const std::vector<CTicket*>& tickets);
  // Whether a RIP or print ticket is queued, or one runs.
  bool HasTasks() const;
  bool IsTaskRunning() const;

  // The printer status thread (none with the no-scan flag).
  void StartStatusThread();
  void StopStatusThread();
  // Shut-down: cancels every job and waits for its thread, so that none
  // posts to the event target any more; whether all ended within the wait.
  // Then each job's end is dealt with as its reports would have: a job that
  // ended or that the user aborted ends so (see JobEnding); a job that the
  // quit stopped, running or waiting, is cut short: it leaves no output,
  // and its spooled file goes back into its spool folder, to be taken again
  // at the next start. Nothing is shown any more.
  bool StopWorkerThreads();

  // Start-up: removes the job folders that runs which did not end (the
  // program was killed or crashed) left in the jobs folder, with a log line
  // each, so that no half-done job is listed (see UnfinishedMark.h).
  void RemoveUnfinishedJobs();

  // Deleting inside the jobs folder, reported in the log: a folder with
  // what it holds (answers whether it went), a separation with the print
  // file made from it.
  bool DeleteFolderFromDisk(const wxString& folder);
  void DeleteSeparationFromDisk(const wxString& path);

  // Every "*.tif" below a folder, in name order (the order in which pages
  // and separations print).
  static wxArrayString RasterFiles(const wxString& folder);
  // What the Controller tree lists of the jobs folder: its raster files but
  // those of job folders that hold an unfinished mark (a run still going,
  // or one that did not end and that the next start removes).
  static wxArrayString ListedRasterFiles(const wxString& jobsFolder);

  // Called before each step of a job's ending (1 to kJobEndingSteps), for
  // the tests that stop the program between them.
  void SetEndStepHook(std::function<void(JobEnding ending, int step)> hook) { m_endStepHook = std::move(hook); }

private:
  void SubmitJob(const wxString& path, CQueueDocument& queue, const wxString& queueName,
                 int options);
  // Why no job may run with the queue (a member may write a queue file by
  // hand): its values that the queue editor would refuse, as one line
  // (QueueChecks.h); empty when it may. The device descriptions are loaded.
  wxString QueueRefusal(const CQueueDocument& queue) const;
  // A job that cannot start: logged with the reason; a spooled job's file
  // is kept in its spool folder's ".failed" folder.
  void RefuseJob(const wxString& path, int options, const wxString& why);
  // A progress code (base + percent) shown on its gauge; false for others.
  bool ShowProgress(int code, int base, CJobRoadView::Gauge gauge);
  void OnRipJobControl(int code, CTicket* ticket);
  // The end of a job: its ending decided (DecideJobEnding) from the code
  // its run ended with (0: none), and its steps taken in their order (see
  // JobEnding.h), with the log lines that say what became of it. Once for
  // each ticket.
  void EndRipJob(CTicket_RIP& ticket, int outcome);
  void EndStep(JobEnding ending, int step) const;
  // What an ending's second step does with a spooled job's input, and the
  // line the ending leaves in the log.
  void SettleSpooledInput(const CTicket_RIP& ticket, JobEnding ending, bool hadOutput);
  // Removes the job folder of a run that did not end, with all it holds,
  // its unfinished mark last; whether it held raster output.
  bool RemoveJobOutput(const wxString& jobFolder);
  // Removes a job folder, its unfinished marks last (logged as Delete from
  // Disk logs); whether it went.
  bool RemoveMarkedJobFolder(const wxString& jobFolder);
  void OnPrintJobControl(int code, CTicket* ticket);
  void CollectRasterOutput(const CTicket_RIP& ticket);
  void CleanUpAfterPrint(const wxString& pageFile);
  // Once its run has ended, a job folder keeps only what holds output: the
  // page folders the run made but did not fill (stopped, failed, or every
  // separation blank) go, and the job folder too when that empties it.
  void RemoveEmptyJobFolders(const wxString& jobFolder);
  CQueueDocument* PrintQueue(const wxString& queueName) const;
  bool ConvertPage(const wxString& pageFile, const wxString& printFile,
                   const CQueueDocument& queue, int productId, PrintJobHandoff* handoff) const;
  void ReadTestModeLimits(PrintJobHandoff* handoff) const;
  void AddTaskRow(CTicket* ticket, int picture, const wxString& document, wxLongLong size);

  CRipAppCore& m_app;
  CJobRoadView& m_view;
  wxEvtHandler* m_eventTarget;
  bool m_stopping = false;  // shut-down: the view shows nothing any more
  std::function<void(JobEnding, int)> m_endStepHook;
};
