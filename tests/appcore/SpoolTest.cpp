// The spool-folder watchers: the printer list, and threads that move
// finished files out of a real spool folder and report them as the main
// frame's event 9999. The threads run with short injected intervals; a
// test waits for the events or scans it expects, never a fixed time.
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "SharedRoutines.h"
#include "folderlisting.h"
#include "SpoolFolder.h"
#include "SpoolManager.h"
#include "SpoolThread.h"
#include "ScratchFolder.h"
#include "TextFiles.h"
#include "TestUsers.h"
#include "ThreadEvents.h"
#include "printerdesc.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 60s;  // how long a test waits for what it expects

// Waits until the condition holds, handling the main thread's pending
// events meanwhile (the printer list is followed there).
bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() > end) return false;
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

struct SpooledFile {
  int id;
  int option;
  wxString path;
  wxString queue;
  Clock::time_point when;
  int scansBefore;  // scans finished when it was reported
};

// Counts each printer's finished scans. Held, a spool thread waits after
// each scan until the test lets it pass, so that the test can change the
// folder between two scans.
class ScanLog {
public:
  void Note(const wxString& printer) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_counts[printer];
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_holding || m_passes > 0; });
    if (m_holding) --m_passes;
  }
  int Count(const wxString& printer = "Plate1") {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts[printer];
  }
  // Waits until the printer has finished n scans in all.
  bool WaitForCount(int n, const wxString& printer = "Plate1") {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_counts[printer] >= n; });
  }
  // Waits for n more scans than have finished now (at least one of them
  // begun after this call).
  bool WaitForMore(int n, const wxString& printer = "Plate1") { return WaitForCount(Count(printer) + n, printer); }
  void Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = true;
    m_passes = 0;
  }
  void Pass() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_passes;
    m_changed.notify_all();
  }
  void Unhold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<wxString, int> m_counts;
  bool m_holding = false;
  int m_passes = 0;
};

// Stands in for the main frame: takes the events as they are posted and
// frees their queue names as the frame does.
class SpoolSink : public wxEvtHandler {
public:
  explicit SpoolSink(ScanLog& scans) : m_scans(scans) {}
  void QueueEvent(wxEvent* event) override {
    auto* command = static_cast<wxCommandEvent*>(event);
    std::unique_ptr<wxString> queue(static_cast<wxString*>(command->GetClientData()));
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_files.push_back({command->GetId(), command->GetInt(), command->GetString(),
                         queue ? *queue : wxString("<none>"), Clock::now(), m_scans.Count()});
    }
    delete event;
    m_changed.notify_all();
  }
  std::vector<SpooledFile> WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, kPatience, [&] { return m_files.size() >= count; });
    return m_files;
  }
  std::vector<SpooledFile> Files() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_files;
  }

private:
  ScanLog& m_scans;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<SpooledFile> m_files;
};

// Collects the log lines, also those of the spool threads (which the
// toolkit hands over when the log is flushed on the main thread).
class LogLines : public wxLog {
public:
  LogLines() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~LogLines() override { wxLog::SetActiveTarget(m_previous); }
  int Count(const std::string& text) {
    wxLog::FlushActive();
    int count = 0;
    for (const wxString& line : m_lines)
      if (line.utf8_string().find(text) != std::string::npos) ++count;
    return count;
  }
  bool Contains(const std::string& text) { return Count(text) > 0; }
  bool WaitFor(const std::string& text) { return WaitUntil([&] { return Contains(text); }); }

protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { m_lines.push_back(message); }

private:
  wxLog* m_previous;
  std::vector<wxString> m_lines;
};

// Short enough for the tests, long enough that a file is looked at twice.
const SpoolTimings kQuick{100, 50};

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Gives a folder the owner, group and mode the queue tools give a spool
// folder: lp's and the shared group's, 2770.
::testing::AssertionResult AsTheQueueToolsMakeIt(const std::string& spool) {
  if (mkdir(spool.c_str(), 0700) != 0 && errno != EEXIST)
    return ::testing::AssertionFailure() << spool << ": " << std::strerror(errno);
  const struct group* shared = getgrnam(VARNIX_SHARED_GROUP);
  if (!shared) return ::testing::AssertionFailure() << "no group " << VARNIX_SHARED_GROUP;
  if (chown(spool.c_str(), 7, shared->gr_gid) != 0 || chmod(spool.c_str(), 02770) != 0)
    return ::testing::AssertionFailure() << spool << ": " << std::strerror(errno);
  return ::testing::AssertionSuccess();
}

class SpoolTest : public ::testing::Test {
protected:
  SpoolTest() {
    spool = folder.File("Spool");
    wxFileName::Mkdir(wxString::FromUTF8(spool), 0755, wxPATH_MKDIR_FULL);
    manager.SetEventTarget(&sink);
    manager.SetScanObserver([this](const wxString& printer) { scans.Note(printer); });
  }
  ~SpoolTest() override {
    scans.Unhold();
    manager.ActionStop();
  }

  // One printer "Plate1" watching the spool folder for the queue "Plates".
  void StartSpool() { ASSERT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(spool), "Plates", 0, 1), 0); }
  std::string Spooled(const std::string& name) const { return spool + "/" + name; }
  std::string Ripping(const std::string& name) const { return spool + "/.ripping/" + name; }
  // Lets other users reach the test's folders.
  void OpenToOthers() const { chmod(folder.Path().c_str(), 0711); }

  ScratchHome folder;
  std::string spool;
  ScanLog scans;
  SpoolSink sink{scans};
  LogLines log;
  CSpoolManager manager{wxString::FromUTF8(folder.File("printerdesc")), folder.File("smb.conf"), kQuick};
};

TEST(PrinterList, CompleteEntriesOfFourLines) {
  ScratchHome folder;
  const std::string path = folder.File("printerdesc");
  WriteFile(path, "Plate1\n2\nPlates\n/Users/a/Spool\r\nPlate2\r\n x\n\nSpool2\nLeftOver\n");
  const std::vector<PrinterInfo> printers = CSpoolManager::ReadPrinterList(wxString::FromUTF8(path));
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_STREQ(printers[0].name, "Plate1");
  EXPECT_EQ(printers[0].model, 2);
  EXPECT_STREQ(printers[0].queue, "Plates");
  EXPECT_STREQ(printers[0].folder, "/Users/a/Spool");
  EXPECT_STREQ(printers[1].name, "Plate2");
  EXPECT_EQ(printers[1].model, 0);  // no number
  EXPECT_STREQ(printers[1].queue, "");
  EXPECT_STREQ(printers[1].folder, "Spool2");

  CSpoolManager manager(wxString::FromUTF8(path));
  EXPECT_EQ(manager.ListPrintersC(nullptr), 2);
  EXPECT_EQ(CSpoolManager::ReadPrinterList(wxString::FromUTF8(folder.File("none"))).size(), 0u);
}

TEST(PrinterList, OverlongLinesAreCutToTheirField) {
  ScratchHome folder;
  const std::string path = folder.File("printerdesc");
  WriteFile(path, std::string(300, 'n') + "\n1\n" + std::string(300, 'q') + "\n" + std::string(1100, 'f') + "\n");
  const std::vector<PrinterInfo> printers = CSpoolManager::ReadPrinterList(wxString::FromUTF8(path));
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(std::string(printers[0].name), std::string(255, 'n'));
  EXPECT_EQ(std::string(printers[0].queue), std::string(255, 'q'));
  EXPECT_EQ(std::string(printers[0].folder), std::string(1023, 'f'));

  // A cut never splits a character.
  std::string umlauts;
  for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";
  WriteFile(path, umlauts + "\n1\nQ\n/f\n");
  const std::vector<PrinterInfo> cut = CSpoolManager::ReadPrinterList(wxString::FromUTF8(path));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(std::string(cut[0].name), umlauts.substr(0, 254));
}

TEST(SpoolRippingFolder, SameWithOrWithoutTheSeparator) {
  EXPECT_EQ(SpoolRippingFolder("/Users/x/Spool"), "/Users/x/Spool/.ripping/");
  EXPECT_EQ(SpoolRippingFolder("/Users/x/Spool/"), "/Users/x/Spool/.ripping/");
}

TEST(SpoolNames, NamesThatAreNotUtf8GetAValidOneOfOurMaking) {
  const struct {
    std::string name;
    std::string valid;
  } cases[] = {
      {"job.ps", "job.ps"},
      {"K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x96\xA8.ps", "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x96\xA8.ps"},
      {"K\xE4se.ps", "K_se.ps"},                  // Latin-1
      {"a\xC3.ps", "a_.ps"},                      // a sequence cut short
      {"\xC0\xAF.ps", "__.ps"},                   // an overlong "/"
      {"\xED\xA0\x80.ps", "___.ps"},              // a surrogate
      {"\xF4\x90\x80\x80.ps", "____.ps"},         // above U+10FFFF
      {"\xFF\xFE", "__"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8Name(c.name), c.valid) << c.name;
}

TEST(SpoolNames, RippingFilesAreSplitIntoTheirSpoolFolderAndName) {
  const struct {
    std::string path;
    bool valid;
    std::string spool;
    std::string name;
  } cases[] = {
      {"/var/spool/p/.ripping/job.ps", true, "/var/spool/p", "job.ps"},
      {"/var/spool/p/.failed/job.ps", false, "", ""},
      {"/var/spool/p/x.ripping/job.ps", false, "", ""},
      {"/var/spool/p/.ripping/", false, "", ""},
      {"job.ps", false, "", ""},
  };
  for (const auto& c : cases) {
    const RippingFileName file = SplitRippingFile(c.path);
    EXPECT_EQ(file.valid, c.valid) << c.path;
    if (c.valid) {
      EXPECT_EQ(file.spool, c.spool);
      EXPECT_EQ(file.name, c.name);
    }
  }
}

TEST_F(SpoolTest, AFinishedFileIsMovedAndReported) {
  WriteFile(Spooled("job.ps"), "%!PS\n");
  WriteFile(Spooled(".hidden.ps"), "%!PS\n");
  wxFileName::Mkdir(wxString::FromUTF8(Spooled("sub")), 0755);
  StartSpool();
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].id, ID_SPOOL_FILE_READY);
  EXPECT_EQ(files[0].option, 4);  // its rasterising deletes it
  EXPECT_EQ(files[0].path, wxString::FromUTF8(Ripping("job.ps")));
  EXPECT_EQ(files[0].queue, "Plates");
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "%!PS\n");
  EXPECT_FALSE(Exists(Spooled("job.ps")));
  // Hidden files and folders are never taken, however long they stay.
  ASSERT_TRUE(scans.WaitForMore(3));
  EXPECT_TRUE(Exists(Spooled(".hidden.ps")));
  EXPECT_TRUE(Exists(Spooled("sub")));
  EXPECT_EQ(sink.Files().size(), 1u);
}

TEST_F(SpoolTest, AFileStillBeingWrittenStaysUntilItIsClosed) {
  FILE* writer = std::fopen(Spooled("job.ps").c_str(), "w");
  ASSERT_NE(writer, nullptr);
  std::fputs("%!PS\n", writer);
  std::fflush(writer);
  ASSERT_TRUE(IsFileOpenAnywhere(wxString::FromUTF8(Spooled("job.ps"))));
  StartSpool();
  // Unchanged for several intervals, but still open.
  ASSERT_TRUE(scans.WaitForMore(4));
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_TRUE(Exists(Spooled("job.ps")));
  std::fclose(writer);
  EXPECT_FALSE(IsFileOpenAnywhere(wxString::FromUTF8(Spooled("job.ps"))));
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_TRUE(Exists(Ripping("job.ps")));
}

TEST_F(SpoolTest, AFileAnotherUserWritesSlowlyIsTakenOnlyWhenItHasStoppedChanging) {
  // The writer opens and closes the file for each piece, as a share of the
  // folder would: between its pieces no process has it open.
  std::string why;
  const std::optional<TestUser> writer = OtherTestUser(&why);
  if (!writer) GTEST_SKIP() << why;
  OpenToOthers();
  ASSERT_EQ(chown(spool.c_str(), writer->uid, writer->gid), 0);
  const std::vector<std::string> pieces = {"%!PS\n", "% page 1\nshowpage\n", "% page 2\nshowpage\n",
                                           "% page 3\nshowpage\n"};
  const auto append = [&](const std::string& piece) {
    const RunResult run = RunAsUser(*writer, {"/bin/sh", "-c", "printf '%s' \"$1\" >> \"$2\"", "sh", piece,
                                              Spooled("slow.ps")});
    ASSERT_EQ(run.status, 0) << run.output;
  };
  append(pieces[0]);
  scans.Hold();  // each scan waits for the next piece
  StartSpool();
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    ASSERT_TRUE(scans.WaitForCount(static_cast<int>(i)));
    ASSERT_TRUE(sink.Files().empty()) << "taken after " << i << " of " << pieces.size() << " pieces";
    append(pieces[i]);
    scans.Pass();
  }
  scans.Unhold();
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_EQ(ReadAll(Ripping("slow.ps")), pieces[0] + pieces[1] + pieces[2] + pieces[3]);
}

TEST_F(SpoolTest, ANameStillInTheRippingFolderGivesTheNewFileAFreeOne) {
  // An earlier job of that name is still there: the new one must not wait
  // behind it for ever.
  StartSpool();
  ASSERT_TRUE(scans.WaitForCount(1));
  WriteFile(Ripping("job.ps"), "old");
  WriteFile(Ripping("job_1_.ps"), "older");
  WriteFile(Spooled("job.ps"), "new");
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(Ripping("job_2_.ps")));
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "old");
  EXPECT_EQ(ReadAll(Ripping("job_1_.ps")), "older");
  EXPECT_EQ(ReadAll(Ripping("job_2_.ps")), "new");
}

TEST_F(SpoolTest, ANameThatIsNotUtf8IsTakenUnderAValidOne) {
  WriteFile(Spooled("Rechnung M\xE4rz.ps"), "%!PS\n");
  StartSpool();
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path.utf8_string(), Ripping("Rechnung M_rz.ps"));
  EXPECT_EQ(ReadAll(Ripping("Rechnung M_rz.ps")), "%!PS\n");
  EXPECT_FALSE(Exists(Spooled("Rechnung M\xE4rz.ps")));
  EXPECT_TRUE(log.WaitFor("is not valid UTF-8: it was taken as <" + Ripping("Rechnung M_rz.ps") + ">"));
}

TEST_F(SpoolTest, TakesOnlyRegularFilesAndNeverBlocksOnOneThatIsNot) {
  // A link (to a file of the user's), a FIFO (an open would wait for a
  // writer), a socket, a hidden file and a folder stay where they are; the
  // regular file behind them is taken.
  const std::string secret = folder.File("secret.ps");
  WriteFile(secret, "mine");
  ASSERT_EQ(symlink(secret.c_str(), Spooled("a-link.ps").c_str()), 0);
  ASSERT_EQ(mkfifo(Spooled("b-fifo.ps").c_str(), 0666), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Spooled("c-socket.ps");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WriteFile(Spooled(".d-hidden.ps"), "%!PS\n");
  wxFileName::Mkdir(wxString::FromUTF8(Spooled("e-folder")), 0755);
  WriteFile(Spooled("f-job.ps"), "%!PS\n");
  const std::vector<std::string> others = {"a-link.ps", "b-fifo.ps", "c-socket.ps", ".d-hidden.ps", "e-folder"};

  EXPECT_EQ(ListSpooledFiles(wxString::FromUTF8(spool)), wxArrayString(1, wxString("f-job.ps")));
  StartSpool();
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(Ripping("f-job.ps")));
  ASSERT_TRUE(scans.WaitForMore(3));
  EXPECT_EQ(sink.Files().size(), 1u);
  for (const std::string& name : others) {
    EXPECT_TRUE(Exists(Spooled(name))) << name;
    EXPECT_FALSE(Exists(Ripping(name))) << name;
  }
  EXPECT_EQ(ReadAll(secret), "mine");
  close(listener);
}

// Every member may plant entries in a spool folder by the thousand: a scan
// looks at as many as one listing does and says so once; a job beyond
// them is taken when the planted entries are gone.
TEST_F(SpoolTest, ACrowdedSpoolFolderIsNamedOnceAndItsJobsWaitTheirTurn) {
  for (size_t i = 0; i < VARNIX_LISTING_MOST; ++i) WriteFile(Spooled(".planted-" + std::to_string(i)), "");
  WriteFile(Spooled("job.ps"), "%!PS\n");
  const int fd = open(spool.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  bool cut = false;
  EXPECT_LE(ListSpooledNames(fd, &cut).size(), 1u);
  EXPECT_TRUE(cut);
  close(fd);

  scans.Hold();
  StartSpool();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(scans.WaitForMore(1));
    scans.Pass();
  }
  const std::string line = "The spool folder <" + spool + "> of the printer <Plate1> holds more than 10000 entries: "
                           "each scan looks at the first 10000 only, and jobs beyond them wait until those are gone.";
  EXPECT_EQ(log.Count(line), 1);
  for (size_t i = 0; i < VARNIX_LISTING_MOST; ++i) unlink(Spooled(".planted-" + std::to_string(i)).c_str());
  scans.Unhold();
  const std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(Ripping("job.ps")));
  EXPECT_EQ(log.Count(line), 1);
}

TEST_F(SpoolTest, TheRippingFolderIsTheUsersAloneAndLeftoversAreKeptAside) {
  // A file left in the ripping folder by an earlier run (quit with the job
  // still waiting) would never be submitted again: it goes to ".failed".
  wxFileName::Mkdir(wxString::FromUTF8(Ripping("")), 0700, wxPATH_MKDIR_FULL);
  WriteFile(Ripping("left.ps"), "%!PS\n");
  StartSpool();
  ASSERT_TRUE(log.WaitFor("left.ps"));
  EXPECT_TRUE(log.Contains("The spooled file <left.ps> cannot become a job: it was left unfinished by an earlier "
                           "run. It was moved to <" + spool + "/.failed/left.ps>."));
  EXPECT_EQ(ReadAll(spool + "/.failed/left.ps"), "%!PS\n");
  EXPECT_FALSE(Exists(Ripping("left.ps")));
  // The user is told once how many went where, in the log and through the
  // main frame (which shows it in a box).
  const std::string told = "1 job of the printer <Plate1> was left unfinished by a RIP that did not quit. It was "
                           "set aside in <" + spool + "/.failed/>.";
  EXPECT_EQ(log.Count(told), 1);
  const std::vector<SpooledFile> reports = sink.WaitFor(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].id, ID_SPOOL_JOBS_SET_ASIDE);
  EXPECT_EQ(reports[0].path, wxString::FromUTF8(told));
  // Later files of the folder are this run's jobs, also for a watcher
  // started on it afterwards (a printer added on the same folder).
  WriteFile(Ripping("inflight.ps"), "%!PS\n");
  ASSERT_EQ(manager.AddSpool("Plate3", wxString::FromUTF8(spool), "Plates", 0, 1), 0);
  ASSERT_TRUE(scans.WaitForCount(2, "Plate3"));
  EXPECT_EQ(ReadAll(Ripping("inflight.ps")), "%!PS\n");

  const std::string fresh = folder.File("Fresh");
  ASSERT_EQ(mkdir(fresh.c_str(), 0755), 0);
  ASSERT_EQ(manager.AddSpool("Plate2", wxString::FromUTF8(fresh), "Plates", 0, 1), 0);
  ASSERT_TRUE(scans.WaitForCount(1, "Plate2"));
  struct stat info;
  ASSERT_EQ(stat((fresh + "/.ripping").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // One that others could write in is made the user's alone again.
  ASSERT_EQ(chmod(Ripping("").c_str(), 0777), 0);
  ASSERT_TRUE(scans.WaitForMore(2));
  ASSERT_EQ(stat(Ripping("").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SpoolTest, FoldersThatCannotBeUsedAreReportedOnceWithTheirReason) {
  const struct {
    const char* what;
    std::function<void(const std::string& spool)> make;
    std::string line;  // after "<folder> of the printer <Plate1> cannot be used: "
    bool ripping;
  } cases[] = {
      {"a spool folder that is a link",
       [&](const std::string& at) {
         wxFileName::Mkdir(wxString::FromUTF8(at + "-real"), 0755);
         symlink((at + "-real").c_str(), at.c_str());
       },
       "it is a symbolic link", false},
      {"a spool folder that is a file", [&](const std::string& at) { WriteFile(at, "x"); }, "it is not a folder",
       false},
      // Not made by the watcher: one of the user's making would be closed
      // to lp, the filter's user.
      {"a spool folder that does not exist", [&](const std::string& at) { wxFileName::Mkdir(wxString::FromUTF8(at + "-real"), 0755); },
       "it does not exist", false},
      {"a ripping folder that is a link",
       [&](const std::string& at) {
         wxFileName::Mkdir(wxString::FromUTF8(at), 0755);
         wxFileName::Mkdir(wxString::FromUTF8(at + "-elsewhere"), 0755);
         symlink((at + "-elsewhere").c_str(), (at + "/.ripping").c_str());
       },
       "it is a symbolic link", true},
      {"a ripping folder that is a file",
       [&](const std::string& at) {
         wxFileName::Mkdir(wxString::FromUTF8(at), 0755);
         WriteFile(at + "/.ripping", "x");
       },
       "it is not a folder", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = folder.File("Case" + std::to_string(++n));
    const wxString printer = wxString::Format("Case%d", n);
    c.make(at);
    WriteFile((c.ripping ? at : at + "-real") + "/job.ps", "%!PS\n");
    ASSERT_EQ(manager.AddSpool(printer, wxString::FromUTF8(at), "Plates", 0, 1), 0);
    ASSERT_TRUE(scans.WaitForCount(4, printer));
    const std::string line = std::string(c.ripping ? "The ripping folder <" + at + "/.ripping/" : "The spool folder <" + at) +
                             "> of the printer <" + printer.utf8_string() + "> cannot be used: " + c.line;
    EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_EQ(manager.RemoveSpool(printer), 1);
    if (c.line == "it does not exist") EXPECT_FALSE(Exists(at));
  }
  EXPECT_TRUE(sink.Files().empty());
}

TEST_F(SpoolTest, AnotherUsersRippingFolderIsReplacedWhenEmptyAndReportedWithItsOwnerOtherwise) {
  // A run as another user (root, typically) leaves a ripping folder only
  // that user may enter.
  std::string why;
  const std::optional<TestUser> other = OtherTestUser(&why);
  if (!other) GTEST_SKIP() << why;
  const std::string ripping = Ripping("");
  ASSERT_EQ(mkdir(ripping.c_str(), 0700), 0);
  WriteFile(ripping + "/theirs.ps", "%!PS\n");
  ASSERT_EQ(chown(ripping.c_str(), other->uid, other->gid), 0);
  WriteFile(Spooled("job.ps"), "%!PS\n");
  StartSpool();
  ASSERT_TRUE(scans.WaitForCount(4));
  EXPECT_EQ(log.Count("The ripping folder <" + ripping + "> of the printer <Plate1> cannot be used: it belongs to " +
                      other->name + " and is not empty."),
            1);
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(ReadAll(ripping + "/theirs.ps"), "%!PS\n");

  // Emptied by its owner, it gives way to the user's own.
  ASSERT_EQ(unlink((ripping + "/theirs.ps").c_str()), 0);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_TRUE(log.Contains("The ripping folder <" + ripping + "> of the printer <Plate1> belonged to " + other->name +
                           " and was empty: it was replaced by one of the user "));
  struct stat info;
  ASSERT_EQ(stat(ripping.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "%!PS\n");
}

// What the function says when run as the user (with the user's groups) in
// a child process.
std::string AsUser(const TestUser& user, const std::function<std::string()>& function) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (initgroups(user.name.c_str(), user.gid) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
        setresuid(user.uid, user.uid, user.uid) != 0)
      _exit(2);
    const std::string said = function();
    if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return said;
}

// "" when the user may take files out of the spool folder, else why not.
std::string WhyUnusableFor(const TestUser& user, const std::string& spool) {
  return AsUser(user, [&] {
    CSpoolFolder folder(spool);
    return folder.CheckWritable() ? std::string() : folder.Why();
  });
}

// What the user's watcher makes of the ripping folder: "replaced <owner>",
// "ours" or why it cannot be used.
std::string RippingFolderFor(const TestUser& user, const std::string& spool) {
  return AsUser(user, [&] {
    CSpoolFolder folder(spool);
    if (!folder.OpenRipping(true)) return folder.Why();
    return folder.Replaced().empty() ? std::string("ours") : "replaced " + folder.Replaced();
  });
}

TEST(SpoolFolderRights, TheDesktopUserUsesItAndReplacesAnEmptyRootRippingFolderAnOutsiderIsToldWhy) {
  std::string why;
  const std::optional<TestUser> other = OtherTestUser(&why);
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!other || !desktop) GTEST_SKIP() << why;
  ScratchHome folder;
  chmod(folder.Path().c_str(), 0711);
  const std::string spool = folder.File("Spool");
  ASSERT_EQ(mkdir(spool.c_str(), 0700), 0);
  // As the queue tools make it: lp's, the shared group's, no sticky bit.
  const struct group* shared = getgrnam(VARNIX_SHARED_GROUP);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(chown(spool.c_str(), 7, shared->gr_gid), 0);
  ASSERT_EQ(chmod(spool.c_str(), 02770), 0);
  EXPECT_EQ(WhyUnusableFor(*desktop, spool), "");
  // A run as root left its ripping folder, which only root may enter.
  const std::string ripping = spool + "/.ripping";
  ASSERT_EQ(mkdir(ripping.c_str(), 0700), 0);
  WriteFile(ripping + "/left.ps", "%!PS\n");
  EXPECT_EQ(RippingFolderFor(*desktop, spool), "it belongs to " + UserName(0) + " and is not empty");
  ASSERT_EQ(unlink((ripping + "/left.ps").c_str()), 0);
  EXPECT_EQ(RippingFolderFor(*desktop, spool), "replaced " + UserName(0));
  EXPECT_EQ(RippingFolderFor(*desktop, spool), "ours");
  struct stat info;
  ASSERT_EQ(stat(ripping.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, desktop->uid);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Not in the folder's group: it cannot enter, or can only look.
  for (const mode_t mode : {02770, 02775}) {
    ASSERT_EQ(chmod(spool.c_str(), mode), 0);
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    EXPECT_EQ(WhyUnusableFor(*other, spool), "the user " + other->name + " may not read and write in it (owner " +
                                                 UserName(7) + ", group " + shared->gr_name + ", mode " + octal +
                                                 ")");
  }
}

// A file the desktop user may not read (another user's, made 0600) must not
// wait in the spool folder for ever without a word: it is kept aside in
// ".failed" with the reason, and the watcher goes on with the next.
TEST(SpoolFolderRights, AFileTheUserMayNotReadIsKeptAsideWithItsReason) {
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  ScratchHome folder;
  chmod(folder.Path().c_str(), 0711);  // other users reach it
  const std::string spool = folder.File("Spool");
  ASSERT_TRUE(AsTheQueueToolsMakeIt(spool));
  WriteFile(spool + "/private.ps", "%!PS\n");
  ASSERT_EQ(chmod((spool + "/private.ps").c_str(), 0600), 0);  // root's alone

  const std::string said = AsUser(*desktop, [&] {
    LogLines log;
    wxEvtHandler frame;
    CSpoolManager manager(wxString(), std::string(), kQuick);
    manager.SetEventTarget(&frame);
    CSpoolFolder spoolFolder(spool);
    struct stat file;
    if (!spoolFolder.OpenRipping(true) || fstatat(spoolFolder.Fd(), "private.ps", &file, AT_SYMLINK_NOFOLLOW) != 0)
      return std::string("no look: ") + spoolFolder.Why();
    const bool taken = manager.TakeSpooledFile(spoolFolder, "private.ps", file, "Plates");
    frame.DeletePendingEvents();
    const std::string line = "The spooled file <private.ps> cannot become a job: it cannot be read: " +
                             std::string(std::strerror(EACCES)) + ". It was moved to <" + spool +
                             "/.failed/private.ps>.";
    return std::string(taken ? "taken" : "left") + (log.Contains(line) ? ", logged" : ", not logged");
  });
  EXPECT_EQ(said, "taken, logged");
  EXPECT_FALSE(Exists(spool + "/private.ps"));
  EXPECT_FALSE(Exists(spool + "/.ripping/private.ps"));
  EXPECT_EQ(ReadAll(spool + "/.failed/private.ps"), "%!PS\n");
}

// lp, the filter's user, may write in the spool folder: it must not get the
// RIP's user to move, delete or read anything outside the spool folder.
class SpoolAgainstLpTest : public SpoolTest {
protected:
  void SetUp() override {
    std::string why;
    lp = EnsureTestUser("lp", {}, &why);
    if (!lp) GTEST_SKIP() << why;
    OpenToOthers();
    // The spool folder as the queue tools make it.
    ASSERT_EQ(chown(spool.c_str(), lp->uid, getegid()), 0);
    ASSERT_EQ(chmod(spool.c_str(), 02770), 0);
    victim = folder.File("autostart");
    ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  }
  // Runs a shell command as lp inside the spool folder.
  void AsLp(const std::string& command) {
    const RunResult run = RunAsUser(*lp, {"/bin/sh", "-c", "cd \"$1\" && " + command, "sh", spool});
    ASSERT_EQ(run.status, 0) << command << ": " << run.output;
  }

  std::optional<TestUser> lp;
  std::string victim;
};

TEST_F(SpoolAgainstLpTest, ALinkInPlaceOfTheRippingFolderIsRefused) {
  scans.Hold();  // the watcher waits while lp swaps the folders
  StartSpool();
  ASSERT_TRUE(scans.WaitForCount(1));
  ASSERT_TRUE(Exists(Ripping("")));
  AsLp("mv .ripping .stolen && ln -s '" + victim + "' .ripping && printf '[Desktop Entry]\\n' > evil.desktop");
  scans.Unhold();
  ASSERT_TRUE(log.WaitFor("The ripping folder <" + Ripping("") +
                          "> of the printer <Plate1> cannot be used: it is a symbolic link."));
  ASSERT_TRUE(scans.WaitForMore(3));
  EXPECT_FALSE(Exists(victim + "/evil.desktop"));
  EXPECT_TRUE(Exists(Spooled("evil.desktop")));
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(log.Count("cannot be used: it is a symbolic link"), 1);

  // With the link gone the user's own folder comes back and jobs flow.
  AsLp("rm .ripping");
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_TRUE(Exists(Ripping("evil.desktop")));
}

TEST_F(SpoolAgainstLpTest, LaterStepsOfATakenFileAreNotRedirectedEither) {
  WriteFile(Spooled("Report.ps"), "%!PS\n");
  StartSpool();
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  const wxString taken = wxString::FromUTF8(Ripping("Report.ps"));
  manager.ActionStop();  // the steps below are the job's, not the watcher's
  WriteFile(victim + "/Report.ps", "precious");

  // The ripping folder swapped for a link to a folder of the user's: the
  // input is neither deleted nor moved to ".failed" there.
  AsLp("mv .ripping .stolen && ln -s '" + victim + "' .ripping");
  EXPECT_FALSE(DeleteSpooledInput(taken));
  EXPECT_TRUE(MoveSpooledFileToFailed(taken, "why").empty());
  EXPECT_EQ(ReadAll(victim + "/Report.ps"), "precious");
  EXPECT_FALSE(Exists(Spooled(".failed/Report.ps")));
  EXPECT_TRUE(log.Contains("The spooled file <" + Ripping("Report.ps") + "> was not deleted: the folder <" +
                           Ripping("") + "> cannot be used: it is a symbolic link."));

  // ".failed" as a link: the file stays in the ripping folder.
  AsLp("rm .ripping && mv .stolen .ripping && ln -s '" + victim + "' .failed");
  EXPECT_TRUE(MoveSpooledFileToFailed(taken, "why").empty());
  EXPECT_FALSE(Exists(victim + "/Report_1_.ps"));
  EXPECT_EQ(ReadAll(Ripping("Report.ps")), "%!PS\n");
  EXPECT_TRUE(log.Contains("The spooled file <Report.ps> cannot become a job: why. It could not be moved to <" +
                           spool + "/.failed/>: it is a symbolic link."));

  // Restored, the same steps work.
  AsLp("rm .failed");
  EXPECT_EQ(MoveSpooledFileToFailed(taken, "why"), wxString::FromUTF8(spool + "/.failed/Report.ps"));
  WriteFile(Ripping("Again.ps"), "%!PS\n");
  EXPECT_TRUE(DeleteSpooledInput(wxString::FromUTF8(Ripping("Again.ps"))));
  EXPECT_FALSE(Exists(Ripping("Again.ps")));
  EXPECT_EQ(ReadAll(victim + "/Report.ps"), "precious");
}

TEST(SpoolFailedFolder, AFileThatCannotBecomeAJobIsKeptAsideWithALogLine) {
  ScratchHome folder;
  const std::string spool = folder.File("Spool");
  wxFileName::Mkdir(wxString::FromUTF8(spool + "/.ripping"), 0700, wxPATH_MKDIR_FULL);
  wxFileName::Mkdir(wxString::FromUTF8(spool + "/.failed"), 0700, wxPATH_MKDIR_FULL);
  WriteFile(spool + "/.failed/Report.ps", "earlier");
  WriteFile(spool + "/.ripping/Report.ps", "%!PS\n");
  LogLines log;
  const wxString moved = MoveSpooledFileToFailed(wxString::FromUTF8(spool + "/.ripping/Report.ps"), "why");
  EXPECT_EQ(moved, wxString::FromUTF8(spool + "/.failed/Report_1_.ps"));
  EXPECT_EQ(ReadAll(spool + "/.failed/Report_1_.ps"), "%!PS\n");
  EXPECT_EQ(ReadAll(spool + "/.failed/Report.ps"), "earlier");
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(spool + "/.ripping/Report.ps")));
  EXPECT_TRUE(log.Contains("The spooled file <Report.ps> cannot become a job: why. It was moved to <" +
                           spool + "/.failed/Report_1_.ps>."));
  // Every member of the spool folder's group may recover a job from it,
  // as from the spool folder, also when an earlier run made it the user's
  // alone.
  struct stat info, spoolInfo;
  ASSERT_EQ(stat((spool + "/.failed").c_str(), &info), 0);
  ASSERT_EQ(stat(spool.c_str(), &spoolInfo), 0);
  EXPECT_EQ(info.st_mode & 07777, 02770u);
  EXPECT_EQ(info.st_gid, spoolInfo.st_gid);

  // A file that lies in no ripping folder is not touched.
  WriteFile(folder.File("elsewhere.ps"), "x");
  EXPECT_TRUE(MoveSpooledFileToFailed(wxString::FromUTF8(folder.File("elsewhere.ps")), "why").empty());
  EXPECT_EQ(ReadAll(folder.File("elsewhere.ps")), "x");

  // Names without an extension, or only one, get their number at the end;
  // a long name gives way to the number.
  WriteFile(spool + "/plain", "1");
  WriteFile(spool + "/.ripping/plain", "0");
  EXPECT_EQ(MoveUnderFreeName(wxString::FromUTF8(spool + "/plain"), wxString::FromUTF8(spool + "/.ripping"), "plain"),
            wxString::FromUTF8(spool + "/.ripping/plain_1_"));
  WriteFile(spool + "/a.b.ps", "1");
  WriteFile(spool + "/.ripping/a.b.ps", "0");
  EXPECT_EQ(MoveUnderFreeName(wxString::FromUTF8(spool + "/a.b.ps"), wxString::FromUTF8(spool + "/.ripping/"), "a.b.ps"),
            wxString::FromUTF8(spool + "/.ripping/a.b_1_.ps"));
  const std::string longName = std::string(252, 'x') + ".ps";  // as long as a name may be
  WriteFile(spool + "/" + longName, "1");
  WriteFile(spool + "/.ripping/" + longName, "0");
  EXPECT_EQ(MoveUnderFreeName(wxString::FromUTF8(spool + "/" + longName), wxString::FromUTF8(spool + "/.ripping"),
                              wxString::FromUTF8(longName)),
            wxString::FromUTF8(spool + "/.ripping/" + std::string(249, 'x') + "_1_.ps"));
}

TEST_F(SpoolTest, WaitingFilesFollowEachOtherWithoutWaitingAnInterval) {
  CSpoolManager slow(wxString(), folder.File("smb.conf"), SpoolTimings{100, 400});
  slow.SetEventTarget(&sink);
  slow.SetScanObserver([this](const wxString& printer) { scans.Note(printer); });
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) WriteFile(Spooled(name), name);
  ASSERT_EQ(slow.AddSpool("Plate1", wxString::FromUTF8(spool), "Plates", 0, 1), 0);
  std::vector<SpooledFile> files = sink.WaitFor(3);
  ASSERT_EQ(files.size(), 3u);
  for (std::size_t i = 1; i < files.size(); ++i) {
    EXPECT_GE(files[i].when - files[i - 1].when, 400ms);  // the pause after a move
    EXPECT_EQ(files[i].scansBefore, files[0].scansBefore);  // within one scan
  }
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) EXPECT_TRUE(Exists(Ripping(name)));
  slow.ActionStop();
}

TEST_F(SpoolTest, WithoutAMainFrameAFileWaitsInTheSpoolFolder) {
  manager.SetEventTarget(nullptr);
  WriteFile(Spooled("job.ps"), "%!PS\n");
  StartSpool();
  ASSERT_TRUE(scans.WaitForMore(4));
  // Moved without a report, nothing would ever submit or delete it.
  EXPECT_TRUE(Exists(Spooled("job.ps")));
  EXPECT_FALSE(Exists(Ripping("job.ps")));
  manager.SetEventTarget(&sink);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);  // at the next scan
  EXPECT_TRUE(Exists(Ripping("job.ps")));
}

TEST_F(SpoolTest, PausedSpoolsMoveNothingUntilStartedAgain) {
  // A second printer keeps scanning meanwhile: the clock of this test.
  const std::string other = folder.File("Other");
  StartSpool();
  ASSERT_EQ(manager.AddSpool("Plate2", wxString::FromUTF8(other), "Plates", 0, 1), 0);
  ASSERT_TRUE(scans.WaitForCount(1));
  manager.GetItem("Plate1")->Pause();
  const int pausedAt = scans.Count();
  WriteFile(Spooled("job.ps"), "%!PS\n");
  ASSERT_TRUE(scans.WaitForMore(4, "Plate2"));
  EXPECT_LE(scans.Count(), pausedAt + 1);  // at most the scan it was in
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(manager.ActionStart(), 1);
  EXPECT_EQ(sink.WaitFor(1).size(), 1u);
}

TEST(SpoolStop, StoppingEndsEveryThreadWithoutWaitingForItsInterval) {
  // With an interval of an hour, a stop that waited for it would not end
  // within the test's time.
  ScratchHome folder;
  const std::string spool = folder.File("Spool");
  WriteFile(folder.File("printerdesc"), "Plate1\n0\nPlates\n" + spool + "\nPlate2\n1\nOther\n" +
                                            folder.File("Spool2") + "\n");
  CSpoolManager manager(wxString::FromUTF8(folder.File("printerdesc")), folder.File("smb.conf"),
                        SpoolTimings{3600 * 1000, 2000});
  ScanLog scans;
  manager.SetScanObserver([&](const wxString& printer) { scans.Note(printer); });
  EXPECT_EQ(manager.ActionStart(), 1);
  ASSERT_TRUE(scans.WaitForCount(1, "Plate1"));
  ASSERT_TRUE(scans.WaitForCount(1, "Plate2"));
  EXPECT_EQ(manager.ActionPause(), 1);
  EXPECT_EQ(manager.ActionStart(), 1);
  EXPECT_EQ(manager.ActionPause(), 1);
  EXPECT_EQ(manager.ActionStop(), 0);  // paused threads stop too
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(SpoolTest, StartBuildsOneSpoolPerListedPrinter) {
  WriteFile(folder.File("printerdesc"), "Plate1\n0\nPlates\n" + spool + "\nPlate2\n1\nOther\n" +
                                            folder.File("Spool2") + "\n");
  WriteFile(Spooled("job.ps"), "%!PS\n");
  EXPECT_EQ(manager.ActionStart(), 1);
  ASSERT_EQ(manager.GetCount(), 2);
  EXPECT_EQ(manager.GetItem(1)->GetQueue(), "Other");
  EXPECT_EQ(manager.GetItem(1)->GetModel(), 1);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_EQ(sink.Files()[0].queue, "Plates");
  // The second printer's missing spool folder is reported, not made: one
  // of the user's making would be closed to lp, the filter's user.
  ASSERT_TRUE(scans.WaitForCount(1, "Plate2"));
  EXPECT_FALSE(Exists(folder.File("Spool2")));
  EXPECT_TRUE(log.Contains("The spool folder <" + folder.File("Spool2") +
                           "> of the printer <Plate2> cannot be used: it does not exist."));
  EXPECT_EQ(manager.ActionStop(), 0);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(SpoolTest, PrintersAddedOrRemovedWhileRunningAreFollowed) {
  const std::string list = folder.File("printerdesc");
  const std::string second = folder.File("Spool2");
  ASSERT_EQ(mkdir(second.c_str(), 0755), 0);  // the queue tools make it
  // The queue tools write a new list and rename it over the old one.
  const auto writeList = [&](const std::string& text) {
    WriteFile(list + ".new", text);
    ASSERT_EQ(rename((list + ".new").c_str(), list.c_str()), 0);
  };
  EXPECT_EQ(manager.ActionStart(), 1);  // no list yet: no printers
  EXPECT_EQ(manager.GetCount(), 0);

  writeList("Plate1\n0\nPlates\n" + spool + "\n");
  ASSERT_TRUE(WaitUntil([&] { return manager.GetItem("Plate1") != nullptr; }));
  WriteFile(Spooled("one.ps"), "%!PS\n");
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);

  writeList("Plate1\n0\nPlates\n" + spool + "\nPlate2\n1\nOther\n" + second + "\n");
  ASSERT_TRUE(WaitUntil([&] { return manager.GetItem("Plate2") != nullptr; }));
  ASSERT_TRUE(scans.WaitForCount(1, "Plate2"));
  WriteFile(second + "/two.ps", "%!PS\n");
  std::vector<SpooledFile> files = sink.WaitFor(2);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].queue, "Other");

  // Plate1 removed, Plate2 moved to the first folder.
  writeList("Plate2\n1\nOther\n" + spool + "\n");
  ASSERT_TRUE(WaitUntil([&] {
    return manager.GetItem("Plate1") == nullptr && manager.GetItem("Plate2") &&
           manager.GetItem("Plate2")->GetFolder() == wxString::FromUTF8(spool);
  }));
  EXPECT_EQ(manager.GetCount(), 1);
  const int before = scans.Count("Plate2");
  WriteFile(Spooled("three.ps"), "%!PS\n");
  WriteFile(second + "/four.ps", "%!PS\n");
  files = sink.WaitFor(3);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[2].path, wxString::FromUTF8(Ripping("three.ps")));
  EXPECT_EQ(files[2].queue, "Other");
  ASSERT_TRUE(scans.WaitForCount(before + 4, "Plate2"));
  EXPECT_TRUE(Exists(second + "/four.ps"));  // nobody watches it now
  EXPECT_EQ(sink.Files().size(), 3u);

  // Changes made while the spooler was paused (the printer manager was
  // open) are followed when it starts again.
  EXPECT_EQ(manager.ActionPause(), 1);
  writeList("Plate2\n1\nOther\n" + spool + "\nPlate3\n0\nPlates\n" + second + "\n");
  EXPECT_EQ(manager.ActionStart(), 1);  // looks at the list at once
  ASSERT_NE(manager.GetItem("Plate3"), nullptr);
  ASSERT_EQ(sink.WaitFor(4).size(), 4u);
  EXPECT_EQ(sink.Files()[3].path, wxString::FromUTF8(second + "/.ripping/four.ps"));

  // No list at all: no printers.
  ASSERT_EQ(unlink(list.c_str()), 0);
  ASSERT_TRUE(WaitUntil([&] { return manager.GetCount() == 0; }));
}

// A printer removed from the list (by root, with the jobs in its folder)
// is left alone from the spool thread's next look on, before the manager
// has followed the list: nothing is made or taken in its folder again.
// The test handles no events, so the manager never follows the list here.
TEST_F(SpoolTest, APrinterGoneFromTheListIsLeftAloneFromTheNextLookOn) {
  const std::string list = folder.File("printerdesc");
  WriteFile(list, "Plate1\n0\nPlates\n" + spool + "\n");
  EXPECT_EQ(manager.ActionStart(), 1);
  ASSERT_TRUE(scans.WaitForCount(1));
  ASSERT_TRUE(Exists(Ripping("")));

  // As orvoprnremc leaves it: no entry, no jobs, no ripping folder.
  WriteFile(list + ".new", "");
  ASSERT_EQ(rename((list + ".new").c_str(), list.c_str()), 0);
  ASSERT_EQ(rmdir(Ripping("").c_str()), 0);
  WriteFile(Spooled("late.ps"), "%!PS\n");
  ASSERT_TRUE(scans.WaitForMore(4));
  EXPECT_FALSE(Exists(Ripping(""))) << "made again";
  EXPECT_TRUE(Exists(Spooled("late.ps")));
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(log.Count("The printer <Plate1> is no longer in the printer list: its spool folder <" + spool +
                      "> is not watched any more."),
            1);

  // Listed again on the same folder, it is watched again.
  WriteFile(list + ".new", "Plate1\n0\nPlates\n" + spool + "\n");
  ASSERT_EQ(rename((list + ".new").c_str(), list.c_str()), 0);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_EQ(sink.Files()[0].path, wxString::FromUTF8(Ripping("late.ps")));
}

// While a queue tool changes the list (it holds the list's lock), a spool
// thread takes nothing: what it found listed may be on its way out.
TEST_F(SpoolTest, NothingIsTakenWhileAQueueToolChangesTheList) {
  const std::string list = folder.File("printerdesc");
  WriteFile(list, "Plate1\n0\nPlates\n" + spool + "\n");
  EXPECT_EQ(manager.ActionStart(), 1);
  ASSERT_TRUE(scans.WaitForCount(1));
  const int lock = printerdesc_lock(list.c_str());
  ASSERT_GE(lock, 0);
  WriteFile(Spooled("held.ps"), "%!PS\n");
  ASSERT_TRUE(scans.WaitForMore(4));
  EXPECT_TRUE(Exists(Spooled("held.ps")));
  EXPECT_TRUE(sink.Files().empty());
  printerdesc_unlock(lock);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_EQ(sink.Files()[0].path, wxString::FromUTF8(Ripping("held.ps")));

  // Any user may open the lock file and hold it: a hold that is no queue
  // tool's (they run as root) stops no job.
  std::string why;
  const std::optional<TestUser> other = OtherTestUser(&why);
  if (!other) GTEST_SKIP() << why;
  OpenToOthers();
  // A program of the other user's holds it until its input closes. Only
  // exec'd: a forked copy of this process would share the spool threads'
  // own holds of the lock.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (dup2(release[0], 0) != 0 || dup2(held[1], 1) != 1) _exit(1);
    // The ends that are the test's: the holder reads its input to the end.
    close(release[1]);
    close(held[0]);
    const std::string uid = "--reuid=" + std::to_string(other->uid), gid = "--regid=" + std::to_string(other->gid);
    execl("/usr/bin/setpriv", "setpriv", uid.c_str(), gid.c_str(), "--clear-groups", "/usr/bin/flock", "-x",
          (list + ".lock").c_str(), "/bin/sh", "-c", "echo held; exec cat >/dev/null", static_cast<char*>(nullptr));
    _exit(1);
  }
  close(held[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1) << "the other user holds the lock";
  close(held[0]);
  WriteFile(Spooled("outsider.ps"), "%!PS\n");
  const bool taken = sink.WaitFor(2).size() == 2u;
  close(release[1]);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(sink.Files()[1].path, wxString::FromUTF8(Ripping("outsider.ps")));
}

TEST_F(SpoolTest, AddingAndRemovingSpools) {
  EXPECT_EQ(manager.ActionPause(), 0);  // no list yet
  EXPECT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(spool), "Plates", 0, 0), 0);
  EXPECT_EQ(manager.AddSpool("plate1", wxString::FromUTF8(spool), "Plates", 0, 0), 1);
  EXPECT_EQ(manager.GetCount(), 1);
  EXPECT_FALSE(manager.GetItem("Plate1")->HasThread());  // added, not started
  manager.SetSpoolState("Plate1", 3);
  EXPECT_EQ(manager.GetSpoolState("Plate1"), 3);
  EXPECT_EQ(manager.GetSpoolState("plate1"), 0);

  // Names compare without regard to case; the spool goes also without a
  // Samba configuration, stopping its thread.
  manager.ActionStart();
  EXPECT_TRUE(manager.GetItem("Plate1")->HasThread());
  EXPECT_EQ(manager.RemoveSpool("PLATE1"), 1);
  EXPECT_EQ(manager.GetCount(), 0);
  EXPECT_EQ(manager.RemoveSpool("Plate1"), 0);
  // With a configuration, the printer's share goes with its spool.
  WriteFile(folder.File("smb.conf"), "[global]\nworkgroup = X\n[Plate1]\ncomment = Varnix 100\n");
  EXPECT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(spool), "Plates", 0, 1), 0);
  EXPECT_EQ(manager.RemoveSpool("Plate1"), 1);
  EXPECT_EQ(ReadAll(folder.File("smb.conf")), "[global]\nworkgroup = X\n");
}

TEST_F(SpoolTest, APrinterDeletedAndAddedAgainWatchesItsNewFolder) {
  StartSpool();
  ASSERT_EQ(manager.RemoveSpool("Plate1"), 1);
  const std::string moved = folder.File("Moved");
  ASSERT_EQ(mkdir(moved.c_str(), 0755), 0);
  ASSERT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(moved), "Other", 0, 1), 0);
  const int before = scans.Count();
  ASSERT_TRUE(scans.WaitForCount(before + 1));
  WriteFile(Spooled("old.ps"), "%!PS\n");
  WriteFile(moved + "/new.ps", "%!PS\n");
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(moved + "/.ripping/new.ps"));
  EXPECT_EQ(files[0].queue, "Other");
  ASSERT_TRUE(scans.WaitForMore(3));
  EXPECT_TRUE(Exists(Spooled("old.ps")));
  EXPECT_EQ(sink.Files().size(), 1u);
}

// ---- one RIP at a time on a spool folder ------------------------------------

TEST_F(SpoolTest, OneWatcherTakesAFolderAtATimeAndAnotherTakesItOverWhenItStops) {
  StartSpool();
  ASSERT_TRUE(scans.WaitForCount(1));
  // A second printer on the same folder, as a second RIP would watch it.
  SpoolSink secondSink{scans};
  CSpoolManager second(wxString(), folder.File("smb.conf"), kQuick);
  second.SetEventTarget(&secondSink);
  second.SetScanObserver([this](const wxString& printer) { scans.Note(printer); });
  ASSERT_EQ(second.AddSpool("Plate2", wxString::FromUTF8(spool), "Other", 0, 1), 0);
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) WriteFile(Spooled(name), name);
  ASSERT_EQ(sink.WaitFor(3).size(), 3u);
  ASSERT_TRUE(scans.WaitForMore(4, "Plate2"));
  EXPECT_TRUE(secondSink.Files().empty()) << "the jobs never split between two watchers";
  EXPECT_EQ(log.Count("The spool folder <" + spool + "> of the printer <Plate2> is used by another printer of "
                      "this RIP: its jobs are rasterised there. This RIP takes them once that one quits."),
            1);

  // The first stops (its jobs stay where its job road has them); the
  // second takes the folder at its next scan, and leaves them alone.
  ASSERT_EQ(manager.RemoveSpool("Plate1"), 1);
  WriteFile(Spooled("d.ps"), "d");
  ASSERT_EQ(secondSink.WaitFor(1).size(), 1u);
  EXPECT_EQ(secondSink.Files()[0].path, wxString::FromUTF8(Ripping("d.ps")));
  EXPECT_EQ(secondSink.Files()[0].queue, "Other");
  EXPECT_TRUE(log.Contains("The spool folder <" + spool +
                           "> of the printer <Plate2> is free again: its jobs are taken by this RIP."));
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) EXPECT_EQ(ReadAll(Ripping(name)), name);
  second.ActionStop();
}

TEST_F(SpoolTest, AnotherUsersRipHoldingTheFolderIsNamedOnceAndTheFolderIsTakenWhenItQuits) {
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  OpenToOthers();
  ASSERT_TRUE(AsTheQueueToolsMakeIt(spool));
  // The other member's RIP holds the folder until the test lets it go.
  const std::string release = folder.File("release");
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  ASSERT_EQ(chown(release.c_str(), desktop->uid, desktop->gid), 0);
  std::thread other([&] { RunAsUser(*desktop, {"flock", "--exclusive", spool, "cat", release}); });
  const auto heldElsewhere = [&] {
    const int fd = open(spool.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
  };
  ASSERT_TRUE(WaitUntil(heldElsewhere));

  WriteFile(Spooled("job.ps"), "%!PS\n");
  StartSpool();
  const std::string said = "The spool folder <" + spool + "> of the printer <Plate1> is used by the RIP of the user " +
                           desktop->name + ": its jobs are rasterised there. This RIP takes them once that one quits.";
  ASSERT_TRUE(log.WaitFor(said));
  ASSERT_TRUE(scans.WaitForMore(4));
  EXPECT_EQ(log.Count(said), 1) << "said once, not at every scan";
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_TRUE(Exists(Spooled("job.ps")));
  EXPECT_FALSE(Exists(Ripping(""))) << "its ripping folder is made by whoever holds the folder";

  // It quits: the folder is taken at the next scan.
  const int fd = open(release.c_str(), O_WRONLY | O_CLOEXEC);
  close(fd);
  other.join();
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_TRUE(log.Contains("The spool folder <" + spool +
                           "> of the printer <Plate1> is free again: its jobs are taken by this RIP."));
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "%!PS\n");
}

// ---- a process that runs out of descriptors ----------------------------------

// Uses up this process's file descriptors, as a job that keeps a thousand
// files open does, leaving `spare` of them free, until it goes: the soft
// limit is lowered for the time, so that filling it takes few.
class DescriptorsUsedUp {
public:
  explicit DescriptorsUsedUp(int spare) {
    getrlimit(RLIMIT_NOFILE, &m_limit);
    rlimit lowered = m_limit;
    lowered.rlim_cur = static_cast<rlim_t>(HighestOpen() + 64);
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_taken.push_back(fd);
    m_error = errno;
    for (int i = 0; i < spare && !m_taken.empty(); ++i) Free();
  }
  ~DescriptorsUsedUp() {
    while (!m_taken.empty()) Free();
    setrlimit(RLIMIT_NOFILE, &m_limit);
  }
  bool UsedUp() const { return m_error == EMFILE; }
  void Free() {
    close(m_taken.back());
    m_taken.pop_back();
  }

private:
  static int HighestOpen() {
    int highest = 2;
    for (int fd = 0; fd < 65536; ++fd)
      if (fcntl(fd, F_GETFD) != -1) highest = fd;
    return highest;
  }
  rlimit m_limit{};
  std::vector<int> m_taken;
  int m_error = 0;
};

bool HeldByAnotherDescriptor(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) close(fd);
  return held;
}

// A job may keep every descriptor of the process open: the folder the RIP
// holds is not let go for that, and what is logged is the reason itself,
// never another RIP.
TEST_F(SpoolTest, ARipOutOfDescriptorsKeepsItsFolderAndSaysWhy) {
  scans.Hold();
  StartSpool();
  ASSERT_TRUE(scans.WaitForCount(1));
  ASSERT_TRUE(HeldByAnotherDescriptor(spool));
  {
    DescriptorsUsedUp used(0);
    ASSERT_TRUE(used.UsedUp());
    scans.Pass();
    ASSERT_TRUE(scans.WaitForCount(2));
    EXPECT_TRUE(log.Contains("The spool folder <" + spool + "> of the printer <Plate1> cannot be used: " +
                             std::strerror(EMFILE) + "."));
    used.Free();
    EXPECT_TRUE(HeldByAnotherDescriptor(spool)) << "the lock was let go";
  }
  WriteFile(Spooled("job.ps"), "%!PS\n");
  scans.Unhold();
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_FALSE(log.Contains("is used by")) << "no other RIP holds it";
}

// The lock cannot be asked for when the descriptor it needs is missing:
// that is said as it is, not as another RIP's holding the folder.
TEST_F(SpoolTest, ALockThatCannotBeAskedForIsNotTakenForAnotherRipsHold) {
  scans.Hold();
  {
    DescriptorsUsedUp used(1);  // enough to open the folder, not its lock
    ASSERT_TRUE(used.UsedUp());
    StartSpool();
    ASSERT_TRUE(scans.WaitForCount(1));
  }
  EXPECT_TRUE(log.Contains("The spool folder <" + spool + "> of the printer <Plate1> cannot be used: its lock cannot "
                           "be taken: " + std::string(std::strerror(EMFILE)) + "."));
  EXPECT_FALSE(log.Contains("is used by"));
  WriteFile(Spooled("job.ps"), "%!PS\n");
  scans.Unhold();
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_TRUE(HeldByAnotherDescriptor(spool));
}

// At the program's orderly end the jobs it took and did not rasterise go
// back, to be taken again at the next start, never over another file.
TEST_F(SpoolTest, AtTheOrderlyEndTakenFilesGoBackIntoTheSpoolFolder) {
  WriteFile(Spooled("a.ps"), "first a");
  WriteFile(Spooled("b.ps"), "b");
  StartSpool();
  ASSERT_EQ(sink.WaitFor(2).size(), 2u);
  manager.SetEventTarget(nullptr);  // the main frame goes first
  WriteFile(Spooled("a.ps"), "second a");
  manager.StopAndReturnTakenJobs();
  EXPECT_EQ(manager.GetCount(), 0);
  EXPECT_EQ(ReadAll(Spooled("a.ps")), "second a");
  EXPECT_EQ(ReadAll(Spooled("a_1_.ps")), "first a");
  EXPECT_EQ(ReadAll(Spooled("b.ps")), "b");
  EXPECT_FALSE(Exists(Ripping("a.ps")));
  EXPECT_FALSE(Exists(Ripping("b.ps")));
  EXPECT_FALSE(Exists(spool + "/.failed"));
  EXPECT_TRUE(log.Contains("The spooled file <a_1_.ps> was not rasterised: it was put back into <" + spool +
                           ">, to be taken again at the next start."));

  // Put back, they are taken again by the next run's watcher.
  manager.SetEventTarget(&sink);
  StartSpool();
  ASSERT_EQ(sink.WaitFor(5).size(), 5u);
}

// ".failed" is the spool folder group's, as the spool folder is: another
// member of the group sets its jobs aside in it and recovers one from it.
TEST(SpoolFolderRights, TheFailedFolderIsSharedSoThatAnotherMemberCanRecoverAJob) {
  std::string why;
  const std::optional<TestUser> desktop = DesktopTestUser(&why);
  if (!desktop) GTEST_SKIP() << why;
  ScratchHome folder;
  chmod(folder.Path().c_str(), 0711);  // other users reach it
  const std::string spool = folder.File("Spool");
  ASSERT_TRUE(AsTheQueueToolsMakeIt(spool));
  // Root's RIP sets a job aside.
  ASSERT_EQ(mkdir((spool + "/.ripping").c_str(), 0700), 0);
  WriteFile(spool + "/.ripping/root.ps", "%!PS root\n");
  {
    LogLines quiet;
    ASSERT_EQ(MoveSpooledFileToFailed(wxString::FromUTF8(spool + "/.ripping/root.ps"), "why"),
              wxString::FromUTF8(spool + "/.failed/root.ps"));
  }
  struct stat info;
  ASSERT_EQ(stat((spool + "/.failed").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 02770u);
  EXPECT_EQ(info.st_gid, getgrnam(VARNIX_SHARED_GROUP)->gr_gid);

  const std::string said = AsUser(*desktop, [&] {
    LogLines quiet;
    CSpoolFolder own(spool);
    if (!own.OpenRipping(true)) return "no ripping folder: " + own.Why();
    const int fd = openat(own.RippingFd(), "desk.ps", O_CREAT | O_WRONLY | O_EXCL, 0644);
    if (fd < 0 || write(fd, "%!PS desk\n", 10) != 10) return std::string("no job");
    close(fd);
    if (MoveSpooledFileToFailed(own, "desk.ps", "why").empty()) return std::string("not set aside");
    if (renameat(own.Fd(), ".failed/root.ps", own.Fd(), "root.ps") != 0)
      return std::string("not recovered: ") + std::strerror(errno);
    return std::string("ok");
  });
  EXPECT_EQ(said, "ok");
  EXPECT_EQ(ReadAll(spool + "/.failed/desk.ps"), "%!PS desk\n");
  EXPECT_EQ(ReadAll(spool + "/root.ps"), "%!PS root\n");
}

}  // namespace
