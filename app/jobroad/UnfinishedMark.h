// The mark of a job folder whose run has not ended: an empty hidden file
// ".unfinished-<process id>-<process start>" inside it, made with the
// folder and removed once the run has ended. A mark whose process is gone
// (a crash, a kill, a power cut) tells the next start that what the folder
// holds is no whole job, so that it is never listed as one. The start time
// (the system's clock ticks since boot) tells a later process that got the
// same id from the one that made the mark. An empty file needs no room on
// a full disk.
#pragma once
#include <wx/string.h>

// Marks the job folder as the run of this process; false when the mark
// could not be made (the job goes on without it).
bool MarkJobUnfinished(const wxString& jobFolder);
// Removes this process's mark from the job folder (nothing when there is
// none).
void UnmarkJob(const wxString& jobFolder);
// Whether the folder holds the mark of a process that is gone.
bool IsLeftUnfinished(const wxString& jobFolder);
// Whether the folder holds a mark at all, of a run still going or of one
// that did not end: either way what it holds is no whole job.
bool HoldsUnfinishedMark(const wxString& jobFolder);
// Whether a name in a job folder is that of a mark.
bool IsUnfinishedMarkName(const std::string& name);
