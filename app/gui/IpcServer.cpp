#include "IpcServer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "CommandLine.h"
#include "RipAppCore.h"
#include "TestMode.h"

const char* const kIpcTopic = "vRIP_Spool_Client";
const size_t kMaxPokedCommandLine = PATH_MAX + NAME_MAX + 5;

namespace {
const char* const kRequestAnswer = "CLIENT DATA";
const char* const kRuntimeFolderName = "VarnixRIP";
const char* const kHomeFolderName = ".VarnixRIP-ipc";

// Makes the folder for the user alone, or checks the one that is there: a
// folder, not a link, of this user, that nobody else may enter (a wider
// mode is narrowed). Returns why it cannot be used, or an empty text.
wxString MakePrivateFolder(const wxString& folder) {
  const wxCharBuffer path = folder.fn_str();
  struct stat info;
  const bool usable = (mkdir(path, 0700) == 0 || errno == EEXIST) && lstat(path, &info) == 0 &&
                      S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
                      ((info.st_mode & 077) == 0 || chmod(path, 0700) == 0);
  if (usable) return wxString();
  return wxString::Format(_("The folder <%s> for the IPC socket cannot be made or is not the user's own."),
                          folder);
}

// Whether a server answers on the socket: a running instance's socket is
// kept, a stale one of a crashed instance refuses and is replaced.
bool SomeoneAnswersOn(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // A full backlog (EAGAIN) is a server too, only a busy one.
  const bool answers = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                       errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return answers;
}
}  // namespace

wxString IpcPrivateFolder() {
  wxString runtime;
  wxFileName folder;
  if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxIsAbsolutePath(runtime)) {
    folder.AssignDir(runtime);
    folder.AppendDir(kRuntimeFolderName);
  } else {
    folder.AssignDir(wxGetHomeDir());
    folder.AppendDir(kHomeFolderName);
  }
  return folder.GetPath();
}

wxString IpcService() {
  wxString service;
  if (!wxGetEnv("VARNIXRIP_IPC_SERVICE", &service) || service.empty()) service = kIpcTopic;
  if (service.Contains("/")) return service;
  return IpcPrivateFolder() + "/" + service;
}

// ---- the server -----------------------------------------------------------------

CIServer::CIServer(CommandHandler handler) : m_handler(std::move(handler)) {}

CIServer::~CIServer() {
  FreeRetired();
  // The toolkit frees the connections that are still open when their
  // clients go; they must not reach back to a server that is gone.
  for (CIServerConnection* connection : m_live) connection->m_server = nullptr;
}

bool CIServer::Listen(const wxString& path, wxString* why) {
  why->clear();
  if (wxFileName(path).GetPath() == IpcPrivateFolder()) {
    *why = MakePrivateFolder(IpcPrivateFolder());
    if (!why->empty()) return false;
  }
  // The toolkit would quietly bind a longer path to an unnamed socket.
  const wxCharBuffer bytes = path.utf8_str();
  if (bytes.length() == 0 || bytes.length() >= sizeof(sockaddr_un::sun_path)) {
    *why = wxString::Format(_("The path <%s> of the IPC socket is too long."), path);
    return false;
  }
  if (SomeoneAnswersOn(bytes)) {
    *why = wxString::Format(_("Another program already serves the IPC socket <%s>."), path);
    return false;
  }
  // The toolkit removes what is left at the path, and makes the socket
  // readable and writable by the user alone.
  return Create(path);
}

wxConnectionBase* CIServer::OnAcceptConnection(const wxString& topic) {
  FreeRetired();
  if (topic == "STDIO" || topic != kIpcTopic) return nullptr;
  return new CIServerConnection(this);
}

wxString CIServer::GetSocketPath() const { return m_server ? m_filename : wxString(); }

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

CIServerConnection::CIServerConnection(CIServer* server) : m_server(server) {
  m_server->Register(this);
}

CIServerConnection::~CIServerConnection() {
  if (m_server) m_server->Forget(this);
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
  // The poking client gets no answer: the connection closes before the
  // command is acted upon.
  Disconnect();
  CIServer* server = m_server;
  if (!server) return true;
  server->Retire(this);

  const size_t length = item.utf8_str().length();
  if (length > kMaxPokedCommandLine) {
    wxLogMessage(_("A poked command line of %lu bytes was refused: at most %lu bytes are taken."),
                 static_cast<unsigned long>(length), static_cast<unsigned long>(kMaxPokedCommandLine));
    return true;
  }
  if (HasAppCore() && GetAppCore().IsTestMode(TEST_MODE_IPC_TRACE)) wxLogMessage("%s", item);
  if (item.empty()) return true;
  wxCmdLineParser parser(cmdLineDesc);
  parser.SetSwitchChars("-");
  parser.SetLogo(_("Varnix RIP"));
  parser.SetCmdLine(item);
  if (parser.Parse(false) == 0 && server->m_handler) server->m_handler(parser);
  return true;
}
