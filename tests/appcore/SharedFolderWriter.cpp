// Saves a queue or a calibration curve through the program's own writers,
// for a test that runs it as different members of the shared group:
//   shared_folder_writer queue|curve <file>
// Exit status 0 when the file was saved; the reason on standard error
// otherwise.
#include <cstdio>
#include <cstring>

#include <wx/init.h>
#include <wx/log.h>

#include "CalibrationReader.h"
#include "QueueDocument.h"

int main(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk() || argc != 3) {
    std::fprintf(stderr, "usage: shared_folder_writer queue|curve <file>\n");
    return 2;
  }
  wxLog::SetActiveTarget(new wxLogStderr);
  const wxString path = wxString::FromUTF8(argv[2]);
  bool saved = false;
  if (std::strcmp(argv[1], "queue") == 0) {
    CQueueDocument queue;
    queue.CreateNewQueue();
    saved = queue.SaveAs(path);
  } else {
    CCalibrationReader curve;
    curve.SetCalibrationItemValue(10, 42);
    curve.SetCalibrationItemPoint(10, true);
    saved = curve.SaveFile(path);
  }
  wxLog::FlushActive();
  return saved ? 0 : 1;
}
