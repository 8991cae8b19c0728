// How a rasterising job ends: its ending decided once (JobEnding.h), then
// its steps on the job folder, the unfinished mark and the spooled input,
// in the order that leaves the job finished or still waiting wherever the
// program is killed, and one log line that says what became of it.
#include <wx/intl.h>
#include <wx/log.h>

#include "AppLog.h"
#include "JobRoad.h"
#include "SharedRoutines.h"
#include "SpoolThread.h"
#include "Ticket.h"
#include "UnfinishedMark.h"

void CJobRoad::EndStep(JobEnding ending, int step) const {
  if (m_endStepHook) m_endStepHook(ending, step);
}

void CJobRoad::EndRipJob(CTicket_RIP& ticket, int outcome) {
  if (ticket.settled) return;
  ticket.settled = true;
  const JobEnding ending = DecideJobEnding(outcome, !ticket.folderFailure.empty(), ticket.abortedByUser);
  bool hadOutput = false;
  EndStep(ending, 1);
  if (ending == JobEnding::kDone)
    // The output is whole: it may be listed from now on, and the input
    // goes only once it is.
    UnmarkJob(ticket.jobFolder);
  else
    // Nothing of a job that did not end done is ever listed; the input,
    // which is all that is left of it, goes last.
    hadOutput = RemoveJobOutput(ticket.jobFolder);
  EndStep(ending, 2);
  SettleSpooledInput(ticket, ending, hadOutput);
}

void CJobRoad::SettleSpooledInput(const CTicket_RIP& ticket, JobEnding ending, bool hadOutput) {
  // Only a spooled file is the job's to move or delete; any other stays
  // where the user keeps it.
  const bool spooled = (ticket.GetOption() & TICKET_DELETE_INPUT) != 0;
  const wxString job = EscapeForLog(ticket.inputFile);
  switch (ending) {
    case JobEnding::kDone:
      if (spooled) DeleteSpooledInput(ticket.inputFile);
      return;
    case JobEnding::kFailed:
    case JobEnding::kFolderFailed:
      if (hadOutput) wxLogMessage(_("The job <%s> failed: the output it had written was removed."), job);
      if (!spooled) return;
      // A job at fault would fail again; one that is not is kept to be
      // printed again.
      if (ending == JobEnding::kFailed)
        DeleteSpooledInput(ticket.inputFile);
      else
        MoveSpooledFileToFailed(ticket.inputFile,
                                wxString::Format(_("its rasterising failed: %s"), ticket.folderFailure));
      return;
    case JobEnding::kAborted: {
      if (!spooled) {
        wxLogMessage(_("The job <%s> was aborted: it left no output."), job);
        return;
      }
      // Whoever printed it may still want it: it is kept where every member
      // of the group may take it back.
      NotSetAside problem;
      const wxString kept = SetSpooledFileAside(ticket.inputFile, &problem);
      if (!kept.empty())
        wxLogMessage(_("The job <%s> was aborted: it left no output, and its spooled file was kept as <%s>."), job,
                     EscapeForLog(kept));
      else
        wxLogWarning(_("The job <%s> was aborted: it left no output. Its spooled file stays where it is: it could not "
                       "be moved to <%s>: %s."),
                     job, problem.folder, problem.reason);
      return;
    }
    case JobEnding::kCutShort: {
      if (!spooled) {
        wxLogMessage(_("The job <%s> did not end before the RIP quit: it left no output."), job);
        return;
      }
      const wxString back = ReturnSpooledInput(ticket.inputFile);
      if (!back.empty())
        wxLogMessage(_("The job <%s> did not end before the RIP quit: it left no output, and its file was put back "
                       "as <%s>, to be taken again at the next start."),
                     job, EscapeForLog(back));
      return;
    }
  }
}
