// Saves or reads a queue or a calibration curve through the program's own
// writers and readers, and lists a shared folder as the queue editor lists
// its threshold files, for a test that runs it as different members of the
// shared group:
//   shared_folder_writer queue|curve <file>        saves
//   shared_folder_writer load-queue|load-curve <file>
//   shared_folder_writer list <folder>             one listed path a line
// Exit status 0 when the file was saved or read; the reason on standard
// error otherwise. The log goes to standard error.
#include <cstdio>
#include <cstring>

#include <wx/init.h>
#include <wx/log.h>

#include "CalibrationReader.h"
#include "QueueDocument.h"
#include "SupportFiles.h"

namespace {

bool Run(const char* action, const wxString& path) {
  if (std::strcmp(action, "queue") == 0) {
    CQueueDocument queue;
    queue.CreateNewQueue();
    return queue.SaveAs(path);
  }
  if (std::strcmp(action, "curve") == 0) {
    CCalibrationReader curve;
    curve.SetCalibrationItemValue(10, 42);
    curve.SetCalibrationItemPoint(10, true);
    return curve.SaveFile(path);
  }
  if (std::strcmp(action, "load-queue") == 0) return CQueueDocument().LoadQueue(path);
  if (std::strcmp(action, "load-curve") == 0) return CCalibrationReader().LoadFile(path);
  for (const wxString& file : twListSupportFolder(path, wxString(), TFolderLinks::OwnAndRoots))
    std::printf("%s\n", static_cast<const char*>(file.utf8_str()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer toolkit;
  const char* const actions[] = {"queue", "curve", "load-queue", "load-curve", "list"};
  bool known = false;
  for (const char* action : actions) known = known || (argc == 3 && std::strcmp(argv[1], action) == 0);
  if (!toolkit.IsOk() || !known) {
    std::fprintf(stderr, "usage: shared_folder_writer queue|curve|load-queue|load-curve|list <path>\n");
    return 2;
  }
  wxLog::SetActiveTarget(new wxLogStderr);
  wxLog::SetTimestamp(wxString());
  const bool done = Run(argv[1], wxString::FromUTF8(argv[2]));
  wxLog::FlushActive();
  return done ? 0 : 1;
}
