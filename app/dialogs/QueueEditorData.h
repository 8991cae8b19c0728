// What the queue editor is handed by whoever opens it: the application's
// queues and descriptions, the folders and files it reads, and the calls
// by which it reaches the rest of the program. The editor keeps a copy of
// this record for its lifetime; the objects it points to stay the opener's.
#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class CDeviceTypeReader;
class CQueueList;

struct TQueueEditorData {
  // The application's queues and current queue; the editor adds, renames
  // and deletes queues through it. Required.
  CQueueList* queues = nullptr;
  // The RIP-device descriptions; without usable ones the editor refuses to
  // open (Create answers false).
  CDeviceTypeReader* devices = nullptr;
  // How lengths are shown: 0 inches, 1 millimetres.
  int measureUnits = 0;

  wxString thresholdsFolder;  // threshold files offered to the separations
  wxString mediaSizesFile;    // "MediaSizes.xml"
  wxString mediaTypesFile;    // "MediaTypes.xml"
  wxString trapSetFolder;     // trap-set files of the trapping controls
  wxString testPageFile;      // the test page the "Print test page" button submits
  wxString calibrationFolder; // where calibration curve files are loaded and saved
  wxString printerListFile;   // "printerdesc": the printers and their job queues

  // The model id of the connected device (its USB product id), 0 while none
  // is identified; asked each time the media limits are checked.
  std::function<int()> printerModel;
  // Submits files as jobs of the named queue with the given ticket option
  // bits (the main window's OpenFile); answers whether they were taken.
  std::function<bool(wxArrayString& files, const wxString& queueName, int options)> submitJob;
};
