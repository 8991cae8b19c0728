/*
 * Tests whether a folder can be written and puts the system's reason into the text of the start-up
 * warning. An empty string means "no problem" in both steps.
 */
#include "SharedFolderCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/intl.h>

#ifndef VARNIX_SHARED_GROUP
#define VARNIX_SHARED_GROUP "lpadmin"
#endif

wxString twSharedGroupName() { return VARNIX_SHARED_GROUP; }

wxString twFolderWriteProblem(const wxString& folder) {
  const wxCharBuffer path = folder.fn_str();
  struct stat info;
  int error = 0;
  // The tests stop at the first that fails, so error keeps that reason. stat follows links, so a
  // link to a folder passes; creating a file needs the right to enter as well as to write.
  if (stat(path, &info) != 0)
    error = errno;
  else if (!S_ISDIR(info.st_mode))
    error = ENOTDIR;
  // Asked with the rights the process acts with, as a save will be.
  else if (faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) != 0)
    error = errno;
  return error ? wxString(std::strerror(error)) : wxString();
}

wxString twSharedQueueFolderWarning(const wxString& queueFolder) {
  const wxString problem = twFolderWriteProblem(queueFolder);
  if (problem.empty()) return wxString();
  const wxString group = twSharedGroupName();
  return wxString::Format(
      _("The shared queue folder <%s> cannot be written (%s): queues cannot be created or saved.\n"
        "Members of the group \"%s\" may write it. An administrator gives a user access with "
        "\"usermod -aG %s USER\"; the user then logs in again."),
      queueFolder, problem, group, group);
}
