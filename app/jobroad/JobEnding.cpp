#include "JobEnding.h"

#include "ThreadEvents.h"

JobEnding DecideJobEnding(int outcome, bool folderFailed, bool abortedByUser) {
  // A run that made its pages is done, also when an abort came too late to
  // stop it: its output is whole.
  if (outcome == JOB_RIP_DONE) return JobEnding::kDone;
  if (outcome == JOB_RIP_FAILED) return folderFailed ? JobEnding::kFolderFailed : JobEnding::kFailed;
  // Cancelled, or stopped before it could say: by the user's abort, or else
  // by the quit, which is no fault of the job's.
  return abortedByUser ? JobEnding::kAborted : JobEnding::kCutShort;
}

const char* JobEndingName(JobEnding ending) {
  switch (ending) {
    case JobEnding::kDone:
      return "done";
    case JobEnding::kFailed:
      return "failed";
    case JobEnding::kFolderFailed:
      return "folder-failed";
    case JobEnding::kAborted:
      return "aborted";
    case JobEnding::kCutShort:
      return "cut-short";
  }
  return "";
}
