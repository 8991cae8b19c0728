// The single-instance IPC service of the running application, driven by a
// client in another process as a second start of the program would, over
// the real Unix-domain socket.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/utils.h>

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

std::string AppService() { return wxGetApp().GetIpcServer()->GetSocketPath().utf8_string(); }

// Runs the client while the application serves it. pokeData: the size of
// the data a poke carries besides its item (0: a few bytes).
ClientResult RunClient(const std::string& topic, const std::string& kind, const std::string& item,
                       size_t pokeData = 0, const std::string& service = AppService()) {
  std::string command = ShellQuoted(VARNIX_IPC_CLIENT) + " " + ShellQuoted(service) + " " +
                        ShellQuoted(topic) + " " + kind + " " + ShellQuoted(item);
  if (pokeData) command += " " + std::to_string(pokeData);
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

bool LogHas(const std::string& text) {
  return PumpUntil([&] { return LogText().find(text) != std::string::npos; });
}

std::string Job(const std::string& name) {
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, "%!PS\nshowpage\n");
  return path;
}

bool JobFolderExists(const std::string& name) {
  return wxFileName::DirExists(wxString::FromUTF8(Env().home() + "/VarnixJobs/" + name));
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// ---- where the service listens ----------------------------------------------------

TEST(Ipc, TheServerListensOnASocketThatOnlyTheUserReaches) {
  ASSERT_NE(wxGetApp().GetIpcServer(), nullptr);
  EXPECT_EQ(LogText().find("failed to run single instance server"), std::string::npos);
  const std::string folder = Env().runtime() + "/VarnixRIP";
  EXPECT_EQ(AppService(), folder + "/vRIP_Spool_Client");
  EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
  EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(AppService())));
  EXPECT_EQ(ModeOf(AppService()) & 077, 0u);
}

// Inodes of the process's own sockets.
std::set<std::string> OwnSocketInodes() {
  std::set<std::string> inodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// Inodes of the sockets in a table of /proc/net; listeningOnly: those in
// the TCP state LISTEN.
std::set<std::string> TableInodes(const std::string& table, bool listeningOnly) {
  std::set<std::string> inodes;
  std::ifstream in("/proc/net/" + table);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (!listeningOnly || state == "0A") inodes.insert(inode);
  }
  return inodes;
}

TEST(Ipc, NothingOfTheProcessListensOnANetworkPort) {
  const std::set<std::string> own = OwnSocketInodes();
  for (const auto& [table, listeningOnly] :
       {std::pair<std::string, bool>{"tcp", true}, {"tcp6", true}, {"udp", false}, {"udp6", false}})
    for (const std::string& inode : TableInodes(table, listeningOnly))
      EXPECT_EQ(own.count(inode), 0u) << "a socket of the process in /proc/net/" << table;

  // The check sees the process's sockets: the service's is among them.
  std::ifstream unixTable("/proc/net/unix");
  bool listed = false;
  for (std::string line; std::getline(unixTable, line);) {
    std::istringstream fields(line);
    std::string slot, refs, protocol, flags, type, state, inode, path;
    fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (path == AppService()) listed = own.count(inode) > 0;
  }
  EXPECT_TRUE(listed);
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A connect message whose topic is said to be 0xFFFFFFF0 bytes long (none
// follow) once made the toolkit allocate by that length before any check
// of ours. Another user of this computer cannot even connect.
TEST(Ipc, AnotherUserCannotReachTheService) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, AppService().c_str(), sizeof address.sun_path - 1);
  const long before = ResidentKiB();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only calls that are safe after fork in a process with threads.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      _exit(errno == EACCES ? 0 : 4);
    const unsigned char hostile[] = {10, 0xF0, 0xFF, 0xFF, 0xFF};
    (void)!write(socketFd, hostile, sizeof hostile);
    _exit(1);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) Serve();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: connected; 4: refused for another reason";
  Serve();
  EXPECT_LT(ResidentKiB() - before, 64 * 1024);
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x").output.c_str()), "CLIENT DATA");
}

// Sets environment variables for its life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name, m_old.c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(Ipc, TheSocketGoesToTheRuntimeFolderElseHomeUnlessTheEnvironmentNamesIt) {
  const std::string home = Env().home();
  struct Case {
    const char* runtime;
    const char* service;
    std::string expected;
  } cases[] = {
      {"/run/user/7", nullptr, "/run/user/7/VarnixRIP/vRIP_Spool_Client"},
      {"/run/user/7/", nullptr, "/run/user/7/VarnixRIP/vRIP_Spool_Client"},
      {nullptr, nullptr, home + "/.VarnixRIP-ipc/vRIP_Spool_Client"},
      {"", nullptr, home + "/.VarnixRIP-ipc/vRIP_Spool_Client"},
      {"relative", nullptr, home + "/.VarnixRIP-ipc/vRIP_Spool_Client"},
      {"/run/user/7", "/tmp/other.socket", "/tmp/other.socket"},
      {"/run/user/7", "other", "/run/user/7/VarnixRIP/other"},
  };
  for (const Case& c : cases) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedEnv service("VARNIXRIP_IPC_SERVICE", c.service);
    EXPECT_EQ(IpcService().utf8_string(), c.expected)
        << (c.runtime ? c.runtime : "(unset)") << " " << (c.service ? c.service : "(unset)");
  }
}

// A socket file that nothing serves, as a crashed instance leaves it.
void LeaveStaleSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  close(fd);
  ASSERT_TRUE(S_ISSOCK(ModeOf(path)));
}

TEST(Ipc, AStaleSocketIsReplacedAndALiveOneIsKept) {
  const std::string folder = Env().runtime() + "/other";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/service";
  LeaveStaleSocket(path);

  CIServer second([](wxCmdLineParser&) {});
  wxString why;
  ASSERT_TRUE(second.Listen(wxString::FromUTF8(path), &why)) << why;
  EXPECT_EQ(RunClient(kIpcTopic, "request", "x", 0, path).code, 0);

  // Neither this socket nor the application's is taken from its server.
  for (const std::string& live : {path, AppService()}) {
    CIServer third([](wxCmdLineParser&) {});
    EXPECT_FALSE(third.Listen(wxString::FromUTF8(live), &why));
    EXPECT_NE(why.Find("Another program already serves the IPC socket"), wxNOT_FOUND) << why;
  }
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x", 0, path).output.c_str()), "CLIENT DATA");
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x").output.c_str()), "CLIENT DATA");
}

TEST(Ipc, ThePrivateFolderIsTheUsersAloneOrNotUsed) {
  const std::string runtime = Env().runtime() + "/private";
  std::filesystem::create_directories(runtime);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string folder = runtime + "/VarnixRIP";
  wxString why;

  // A folder open to others is narrowed.
  std::filesystem::create_directory(folder);
  chmod(folder.c_str(), 0777);
  {
    CIServer server([](wxCmdLineParser&) {});
    ASSERT_TRUE(server.Listen(IpcService(), &why)) << why;
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
  }

  // A link in its place is not followed.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(runtime + "/elsewhere");
  std::filesystem::create_directory_symlink(runtime + "/elsewhere", folder);
  {
    CIServer server([](wxCmdLineParser&) {});
    EXPECT_FALSE(server.Listen(IpcService(), &why));
    EXPECT_NE(why.Find("cannot be made or is not the user's own"), wxNOT_FOUND) << why;
    EXPECT_FALSE(std::filesystem::exists(runtime + "/elsewhere/vRIP_Spool_Client"));
  }

  // A path longer than a socket address holds is refused, not cut short.
  const std::string longPath = Env().runtime() + "/" + std::string(120, 's');
  CIServer server([](wxCmdLineParser&) {});
  EXPECT_FALSE(server.Listen(wxString::FromUTF8(longPath), &why));
  EXPECT_NE(why.Find("is too long"), wxNOT_FOUND) << why;
  EXPECT_TRUE(server.GetSocketPath().empty());
}

// ---- what a poke does -------------------------------------------------------------

TEST(Ipc, APokedFileIsSubmittedToTheNamedQueue) {
  const std::string path = Job("my job.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates").code, 0);
  ASSERT_TRUE(LogHas("Sending file <" + path + "> to queue <Plates>!")) << LogText();
  EXPECT_TRUE(PumpUntil([] { return JobFolderExists("my job.ps[Plates]"); }));
}

TEST(Ipc, ARelativeFileNameIsRefusedWithALogLine) {
  // The sender's folder is not known here: the name would be taken in the
  // program's own working folder.
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "relative.ps Plates").code, 0);
  const std::string line =
      "The file <relative.ps> sent to the running program is not a full path; it is not submitted.";
  ASSERT_TRUE(PumpUntil([&] { return LogText().find(line) != std::string::npos; })) << LogText();
  EXPECT_EQ(LogText().find("Sending file <relative.ps>"), std::string::npos);
  EXPECT_FALSE(JobFolderExists("relative.ps[Plates]"));
}

TEST(Ipc, AFileNameAloneGoesWithAnEmptyQueueName) {
  const std::string path = Job("alone.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  ASSERT_TRUE(LogHas("Sending file <" + path + "> to queue <>!")) << LogText();
  EXPECT_TRUE(PumpUntil([] { return JobFolderExists("alone.ps[Default]"); }));  // the current queue
}

TEST(Ipc, CommandLinesThatDoNotParseOrNameNoFileDoNothing) {
  for (const std::string& item : {std::string("one two three"), std::string("-x lost.ps"), std::string("-n"),
                                  std::string("")})
    EXPECT_EQ(RunClient(kIpcTopic, "poke", item).code, 0) << item;
  // A poke that does act shows that those before it have been handled.
  const std::string path = Job("after.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  ASSERT_TRUE(LogHas("Sending file <" + path));
  const std::string log = LogText();
  EXPECT_EQ(log.find("Sending file <one>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <lost.ps>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <>"), std::string::npos);
}

// Poke data beyond the 5120 bytes of the old fixed buffer once stopped the
// application behind an assertion box; the data is not used.
TEST(Ipc, PokeDataOfAnySizeIsTaken) {
  const std::string path = Job("big data.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates", 5121).code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + path + "> to queue <Plates>!")) << LogText();
  const std::string other = Job("bigger data.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + other + "\" Plates", 1 << 20).code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + other + "> to queue <Plates>!")) << LogText();
}

// An absolute path of the given length in bytes, of short folder names.
std::string PathOfLength(size_t length) {
  std::string path;
  while (path.size() + 103 <= length) path += "/" + std::string(100, 'd');
  path += "/" + std::string(length - path.size() - 1, 'f');
  return path;
}

TEST(Ipc, ACommandLineLongerThanAnyPathAndQueueNameIsRefused) {
  const std::string queue = " NoSuchQueue";
  const std::string longest = PathOfLength(kMaxPokedCommandLine - queue.size()) + queue;
  const std::string tooLong = PathOfLength(kMaxPokedCommandLine + 1 - queue.size()) + queue;
  ASSERT_EQ(longest.size(), kMaxPokedCommandLine);
  EXPECT_EQ(RunClient(kIpcTopic, "poke", tooLong).code, 0);
  EXPECT_EQ(RunClient(kIpcTopic, "poke", longest).code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + longest.substr(0, longest.size() - queue.size())));
  const std::string refusal = "A poked command line of " + std::to_string(kMaxPokedCommandLine + 1) +
                              " bytes was refused";
  EXPECT_NE(LogText().find(refusal), std::string::npos) << LogText().substr(0, 2000);
  EXPECT_EQ(LogText().find("Sending file <" + tooLong.substr(0, tooLong.size() - queue.size()) + ">"),
            std::string::npos);
  EXPECT_EQ(RunClient(kIpcTopic, "poke", std::string(100000, 'x')).code, 0);
  EXPECT_TRUE(LogHas("A poked command line of 100000 bytes was refused"));
}

TEST(Ipc, OnlyItsOwnTopicIsAcceptedAndRequestsGetTheFixedAnswer) {
  EXPECT_EQ(RunClient("STDIO", "request", "x").code, 2);
  EXPECT_EQ(RunClient("vrip_spool_client", "request", "x").code, 2);
  const ClientResult answer = RunClient(kIpcTopic, "request", "anything");
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(std::string(answer.output.c_str()), "CLIENT DATA");
}

}  // namespace
