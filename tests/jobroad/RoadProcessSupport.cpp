/*
 * Lays out a print shop's machine in a scratch folder and runs the real program on it as a child
 * process, as root or as another user. A Shop makes the support folder, the queue and, in its
 * default form, the spool folder. A Rip keeps a reference to its Shop, which must outlive it, and
 * Start takes the support folder and libraries from there. Tests then follow the child through its
 * log and folders, polled by WaitFor. The child's pid links Start, Signal, Ended and the
 * destructor: Ended resets it once the child is reaped, so the same Rip can start again on the
 * same home.
 */
#include "RoadProcessSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "GuiTestSupport.h"
#include "RoadJobs.h"

namespace roadtest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool Exists(const std::string& path) {
  // lstat does not follow links, so a link whose target is gone still counts as existing. Any
  // failure, a parent folder that may not be entered included, reads as absent.
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// ---- the shop ----------------------------------------------------------------------

Shop::Shop() : m_support(m_scratch.File("support") + "/"), m_spoolFolder(m_scratch.File("spool/Press1")) {
  Furnish();
  const struct group* shared = getgrnam(VARNIX_SHARED_GROUP);
  fs::create_directories(SpoolFolder());
  if (shared) chown(SpoolFolder().c_str(), 7, shared->gr_gid);
  // The leading 2 is the set-group-ID bit: files made in the folder take its group, whichever
  // member makes them. A plain create_directories would not set it.
  chmod(SpoolFolder().c_str(), 02770);
  guitest::WriteFile(Support() + "printerdesc", "Press1\n0\nDefault\n" + SpoolFolder() + "\n");
}

Shop::Shop(const std::string& support, const std::string& spoolFolder)
    : m_support(support), m_spoolFolder(spoolFolder) {
  Furnish();
}

void Shop::Furnish() {
  chmod(m_scratch.Path().c_str(), 0711);  // other users reach their folders
  fs::create_directories(Support());
  for (const char* folder : {"Resources", "Language", "Data"})
    if (fs::exists(fs::path(guitest::StagedSupportDir()) / folder))
      fs::copy(fs::path(guitest::StagedSupportDir()) / folder, fs::path(Support()) / folder,
               fs::copy_options::recursive | fs::copy_options::skip_existing);
  WriteQueue(Support(), "Default");
  const struct group* shared = getgrnam(VARNIX_SHARED_GROUP);
  if (shared) {
    chown((Support() + "Queues").c_str(), 0, shared->gr_gid);
    chmod((Support() + "Queues").c_str(), 02775);
    chown((Support() + "Queues/Default.ini").c_str(), 0, shared->gr_gid);
    chmod((Support() + "Queues/Default.ini").c_str(), 0664);
  }
}

std::string Shop::SharedLibraries() const {
  const std::string folder = m_scratch.File("lib");
  // The folder's existence marks it as filled, so a second start as a user reuses it.
  if (Exists(folder)) return folder;
  fs::create_directories(folder);
  for (const char* program : {VARNIX_PROGRAM, VARNIX_INTERPRETER_PROCESS}) {
    const std::string command = std::string("ldd ") + program;
    FILE* ldd = popen(command.c_str(), "r");
    char line[4096];
    while (ldd && fgets(line, sizeof line, ldd)) {
      std::istringstream fields(line);
      std::string name, arrow, path;
      // A line such as "libx.so.1 => /opt/b/libx.so.1 (0x7f00)" yields name, arrow and path; one
      // without an arrow is passed over. System libraries are left out, as is one already shared
      // for the first program.
      if (!(fields >> name >> arrow >> path) || arrow != "=>" || path.rfind("/lib", 0) == 0 ||
          path.rfind("/usr/", 0) == 0 || Exists(folder + "/" + name))
        continue;
      Share(path, folder + "/" + name);
    }
    if (ldd) pclose(ldd);
  }
  // libOrvoGS starts the interpreter's process from its own folder.
  Share(VARNIX_INTERPRETER_PROCESS, folder + "/" + fs::path(VARNIX_INTERPRETER_PROCESS).filename().string());
  return folder;
}

void Shop::Share(const std::string& file, const std::string& copy) {
  std::error_code error;
  // canonical comes first because a hard link to a symbolic link would still point into the folder
  // the user may not enter. Linking fails across file systems, and then the file is copied.
  fs::create_hard_link(fs::canonical(file), copy, error);
  if (error) fs::copy_file(fs::canonical(file), copy);
}

void Shop::Print(const std::string& name, const std::string& text) const {
  guitest::WriteFile(Spool("." + name + ".tmp"), text);
  // The rename stays within one folder and so happens in one step: a watcher finds the job whole
  // or not at all.
  fs::rename(Spool("." + name + ".tmp"), Spool(name));
}

std::vector<std::string> Shop::Waiting() const {
  std::vector<std::string> names;
  for (const std::string& name : Entries(SpoolFolder()))
    if (name[0] != '.') names.push_back(name);
  return names;
}

// ---- a run of the program ------------------------------------------------------------

Rip::Rip(const Shop& shop, const std::string& name, std::optional<TestUser> user)
    : m_shop(shop), m_home(shop.Path(name)), m_user(std::move(user)) {
  for (const char* folder : {"", "/run", "/tmp"}) fs::create_directories(m_home + folder);
  WriteSettings();
  if (m_user)
    for (const char* entry : {"", "/run", "/tmp"}) chown((m_home + entry).c_str(), m_user->uid, m_user->gid);
  chmod((m_home + "/run").c_str(), 0700);
}

Rip::~Rip() {
  // The test matters because kill with pid -1 would signal every process within reach. A child
  // still running after a failed assertion is ended and reaped here.
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

void Rip::WriteSettings(const std::string& debug) const {
  const std::string settings = m_home + "/.VarnixRIP";
  guitest::WriteFile(settings, "[Main]\nModeAutoPrinting=0\nLastQueue=Default\n"
                               "[DEBUG]\nEnablePrinterScanThread=0\n" + debug);
  if (m_user) chown(settings.c_str(), m_user->uid, m_user->gid);
}

void Rip::Start() {
  std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin", "HOME=" + m_home, "VARNIXRIP_SUPPORT_DIR=" + m_shop.Support(),
      "XDG_RUNTIME_DIR=" + m_home + "/run", "TMPDIR=" + m_home + "/tmp",
      std::string("DISPLAY=") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")};
  std::vector<std::string> command;
  if (m_user) {
    environment.push_back("LD_LIBRARY_PATH=" + m_shop.SharedLibraries());
    // setpriv clears the environment, so the entries are handed over again as arguments of env.
    // --init-groups gives the child the user's groups from the group database.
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
    // Reached only when execve fails. _exit keeps the child from running the test program's own
    // exit handlers.
    _exit(127);
  }
}

void Rip::Signal(int signal) const { kill(m_pid, signal); }

int Rip::Ended(std::chrono::seconds limit) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
  // The pid is kept on a timeout, so the destructor can still kill the child.
  if (!ended) return -1;
  m_pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Rip::Log() const { return guitest::ReadFile(m_home + "/Varnix.log"); }
std::string Rip::Output() const { return guitest::ReadFile(m_home + "/output.txt"); }
bool Rip::Logged(const std::string& text, size_t times) const { return LinesWith(Log(), text) >= times; }

std::string Rip::Running() const {
  const std::string log = Log();
  const std::size_t start = log.rfind("/.ripping/");
  const std::size_t end = log.find(">...", start);
  // 10 is the length of "/.ripping/": a log ending in "/.ripping/first.ps>..." gives "first.ps".
  // Without either mark the result is empty.
  return start == std::string::npos || end == std::string::npos ? std::string()
                                                                 : log.substr(start + 10, end - start - 10);
}

}  // namespace roadtest
