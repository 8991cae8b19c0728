/*
 * Runs a separate cupsd in a temporary folder, with its own configuration, spool, logs and socket,
 * so that tests can print through a given filter. The constructor lays out the folders, the
 * program links and the configuration files; Start then forks the daemon and waits until its
 * socket accepts a connection. The query and print methods each open a fresh connection to that
 * socket, so they need a started daemon. Stop ends and reaps the process, and m_pid is positive
 * only while there is a child to reap.
 */
#include "PrivateCupsd.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace varnix::testing {

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kSystemServerBin = "/usr/lib/cups";

// A missing file reads as empty text, which AccessRules and ErrorLog rely on.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed open also leaves the stream in a failed state, so this check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The access rules of the machine's cupsd.conf (its <Location> and
// <Policy> blocks, which come last), so that the private daemon asks for
// the same rights; a minimal set when there is none.
std::string AccessRules() {
  const std::string stock = ReadText("/etc/cups/cupsd.conf");
  // The leading newline matches only a block that starts a line, so "#<Location" is passed over;
  // adding 1 then drops that newline from the copied text.
  const std::size_t first = stock.find("\n<Location");
  if (first != std::string::npos) return stock.substr(first + 1);
  return "<Location />\n  Order allow,deny\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
}

// An http connection to the daemon's socket.
http_t* Connect(const std::string& socket) {
  // A host that starts with a slash is taken as a socket path, so the port is unused. The attempt
  // is limited to 5000 milliseconds and gives null on failure; the caller closes the connection.
  return httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000,
                      nullptr);
}

}  // namespace

// An empty string means the tests can run; other text is the reason to skip.
std::string PrivateCupsd::ShouldSkip() {
  if (geteuid() != 0) return "a private cupsd that runs filters as lp needs root";
  if (access(kCupsd, X_OK) != 0) return "cupsd is not installed";
  return std::string();
}

PrivateCupsd::PrivateCupsd(const std::string& filter, const std::string& ppdFolder)
    // Below the system's temporary folder: the build tree may lie in a home
    // folder that lp cannot enter.
    : m_folder("varnix-cups", fs::temp_directory_path().string()), m_base(m_folder.Path()) {
  // The daemon's filters run as lp, which must be able to pass through this folder to reach
  // anything below it.
  chmod(m_base.c_str(), 0755);
  m_root = m_base + "/cups";
  m_socket = m_root + "/run/cups.sock";
  // These are the folders that WriteConfiguration names in its directives, so the two lists have
  // to change together.
  for (const char* folder : {"etc/ppd", "etc/ssl", "spool/tmp", "cache", "state", "log", "run"})
    fs::create_directories(m_root + "/" + folder);
  fs::create_directories(Support() + "PPDs");
  fs::create_directories(SpoolParent());
  for (const auto& entry : fs::directory_iterator(ppdFolder))
    fs::copy_file(entry.path(), Support() + "PPDs/" + entry.path().filename().string(),
                  fs::copy_options::overwrite_existing);
  fs::permissions(SpoolParent(), fs::perms(0755));
  MakeServerBin(filter);
  WriteConfiguration();
}

// Stop runs before the members are destroyed, so the daemon has ended by the time m_folder goes.
PrivateCupsd::~PrivateCupsd() { Stop(); }

void PrivateCupsd::MakeServerBin(const std::string& filter) const {
  // The machine's programs by links, and a filter folder of our own that
  // also holds our filter. A filter of that name installed on the machine
  // gets no link: copying ours over the link would replace the machine's.
  const std::string serverBin = m_base + "/serverbin";
  const std::string filterName = fs::path(filter).filename().string();
  fs::create_directories(serverBin + "/filter");
  for (const auto& entry : fs::directory_iterator(kSystemServerBin)) {
    const std::string name = entry.path().filename().string();
    // The filter entry is left out because a real folder of that name was just created, and
    // create_symlink would throw on it.
    if (name != "filter") fs::create_symlink(entry.path(), serverBin + "/" + name);
  }
  for (const auto& entry : fs::directory_iterator(std::string(kSystemServerBin) + "/filter")) {
    const std::string name = entry.path().filename().string();
    if (name != filterName) fs::create_symlink(entry.path(), serverBin + "/filter/" + name);
  }
  const std::string ours = serverBin + "/filter/" + filterName;
  // Without overwriting: whatever lay there already would be written through.
  fs::copy_file(filter, ours);
  // lp needs read and execute rights here, and cupsd checks that a program is not writable by
  // group or others before running it.
  chmod(ours.c_str(), 0755);
  chmod(serverBin.c_str(), 0755);
  chmod((serverBin + "/filter").c_str(), 0755);
}

void PrivateCupsd::WriteConfiguration() const {
  const std::string etc = m_root + "/etc";
  std::ostringstream files;
  files << "ServerRoot " << etc << "\n"
        << "ServerBin " << m_base << "/serverbin\n"
        << "RequestRoot " << m_root << "/spool\n"
        << "TempDir " << m_root << "/spool/tmp\n"
        << "CacheDir " << m_root << "/cache\n"
        << "StateDir " << m_root << "/state\n"
        << "ErrorLog " << m_root << "/log/error_log\n"
        << "AccessLog " << m_root << "/log/access_log\n"
        << "PageLog " << m_root << "/log/page_log\n"
        << "FileDevice No\n"
        << "User lp\nGroup lp\nSystemGroup root\n"
        // The filter finds the test's support folder as the installed one
        // finds its own.
        << "SetEnv VARNIXRIP_SUPPORT_DIR " << Support() << "\n";
  // cupsd gives filters an environment of its own: a sanitized filter gets
  // the test's sanitizer options through it.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) files << "SetEnv " << name << " " << value << "\n";
  WriteText(etc + "/cups-files.conf", files.str());

  std::ostringstream daemon;
  // The socket is the only Listen line, so the private daemon opens no network port and does not
  // collide with the machine's own.
  daemon << "Listen " << m_socket << "\n"
         << "Browsing No\nBrowseLocalProtocols none\nWebInterface No\nLogLevel debug\n"
         << AccessRules();
  WriteText(etc + "/cupsd.conf", daemon.str());
}

bool PrivateCupsd::Start(std::string* why) {
  // A second call while the daemon is running changes nothing.
  if (m_pid > 0) return true;
  const std::string etc = m_root + "/etc";
  const std::string daemonConf = etc + "/cupsd.conf";
  const std::string filesConf = etc + "/cups-files.conf";
  m_pid = fork();
  if (m_pid == 0) {
    // With -f the daemon stays in the foreground as our direct child, so m_pid is the process that
    // waitpid and kill must address.
    execl(kCupsd, "cupsd", "-f", "-c", daemonConf.c_str(), "-s", filesConf.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (m_pid < 0) {
    if (why) *why = "fork failed";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    // WNOHANG lets each round notice a daemon that has already exited, for example with status 127
    // when execl failed. The child is reaped by this call, so m_pid is cleared to keep Stop from
    // signalling a number that may be reused.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      if (why) *why = "cupsd ended at once:\n" + ErrorLog();
      return false;
    }
    // An accepted connection is the sign of readiness; until then the loop retries every 10
    // milliseconds, for about 20 seconds.
    if (http_t* http = Connect(m_socket)) {
      httpClose(http);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (why) *why = "cupsd did not answer:\n" + ErrorLog();
  // The child is still running here; stopping it resets m_pid, so a later Start can fork again.
  Stop();
  return false;
}

void PrivateCupsd::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status;
  // Waiting is repeated only when a signal interrupts it, so Stop returns after the daemon has
  // really ended.
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
}

std::string PrivateCupsd::ErrorLog() const { return ReadText(m_root + "/log/error_log"); }

// CUPS_SERVER makes libcups clients started through Run talk to the private socket instead of the
// machine's daemon.
std::vector<std::pair<std::string, std::string>> PrivateCupsd::Environment() const {
  return {{"CUPS_SERVER", m_socket}, {"VARNIXRIP_SUPPORT_DIR", Support()}};
}

ChildResult PrivateCupsd::Run(const std::string& program,
                              const std::vector<std::string>& arguments) const {
  ChildOptions options;
  options.environment = Environment();
  return RunChild(program, arguments, options);
}

// The list is empty both when there are no printers and when the daemon cannot be reached.
std::vector<std::string> PrivateCupsd::Printers() const {
  std::vector<std::string> names;
  http_t* http = Connect(m_socket);
  if (!http) return names;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(http, request, "/");
  // One response carries all the printers, each with its own printer-name, so the search continues
  // from the last match until none is left.
  for (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
       attribute; attribute = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
    names.push_back(ippGetString(attribute, 0, nullptr));
  ippDelete(response);
  httpClose(http);
  return names;
}

std::string PrivateCupsd::DeviceUri(const std::string& printer) const {
  std::string uri;
  http_t* http = Connect(m_socket);
  if (!http) return uri;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  // This URI only names the printer within the request; the connection decides which daemon
  // receives it.
  const std::string printerUri = "ipp://localhost/printers/" + printer;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (ipp_attribute_t* attribute = ippFindAttribute(response, "device-uri", IPP_TAG_URI))
    uri = ippGetString(attribute, 0, nullptr);
  // The response owns the text that ippGetString returned, so uri had to copy it before this call.
  ippDelete(response);
  httpClose(http);
  return uri;
}

int PrivateCupsd::Print(const std::string& printer, const std::string& title,
                        const std::string& file) const {
  http_t* http = Connect(m_socket);
  if (!http) return -1;
  const int job = cupsPrintFile2(http, printer.c_str(), file.c_str(), title.c_str(), 0, nullptr);
  httpClose(http);
  // libcups reports a failed submission as job 0, which becomes -1 here, the same value as for no
  // connection.
  return job > 0 ? job : -1;
}

// Returns the job's state once it has stopped or ended, or 0 when the limit passes or a connection
// fails.
int PrivateCupsd::WaitForJob(int job, std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    http_t* http = Connect(m_socket);
    if (!http) return 0;
    cups_job_t* jobs = nullptr;
    // Finished jobs must be included, or a completed job would drop out of the list and the wait
    // would run to its limit.
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < count; ++i)
      if (jobs[i].id == job) state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    httpClose(http);
    // The IPP states are ordered: pending, held and processing are 3 to 5 and keep the loop going,
    // while stopped, canceled, aborted and completed are 6 to 9 and are returned. A job not in the
    // list leaves 0 and is looked for again.
    if (state >= IPP_JSTATE_STOPPED) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

}  // namespace varnix::testing
