// The single-instance IPC service of the running application, driven by a
// client in another process as a second start of the program would, over
// the real Unix-domain socket.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "AppTestSupport.h"
#include "IpcServer.h"
#include "RipApp.h"
#include "RipFrameIds.h"
#include "ScopedEnv.h"
#include "TestUsers.h"

namespace {

using namespace std::chrono_literals;
using apptest::Env;

// The Default queue is the current one through LastQueue, which is why a poke without a queue name
// ends in a job folder marked [Default]. Plates is the queue that the other pokes name, so a job
// that lands there shows that the name was honoured.
apptest::ScenarioRegistration ipcScenario("Ipc", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Default.ini");
      apptest::WriteQueue(env.support(), "Plates.ini");
      apptest::WriteSettings(env.home(),
                             "[Main]\nLastQueue=Default\n[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

// Reads the whole log afresh at each call, so a match may stem from an earlier test of the same
// run. Job files therefore need a name that no other test uses.
std::string LogText() { return guitest::ReadFile(Env().home() + "/Varnix.log"); }

// RunClient passes its command through a shell, so blanks, quotes and dollar signs in a topic or
// item must reach the client unchanged. Inside single quotes just the single quote itself is
// special: it closes the quoting, adds an escaped quote and opens it again. The text it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Handles what is pending, socket events included: those need an active
// event loop, which the tests do not otherwise run.
void Serve() {
  wxGUIEventLoop loop;
  // Makes the local loop the active one and puts the former one back at the end of the scope. It
  // is declared after the loop so that it goes first, while the loop still exists.
  wxEventLoopActivator active(&loop);
  while (loop.Pending()) loop.Dispatch();
  apptest::Pump();
}

struct ClientResult {
  // Stays -1 when the client could not be started and when it ended by a signal, so no exit code
  // of a client can be mistaken for either.
  int code = -1;
  std::string output;
};

// Needs a running service, since GetIpcServer() is null when none could be set up; the IpcNowhere
// test must not call it. As a default argument it is evaluated anew at each call.
std::string AppService() { return wxGetApp().GetIpcServer()->GetSocketPath().utf8_string(); }

// Runs the client while the application serves it. pokeData: the size of
// the data a poke carries besides its item (0: a few bytes).
ClientResult RunClient(const std::string& topic, const std::string& kind, const std::string& item,
                       size_t pokeData = 0, const std::string& service = AppService()) {
  // The kind goes unquoted because the tests pass plain words such as poke and request. The other
  // parts may hold blanks, quotes or nothing at all: an empty item still arrives as an argument of
  // its own.
  std::string command = ShellQuoted(VARNIX_IPC_CLIENT) + " " + ShellQuoted(service) + " " +
                        ShellQuoted(topic) + " " + kind + " " + ShellQuoted(item);
  // Left out when zero, so that the client takes its own few bytes of data.
  if (pokeData) command += " " + std::to_string(pokeData);
  // Reading the pipe and pclose block until the client ends, and the client waits for the
  // application's answer. They run on a second thread so that this one can go on serving events;
  // on a single thread both sides would wait for each other. The command is captured by value.
  auto client = std::async(std::launch::async, [command] {
    ClientResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    // Appends by count, so zero bytes in the output are kept. The service's answer ends with such
    // a zero, which is why the tests compare output.c_str() turned back into a string rather than
    // the output itself.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  });
  while (client.wait_for(10ms) != std::future_status::ready) Serve();
  return client.get();
}

// Tests the condition before the time limit in each round, so one that came true during the last
// Serve still counts, and one that already holds costs no wait. A false result means that the
// limit passed; the caller must check it.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Serve();
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Waits up to the limit of PumpUntil, which suits lines that are still to come. For a line that
// must be absent the tests search LogText() directly, after something else has shown that the
// message was handled.
bool LogHas(const std::string& text) {
  return PumpUntil([&] { return LogText().find(text) != std::string::npos; });
}

// Writes a one-page PostScript job and returns its full path, the form in which the service
// accepts a poked file.
std::string Job(const std::string& name) {
  const std::string path = Env().home() + "/in/" + name;
  guitest::WriteFile(path, "%!PS\nshowpage\n");
  return path;
}

bool JobFolderExists(const std::string& name) {
  return wxFileName::DirExists(wxString::FromUTF8(Env().home() + "/VarnixJobs/" + name));
}

// Uses lstat, so a symbolic link is reported as a link and not as its target. A missing path gives
// 0, which is neither a folder nor a socket but would pass a check that no permission bits are set
// for others; the type is therefore checked as well.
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
  // With 0700 nobody else may search the folder, which shuts other users out whatever the mode of
  // the socket inside.
  EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(AppService())));
  EXPECT_EQ(ModeOf(AppService()) & 077, 0u);
}

// Inodes of the process's own sockets.
std::set<std::string> OwnSocketInodes() {
  std::set<std::string> inodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // Other threads may close a descriptor between the listing and the reading of its link. With
    // an error code such an entry is passed over instead of throwing.
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // The link reads like socket:[12345], 14 characters: the number starts at 8 and is 14 - 9 = 5
    // characters long, which drops the closing bracket.
    if (!error && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// Inodes of the sockets in a table of /proc/net; listeningOnly: those in
// the TCP state LISTEN.
std::set<std::string> TableInodes(const std::string& table, bool listeningOnly) {
  std::set<std::string> inodes;
  // A table that does not exist, as tcp6 on a system without IPv6, makes the reads fail and gives
  // an empty set.
  std::ifstream in("/proc/net/" + table);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    // The queue sizes and the timer are pairs joined by a colon, so each pair is read as one word
    // and the inode is the tenth.
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (!listeningOnly || state == "0A") inodes.insert(inode);
  }
  return inodes;
}

// Compares inodes instead of port numbers, so sockets of other processes on the computer do not
// disturb the result. UDP has no listening state, so any UDP socket of the process counts.
TEST(Ipc, NothingOfTheProcessListensOnANetworkPort) {
  const std::set<std::string> own = OwnSocketInodes();
  for (const auto& [table, listeningOnly] :
       {std::pair<std::string, bool>{"tcp", true}, {"tcp6", true}, {"udp", false}, {"udp6", false}})
    for (const std::string& inode : TableInodes(table, listeningOnly))
      EXPECT_EQ(own.count(inode), 0u) << "a socket of the process in /proc/net/" << table;

  // The check sees the process's sockets: the service's is among them.
  std::ifstream unixTable("/proc/net/unix");
  // Guards the check above against passing for nothing: had OwnSocketInodes returned an empty set,
  // no network socket could have matched either.
  bool listed = false;
  for (std::string line; std::getline(unixTable, line);) {
    std::istringstream fields(line);
    std::string slot, refs, protocol, flags, type, state, inode, path;
    // Sockets without a name have no last column; the path then stays empty and does not match.
    fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (path == AppService()) listed = own.count(inode) > 0;
  }
  EXPECT_TRUE(listed);
}

// The line looks like "VmRSS:   1234 kB". Past the six characters of the label, stol skips the
// blanks and stops at the unit.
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
  // The address is filled in before the fork, because building the path allocates memory. In the
  // child the heap's lock might be held by a thread that does not exist there.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds; the last byte stays zero from the
  // initialisation and ends the path.
  std::strncpy(address.sun_path, AppService().c_str(), sizeof address.sun_path - 1);
  const long before = ResidentKiB();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The group must be changed first: after setuid the process is no longer root and may not change
  // its group. Exit code 3 says that the change of user failed, so that no result is drawn from a
  // connection made as root.
  if (child == 0) {
    // Only calls that are safe after fork in a process with threads.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    // EACCES is the wanted outcome: the private folder denies the search for the socket. Any other
    // failure, such as a socket that is not there, gives 4 and does not count as protection.
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      _exit(errno == EACCES ? 0 : 4);
    // Code 10 opens a connection, and the length after it is little-endian: F0 FF FF FF reads as
    // 0xFFFFFFF0. It is sent when the connection came about after all, so that the memory check
    // below has something to show.
    const unsigned char hostile[] = {10, 0xF0, 0xFF, 0xFF, 0xFF};
    (void)!write(socketFd, hostile, sizeof hostile);
    _exit(1);
  }
  // The application is served while the child runs; otherwise a connection that did succeed would
  // lie unread and its effect on memory unseen.
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) Serve();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: connected; 4: refused for another reason";
  Serve();
  // The unit is KiB, so the growth allowed is 64 MiB, far below the nearly 4 GiB that the message
  // announces.
  EXPECT_LT(ResidentKiB() - before, 64 * 1024);
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x").output.c_str()), "CLIENT DATA");
}

// Sets environment variables for its life.
TEST(Ipc, TheSocketGoesToTheRuntimeFolderThenHomeUnlessTheEnvironmentNamesIt) {
  const std::string home = Env().home() + "/.VarnixRIP-ipc/";
  // A null pointer stands for an unset variable. The expected paths are in the order in which they
  // are tried. An unset, empty or relative runtime folder leaves the home folder alone; a full
  // path as the service name stands by itself, while a plain name replaces the file name in both
  // places. A trailing slash in the runtime folder must not double.
  struct Case {
    const char* runtime;
    const char* service;
    std::vector<std::string> expected;
  } cases[] = {
      {"/run/user/7", nullptr, {"/run/user/7/VarnixRIP/vRIP_Spool_Client", home + "vRIP_Spool_Client"}},
      {"/run/user/7/", nullptr, {"/run/user/7/VarnixRIP/vRIP_Spool_Client", home + "vRIP_Spool_Client"}},
      {nullptr, nullptr, {home + "vRIP_Spool_Client"}},
      {"", nullptr, {home + "vRIP_Spool_Client"}},
      {"relative", nullptr, {home + "vRIP_Spool_Client"}},
      {"/run/user/7", "/tmp/other.socket", {"/tmp/other.socket"}},
      {"/run/user/7", "other", {"/run/user/7/VarnixRIP/other", home + "other"}},
  };
  for (const Case& c : cases) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedEnv service("VARNIXRIP_IPC_SERVICE", c.service);
    std::vector<std::string> paths;
    for (const wxString& path : IpcServicePaths()) paths.push_back(path.utf8_string());
    EXPECT_EQ(paths, c.expected) << (c.runtime ? c.runtime : "(unset)") << " "
                                 << (c.service ? c.service : "(unset)");
    // IpcService() has to agree with the head of the list, the place that is tried first.
    EXPECT_EQ(IpcService().utf8_string(), c.expected.front());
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
  // Closing a Unix socket does not remove its file. The name stays behind, and a connection to it
  // is refused because nothing listens any more.
  close(fd);
  // An ASSERT in a helper returns from the helper alone; the calling test goes on.
  ASSERT_TRUE(S_ISSOCK(ModeOf(path)));
}

TEST(Ipc, AStaleSocketIsReplacedAndALiveOneIsKept) {
  const std::string folder = Env().runtime() + "/other";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/service";
  LeaveStaleSocket(path);

  // The empty handler ignores poked command lines: these extra servers are there for the question
  // of who holds a socket.
  CIServer second([](wxCmdLineParser&) {});
  wxString why;
  ASSERT_TRUE(second.Listen(wxString::FromUTF8(path), &why)) << why;
  // Listen succeeding is not enough: a client must also be answered over the new socket at the old
  // path.
  EXPECT_EQ(RunClient(kIpcTopic, "request", "x", 0, path).code, 0);

  // Neither this socket nor the application's is taken from its server.
  for (const std::string& live : {path, AppService()}) {
    // The rival is a third server object in the same process. The first path is held by the second
    // server above, which must stay alive through the loop.
    CIServer third([](wxCmdLineParser&) {});
    EXPECT_FALSE(third.Listen(wxString::FromUTF8(live), &why));
    EXPECT_NE(why.Find("Another program already serves the IPC socket"), wxNOT_FOUND) << why;
  }
  // A refused Listen could still have removed the socket file on its way. Both services are
  // therefore asked again after the attempts.
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x", 0, path).output.c_str()), "CLIENT DATA");
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x").output.c_str()), "CLIENT DATA");
}

TEST(Ipc, ThePrivateFolderIsTheUsersAloneOrNotUsed) {
  const std::string runtime = Env().runtime() + "/private";
  std::filesystem::create_directories(runtime);
  // From here on IpcService() names a socket under this test's own folder, so the application's
  // service is left alone.
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string folder = runtime + "/VarnixRIP";
  wxString why;

  // A folder open to others is narrowed.
  std::filesystem::create_directory(folder);
  // Set by chmod because the mode of a newly made folder is cut down by the umask; without it the
  // folder might never have been open to others.
  chmod(folder.c_str(), 0777);
  {
    // The inner block ends the server before its folder is removed for the next step.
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
    // Refusing is not enough: nothing may have been made at the far end of the link either.
    EXPECT_FALSE(std::filesystem::exists(runtime + "/elsewhere/vRIP_Spool_Client"));
  }

  // A path longer than a socket address holds is refused, not cut short.
  const std::string longPath = Env().runtime() + "/" + std::string(120, 's');
  CIServer server([](wxCmdLineParser&) {});
  EXPECT_FALSE(server.Listen(wxString::FromUTF8(longPath), &why));
  EXPECT_NE(why.Find("is too long"), wxNOT_FOUND) << why;
  // A server whose Listen failed reports an empty path, so callers cannot take the refused one for
  // its address.
  EXPECT_TRUE(server.GetSocketPath().empty());
}

// A folder made by root and given to another user, as that user would have
// made it ahead of the program.
void MakeFolderOf(const TestUser& user, const std::string& folder, mode_t mode) {
  std::filesystem::create_directories(folder);
  ASSERT_EQ(chown(folder.c_str(), user.uid, user.gid), 0);
  // The mode is set explicitly, since the umask would have narrowed the folder when it was made.
  ASSERT_EQ(chmod(folder.c_str(), mode), 0);
}

TEST(Ipc, AnUnusableRuntimeFolderFallsBackToTheHomeFolderAndNoSafePlaceMeansNoService) {
  std::string noUser;
  const std::optional<TestUser> other = OtherTestUser(&noUser);
  const std::string cantMake = "cannot be made or is not the user's own";
  const std::string othersMayChange = "lies in a folder that other users may change";
  // The values double as indexes into the list of expected paths below: 0 for the runtime folder,
  // 1 for the home folder, 2 for the empty path of a server that does not listen. The order must
  // match that list.
  enum Where { kRuntime, kHome, kNowhere };
  // The reasons hold one entry for each path passed over, in the order tried: none when the first
  // path is used, one when the home folder takes over, two when neither will do.
  struct Case {
    const char* what;
    bool needsOtherUser;
    std::function<void(const std::string& runtime, const std::string& home)> prepare;
    Where where;
    std::vector<std::string> reasons;
  } cases[] = {
      {"the runtime folder does not exist (after su)", false, [](const std::string&, const std::string&) {},
       kHome, {cantMake}},
      {"another user made the folder in a shared runtime folder", true,
       [&](const std::string& runtime, const std::string&) {
         std::filesystem::create_directories(runtime);
         // The sticky bit lets anybody add entries but rename or remove just their own, so the
         // shared folder itself is acceptable. What rules the place out is the owner of the folder
         // inside it.
         chmod(runtime.c_str(), 01777);
         MakeFolderOf(*other, runtime + "/VarnixRIP", 0777);
       },
       kHome, {cantMake}},
      {"the runtime folder is another user's", true,
       [&](const std::string& runtime, const std::string&) { MakeFolderOf(*other, runtime, 0755); }, kHome,
       {othersMayChange}},
      {"anyone may rename what is in the runtime folder", false,
       [](const std::string& runtime, const std::string&) {
         std::filesystem::create_directories(runtime);
         // The same mode without the sticky bit: any user could rename the private folder and put
         // another in its place, so the parent is the reason here.
         chmod(runtime.c_str(), 0777);
       },
       kHome, {othersMayChange}},
      {"the user's group may write in the home folder, as with a group of the user's own", false,
       [](const std::string&, const std::string& home) { chmod(home.c_str(), 0775); }, kHome, {cantMake}},
      {"the runtime folder is the user's own", false,
       [](const std::string& runtime, const std::string&) {
         std::filesystem::create_directories(runtime);
         chmod(runtime.c_str(), 0700);
       },
       kRuntime, {}},
      {"another user made both folders", true,
       [&](const std::string& runtime, const std::string& home) {
         std::filesystem::create_directories(runtime);
         chmod(runtime.c_str(), 01777);
         // The test runs as root in this case, and root could write into the folder in spite of
         // 0700. It is the owner that must rule it out, not a failed access.
         MakeFolderOf(*other, runtime + "/VarnixRIP", 0700);
         std::filesystem::create_directories(home);
         MakeFolderOf(*other, home + "/.VarnixRIP-ipc", 0700);
       },
       kNowhere, {cantMake, cantMake}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These cases dereference the other user in their preparation, so they must not run without
    // one. They are reported and passed over one by one, and the rest still run.
    if (c.needsOtherUser && !other) {
      std::printf("skipped: %s: %s\n", c.what, noUser.c_str());
      continue;
    }
    // Each case that runs gets a base folder of its own, so sockets and modes left by one cannot
    // influence the next.
    const std::string base = Env().runtime() + "/fallback" + std::to_string(++number);
    const std::string runtime = base + "/runtime", home = base + "/home";
    // The home folder is made for each case, but the runtime folder is left to the preparation:
    // the first case depends on its absence.
    std::filesystem::create_directories(home);
    c.prepare(runtime, home);
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
    ScopedEnv homeEnv("HOME", home.c_str());
    const std::vector<std::string> expected = {runtime + "/VarnixRIP/vRIP_Spool_Client",
                                               home + "/.VarnixRIP-ipc/vRIP_Spool_Client", ""};

    // Declared after the two variables, so the server is gone before the environment is put back
    // at the end of the round.
    CIServer server([](wxCmdLineParser&) {});
    std::vector<wxString> passedOver;
    EXPECT_EQ(server.ListenOnFirstUsable(IpcServicePaths(), &passedOver), c.where != kNowhere);
    EXPECT_EQ(server.GetSocketPath().utf8_string(), expected[c.where]);
    // An ASSERT, because the loop below indexes passedOver by the number of expected reasons.
    ASSERT_EQ(passedOver.size(), c.reasons.size());
    for (size_t i = 0; i < c.reasons.size(); ++i)
      EXPECT_NE(passedOver[i].utf8_string().find(c.reasons[i]), std::string::npos) << passedOver[i];
    if (c.where != kNowhere)
      EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x", 0, expected[c.where]).output.c_str()),
                "CLIENT DATA");
    // No socket anywhere else; what another user made stays theirs.
    for (int where : {kRuntime, kHome})
      if (where != c.where) EXPECT_FALSE(std::filesystem::exists(expected[where])) << expected[where];
    struct stat info {};
    // In the case where the whole runtime folder belongs to another user, no private folder was
    // made inside it. The lstat then fails and there is no owner to compare.
    if (c.needsOtherUser && lstat((runtime + "/VarnixRIP").c_str(), &info) == 0)
      EXPECT_EQ(info.st_uid, other->uid);
  }
}

// Falling back is meant for unusable folders, not for occupied ones. If the second server went on
// to the home folder, two instances would run side by side, each believing itself the single one.
TEST(Ipc, AnInstanceServingTheRuntimeFolderIsNotSidesteppedIntoTheHomeFolder) {
  const std::string base = Env().runtime() + "/served";
  const std::string runtime = base + "/runtime", home = base + "/home";
  std::filesystem::create_directories(runtime);
  std::filesystem::create_directories(home);
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnv homeEnv("HOME", home.c_str());
  CIServer first([](wxCmdLineParser&) {});
  std::vector<wxString> passedOver;
  ASSERT_TRUE(first.ListenOnFirstUsable(IpcServicePaths(), &passedOver));
  CIServer second([](wxCmdLineParser&) {});
  EXPECT_FALSE(second.ListenOnFirstUsable(IpcServicePaths(), &passedOver));
  // The first server got its first choice and passed nothing over, so the one reason is the second
  // server's.
  ASSERT_EQ(passedOver.size(), 1u);
  EXPECT_NE(passedOver[0].Find("Another program already serves the IPC socket"), wxNOT_FOUND);
  // The home path must not even have been tried: its private folder would exist by now.
  EXPECT_FALSE(std::filesystem::exists(home + "/.VarnixRIP-ipc"));
}

// ---- what a poke does -------------------------------------------------------------

TEST(Ipc, APokedFileIsSubmittedToTheNamedQueue) {
  // The blank in the name is on purpose: the quotes in the poked item must keep it in one word,
  // with Plates as the second.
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
  // Waiting for the refusal first gives the next two checks their meaning. Before the poke has
  // been handled, the absence of a submission would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return LogText().find(line) != std::string::npos; })) << LogText();
  EXPECT_EQ(LogText().find("Sending file <relative.ps>"), std::string::npos);
  EXPECT_FALSE(JobFolderExists("relative.ps[Plates]"));
}

TEST(Ipc, AFileNameAloneGoesWithAnEmptyQueueName) {
  const std::string path = Job("alone.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  // The log shows the empty name as it was sent; the job folder on the next line shows that the
  // current queue was used for it.
  ASSERT_TRUE(LogHas("Sending file <" + path + "> to queue <>!")) << LogText();
  EXPECT_TRUE(PumpUntil([] { return JobFolderExists("alone.ps[Default]"); }));  // the current queue
}

TEST(Ipc, CommandLinesThatDoNotParseOrNameNoFileDoNothing) {
  // The client still ends with 0 for each of these: the sender is not told that its command line
  // was of no use.
  for (const std::string& item : {std::string("one two three"), std::string("-x lost.ps"), std::string("-n"),
                                  std::string("")})
    EXPECT_EQ(RunClient(kIpcTopic, "poke", item).code, 0) << item;
  // A poke that does act shows that those before it have been handled.
  const std::string path = Job("after.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", path).code, 0);
  ASSERT_TRUE(LogHas("Sending file <" + path));
  const std::string log = LogText();
  // These lines would show a word taken for a file name: the first of three, the one after an
  // unknown option, or none at all.
  EXPECT_EQ(log.find("Sending file <one>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <lost.ps>"), std::string::npos);
  EXPECT_EQ(log.find("Sending file <>"), std::string::npos);
}

// Any process of the user may poke a name: opening a FIFO would hold the
// window until somebody writes into it, a device or a folder is no job.
TEST(Ipc, APokedNameThatIsNoRegularFileIsRefusedAndTheWindowGoesOn) {
  const std::string fifo = Env().home() + "/in/poked-fifo.ps";
  const std::string folder = Env().home() + "/in/poked-folder.ps";
  std::filesystem::create_directories(folder);
  // Must come before the thread starts. An ASSERT that fails returns from the test, and destroying
  // a thread that has not been joined ends the whole program. From there to the join the test uses
  // EXPECT for the same reason.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Should the window open the FIFO after all, a writer ends its wait, so
  // that the test fails instead of hanging.
  std::atomic<bool> served{false};
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!served && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    if (!served) {
      // A non-blocking open for writing fails on a FIFO that nobody is reading, so it succeeds
      // just when the window hangs in its own open. Closing it at once then gives that reader an
      // end of file.
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
  });
  for (const std::string& path : {fifo, std::string("/dev/zero"), folder}) {
    EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates").code, 0) << path;
    EXPECT_TRUE(LogHas("The job <" + path + "> cannot start: it is not a regular file.")) << LogText();
  }
  const std::string after = Job("after fifo.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + after + "\" Plates").code, 0);
  const bool ripped = PumpUntil([&] { return JobFolderExists("after fifo.ps[Plates]"); });
  // Set before the join, which would otherwise last until the thread's 60 seconds are over. The
  // outcome is checked after the join.
  served = true;
  watchdog.join();
  EXPECT_TRUE(ripped) << LogText();
  for (const char* name : {"poked-fifo.ps[Plates]", "zero[Plates]", "poked-folder.ps[Plates]"})
    EXPECT_FALSE(JobFolderExists(name)) << name;
}

// Poke data beyond the 5120 bytes of the old fixed buffer once stopped the
// application behind an assertion box; the data is not used.
TEST(Ipc, PokeDataOfAnySizeIsTaken) {
  // The sizes are 5121, one byte beyond the old buffer, and 1 << 20, a full MiB. The job is
  // expected to go through as with little data.
  const std::string path = Job("big data.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates", 5121).code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + path + "> to queue <Plates>!")) << LogText();
  const std::string other = Job("bigger data.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + other + "\" Plates", 1 << 20).code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + other + "> to queue <Plates>!")) << LogText();
}

// An absolute path of the given length in bytes, of short folder names.
std::string PathOfLength(size_t length) {
  // Needs a length of at least 1. For 300, two folders of 101 bytes each make 202; a third would
  // need 202 + 103 = 305, too many. The rest is a slash and 300 - 202 - 1 = 97 letters, 300 in
  // all. The 103 leaves room for a slash and a letter at the end, and no single name exceeds 101
  // bytes.
  std::string path;
  while (path.size() + 103 <= length) path += "/" + std::string(100, 'd');
  path += "/" + std::string(length - path.size() - 1, 'f');
  return path;
}

TEST(Ipc, ACommandLineLongerThanAnyPathAndQueueNameIsRefused) {
  const std::string queue = " NoSuchQueue";
  // The two lines sit on either side of the limit: the whole command line, queue name and blank
  // included, has exactly kMaxPokedCommandLine bytes in one and one more in the other.
  const std::string longest = PathOfLength(kMaxPokedCommandLine - queue.size()) + queue;
  const std::string tooLong = PathOfLength(kMaxPokedCommandLine + 1 - queue.size()) + queue;
  ASSERT_EQ(longest.size(), kMaxPokedCommandLine);
  // The refused line goes first. Once the accepted one is in the log, the other has been dealt
  // with, and its absence further down can be relied on.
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
  // The client ends with 2 when its topic is not accepted. The second name checks that a
  // lower-case spelling does not pass either.
  EXPECT_EQ(RunClient("STDIO", "request", "x").code, 2);
  EXPECT_EQ(RunClient("vrip_spool_client", "request", "x").code, 2);
  const ClientResult answer = RunClient(kIpcTopic, "request", "anything");
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(std::string(answer.output.c_str()), "CLIENT DATA");
}

// ---- what one client can cost ------------------------------------------------------

// The toolkit's wire format: texts and data go as a 32-bit little-endian
// length and their bytes.
std::string Length32(uint32_t length) {
  // The lowest byte goes first: 65536, or 0x00010000, becomes 00 00 01 00.
  return {char(length & 0xFF), char(length >> 8 & 0xFF), char(length >> 16 & 0xFF), char(length >> 24)};
}
// Text("item") is 04 00 00 00 followed by the four letters. The length comes from the string
// object, so zero bytes inside the text are counted and sent.
std::string Text(const std::string& text) { return Length32(static_cast<uint32_t>(text.size())) + text; }
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }
const std::string kConnect = Bytes({10}) + Text(kIpcTopic);
const std::string kAccepted = Bytes({10});
// The code 3, the item, a single zero byte and then the data, which has a length of its own. The
// hostile messages below break off or lie at each of these places.
std::string Poke(const std::string& item, const std::string& data) {
  return Bytes({3}) + Text(item) + Bytes({0}) + Text(data);
}

// A client that writes bytes of its own choosing on the service's socket.
class RawClient {
 public:
  explicit RawClient(const std::string& path = AppService()) {
    // Close-on-exec keeps the socket out of programs started meanwhile. A copy there would hold
    // the connection open after Hang.
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // For a Unix socket connect returns once the connection is queued at the listener, before the
    // application accepts it. That is why the constructor works without serving events.
    m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { Hang(); }
  bool connected() const { return m_connected; }
  bool Send(const std::string& bytes) {
    // Without MSG_NOSIGNAL, writing to a connection that the service has closed would end the test
    // program by SIGPIPE; so it gives false. The call blocks when the socket's buffer is full and
    // nobody serves meanwhile, so large messages must go in pieces. An empty string sends nothing
    // and counts as success.
    return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  void Hang() {
    if (m_fd >= 0) close(m_fd);
    // Makes a second call harmless, as when the destructor follows an explicit one.
    m_fd = -1;
  }
  // Serves the application until the service has sent `count` bytes or
  // closed the connection; what it sent.
  std::string Receive(size_t count) {
    std::string got;
    // The result of PumpUntil is dropped: when the time runs out, the caller gets what has come so
    // far, and closedByService() tells that case from a real end.
    PumpUntil([&] {
      char buffer[256];
      const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      // Zero is an orderly end; EAGAIN means that nothing has come yet. Any other error counts as
      // closed too, such as the reset that follows when the service closes with bytes of ours
      // still unread.
      if (n == 0 || (n < 0 && errno != EAGAIN)) m_closed = true;
      return m_closed || got.size() >= count;
    });
    return got;
  }
  // Serves the application until the service closes the connection; what
  // it sent before.
  std::string ReceiveAll() { return Receive(SIZE_MAX); }
  bool closedByService() const { return m_closed; }

 private:
  int m_fd = -1;
  bool m_connected = false;
  bool m_closed = false;
};

TEST(Ipc, EachMessageGetsTheToolkitsAnswerByteForByte) {
  // As the toolkit's server answers: a request its reply with the text and
  // its zero, advise start its code, advise stop a failure, execute and
  // advise nothing; disconnect closes.
  RawClient client;
  ASSERT_TRUE(client.connected());
  // All messages go in one write, so the service must also find the border between them by itself.
  // The codes are, in order, 10 connect, 2 request, 4 advise start, 7 advise stop, 1 execute, 6
  // advise and 11 disconnect.
  ASSERT_TRUE(client.Send(kConnect + Bytes({2}) + Text("item") + Bytes({0}) + Bytes({4}) + Text("item") +
                          Bytes({7}) + Text("item") + Bytes({1, 0}) + Text("data") + Bytes({6}) + Text("item") +
                          Bytes({0}) + Text("data") + Bytes({11})));
  // Twelve bytes for eleven letters: the explicit count takes in the closing zero. The whole
  // answer is 1 + (1 + 4 + 12) + 1 + 1 = 20 bytes, and the exact comparison also shows that
  // execute and advise were met with silence.
  const std::string expected =
      kAccepted + Bytes({8}) + Text(std::string("CLIENT DATA", 12)) + Bytes({4}) + Bytes({9});
  EXPECT_EQ(client.ReceiveAll(), expected);
  EXPECT_TRUE(client.closedByService());
}

TEST(Ipc, AHostileMessageIsRefusedBeforeAnythingIsKept) {
  const std::string item = "\"" + Env().home() + "/in/never.ps\" Plates";
  // The announced lengths have no bytes to follow, so the refusal must rest on the length alone. A
  // refused topic or an unexpected kind is answered with the failure code 9; a bad length after
  // the topic just ends the connection. An item is measured as a command line, hence its different
  // log text.
  struct Case {
    const char* what;
    std::string bytes;
    std::string answer;  // before the service closes the connection
    std::string logged;
  } cases[] = {
      {"a topic said to be 0xFFFFFFF0 bytes long", Bytes({10, 0xF0, 0xFF, 0xFF, 0xFF}), Bytes({9}),
       "An IPC message announcing 4294967280 bytes was refused"},
      {"advise start, 05, 0b: an item length of 0x80000b05", kConnect + Bytes({4, 5, 0x0b, 0, 0x80}), kAccepted,
       "An IPC message announcing " + std::to_string(0x80000b05u) + " bytes was refused"},
      {"a poked item of 4 GiB", kConnect + Bytes({3, 0xFF, 0xFF, 0xFF, 0xFF}), kAccepted,
       "A poked command line of 4294967295 bytes was refused"},
      {"poke data of 4 GiB", kConnect + Bytes({3}) + Text(item) + Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF}), kAccepted,
       "An IPC message announcing 4294967295 bytes was refused"},
      {"a code that no client sends", kConnect + Bytes({5, 11}), kAccepted + Bytes({9}),
       "An IPC message of the kind 5 was not expected"},
      {"a poke before the topic", Poke(item, "x"), Bytes({9}), "An IPC message of the kind 3 was not expected"},
  };
  const long before = ResidentKiB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client;
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(c.bytes));
    EXPECT_EQ(client.ReceiveAll(), c.answer);
    EXPECT_TRUE(client.closedByService());
    EXPECT_TRUE(LogHas(c.logged)) << LogText();
  }
  // Taken over all the cases together: had one of the announced sizes been reserved and filled,
  // the growth would far exceed these 64 MiB.
  EXPECT_LT(ResidentKiB() - before, 64 * 1024);
  EXPECT_EQ(LogText().find("Sending file <" + Env().home() + "/in/never.ps>"), std::string::npos);
  // Each refused connection must also have been dropped from the server's list, not merely closed
  // towards the client.
  EXPECT_EQ(wxGetApp().GetIpcServer()->GetConnectionCount(), 0u);
  EXPECT_EQ(std::string(RunClient(kIpcTopic, "request", "x").output.c_str()), "CLIENT DATA");
}

TEST(Ipc, OnlyAWholePokeIsActedOn) {
  CIServer* server = wxGetApp().GetIpcServer();
  // Its data said to be 65,536 bytes, of which 10 come before the client goes.
  const std::string cut = Job("cut short.ps");
  {
    RawClient client;
    ASSERT_TRUE(client.Send(kConnect + Bytes({3}) + Text("\"" + cut + "\" Plates") + Bytes({0}) +
                            Length32(65536) + std::string(10, 'x')));
    // Shows that the service has read the start of the message before the client goes. The end of
    // the block then hangs up in the middle of the data.
    EXPECT_EQ(client.Receive(1), kAccepted);
  }
  // The count falls to zero once the hang-up has been noticed, so the cut poke has been dealt with
  // before the next one starts.
  EXPECT_TRUE(PumpUntil([&] { return server->GetConnectionCount() == 0; }));

  // The same poke in pieces, the service served between them, is acted on
  // once its last byte is in.
  const std::string whole = Job("in pieces.ps");
  const std::string bytes = kConnect + Poke("\"" + whole + "\" Plates", std::string(65536, 'x'));
  RawClient client;
  // Its lengths and item a byte at a time, its data in larger pieces.
  for (size_t at = 0, piece = 1; at < bytes.size(); at += piece) {
    // The first 200 bytes go singly, which covers the borders inside the codes and lengths; the
    // rest goes in pieces of 7000, each served before the next so that the socket's buffer does
    // not fill. The loop advances by the piece just sent, and substr shortens the last one.
    piece = at < 200 ? 1 : 7000;
    ASSERT_TRUE(client.Send(bytes.substr(at, piece)));
    Serve();
  }
  // After a whole poke the service itself sends the disconnect code 11 and closes, without waiting
  // for the client to do so.
  EXPECT_EQ(client.ReceiveAll(), kAccepted + Bytes({11}));
  EXPECT_TRUE(LogHas("Sending file <" + whole + "> to queue <Plates>!")) << LogText();
  EXPECT_EQ(LogText().find("Sending file <" + cut + ">"), std::string::npos);
  EXPECT_FALSE(JobFolderExists("cut short.ps[Plates]"));
}

// Sets the limits of the application's service for its life.
class ScopedLimits {
 public:
  // The old limits are saved before the new ones are set. The destructor restores them even when
  // an ASSERT leaves the test early, so later tests do not run with a short idle time.
  explicit ScopedLimits(const IpcLimits& limits) : m_old(wxGetApp().GetIpcServer()->GetLimits()) {
    wxGetApp().GetIpcServer()->SetLimits(limits);
  }
  ~ScopedLimits() { wxGetApp().GetIpcServer()->SetLimits(m_old); }

 private:
  IpcLimits m_old;
};

TEST(Ipc, AConnectionThatFallsQuietIsClosed) {
  IpcLimits limits;
  // Far below the 20 seconds for which ReceiveAll waits, so a connection that is not closed for
  // being quiet shows up as a failure.
  limits.idleTime = 200ms;
  ScopedLimits quick(limits);
  // The second case stops inside the topic's length, after two of its four bytes. The last
  // announces an item of 40 bytes and sends 5. A client that has not finished its topic gets no
  // answer at all, not even the failure code.
  struct Case {
    const char* what;
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"before its topic", "", ""},
      {"in the middle of its topic", Bytes({10, 17, 0}), ""},
      {"after its topic", kConnect, kAccepted},
      {"in the middle of a poke", kConnect + Bytes({3}) + Length32(40) + "/half", kAccepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client;
    ASSERT_TRUE(client.Send(c.bytes));
    EXPECT_EQ(client.ReceiveAll(), c.answer);
    EXPECT_TRUE(client.closedByService());
  }
}

// 1,011 connections once took every descriptor the application had, and it
// then spun on the one it could not accept. (The jobs of earlier tests may
// still open files: only sockets are counted.)
TEST(Ipc, ManyIdleConnectionsHoldFewDescriptorsAndAPokeStillGetsThrough) {
  CIServer* server = wxGetApp().GetIpcServer();
  // Counted before the child exists, as the base for the limit checked further down.
  const size_t sockets = OwnSocketInodes().size();
  const sockaddr_un address = [] {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, AppService().c_str(), sizeof a.sun_path - 1);
    return a;
  }();
  // The child reports through ready that it has connected; hold keeps it and its connections alive
  // until the parent closes its end.
  int ready[2], hold[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child has to close its own copy of the writing end of hold. While it is open, the read at
  // the end would wait for ever, even after the parent has closed the other copy.
  if (child == 0) {
    // Only calls that are safe after fork in a process with threads.
    close(hold[1]);
    for (int i = 0; i < 1011; ++i) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(3);
    }
    (void)!write(ready[1], "r", 1);
    char end;
    (void)!read(hold[0], &end, 1);
    _exit(0);
  }
  // With the parent's copy gone, the end of the child closes the pipe, so the wait below ends even
  // if the child fails before reporting.
  close(ready[1]);
  close(hold[0]);
  // The child says so when all are connected, or ends early.
  ASSERT_TRUE(PumpUntil([&] {
    pollfd readable{ready[0], POLLIN, 0};
    // A hang-up counts as ready too, so an early end of the child is noticed as well as its
    // report; the exit code at the end tells the two apart.
    return poll(&readable, 1, 0) == 1;
  }));
  // The child considers all 1,011 connections made, but the application may hold no more than its
  // limit, both in its own count and in open descriptors.
  EXPECT_LE(server->GetConnectionCount(), server->GetLimits().connections);
  EXPECT_LE(OwnSocketInodes().size(), sockets + server->GetLimits().connections);

  const std::string path = Job("among many.ps");
  // The child still has its connections open here, so this poke competes with all of them.
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates").code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + path + "> to queue <Plates>!")) << LogText();

  // Ends the child's read and with it the child. The wait below keeps serving the application,
  // which has the hang-ups to handle.
  close(hold[1]);
  close(ready[0]);
  int status = 0;
  ASSERT_TRUE(PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "3: a connection failed";
}

// ---- start-up with an unusable folder ------------------------------------------

// Counts the modal dialogs shown from start-up on, closing each at once:
// start-up must never wait on one.
class StartupDialogs : public wxModalDialogHook {
 public:
  int shown = 0;
  std::string texts;

 protected:
  int Enter(wxDialog* dialog) override {
    ++shown;
    // Dialogs other than message boxes are counted without a text. The texts serve the failure
    // messages of the tests.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) texts += box->GetMessage().utf8_string() + "\n";
    // Any value but wxID_NONE makes ShowModal return at once with that value, so the dialog does
    // not appear.
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};
// Never destroyed: the toolkit's list of hooks may be gone by then.
StartupDialogs& g_startupDialogs = *new StartupDialogs;

// The hook is registered during the preparation so that it is in place for dialogs of the
// start-up. Just Plates exists here, and it is the current queue.
void PrepareIpcScenario(guitest::TestEnvironment& env) {
  apptest::WriteQueue(env.support(), "Plates.ini");
  apptest::WriteSettings(env.home(), "[Main]\nLastQueue=Plates\n[DEBUG]\nEnablePrinterScanThread=0\n");
  g_startupDialogs.Register();
}

// Later dialogs behave normally again. The counter can still be read, because the hook object
// itself stays.
bool ForgetStartupDialogs(guitest::TestEnvironment&) {
  g_startupDialogs.Unregister();
  return true;
}

// Looks once, without waiting, unlike LogHas: the lines asked for belong to the start-up and must
// be there when the test begins.
bool LogTabHas(const std::string& text) {
  return apptest::FrameControl<wxTextCtrl>(ID_TEXT_LOG)->GetValue().utf8_string().find(text) != std::string::npos;
}

// After su or sudo the variable often names a folder that does not exist.
apptest::ScenarioRegistration ipcFallback("IpcFallback", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareIpcScenario(env);
      // The folder is named but deliberately not created, so the first path fails and the home
      // folder has to serve.
      setenv("XDG_RUNTIME_DIR", (env.runtime() + "/missing").c_str(), 1);
    },
    ForgetStartupDialogs});

TEST(IpcFallback, AMissingRuntimeFolderLeadsToTheHomeFolderWithoutABox) {
  EXPECT_EQ(g_startupDialogs.shown, 0) << g_startupDialogs.texts;
  ASSERT_NE(wxGetApp().GetIpcServer(), nullptr);
  EXPECT_EQ(AppService(), Env().home() + "/.VarnixRIP-ipc/vRIP_Spool_Client");
  const std::string reason = "The folder <" + Env().runtime() + "/missing/VarnixRIP> for the IPC socket cannot be made";
  const std::string where = "The IPC service listens on <" + AppService() + ">.";
  // Each line must be both in the log file and in the window's log tab, as no dialog tells the
  // user about the change of place.
  for (const std::string& line : {reason, where}) {
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    EXPECT_TRUE(LogTabHas(line)) << line;
  }
  // This line belongs to a start without any service; falling back with success must not produce
  // it.
  EXPECT_EQ(LogText().find("failed to run single instance server"), std::string::npos);

  const std::string path = Job("after fallback.ps");
  EXPECT_EQ(RunClient(kIpcTopic, "poke", "\"" + path + "\" Plates").code, 0);
  EXPECT_TRUE(LogHas("Sending file <" + path + "> to queue <Plates>!")) << LogText();
}

// Another user made both folders ahead of the program: in a shared runtime
// folder, and (as only root can) in the home folder.
std::string g_nowhereSkipped;
std::optional<TestUser> g_otherUser;

apptest::ScenarioRegistration ipcNowhere("IpcNowhere", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      PrepareIpcScenario(env);
      g_otherUser = OtherTestUser(&g_nowhereSkipped);
      // Leaves the runtime variable as it was, so the application starts normally and the test
      // below is skipped.
      if (!g_otherUser) return;
      const std::string shared = env.runtime() + "/shared";
      std::filesystem::create_directories(shared);
      // The sticky bit makes the shared folder itself acceptable, so the refusal must come from
      // the owner of the folder inside it.
      chmod(shared.c_str(), 01777);
      for (const std::string& folder : {shared + "/VarnixRIP", env.home() + "/.VarnixRIP-ipc"}) {
        std::filesystem::create_directories(folder);
        if (chown(folder.c_str(), g_otherUser->uid, g_otherUser->gid) != 0) g_nowhereSkipped = "chown failed";
        chmod(folder.c_str(), 0700);
      }
      setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    },
    ForgetStartupDialogs});

TEST(IpcNowhere, WithNoSafePlaceTheProgramRunsWithoutTheServiceAndSaysWhy) {
  if (!g_otherUser || !g_nowhereSkipped.empty()) GTEST_SKIP() << g_nowhereSkipped;
  EXPECT_EQ(g_startupDialogs.shown, 0) << g_startupDialogs.texts;
  // Null, not a server that fails to listen: code that uses the service must check the pointer.
  // The main window must exist all the same.
  EXPECT_EQ(wxGetApp().GetIpcServer(), nullptr);
  ASSERT_NE(wxGetApp().GetMainFrame(), nullptr);
  const std::string shared = Env().runtime() + "/shared";
  for (const std::string& line :
       {"RIP (server): failed to run single instance server on port: " + shared + "/VarnixRIP/vRIP_Spool_Client",
        "The folder <" + shared + "/VarnixRIP> for the IPC socket cannot be made or is not the user's own.",
        "The folder <" + Env().home() + "/.VarnixRIP-ipc> for the IPC socket cannot be made or is not the user's own.",
        std::string("The program runs without its IPC service.")}) {
    // Both folders are named with their reasons, because either of them would have been enough for
    // the service to run.
    EXPECT_NE(LogText().find(line), std::string::npos) << line << "\n" << LogText();
    EXPECT_TRUE(LogTabHas(line)) << line;
  }
  for (const std::string& folder : {shared + "/VarnixRIP", Env().home() + "/.VarnixRIP-ipc"}) {
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    // The program may neither take the folders over nor put a socket into them, although as root
    // it would be able to do both.
    EXPECT_EQ(info.st_uid, g_otherUser->uid) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder + "/vRIP_Spool_Client")) << folder;
  }
}

}  // namespace
