// The one decision of how a job ends, for the cases where the facts pull
// two ways: an abort that came too late, a cancel nobody asked for, an
// outside reason noted for a run that did not fail.
#include <gtest/gtest.h>

#include "JobEnding.h"
#include "ThreadEvents.h"

namespace {

TEST(JobEndingDecision, TheRunsOwnEndComesFirstThenWhoStoppedIt) {
  struct Case {
    int outcome;
    bool folderFailed;
    bool abortedByUser;
    JobEnding ending;
  };
  const Case cases[] = {
      {JOB_RIP_DONE, false, false, JobEnding::kDone},
      // Aborted as it ended: its output is whole all the same.
      {JOB_RIP_DONE, false, true, JobEnding::kDone},
      {JOB_RIP_DONE, true, false, JobEnding::kDone},
      {JOB_RIP_FAILED, false, false, JobEnding::kFailed},
      {JOB_RIP_FAILED, true, false, JobEnding::kFolderFailed},
      {JOB_RIP_FAILED, true, true, JobEnding::kFolderFailed},
      {JOB_RIP_CANCELLED, false, true, JobEnding::kAborted},
      // Cancelled by nobody's abort: the quit's.
      {JOB_RIP_CANCELLED, false, false, JobEnding::kCutShort},
      // Stopped before its run could say how it ended.
      {0, false, false, JobEnding::kCutShort},
      {0, false, true, JobEnding::kAborted},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideJobEnding(c.outcome, c.folderFailed, c.abortedByUser), c.ending)
        << c.outcome << " " << c.folderFailed << " " << c.abortedByUser;
}

}  // namespace
