// The program itself, started as a print shop's users start it, on a spool
// folder as the queue tools make it: killed in the middle of a job, told to
// end by a signal, started again, and run by two members of the group on
// one printer. Each test waits for what the program writes (its log, its
// folders), never for a fixed time.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "RoadJobs.h"
#include "ScratchFolder.h"
#include "TestUsers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using roadtest::Entries;
using roadtest::LinesWith;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 120s;  // how long a test waits for what it expects

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = kPatience) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Two pages, then a third that never ends: the RIP is caught in the middle
// of the job.
std::string EndlessThirdPage() {
  return "%!PS-Adobe-3.0\n"
         "1 0 0 0 setcmykcolor 0 0 36 36 rectfill showpage\n"
         "0 0 0 1 setcmykcolor 10 10 36 36 rectfill showpage\n"
         "1 0 0 0 setcmykcolor { 0 0 10 10 rectfill } loop\n"
         "showpage showpage\n";
}

// A print shop's machine in a folder: the support folder with the staged
// resources and one device printer "Press1" whose spool folder is lp's and
// the shared group's, mode 2770, as the queue tools make it.
class Shop {
 public:
  Shop() {
    chmod(m_scratch.Path().c_str(), 0711);  // other users reach their folders
    fs::create_directories(Support());
    for (const char* folder : {"Resources", "Language", "Data"})
      if (fs::exists(fs::path(guitest::StagedSupportDir()) / folder))
        fs::copy(fs::path(guitest::StagedSupportDir()) / folder, fs::path(Support()) / folder,
                 fs::copy_options::recursive);
    roadtest::WriteQueue(Support(), "Default");
    const struct group* shared = getgrnam(VARNIX_SHARED_GROUP);
    if (shared) {
      chown((Support() + "Queues").c_str(), 0, shared->gr_gid);
      chmod((Support() + "Queues").c_str(), 02775);
      chown((Support() + "Queues/Default.ini").c_str(), 0, shared->gr_gid);
      chmod((Support() + "Queues/Default.ini").c_str(), 0664);
    }
    fs::create_directories(SpoolFolder());
    if (shared) chown(SpoolFolder().c_str(), 7, shared->gr_gid);
    chmod(SpoolFolder().c_str(), 02770);
    guitest::WriteFile(Support() + "printerdesc", "Press1\n0\nDefault\n" + SpoolFolder() + "\n");
  }

  std::string Support() const { return m_scratch.File("support") + "/"; }
  // A folder with the program's own libraries and the interpreter's
  // process that libOrvoGS starts from its own folder, for a user who may
  // not enter the build's library folders (a cache in root's home).
  std::string SharedLibraries() const {
    const std::string folder = m_scratch.File("lib");
    if (Exists(folder)) return folder;
    fs::create_directories(folder);
    for (const char* program : {VARNIX_PROGRAM, VARNIX_INTERPRETER_PROCESS}) {
      const std::string command = std::string("ldd ") + program;
      FILE* ldd = popen(command.c_str(), "r");
      char line[4096];
      while (ldd && fgets(line, sizeof line, ldd)) {
        std::istringstream fields(line);
        std::string name, arrow, path;
        if (!(fields >> name >> arrow >> path) || arrow != "=>" || path.rfind("/lib", 0) == 0 ||
            path.rfind("/usr/", 0) == 0 || Exists(folder + "/" + name))
          continue;
        Share(path, folder + "/" + name);
      }
      if (ldd) pclose(ldd);
    }
    Share(VARNIX_INTERPRETER_PROCESS, folder + "/" + fs::path(VARNIX_INTERPRETER_PROCESS).filename().string());
    return folder;
  }
  static void Share(const std::string& file, const std::string& copy) {
    std::error_code error;
    fs::create_hard_link(fs::canonical(file), copy, error);
    if (error) fs::copy_file(fs::canonical(file), copy);
  }
  std::string SpoolFolder() const { return m_scratch.File("spool/Press1"); }
  std::string Spool(const std::string& relative) const { return SpoolFolder() + "/" + relative; }
  std::string Path(const std::string& relative) const { return m_scratch.File(relative); }

  // Puts a job into the spool folder as the filter hands it over: written
  // under a hidden name, then renamed.
  void Print(const std::string& name, const std::string& text) const {
    guitest::WriteFile(Spool("." + name + ".tmp"), text);
    fs::rename(Spool("." + name + ".tmp"), Spool(name));
  }
  // The jobs waiting in the spool folder (its visible files).
  std::vector<std::string> Waiting() const {
    std::vector<std::string> names;
    for (const std::string& name : Entries(SpoolFolder()))
      if (name[0] != '.') names.push_back(name);
    return names;
  }

 private:
  // Where the other users reach it, whichever folder the build lies in.
  ScratchFolder m_scratch{"road-process", "/tmp"};
};

// One run of the program by a user (root when none), with a home of its
// own: its jobs folder, log, settings, runtime and temporary folders.
class Rip {
 public:
  Rip(const Shop& shop, const std::string& name, std::optional<TestUser> user = std::nullopt)
      : m_shop(shop), m_home(shop.Path(name)), m_user(std::move(user)) {
    for (const char* folder : {"", "/run", "/tmp"}) fs::create_directories(m_home + folder);
    guitest::WriteFile(m_home + "/.VarnixRIP", "[Main]\nModeAutoPrinting=0\nLastQueue=Default\n"
                                                "[DEBUG]\nEnablePrinterScanThread=0\n");
    if (m_user)
      for (const char* entry : {"", "/run", "/tmp", "/.VarnixRIP"})
        chown((m_home + entry).c_str(), m_user->uid, m_user->gid);
    chmod((m_home + "/run").c_str(), 0700);
  }
  ~Rip() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  void Start() {
    std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "HOME=" + m_home, "VARNIXRIP_SUPPORT_DIR=" + m_shop.Support(),
        "XDG_RUNTIME_DIR=" + m_home + "/run", "TMPDIR=" + m_home + "/tmp",
        std::string("DISPLAY=") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")};
    std::vector<std::string> command;
    if (m_user) {
      environment.push_back("LD_LIBRARY_PATH=" + m_shop.SharedLibraries());
      command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(m_user->uid),
                 "--regid=" + std::to_string(m_user->gid), "--init-groups", "--reset-env", "/usr/bin/env"};
      command.insert(command.end(), environment.begin(), environment.end());
    }
    command.push_back(VARNIX_PROGRAM);
    const std::string output = m_home + "/output.txt";
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = open(output.c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv, envp;
      for (std::string& arg : command) argv.push_back(arg.data());
      argv.push_back(nullptr);
      for (std::string& entry : environment) envp.push_back(entry.data());
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }

  void Signal(int signal) const { kill(m_pid, signal); }

  // How the program ended: its exit status, or 128 + the signal; -1 when
  // it did not end in time.
  int Ended(std::chrono::seconds limit = kPatience) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (!ended) return -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Log() const { return guitest::ReadFile(m_home + "/Varnix.log"); }
  std::string Output() const { return guitest::ReadFile(m_home + "/output.txt"); }
  bool Logged(const std::string& text, size_t times = 1) const { return LinesWith(Log(), text) >= times; }
  std::string Jobs(const std::string& relative = "") const { return m_home + "/VarnixJobs/" + relative; }
  std::string Temporary() const { return m_home + "/tmp"; }
  // The name of the job whose rasterising the log shows last.
  std::string Running() const {
    const std::string log = Log();
    const std::size_t start = log.rfind("/.ripping/");
    const std::size_t end = log.find(">...", start);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                   : log.substr(start + 10, end - start - 10);
  }

 private:
  const Shop& m_shop;
  std::string m_home;
  std::optional<TestUser> m_user;
  pid_t m_pid = -1;
};

TEST(RoadProcess, AKilledRipLeavesNoHalfDoneJobAndTheNextStartSetsItsJobsAsideAndSaysSo) {
  Shop shop;
  Rip rip(shop, "home");
  rip.Start();
  shop.Print("first.ps", EndlessThirdPage());
  shop.Print("second.ps", EndlessThirdPage());
  // In the middle of one job, with the other taken and waiting.
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2") && shop.Waiting().empty(); })) << rip.Log();
  ASSERT_EQ(Entries(rip.Temporary(), "orvogs-").size(), 1u) << "the run's temporary folder";
  rip.Signal(SIGKILL);
  ASSERT_EQ(rip.Ended(), 128 + SIGKILL);
  const std::string running = rip.Running();
  ASSERT_EQ(Entries(rip.Jobs(running + "[Default]"), "Page"), (std::vector<std::string>{"Page_0001", "Page_0002"}))
      << "two pages of five would look like a job";

  rip.Start();
  const std::string told = "2 jobs of the printer <Press1> were left unfinished by a RIP that did not quit. They were "
                           "set aside in <" + shop.Spool(".failed/") + ">.";
  ASSERT_TRUE(WaitFor([&] { return rip.Logged(told); })) << rip.Log();
  EXPECT_EQ(Entries(shop.Spool(".failed")), (std::vector<std::string>{"first.ps", "second.ps"}));
  EXPECT_TRUE(Entries(shop.Spool(".ripping")).empty());
  struct stat info;
  ASSERT_EQ(stat(shop.Spool(".failed").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 02770u);
  EXPECT_TRUE(Entries(rip.Jobs()).empty()) << "nothing half done is listed";
  EXPECT_TRUE(rip.Logged("The job folder <" + rip.Jobs(running + "[Default]") + "> held what a run that did not end"));
  EXPECT_TRUE(Entries(rip.Temporary(), "orvogs-").empty());

  // Told to end while the box that says so is open: it quits in order.
  rip.Signal(SIGTERM);
  EXPECT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_TRUE(rip.Logged("The RIP was told to end (signal 15")) << rip.Log();
  EXPECT_EQ(LinesWith(rip.Log(), told), 1u) << "said once";
}

TEST(RoadProcess, ASignalToEndPutsTheJobsBackAndTheNextStartTakesThemAgain) {
  Shop shop;
  Rip rip(shop, "home");
  rip.Start();
  const std::vector<std::string> jobs = {"first.ps", "second.ps", "third.ps"};
  for (const std::string& name : jobs) shop.Print(name, EndlessThirdPage());
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2") && shop.Waiting().empty(); })) << rip.Log();
  rip.Signal(SIGTERM);
  ASSERT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_EQ(shop.Waiting(), jobs) << "all back in the spool folder";
  EXPECT_TRUE(Entries(shop.Spool(".ripping")).empty());
  EXPECT_FALSE(Exists(shop.Spool(".failed")));
  EXPECT_TRUE(Entries(rip.Jobs()).empty()) << "the stopped job left no output";
  EXPECT_EQ(LinesWith(rip.Log(), "did not end before the RIP quit"), 3u) << rip.Log();

  // Taken again, as new.
  rip.Start();
  ASSERT_TRUE(WaitFor([&] { return rip.Logged("End of Page #2", 2) && shop.Waiting().empty(); })) << rip.Log();
  EXPECT_FALSE(Exists(shop.Spool(".failed")));
  rip.Signal(SIGINT);
  ASSERT_EQ(rip.Ended(), 0) << rip.Output();
  EXPECT_EQ(shop.Waiting(), jobs);
}

TEST(RoadProcess, TwoMembersRipsTakeAPrintersFolderOneAtATime) {
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  Shop shop;
  Rip first(shop, "root-home");
  first.Start();
  ASSERT_TRUE(WaitFor([&] { return Exists(shop.Spool(".ripping")); }));
  Rip second(shop, "desk-home", desktop);
  second.Start();
  const std::string held = "The spool folder <" + shop.SpoolFolder() + "> of the printer <Press1> is used by the RIP "
                           "of the user root: its jobs are rasterised there.";
  ASSERT_TRUE(WaitFor([&] { return second.Logged(held); })) << second.Log() << second.Output();

  for (const char* name : {"a.ps", "b.ps", "c.ps"}) shop.Print(name, roadtest::TwoPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return first.Logged("Ripping done!", 3); })) << first.Log();
  EXPECT_EQ(Entries(first.Jobs()), (std::vector<std::string>{"a.ps[Default]", "b.ps[Default]", "c.ps[Default]"}));
  EXPECT_TRUE(Entries(second.Jobs()).empty()) << "the jobs never split between the two";
  EXPECT_EQ(LinesWith(second.Log(), held), 1u) << "said once, not at every look";

  // The first quits: the second takes the folder within a look.
  first.Signal(SIGTERM);
  ASSERT_EQ(first.Ended(), 0) << first.Output();
  ASSERT_TRUE(WaitFor([&] { return second.Logged("is free again: its jobs are taken by this RIP."); }))
      << second.Log();
  shop.Print("d.ps", roadtest::TwoPagePostScript());
  ASSERT_TRUE(WaitFor([&] { return second.Logged("Ripping done!"); })) << second.Log();
  EXPECT_EQ(Entries(second.Jobs()), std::vector<std::string>{"d.ps[Default]"});
  struct stat info;
  ASSERT_EQ(stat(shop.Spool(".ripping").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, desktop->uid);
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Ended(), 0) << second.Output();
}

}  // namespace
