/*
 * Picks the printers bound to one queue out of the printer list at the given path; an empty path
 * gives an empty answer.
 */
#include "QueueEditorChecks.h"

#include "SpoolManager.h"

wxArrayString PrintersUsingQueue(const wxString& printerListFile, const wxString& queueName) {
  wxArrayString printers;
  if (printerListFile.empty()) return printers;
  for (const PrinterInfo& printer : CSpoolManager::ReadPrinterList(printerListFile)) {
    const wxString queue(printer.queue, *wxConvCurrent);
    if (queue.IsSameAs(queueName, false)) printers.Add(wxString(printer.name, *wxConvCurrent));
  }
  return printers;
}
