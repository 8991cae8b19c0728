// The spool-folder watchers: the printer list, and threads that move
// finished files out of a real spool folder and report them as the main
// frame's event 9999.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "SpoolManager.h"
#include "SpoolThread.h"
#include "TestFolder.h"
#include "ThreadEvents.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct SpooledFile {
  int id;
  int option;
  wxString path;
  wxString queue;
  Clock::time_point when;
};

// Stands in for the main frame: takes the events as they are posted and
// frees their queue names as the frame does.
class SpoolSink : public wxEvtHandler {
public:
  void QueueEvent(wxEvent* event) override {
    auto* command = static_cast<wxCommandEvent*>(event);
    std::unique_ptr<wxString> queue(static_cast<wxString*>(command->GetClientData()));
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_files.push_back({command->GetId(), command->GetInt(), command->GetString(),
                         queue ? *queue : wxString("<none>"), Clock::now()});
    }
    delete event;
    m_changed.notify_all();
  }
  std::vector<SpooledFile> WaitFor(std::size_t count, std::chrono::milliseconds timeout = 15s) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_files.size() >= count; });
    return m_files;
  }
  std::vector<SpooledFile> Files() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_files;
  }

private:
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
  bool Contains(const std::string& text) {
    for (const wxString& line : m_lines)
      if (line.utf8_string().find(text) != std::string::npos) return true;
    return false;
  }
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      wxLog::FlushActive();
      if (Contains(text)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { m_lines.push_back(message); }

private:
  wxLog* m_previous;
  std::vector<wxString> m_lines;
};

class SpoolTest : public ::testing::Test {
protected:
  SpoolTest() {
    spool = folder.File("Spool");
    wxFileName::Mkdir(wxString::FromUTF8(spool), 0755, wxPATH_MKDIR_FULL);
    manager.SetEventTarget(&sink);
  }
  ~SpoolTest() override { manager.ActionStop(); }

  // One printer "Plate1" watching the spool folder for the queue "Plates".
  void StartSpool() { ASSERT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(spool), "Plates", 0, 1), 0); }
  std::string Spooled(const std::string& name) const { return spool + "/" + name; }
  std::string Ripping(const std::string& name) const { return spool + "/.ripping/" + name; }
  static bool Exists(const std::string& path) { return wxFileName::Exists(wxString::FromUTF8(path)); }

  TestFolder folder;
  std::string spool;
  SpoolSink sink;
  CSpoolManager manager{wxString::FromUTF8(folder.File("printerdesc")), folder.File("smb.conf")};
};

TEST(PrinterList, CompleteEntriesOfFourLines) {
  TestFolder folder;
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
  TestFolder folder;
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
  // Hidden files and folders are never taken.
  std::this_thread::sleep_for(500ms);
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
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_TRUE(Exists(Spooled("job.ps")));
  std::fclose(writer);
  EXPECT_FALSE(IsFileOpenAnywhere(wxString::FromUTF8(Spooled("job.ps"))));
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);  // at the next scan
  EXPECT_TRUE(Exists(Ripping("job.ps")));
}

TEST_F(SpoolTest, ANameStillInTheRippingFolderGivesTheNewFileAFreeOne) {
  // An earlier job of that name is still there (or was left by a run that
  // ended): the new one must not wait behind it for ever.
  wxFileName::Mkdir(wxString::FromUTF8(Ripping("")), 0700, wxPATH_MKDIR_FULL);
  WriteFile(Ripping("job.ps"), "old");
  WriteFile(Ripping("job_1_.ps"), "older");
  WriteFile(Spooled("job.ps"), "new");
  StartSpool();
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(Ripping("job_2_.ps")));
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "old");
  EXPECT_EQ(ReadAll(Ripping("job_1_.ps")), "older");
  EXPECT_EQ(ReadAll(Ripping("job_2_.ps")), "new");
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
  std::this_thread::sleep_for(3500ms);  // another scan
  EXPECT_EQ(sink.Files().size(), 1u);
  for (const std::string& name : others) {
    struct stat info;
    EXPECT_EQ(lstat(Spooled(name).c_str(), &info), 0) << name;
    EXPECT_FALSE(Exists(Ripping(name))) << name;
  }
  EXPECT_EQ(ReadAll(secret), "mine");
  close(listener);
}

TEST_F(SpoolTest, TheRippingFolderIsTheUsersAloneAndLeftoversAreReported) {
  // A file left in the ripping folder by an earlier run.
  wxFileName::Mkdir(wxString::FromUTF8(Ripping("")), 0700, wxPATH_MKDIR_FULL);
  WriteFile(Ripping("left.ps"), "%!PS\n");
  LogLines log;
  StartSpool();
  ASSERT_TRUE(log.WaitFor("left.ps"));
  EXPECT_TRUE(log.Contains("The spooled file <" + Ripping("left.ps") +
                           "> of the printer <Plate1> was left unfinished by an earlier run."));

  const std::string fresh = folder.File("Fresh");
  ASSERT_EQ(manager.AddSpool("Plate2", wxString::FromUTF8(fresh), "Plates", 0, 1), 0);
  for (int i = 0; i < 100 && !Exists(fresh + "/.ripping"); ++i) std::this_thread::sleep_for(20ms);
  struct stat info;
  ASSERT_EQ(stat((fresh + "/.ripping").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(SpoolFailedFolder, AFileThatCannotBecomeAJobIsKeptAsideWithALogLine) {
  TestFolder folder;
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
  wxLog::FlushActive();
  EXPECT_TRUE(log.Contains("The spooled file <Report.ps> cannot become a job: why. It was moved to <" +
                           spool + "/.failed/Report_1_.ps>."));

  // Names without an extension, or only one, get their number at the end.
  WriteFile(spool + "/plain", "1");
  WriteFile(spool + "/.ripping/plain", "0");
  EXPECT_EQ(MoveUnderFreeName(wxString::FromUTF8(spool + "/plain"), wxString::FromUTF8(spool + "/.ripping"), "plain"),
            wxString::FromUTF8(spool + "/.ripping/plain_1_"));
  WriteFile(spool + "/a.b.ps", "1");
  WriteFile(spool + "/.ripping/a.b.ps", "0");
  EXPECT_EQ(MoveUnderFreeName(wxString::FromUTF8(spool + "/a.b.ps"), wxString::FromUTF8(spool + "/.ripping/"), "a.b.ps"),
            wxString::FromUTF8(spool + "/.ripping/a.b_1_.ps"));
}

TEST_F(SpoolTest, WaitingFilesFollowEachOtherTwoSecondsApart) {
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) WriteFile(Spooled(name), name);
  StartSpool();
  std::vector<SpooledFile> files = sink.WaitFor(3);
  ASSERT_EQ(files.size(), 3u);
  for (std::size_t i = 1; i < files.size(); ++i) {
    const auto gap = files[i].when - files[i - 1].when;
    EXPECT_GE(gap, 1900ms);
    EXPECT_LT(gap, 2900ms);  // not a whole interval
  }
  for (const char* name : {"a.ps", "b.ps", "c.ps"}) EXPECT_TRUE(Exists(Ripping(name)));
}

TEST_F(SpoolTest, WithoutAMainFrameAFileWaitsInTheSpoolFolder) {
  manager.SetEventTarget(nullptr);
  WriteFile(Spooled("job.ps"), "%!PS\n");
  StartSpool();
  std::this_thread::sleep_for(500ms);
  // Moved without a report, nothing would ever submit or delete it.
  EXPECT_TRUE(Exists(Spooled("job.ps")));
  EXPECT_FALSE(Exists(Ripping("job.ps")));
  manager.SetEventTarget(&sink);
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);  // at the next scan
  EXPECT_TRUE(Exists(Ripping("job.ps")));
}

TEST_F(SpoolTest, PausedSpoolsMoveNothingUntilStartedAgain) {
  StartSpool();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(manager.ActionPause(), 1);
  WriteFile(Spooled("job.ps"), "%!PS\n");
  std::this_thread::sleep_for(3500ms);  // more than an interval
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(manager.ActionStart(), 1);
  EXPECT_EQ(sink.WaitFor(1).size(), 1u);
  // A paused thread still stops at once when its spool goes.
  EXPECT_EQ(manager.ActionPause(), 1);
  std::this_thread::sleep_for(200ms);
  const auto stopping = Clock::now();
  EXPECT_EQ(manager.ActionStop(), 0);
  EXPECT_LT(Clock::now() - stopping, 1s);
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
  // The second printer's missing spool folder gets its ripping folder.
  for (int i = 0; i < 100 && !Exists(folder.File("Spool2/.ripping")); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(Exists(folder.File("Spool2/.ripping")));
  // Stopping ends and joins every thread at once, not after an interval.
  const auto stopping = Clock::now();
  EXPECT_EQ(manager.ActionStop(), 0);
  EXPECT_LT(Clock::now() - stopping, 1s);
  EXPECT_EQ(manager.GetCount(), 0);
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
  ASSERT_EQ(manager.AddSpool("Plate1", wxString::FromUTF8(moved), "Other", 0, 1), 0);
  for (int i = 0; i < 100 && !Exists(moved + "/.ripping"); ++i) std::this_thread::sleep_for(20ms);
  WriteFile(Spooled("old.ps"), "%!PS\n");
  WriteFile(moved + "/new.ps", "%!PS\n");
  std::vector<SpooledFile> files = sink.WaitFor(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, wxString::FromUTF8(moved + "/.ripping/new.ps"));
  EXPECT_EQ(files[0].queue, "Other");
  EXPECT_TRUE(Exists(Spooled("old.ps")));
}

}  // namespace
