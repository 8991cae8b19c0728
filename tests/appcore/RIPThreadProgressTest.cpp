// The rasterising thread's progress arithmetic, fed directly with the
// rasteriser's reports (no interpreter run).
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "RIPThread.h"
#include "ThreadEvents.h"

namespace {

// Stands in for the window that receives the thread's messages. Both handlers listen to the same
// event type and differ by id, so numbers go to codes and texts to logs, and the order between a
// code and a log line is not recorded.
class Sink : public wxEvtHandler {
public:
  Sink() {
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { codes.push_back(e.GetInt()); }, ID_RIP_JOB_CONTROL);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { logs.push_back(e.GetString()); }, ID_RIP_LOG_OUT);
  }
  std::vector<int> codes;
  std::vector<wxString> logs;
};

class ProgressTest : public ::testing::Test {
protected:
  ProgressTest() : thread(new CRIPThread) { thread->SetHandler(&sink); }
  // Runs before sink is destroyed, so the thread never outlives the handler it points to.
  ~ProgressTest() override { delete thread; }  // never created, never run
  // Delivers the queued events first; until then codes and logs miss them. Neither list is
  // cleared, so the result covers the whole test, and logs must be read after this call.
  std::vector<int> Codes() {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    return sink.codes;
  }
  Sink sink;
  CRIPThread* thread;
};

TEST_F(ProgressTest, ReadProgressInPercentOfTheJobFile) {
  thread->SetInputSize(30000000);
  thread->OnReadPosition(0);
  thread->OnReadPosition(100);        // still 0 percent: nothing new
  thread->OnReadPosition(15000000);
  thread->OnReadPosition(-1);         // ignored
  thread->OnReadPosition(30000001);   // beyond the file: ignored
  thread->OnReadPosition(30000000);
  // A read code is 2000 plus the percentage: 15000000 of 30000000 gives 2050.
  EXPECT_EQ(Codes(), std::vector<int>({2000, 2050, 2100}));
}

// These positions exceed a signed 32-bit integer, so the percentage needs wider arithmetic:
// 4950000000 of 5000000000 is 99.
TEST_F(ProgressTest, JobFilesOverTwoGibibytesStillReportProgress) {
  thread->SetInputSize(5000000000LL);
  thread->OnReadPosition(2500000000L);
  thread->OnReadPosition(4950000000L);
  EXPECT_EQ(Codes(), std::vector<int>({2050, 2099}));
}

TEST_F(ProgressTest, NoReadProgressWithoutAFileSize) {
  thread->OnReadPosition(10);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ProgressTest, PageProgressFromStartToEnd) {
  thread->OnStartPage(0, 9600, 200);
  thread->OnOutline(10);
  thread->OnOutline(11);   // still 5 percent
  thread->OnOutline(100);
  thread->OnOutline(201);  // beyond the page: ignored
  thread->OnOutline(200);
  thread->OnEndPage(0);
  EXPECT_EQ(Codes(), std::vector<int>({4000, 4005, 4050, 4100, 4000}));
  ASSERT_EQ(sink.logs.size(), 2u);
  EXPECT_EQ(sink.logs[0], "Start of Page #1  (Width:9600, Height:200)");
  EXPECT_EQ(sink.logs[1], "End of Page #1");
}

TEST_F(ProgressTest, PageOfHeightZeroReportsNoProgress) {
  thread->OnStartPage(2, 100, 0);
  thread->OnOutline(0);
  thread->OnOutline(10);
  EXPECT_EQ(Codes(), std::vector<int>({4000}));
}

TEST_F(ProgressTest, NoProgressOnceCancelled) {
  thread->SetInputSize(1000);
  thread->OnReadPosition(100);
  thread->AbortJob();
  thread->OnReadPosition(500);
  thread->OnStartPage(0, 10, 100);
  thread->OnOutline(50);
  // Reading and outlines fall silent after AbortJob, but OnStartPage still posts its 4000.
  EXPECT_EQ(Codes(), std::vector<int>({2010, 4000}));
}

}  // namespace
