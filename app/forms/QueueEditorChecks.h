// The queue editor's checks that need no window beside the rules of a
// queue's values (QueueChecks.h): which printers send their jobs to a
// queue.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

// The printers of the printer list ("printerdesc") whose jobs go to the
// queue of that name; names compared without regard to case, as queue
// names are. Empty when the list is missing.
wxArrayString PrintersUsingQueue(const wxString& printerListFile, const wxString& queueName);
