/*
 * Creates a queue's record and frees its separations before their list.
 */
#include "QueueData.h"

CQueueData::CQueueData() : m_separations(new CPrintSepertationList(wxKEY_STRING)) {}

CQueueData::~CQueueData() {
  ClearSeparationList(m_separations);
  delete m_separations;
}
