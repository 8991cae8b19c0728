/*
 * Defines the ticket list and gives tickets their thread's shared job link.
 */
#include "Ticket.h"

#include "JobThread.h"

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(CTicketsList);

void CTicket::SetThread(wxThread* thread) {
  m_thread = thread;
  auto* job = dynamic_cast<CJobThread*>(thread);
  m_link = job ? job->GetJobLink() : nullptr;
}
