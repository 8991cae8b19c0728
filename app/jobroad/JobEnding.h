// How a rasterising job ends, decided in one place once its run is over
// (or the program quits), and the steps each ending takes on the job
// folder, its unfinished mark and its spooled input, in their order.
//
// Every ending takes its steps so that a kill between any two leaves the
// job either finished or still waiting: what a run wrote is never listed
// while its folder holds the unfinished mark, so the mark goes last of
// what the run wrote (or first, when the output is whole and kept), and
// the spooled input goes last of all. The next start removes a marked
// folder and sets aside a file left in ".ripping" (see UnfinishedMark.h and
// CSpoolThread).
#pragma once

enum class JobEnding {
  // The run made its pages: the output is kept and listed, a spooled
  // input goes. Steps: 1 unmark the job folder, 2 delete the spooled input.
  kDone,
  // The job is at fault (an interpreter error, no page, a page too large):
  // nothing of it is listed, a spooled input goes. Steps: 1 remove the
  // output (the mark last), 2 delete the spooled input.
  kFailed,
  // The run failed because a folder it writes took no data (a full disk,
  // a folder that may not be written), which is not the job's fault:
  // nothing is listed, a spooled input is kept in ".failed" with
  // the reason, to be printed again. Steps: 1 remove the output, 2 move
  // the spooled input to ".failed".
  kFolderFailed,
  // The user aborted it, running or waiting: nothing is listed, a spooled
  // input is kept in ".failed". Steps: 1 remove the output, 2 move the
  // spooled input to ".failed".
  kAborted,
  // The program quit before the job ended: nothing is listed, a spooled
  // input goes back into its spool folder to be taken again at the next
  // start. Steps: 1 remove the output, 2 put the spooled input back.
  kCutShort,
};

// The number of steps every ending takes.
constexpr int kJobEndingSteps = 2;

// The one decision. outcome: the job-control code the run ended with
// (done, failed, cancelled), 0 when it ended with none (stopped before it
// could say); folderFailed: the run failed because a folder took no data;
// abortedByUser: the user aborted the job (a cancel that the user did not
// ask for is the quit's).
JobEnding DecideJobEnding(int outcome, bool folderFailed, bool abortedByUser);

// The ending's name, as a test names it: "done", "failed",
// "folder-failed", "aborted", "cut-short".
const char* JobEndingName(JobEnding ending);
