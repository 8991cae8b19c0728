// The single-instance IPC service of the running application, driven by a
// client in another process as a second start of the program would.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "AppTestSupport.h"
#include "IpcServer.h"
#include "RipApp.h"

namespace {

using namespace std::chrono_literals;
using apptest::Env;

apptest::ScenarioRegistration ipcScenario("Ipc", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Default.ini");
      apptest::WriteQueue(env.support(), "Plates.ini");
      apptest::WriteSettings(env.home(),
                             "[Main]\nLastQueue=Default\n[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

std::string LogText() { return guitest::ReadFile(Env().home() + "/Varnix.log"); }

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Handles what is pending, socket events included: those need an active
// event loop, which the tests do not otherwise run.
void Serve() {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  while (loop.Pending()) loop.Dispatch();
  apptest::Pump();
}

struct ClientResult {
  int code = -1;
  std::string output;
};

// Runs the client while the application serves it.
ClientResult RunClient(const std::string& topic, const std::string& kind, const std::string& item,
                       const std::string& host = "localhost") {
  const int port = wxGetApp().GetIpcServer()->GetPort();
  const std::string command = ShellQuoted(VARNIX_IPC_CLIENT) + " " + ShellQuoted(host) + " " +
                              std::to_string(port) + " " + ShellQuoted(topic) + " " + kind + " " +
                              ShellQuoted(item);
  auto client = std::async(std::launch::async, [command] {
    ClientResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  });
  while (client.wait_for(10ms) != std::future_status::ready) Serve();
  return client.get();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Serve();
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string Job(const std::string& name) {
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, "%!PS\nshowpage\n");
  return path;
}

bool JobFolderExists(const std::string& name) {
  return wxFileName::DirExists(wxString::FromUTF8(Env().home() + "/VarnixJobs/" + name));
}

TEST(Ipc, TheServerListensFromStartUp) {
  ASSERT_NE(wxGetApp().GetIpcServer(), nullptr);
  EXPECT_GT(wxGetApp().GetIpcServer()->GetPort(), 0);
  EXPECT_EQ(LogText().find("failed to run single instance server"), std::string::npos);
}

TEST(Ipc, APokedFileIsSubmittedToTheNamedQueue) {
  const std::string path = Job("my job.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates").code, 0);
  const std::string line = "Sending file <" + path + "> to queue <Plates>!";
  ASSERT_TRUE(PumpUntil([&] { return LogText().find(line) != std::string::npos; })) << LogText();
  EXPECT_TRUE(PumpUntil([] { return JobFolderExists("my job.ps[Plates]"); }));
}

TEST(Ipc, AFileNameAloneGoesWithAnEmptyQueueName) {
  const std::string path = Job("alone.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  const std::string line = "Sending file <" + path + "> to queue <>!";
  ASSERT_TRUE(PumpUntil([&] { return LogText().find(line) != std::string::npos; })) << LogText();
  EXPECT_TRUE(PumpUntil([] { return JobFolderExists("alone.ps[Default]"); }));  // the current queue
}

TEST(Ipc, CommandLinesThatDoNotParseOrNameNoFileDoNothing) {
  for (const std::string& item : {std::string("one two three"), std::string("-x lost.ps"), std::string("-n"),
                                  std::string("")})
    EXPECT_EQ(RunClient(kIpcTopic, "poke", item).code, 0) << item;
  // A poke that does act shows that those before it have been handled.
  const std::string path = Job("after.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  ASSERT_TRUE(PumpUntil([&] { return LogText().find("Sending file <" + path) != std::string::npos; }));
  const std::string log = LogText();
  EXPECT_EQ(log.find("Sending file <one>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <lost.ps>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <>"), std::string::npos);
}

// An IPv4 address of this computer other than the loopback one: a client
// that connects to it comes, for the server, from the network.
std::string NetworkAddress() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return std::string();
  std::string found;
  for (ifaddrs* i = interfaces; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) && std::string(text).rfind("127.", 0) != 0)
      found = text;
  }
  freeifaddrs(interfaces);
  return found;
}

TEST(Ipc, APokeFromTheNetworkSubmitsNothing) {
  const std::string address = NetworkAddress();
  if (address.empty()) GTEST_SKIP() << "this computer has no network address";
  const std::string remote = Job("remote.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", remote, address).code, 0);
  const std::string local = Job("local.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", local).code, 0);
  ASSERT_TRUE(PumpUntil([&] { return LogText().find("Sending file <" + local) != std::string::npos; }));
  EXPECT_EQ(LogText().find("Sending file <" + remote), std::string::npos);
  EXPECT_FALSE(JobFolderExists("remote.ps[Default]"));
}

TEST(Ipc, OnlyItsOwnTopicIsAcceptedAndRequestsGetTheFixedAnswer) {
  EXPECT_EQ(RunClient("STDIO", "request", "x").code, 2);
  EXPECT_EQ(RunClient("vrip_spool_client", "request", "x").code, 2);
  const ClientResult answer = RunClient(kIpcTopic, "request", "anything");
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(std::string(answer.output.c_str()), "CLIENT DATA");
}

}  // namespace
