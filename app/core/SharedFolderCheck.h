// The shared folders of the support folder (queues, calibration curves,
// thresholds) are written by the members of one group, which the install
// names (lpadmin unless it names another).
#pragma once
#include <wx/string.h>

// The group whose members may write the shared folders.
wxString twSharedGroupName();

// Why this process cannot create and replace files in the folder (the
// system's reason: "Permission denied"); empty when it can.
wxString twFolderWriteProblem(const wxString& folder);

// What the user is told at start-up when the shared queue folder cannot be
// written: the folder, the reason and the group that gives access. Empty
// when the folder can be written.
wxString twSharedQueueFolderWarning(const wxString& queueFolder);
