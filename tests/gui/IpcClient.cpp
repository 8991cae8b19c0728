// Another process that talks to the running application's IPC service:
//   ipc_client <service> <topic> poke|request <item> [<bytes of poke data>]
// The service is the socket path. Exit code 0: done (a request's answer goes
// to standard output); 2: the connection was refused; 1: wrong use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/sckipc.h>

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 1;
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  wxLogNull quiet;
  wxTCPClient client;
  // The server closes a poking client's connection itself; the object is
  // left to the end of the process (deleting it after that can crash the
  // toolkit's socket code), held where it stays reachable until then.
  static wxConnectionBase* connection = nullptr;
  connection = client.MakeConnection(
      "localhost", wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]));
  if (!connection) return 2;
  const wxString item = wxString::FromUTF8(argv[4]);
  if (std::strcmp(argv[3], "request") == 0) {
    size_t size = 0;
    const void* answer = connection->Request(item, &size);
    if (!answer) return 3;
    std::fwrite(answer, 1, size, stdout);
    connection->Disconnect();
    return 0;
  }
  const std::string data = argc == 6 ? std::string(std::strtoul(argv[5], nullptr, 10), 'x') : "unused";
  return connection->Poke(item, data.data(), data.size(), wxIPC_PRIVATE) ? 0 : 3;
}
