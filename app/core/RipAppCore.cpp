#include "RipAppCore.h"

#include <cstdlib>

#include "SharedRoutines.h"
#include "TestMode.h"

namespace {
CRipAppCore* g_appCore = nullptr;
}

CRipAppCore::CRipAppCore() {
  if (g_appCore) {
    std::fputs("VarnixRIP: a second application core was created\n", stderr);
    std::abort();
  }
  g_appCore = this;
  twSetJobsFolderLookup([this] { return GetPathTempFiles(); });
}

CRipAppCore::~CRipAppCore() {
  // Worker threads use the core (GetAppCore, the descriptions, the debug
  // log) to the end of their run, and a waiting one runs once to end: all
  // are stopped and joined while every part of the core still exists, not
  // only when the scheduler part is destroyed after the rest.
  FreeAllTickets();
  DeleteTicket_SCAN();
  // The link traces into the debug log, which goes with this object.
  ReleaseConnection_Safe();
  twSetJobsFolderLookup(nullptr);
  FreeQueues();
  SetIdentityTrace(nullptr);
  if (g_appCore == this) g_appCore = nullptr;
}

bool CRipAppCore::OpenLog(std::time_t now) {
  const bool opened = m_log.Open(*this, now);
  SetIdentityTrace(IsTestMode(TEST_MODE_IDENTITY_TRACE) ? m_log.GetDebugLogDescriptor() : nullptr);
  return opened;
}

void CRipAppCore::CloseLog() { m_log.Close(); }

void CRipAppCore::SaveSettings(wxConfigBase& config) const {
  WriteSettings(config);
  if (const CQueueDocument* queue = m_queues.Current())
    config.Write("/Main/LastQueue", queue->GetName());
}

wxString CRipAppCore::ReadLastQueueName(wxConfigBase& config) {
  return config.Read("/Main/LastQueue", "Default");
}

CRipAppCore& GetAppCore() {
  if (!g_appCore) {
    std::fputs("VarnixRIP: no application core\n", stderr);
    std::abort();
  }
  return *g_appCore;
}

bool HasAppCore() { return g_appCore != nullptr; }
