#include "IpcServer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "CommandLine.h"
#include "RipAppCore.h"
#include "TestMode.h"

const char* const kIpcTopic = "vRIP_Spool_Client";
const size_t kMaxPokedCommandLine = PATH_MAX + NAME_MAX + 5;
const std::uint32_t kMaxIpcData = 16u << 20;

namespace {
// The answer to every request, with its terminating zero as the toolkit's
// server sends a text.
const char kRequestAnswer[] = "CLIENT DATA";
const char* const kRuntimeFolderName = "VarnixRIP";
const char* const kHomeFolderName = ".VarnixRIP-ipc";
// Connections that have connected and are not yet accepted wait in the
// kernel, not here.
const int kBacklog = 32;
// Connections accepted per wake-up, so that a flood of them leaves the
// event loop its other work.
const int kAcceptsPerWakeUp = 64;
const size_t kReadPerWakeUp = 64 * 1024;

// Makes the folder for the user alone, or checks the one that is there: a
// folder, not a link, of this user, that nobody else may enter (a wider
// mode is narrowed), in a folder that keeps others from replacing it: the
// user's or the system's, and sticky when others may write in it. The home
// folder is taken as the user keeps it: whoever may write in it can change
// the user's files anyway. Returns why it cannot be used, or an empty text.
wxString MakePrivateFolder(const wxString& folder) {
  const wxString cannot =
      wxString::Format(_("The folder <%s> for the IPC socket cannot be made or is not the user's own."), folder);
  const wxString parent = wxFileName(folder).GetPath();
  struct stat info;
  if (stat(parent.fn_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return cannot;
  const bool othersMayWrite = (info.st_mode & 022) != 0 && (info.st_mode & S_ISVTX) == 0 &&
                              !wxFileName::DirName(parent).SameAs(wxFileName::DirName(wxGetHomeDir()));
  if ((info.st_uid != geteuid() && info.st_uid != 0) || othersMayWrite)
    return wxString::Format(_("The folder <%s> for the IPC socket lies in a folder that other users may change."),
                            folder);
  const wxCharBuffer path = folder.fn_str();
  const bool usable = (mkdir(path, 0700) == 0 || errno == EEXIST) && lstat(path, &info) == 0 &&
                      S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
                      ((info.st_mode & 077) == 0 || chmod(path, 0700) == 0);
  return usable ? wxString() : cannot;
}

sockaddr_un AddressOf(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  return address;
}

// Whether a server answers on the socket: a running instance's socket is
// kept, a stale one of a crashed instance refuses and is replaced.
bool SomeoneAnswersOn(const char* path) {
  const sockaddr_un address = AddressOf(path);
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // A full backlog (EAGAIN) is a server too, only a busy one.
  const bool answers = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                       errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return answers;
}

// A socket listening at path, readable and writable by the user alone; -1
// with the reason in why.
int ListeningSocket(const char* path, const wxString& shownPath, wxString* why) {
  const sockaddr_un address = AddressOf(path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // The socket file takes its mode from the socket, not from a umask that
  // other threads share.
  const bool made = fd >= 0 && fchmod(fd, 0600) == 0 && (unlink(path) == 0 || errno == ENOENT) &&
                    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    listen(fd, kBacklog) == 0;
  if (made) return fd;
  *why = wxString::Format(_("The IPC socket <%s> cannot be made: %s"), shownPath,
                          wxString::FromUTF8(std::strerror(errno)));
  if (fd >= 0) close(fd);
  return -1;
}

bool IsPrivateFolder(const wxString& folder) {
  const std::vector<wxString> folders = IpcPrivateFolders();
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}
}  // namespace

std::vector<wxString> IpcPrivateFolders() {
  std::vector<wxString> folders;
  wxString runtime;
  if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxIsAbsolutePath(runtime)) {
    wxFileName folder;
    folder.AssignDir(runtime);
    folder.AppendDir(kRuntimeFolderName);
    folders.push_back(folder.GetPath());
  }
  wxFileName home;
  home.AssignDir(wxGetHomeDir());
  home.AppendDir(kHomeFolderName);
  folders.push_back(home.GetPath());
  return folders;
}

std::vector<wxString> IpcServicePaths() {
  wxString service;
  if (!wxGetEnv("VARNIXRIP_IPC_SERVICE", &service) || service.empty()) service = kIpcTopic;
  if (service.Contains("/")) return {service};
  std::vector<wxString> paths;
  for (const wxString& folder : IpcPrivateFolders()) paths.push_back(folder + "/" + service);
  return paths;
}

wxString IpcService() { return IpcServicePaths().front(); }

// ---- the server -----------------------------------------------------------------

CIServer::CIServer(CommandHandler handler, IpcLimits limits)
    : m_handler(std::move(handler)), m_limits(limits), m_readBuffer(kReadPerWakeUp) {}

CIServer::~CIServer() {
  m_idleTimer.Stop();
  while (!m_connections.empty()) Close(*m_connections.begin()->second);
  StopListening();
}

bool CIServer::Listen(const wxString& path, wxString* why) {
  return TryListen(path, why) == ListenResult::kListening;
}

CIServer::ListenResult CIServer::TryListen(const wxString& path, wxString* why) {
  why->clear();
  StopListening();
  const wxString folder = wxFileName(path).GetPath();
  if (IsPrivateFolder(folder)) {
    *why = MakePrivateFolder(folder);
    if (!why->empty()) return ListenResult::kUnusable;
  }
  // A longer path would be cut short to another name.
  const wxCharBuffer bytes = path.utf8_str();
  if (bytes.length() == 0 || bytes.length() >= sizeof(sockaddr_un::sun_path)) {
    *why = wxString::Format(_("The path <%s> of the IPC socket is too long."), path);
    return ListenResult::kUnusable;
  }
  if (SomeoneAnswersOn(bytes)) {
    *why = wxString::Format(_("Another program already serves the IPC socket <%s>."), path);
    return ListenResult::kServedElsewhere;
  }
  m_socket = ListeningSocket(bytes, path, why);
  if (m_socket < 0) return ListenResult::kUnusable;
  m_listenerSource = wxEventLoopBase::AddSourceForFD(m_socket, &m_listener, wxEVENT_SOURCE_INPUT);
  if (!m_listenerSource) {
    *why = wxString::Format(_("The IPC socket <%s> cannot be watched."), path);
    unlink(bytes);
    close(m_socket);
    m_socket = -1;
    return ListenResult::kUnusable;
  }
  m_path = path;
  m_listening = true;
  return ListenResult::kListening;
}

bool CIServer::ListenOnFirstUsable(const std::vector<wxString>& paths,
                                   std::vector<wxString>* passedOver) {
  passedOver->clear();
  for (const wxString& path : paths) {
    wxString why;
    const ListenResult result = TryListen(path, &why);
    if (result == ListenResult::kListening) return true;
    passedOver->push_back(why);
    if (result == ListenResult::kServedElsewhere) return false;
  }
  return false;
}

void CIServer::StopListening() {
  if (!m_listening) return;
  delete m_listenerSource;
  m_listenerSource = nullptr;
  close(m_socket);
  m_socket = -1;
  unlink(m_path.utf8_str());
  m_listening = false;
}

void CIServer::SetLimits(const IpcLimits& limits) {
  m_limits = limits;
  ArmIdleTimer();
}

void CIServer::AcceptWaiting() {
  for (int n = 0; n < kAcceptsPerWakeUp; ++n) {
    const int fd = accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (m_connections.size() >= std::max<size_t>(m_limits.connections, 1)) CloseQuietest();
    auto connection = std::make_unique<CIServerConnection>(*this, fd);
    connection->m_source = wxEventLoopBase::AddSourceForFD(fd, connection.get(), wxEVENT_SOURCE_INPUT);
    if (!connection->m_source) continue;  // the connection closes as it goes
    m_connections[fd] = std::move(connection);
    if (!m_idleTimer.IsRunning()) ArmIdleTimer();
  }
}

void CIServer::CloseQuietest() {
  auto quietest = std::min_element(m_connections.begin(), m_connections.end(), [](const auto& a, const auto& b) {
    return a.second->LastHeard() < b.second->LastHeard();
  });
  if (quietest != m_connections.end()) Close(*quietest->second);
}

void CIServer::CloseIdle() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<CIServerConnection*> idle;
  for (const auto& [fd, connection] : m_connections)
    if (now - connection->LastHeard() >= m_limits.idleTime) idle.push_back(connection.get());
  for (CIServerConnection* connection : idle) Close(*connection);
  ArmIdleTimer();
}

// One timer for all connections, set to when the one heard from longest ago
// falls idle; a connection heard from since is looked at again then.
void CIServer::ArmIdleTimer() {
  if (m_connections.empty()) {
    m_idleTimer.Stop();
    return;
  }
  auto earliest = std::chrono::steady_clock::time_point::max();
  for (const auto& [fd, connection] : m_connections) earliest = std::min(earliest, connection->LastHeard());
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      earliest + m_limits.idleTime - std::chrono::steady_clock::now());
  m_idleTimer.StartOnce(static_cast<int>(std::max<long long>(wait.count() + 1, 1)));
}

void CIServer::Serve(CIServerConnection& connection) {
  const ssize_t got = recv(connection.Socket(), m_readBuffer.data(), m_readBuffer.size(), MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (got <= 0) {
    // The client has gone: a message it left unfinished is dropped.
    Close(connection);
    return;
  }
  connection.m_lastHeard = std::chrono::steady_clock::now();
  for (size_t at = 0; at < static_cast<size_t>(got);) {
    size_t used = 0;
    const CIpcMessageReader::Result result =
        connection.m_reader.Read(m_readBuffer.data() + at, static_cast<size_t>(got) - at, &used);
    at += used;
    if (result == CIpcMessageReader::Result::kNeedMore) return;
    const Outcome outcome = Answer(connection, result);
    if (!outcome.close) continue;
    // Nothing of the connection is touched after it is closed: acting on a
    // poke may run the event loop, which serves the other connections.
    Close(connection);
    if (!outcome.refusal.empty()) wxLogMessage("%s", outcome.refusal);
    if (outcome.poked) ActOnPoke(outcome.item);
    return;
  }
}

CIServer::Outcome CIServer::Answer(CIServerConnection& connection, CIpcMessageReader::Result result) {
  using Result = CIpcMessageReader::Result;
  const CIpcMessageReader& reader = connection.m_reader;
  const std::uint8_t code = reader.Code();
  Outcome outcome;
  outcome.close = true;
  const std::uint8_t fail = ipcwire::kFail;
  if (result == Result::kTooLong) {
    const unsigned long length = reader.DeclaredLength();
    if (code == ipcwire::kPoke && reader.TextTooLong())
      outcome.refusal = wxString::Format(_("A poked command line of %lu bytes was refused: at most %lu bytes are taken."),
                                         length, static_cast<unsigned long>(kMaxPokedCommandLine));
    else
      outcome.refusal = wxString::Format(_("An IPC message announcing %lu bytes was refused: at most %lu bytes are taken."),
                                         length, static_cast<unsigned long>(reader.TextTooLong() ? kMaxPokedCommandLine : kMaxIpcData));
    if (!connection.m_connected) Send(connection, &fail, 1);
    return outcome;
  }
  if (result == Result::kUnknownCode || (code == ipcwire::kConnect) == connection.m_connected) {
    outcome.refusal = wxString::Format(_("An IPC message of the kind %u was not expected; its connection is closed."),
                                       static_cast<unsigned>(code));
    Send(connection, &fail, 1);
    return outcome;
  }
  switch (code) {
    case ipcwire::kConnect: {
      // "STDIO" and any other topic, the case of its letters included.
      if (reader.Text() != kIpcTopic) {
        Send(connection, &fail, 1);
        return outcome;
      }
      const std::uint8_t accepted = ipcwire::kConnect;
      connection.m_connected = true;
      outcome.close = !Send(connection, &accepted, 1);
      return outcome;
    }
    case ipcwire::kRequest: {
      const std::uint32_t size = sizeof kRequestAnswer;
      const char reply[] = {char(ipcwire::kRequestReply), char(size & 0xFF), char(size >> 8 & 0xFF),
                            char(size >> 16 & 0xFF), char(size >> 24)};
      std::string bytes(reply, sizeof reply);
      bytes.append(kRequestAnswer, sizeof kRequestAnswer);
      outcome.close = !Send(connection, bytes.data(), bytes.size());
      return outcome;
    }
    case ipcwire::kPoke: {
      // The poking client gets no answer: the connection is closed, as the
      // toolkit closes it, before the command is acted upon.
      const std::uint8_t disconnect = ipcwire::kDisconnect;
      Send(connection, &disconnect, 1);
      outcome.poked = true;
      outcome.item = wxString::FromUTF8(reader.Text());
      return outcome;
    }
    case ipcwire::kAdviseStart: {
      const std::uint8_t started = ipcwire::kAdviseStart;
      outcome.close = !Send(connection, &started, 1);
      return outcome;
    }
    case ipcwire::kAdviseStop:
      // There is no advise loop to stop.
      outcome.close = !Send(connection, &fail, 1);
      return outcome;
    case ipcwire::kExecute:
    case ipcwire::kAdvise:
      outcome.close = false;
      return outcome;
    default:  // the client disconnects
      return outcome;
  }
}

// Answers are a few bytes: one that the socket cannot take at once belongs
// to a client that does not read them.
bool CIServer::Send(CIServerConnection& connection, const void* bytes, size_t size) {
  return send(connection.Socket(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

void CIServer::Close(CIServerConnection& connection) {
  m_connections.erase(connection.Socket());  // frees the connection
  if (m_connections.empty()) m_idleTimer.Stop();
}

void CIServer::ActOnPoke(const wxString& item) {
  if (HasAppCore() && GetAppCore().IsTestMode(TEST_MODE_IPC_TRACE)) wxLogMessage("%s", item);
  if (item.empty()) return;
  wxCmdLineParser parser(cmdLineDesc);
  parser.SetSwitchChars("-");
  parser.SetLogo(_("Varnix RIP"));
  parser.SetCmdLine(item);
  if (parser.Parse(false) == 0 && m_handler) m_handler(parser);
}

// ---- a connection ---------------------------------------------------------------

CIServerConnection::CIServerConnection(CIServer& server, int socket)
    : m_server(server),
      m_socket(socket),
      m_reader(kMaxPokedCommandLine, kMaxIpcData),
      m_lastHeard(std::chrono::steady_clock::now()) {}

CIServerConnection::~CIServerConnection() {
  delete m_source;  // the event loop stops watching before the socket goes
  close(m_socket);
}

void CIServerConnection::OnReadWaiting() { m_server.Serve(*this); }
