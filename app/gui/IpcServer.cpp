#include "IpcServer.h"

#include <cstring>

#include <wx/log.h>
#include <wx/socket.h>
#include <wx/utils.h>

#include "CommandLine.h"
#include "RipAppCore.h"
#include "TestMode.h"

const char* const kIpcTopic = "vRIP_Spool_Client";

namespace {
const char* const kIpcDefaultService = "4343";
const char* const kRequestAnswer = "CLIENT DATA";
// The one buffer that every connection hands the toolkit.
char ipc_buffer[5120];
}  // namespace

wxString IpcService() {
  wxString service;
  if (wxGetEnv("VARNIXRIP_IPC_SERVICE", &service) && !service.empty()) return service;
  return kIpcDefaultService;
}

// ---- the server -----------------------------------------------------------------

CIServer::CIServer(CommandHandler handler) : m_handler(std::move(handler)) {}

CIServer::~CIServer() {
  FreeRetired();
  // The toolkit frees the connections that are still open when their
  // clients go; they must not reach back to a server that is gone.
  for (CIServerConnection* connection : m_live) connection->m_server = nullptr;
}

wxConnectionBase* CIServer::OnAcceptConnection(const wxString& topic) {
  FreeRetired();
  if (topic == "STDIO" || topic != kIpcTopic) return nullptr;
  return new CIServerConnection(this);
}

int CIServer::GetPort() const {
  wxIPV4address local;
  if (!m_server || !m_server->GetLocal(local)) return 0;
  return local.Service();
}

void CIServer::Register(CIServerConnection* connection) {
  m_live.insert(connection);
  if (!m_registered) m_registered = connection;
}

void CIServer::Retire(CIServerConnection* connection) { m_retired.insert(connection); }

void CIServer::Forget(CIServerConnection* connection) {
  m_live.erase(connection);
  m_retired.erase(connection);
  if (m_registered == connection) m_registered = nullptr;
}

void CIServer::FreeRetired() {
  while (!m_retired.empty()) delete *m_retired.begin();  // each forgets itself
}

// ---- a connection ---------------------------------------------------------------

CIServerConnection::CIServerConnection(CIServer* server)
    : wxTCPConnection(ipc_buffer, sizeof ipc_buffer), m_server(server) {
  m_server->Register(this);
}

CIServerConnection::~CIServerConnection() {
  if (m_server) m_server->Forget(this);
}

bool CIServerConnection::FromThisComputer() const {
  wxIPV4address peer;
  return m_sock && m_sock->GetPeer(peer) && peer.IPAddress().StartsWith("127.");
}

bool CIServerConnection::OnExecute(const wxString&, const void*, size_t, wxIPCFormat) {
  return true;
}

const void* CIServerConnection::OnRequest(const wxString&, const wxString&, size_t* size,
                                          wxIPCFormat) {
  if (size) *size = std::strlen(kRequestAnswer) + 1;
  return kRequestAnswer;
}

bool CIServerConnection::OnStartAdvise(const wxString&, const wxString&) { return true; }

bool CIServerConnection::OnPoke(const wxString&, const wxString& item, const void*, size_t,
                                wxIPCFormat) {
  wxCmdLineParser parser(cmdLineDesc);
  parser.SetSwitchChars("-");
  parser.SetLogo(_("Varnix RIP"));
  const bool local = FromThisComputer();
  // The poking client gets no answer: the connection closes before the
  // command is acted upon.
  Disconnect();
  CIServer* server = m_server;
  if (server) server->Retire(this);
  if (!local || !server) return true;

  if (HasAppCore() && GetAppCore().IsTestMode(TEST_MODE_IPC_TRACE)) wxLogMessage("%s", item);
  if (item.empty()) return true;
  parser.SetCmdLine(item);
  if (parser.Parse(false) == 0 && server->m_handler) server->m_handler(parser);
  return true;
}
