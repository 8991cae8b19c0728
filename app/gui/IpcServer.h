// The single-instance IPC service: a command line of the program's own form,
// poked into the running instance by another process, has its file
// submitted like one named at start-up.
//
// The service is the toolkit's IPC over a Unix-domain socket in a folder
// only the user can enter: nothing of it listens on a network port, and
// only the user's own processes reach it.
#pragma once
#include <functional>
#include <set>

#include <wx/cmdline.h>
#include <wx/sckipc.h>

// The only topic a connection may ask for.
extern const char* const kIpcTopic;

// The longest command line a poke may carry, in bytes: a path as long as the
// system allows, a queue name as long as a file name, their quotes and the
// blank between them. A longer one is refused.
extern const size_t kMaxPokedCommandLine;

// The folder of the service's socket, for the user alone: "VarnixRIP" in
// $XDG_RUNTIME_DIR, else ".VarnixRIP-ipc" in the home folder.
wxString IpcPrivateFolder();

// The service: the path of its socket. By default the socket named after
// the topic in IpcPrivateFolder(); VARNIXRIP_IPC_SERVICE gives another path
// (tests run side by side), or without a "/" another name in that folder.
wxString IpcService();

class CIServerConnection;

// Main thread only: the toolkit serves it through socket events of the
// event loop.
class CIServer : public wxTCPServer {
public:
  // What a poked command line that parsed does.
  using CommandHandler = std::function<void(wxCmdLineParser&)>;
  explicit CIServer(CommandHandler handler);
  ~CIServer() override;

  // Listens on the socket at path. Makes the private folder when the path
  // lies in it; replaces a stale socket left by a crashed instance, never
  // one that a running server answers on. When it does not listen, why
  // tells the reason where one is known.
  bool Listen(const wxString& path, wxString* why);

  wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

  // The socket it listens on; empty when it does not.
  wxString GetSocketPath() const;
  // The registered connection: the first one accepted while none was.
  CIServerConnection* GetRegistered() const { return m_registered; }

private:
  friend class CIServerConnection;
  void Register(CIServerConnection* connection);
  // A connection that this side has closed; freed at the next connection or
  // with the server, never inside its own call.
  void Retire(CIServerConnection* connection);
  void Forget(CIServerConnection* connection);
  void FreeRetired();

  CommandHandler m_handler;
  CIServerConnection* m_registered = nullptr;
  std::set<CIServerConnection*> m_live;
  std::set<CIServerConnection*> m_retired;
};

class CIServerConnection : public wxTCPConnection {
public:
  // The toolkit sizes the connection's buffer to what arrives.
  explicit CIServerConnection(CIServer* server);
  ~CIServerConnection() override;

  bool OnExecute(const wxString& topic, const void* data, size_t size,
                 wxIPCFormat format) override;
  const void* OnRequest(const wxString& topic, const wxString& item, size_t* size,
                        wxIPCFormat format) override;
  // Closes the connection, then acts on the command line in the item.
  bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
              wxIPCFormat format) override;
  bool OnStartAdvise(const wxString& topic, const wxString& item) override;

private:
  friend class CIServer;
  CIServer* m_server;
};
