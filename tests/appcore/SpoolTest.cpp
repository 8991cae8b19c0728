// The spool-folder watchers: the printer list, and threads that move
// finished files out of a real spool folder and report them as the main
// frame's event 9999.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filename.h>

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

TEST_F(SpoolTest, ANameStillInTheRippingFolderWaits) {
  wxFileName::Mkdir(wxString::FromUTF8(Ripping("")), 0755, wxPATH_MKDIR_FULL);
  WriteFile(Ripping("job.ps"), "old");
  WriteFile(Spooled("job.ps"), "new");
  StartSpool();
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(sink.Files().empty());
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "old");
  // The earlier job is rasterised and deleted: the new one follows.
  std::remove(Ripping("job.ps").c_str());
  ASSERT_EQ(sink.WaitFor(1).size(), 1u);
  EXPECT_EQ(ReadAll(Ripping("job.ps")), "new");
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

  // The key is compared exactly.
  EXPECT_EQ(manager.RemoveSpool("plate1"), 0);
  // Without a Samba configuration the spool stays.
  EXPECT_EQ(manager.RemoveSpool("Plate1"), 0);
  EXPECT_EQ(manager.GetCount(), 1);
  // With one, the printer's share goes with its spool.
  WriteFile(folder.File("smb.conf"), "[global]\nworkgroup = X\n[Plate1]\ncomment = Varnix 100\n");
  manager.ActionStart();
  EXPECT_TRUE(manager.GetItem("Plate1")->HasThread());
  EXPECT_EQ(manager.RemoveSpool("Plate1"), 1);
  EXPECT_EQ(manager.GetCount(), 0);
  EXPECT_EQ(ReadAll(folder.File("smb.conf")), "[global]\nworkgroup = X\n");
}

}  // namespace
