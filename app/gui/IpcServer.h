// The single-instance IPC service: a command line of the program's own form,
// poked into the running instance by another process, has its file
// submitted like one named at start-up.
//
// Clients speak the toolkit's IPC (its wxTCPClient does, unchanged) over a
// Unix-domain socket in a folder only the user can enter: nothing of it
// listens on a network port, and only the user's own processes reach it.
// The service reads that wire format itself, so that what one client can
// cost is bounded: every length is checked before anything is kept, only a
// few connections are open at a time, a quiet one is closed, and a poke is
// acted on only when all of it has arrived.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/cmdline.h>
#include <wx/evtloopsrc.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "IpcMessageReader.h"

// The only topic a connection may ask for.
extern const char* const kIpcTopic;

// The longest command line a poke may carry, in bytes: a path as long as the
// system allows, a queue name as long as a file name, their quotes and the
// blank between them. A longer one is refused.
extern const size_t kMaxPokedCommandLine;

// The most data a message may carry besides its item; the service does not
// use data and keeps none of it.
extern const std::uint32_t kMaxIpcData;

// The folders of the service's socket, for the user alone, in the order they
// are tried: "VarnixRIP" in $XDG_RUNTIME_DIR (when that is a full path),
// then ".VarnixRIP-ipc" in the home folder.
std::vector<wxString> IpcPrivateFolders();

// The paths the service's socket may take, in the order they are tried: the
// socket named after the topic in each of IpcPrivateFolders().
// VARNIXRIP_IPC_SERVICE gives another path (tests run side by side), or
// without a "/" another name in those folders.
std::vector<wxString> IpcServicePaths();

// The first of IpcServicePaths().
wxString IpcService();

// What one client may cost the service.
struct IpcLimits {
  // Connections open at a time; a new one beyond closes the one that has
  // been quiet longest.
  size_t connections = 16;
  // A connection that sends nothing for this long is closed.
  std::chrono::milliseconds idleTime{std::chrono::seconds(30)};
};

class CIServer;

// One client's connection: its socket, what of its current message has
// arrived, and when it last sent anything.
class CIServerConnection : public wxEventLoopSourceHandler {
 public:
  CIServerConnection(CIServer& server, int socket);
  ~CIServerConnection() override;
  CIServerConnection(const CIServerConnection&) = delete;
  CIServerConnection& operator=(const CIServerConnection&) = delete;

  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

  int Socket() const { return m_socket; }
  std::chrono::steady_clock::time_point LastHeard() const { return m_lastHeard; }

 private:
  friend class CIServer;
  CIServer& m_server;
  const int m_socket;
  wxEventLoopSource* m_source = nullptr;
  CIpcMessageReader m_reader;
  bool m_connected = false;  // the topic has been accepted
  std::chrono::steady_clock::time_point m_lastHeard;
};

// Main thread only: served through the event loop's watch on its sockets.
class CIServer {
 public:
  // What a poked command line that parsed does.
  using CommandHandler = std::function<void(wxCmdLineParser&)>;
  explicit CIServer(CommandHandler handler, IpcLimits limits = IpcLimits());
  ~CIServer();
  CIServer(const CIServer&) = delete;
  CIServer& operator=(const CIServer&) = delete;

  // Listens on the socket at path. Makes the private folder when the path
  // lies in one of IpcPrivateFolders(); replaces a stale socket left by a
  // crashed instance, never one that a running server answers on. When it
  // does not listen, why tells the reason.
  bool Listen(const wxString& path, wxString* why);

  // Listens on the first of paths that can be used. passedOver gets why
  // each path before it could not be; when none can, why each could not.
  // A path that another server answers on ends the search: that instance
  // has the service.
  bool ListenOnFirstUsable(const std::vector<wxString>& paths, std::vector<wxString>* passedOver);

  // The socket it listens on; empty when it does not.
  wxString GetSocketPath() const { return m_listening ? m_path : wxString(); }

  void SetLimits(const IpcLimits& limits);
  const IpcLimits& GetLimits() const { return m_limits; }
  size_t GetConnectionCount() const { return m_connections.size(); }

 private:
  friend class CIServerConnection;
  class Listener : public wxEventLoopSourceHandler {
   public:
    explicit Listener(CIServer& server) : m_server(server) {}
    void OnReadWaiting() override { m_server.AcceptWaiting(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

   private:
    CIServer& m_server;
  };
  class IdleTimer : public wxTimer {
   public:
    explicit IdleTimer(CIServer& server) : m_server(server) {}
    void Notify() override { m_server.CloseIdle(); }

   private:
    CIServer& m_server;
  };

  enum class ListenResult { kListening, kUnusable, kServedElsewhere };
  ListenResult TryListen(const wxString& path, wxString* why);
  void AcceptWaiting();
  void CloseQuietest();
  void CloseIdle();
  void ArmIdleTimer();
  // Reads what a connection sent; may close it (and with it, the object).
  void Serve(CIServerConnection& connection);
  // What a whole message (or a refused one) leads to.
  struct Outcome {
    bool close = false;
    bool poked = false;  // item holds a complete poke's command line
    wxString item;
    wxString refusal;  // logged once the connection is closed
  };
  Outcome Answer(CIServerConnection& connection, CIpcMessageReader::Result result);
  bool Send(CIServerConnection& connection, const void* bytes, size_t size);
  void Close(CIServerConnection& connection);
  void ActOnPoke(const wxString& item);
  void StopListening();

  CommandHandler m_handler;
  IpcLimits m_limits;
  wxString m_path;
  int m_socket = -1;
  bool m_listening = false;
  Listener m_listener{*this};
  wxEventLoopSource* m_listenerSource = nullptr;
  IdleTimer m_idleTimer{*this};
  std::map<int, std::unique_ptr<CIServerConnection>> m_connections;
  std::vector<char> m_readBuffer;
};
