// The single-instance IPC service: a command line of the program's own form,
// poked into the running instance by another process, has its file
// submitted like one named at start-up.
#pragma once
#include <functional>
#include <set>

#include <wx/cmdline.h>
#include <wx/sckipc.h>

// The only topic a connection may ask for.
extern const char* const kIpcTopic;
// The service (TCP port): "4343", or VARNIXRIP_IPC_SERVICE from the
// environment (tests give "0", any free port, to run side by side).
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

  wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

  // The port it listens on; 0 when it does not.
  int GetPort() const;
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
  // The peer is on this computer (the toolkit's server listens on every
  // interface; only local processes may submit files).
  bool FromThisComputer() const;

  CIServer* m_server;
};
