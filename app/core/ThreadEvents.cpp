#include "ThreadEvents.h"

void PostThreadEvent(wxEvtHandler* target, int id, const wxString& text,
                     int integer, void* clientData, long extra) {
  if (!target) return;
  auto* event = new wxCommandEvent(wxEVT_MENU, id);
  // A deep copy, so that no string buffer is shared between threads.
  event->SetString(wxString(text.wc_str()));
  event->SetInt(integer);
  event->SetClientData(clientData);
  event->SetExtraLong(extra);
  wxQueueEvent(target, event);
}
