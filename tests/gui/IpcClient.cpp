// Another process that talks to the running application's IPC service:
//   ipc_client <host> <port> <topic> poke|request <item>
// Exit code 0: done (a request's answer goes to standard output); 2: the
// connection was refused; 1: wrong use.
#include <cstdio>
#include <cstring>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/sckipc.h>

int main(int argc, char** argv) {
  if (argc != 6) return 1;
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  wxLogNull quiet;
  wxTCPClient client;
  // The server closes a poking client's connection itself; the object is
  // left to the end of the process.
  wxConnectionBase* connection =
      client.MakeConnection(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]),
                            wxString::FromUTF8(argv[3]));
  if (!connection) return 2;
  const wxString item = wxString::FromUTF8(argv[5]);
  if (std::strcmp(argv[4], "request") == 0) {
    size_t size = 0;
    const void* answer = connection->Request(item, &size);
    if (!answer) return 3;
    std::fwrite(answer, 1, size, stdout);
    connection->Disconnect();
    return 0;
  }
  return connection->Poke(item, "unused") ? 0 : 3;
}
