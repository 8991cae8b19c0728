// What the uninstaller removes with the user's own rights: the job folders
// that the RIP made in a jobs folder, the log file and the settings file
// (the jobs in a printer's spool folder go with the printer, through
// orvoprnremc). Each removes only what the RIP made, never follows a link,
// and appends to notRemoved a line for the user about everything that
// stays.
#pragma once
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

class CJobsFolderCheck;

// Whether a folder name is one the job road gives a job folder: the file
// name, then the queue name in brackets ("doc.pdf[Default]").
bool twIsJobFolderName(const wxString& name);

// Removes the job folders in the jobs folder and the interpreter's nominal
// output file "lll" that the RIP writes there, and the jobs folder itself
// when that leaves it empty. A folder that check refuses (the root, the
// home folder or above, the support folder, a system tree, a relative
// path) is not touched. A missing folder or an empty path is nothing to do.
void twRemoveJobFolders(const wxString& jobsFolder, const CJobsFolderCheck& check,
                        wxArrayString* notRemoved);

// Removes the folder of the RIP's IPC socket in the home folder
// (".VarnixRIP-ipc"): the socket "vRIP_Spool_Client" in it, then the folder
// when that leaves it empty. Neither is followed when it is a link; a folder
// of another user or anything else in it stays.
void twRemoveIpcFolder(const std::string& home, wxArrayString* notRemoved);

// Removes a file when it is a regular file (not a link, folder or device).
void twRemovePlainFile(const wxString& path, wxArrayString* notRemoved);

