// Ticket scheduling without a display: a console application with an event
// sink in the place of the main frame and fake worker threads.
#include <chrono>
#include <deque>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "JobThread.h"
#include "RipAppCore.h"
#include "ScratchFolder.h"
#include "TextFiles.h"
#include "ThreadEvents.h"

namespace {

using namespace std::chrono_literals;

// A worker that behaves like a rasterising thread: it ends at once when it
// finds itself cancelled before the start, otherwise it posts "started",
// waits until the test releases it or it is cancelled, and posts "done" or
// "cancelled"; its end always posts "thread ended".
class FakeRipThread : public CJobThread {
public:
  FakeRipThread(wxEvtHandler* target, std::atomic<bool>* release)
      : m_target(target), m_release(release) {}
  void SetTicket(CTicket* ticket) { m_ticket = ticket; }

protected:
  ExitCode Entry() override {
    if (IsCancelled()) return nullptr;
    Post(JOB_RIP_STARTED);
    while (!m_release->load() && !IsCancelled()) wxMilliSleep(2);
    Post(IsCancelled() ? JOB_RIP_CANCELLED : JOB_RIP_DONE);
    return nullptr;
  }
  void OnExit() override { Post(JOB_RIP_THREAD_ENDED); }

private:
  void Post(int code) { PostThreadEvent(m_target, ID_RIP_JOB_CONTROL, "", code, m_ticket); }
  wxEvtHandler* m_target;
  std::atomic<bool>* m_release;
  CTicket* m_ticket = nullptr;
};

struct Report {
  CTicket* ticket;
  int code;
};

// Stands in for the main frame: records the job-control events and starts
// the next RIP ticket on "thread ended", as the frame does (unless told not
// to, as a frame that is being destroyed never handles them).
class EventSink : public wxEvtHandler {
public:
  explicit EventSink(CRipAppCore& core) : m_core(core) {
    Bind(wxEVT_MENU, &EventSink::OnJobControl, this, ID_RIP_JOB_CONTROL);
  }
  std::vector<Report> reports;
  bool runNext = true;

private:
  void OnJobControl(wxCommandEvent& event) {
    reports.push_back({static_cast<CTicket*>(event.GetClientData()), event.GetInt()});
    if (runNext && event.GetInt() == JOB_RIP_THREAD_ENDED) m_core.RunNextTicket_RIP();
  }
  CRipAppCore& m_core;
};

class SchedulingTest : public ::testing::Test {
protected:
  ScratchHome folder;
  CRipAppCore core;
  EventSink sink{core};

  ~SchedulingTest() override {
    core.StopAllTickets(10000);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
  }

  struct Job {
    CTicket_RIP* ticket;
    std::shared_ptr<CJobLink> link;
    std::unique_ptr<std::atomic<bool>> release;
    FakeRipThread* thread;  // freed by the scheduler
  };

  // What job submission does: a created (not running) joinable thread, its
  // ticket appended to the RIP list, the queue started when idle.
  Job& Submit() {
    auto job = Job{new CTicket_RIP, nullptr, std::make_unique<std::atomic<bool>>(false), nullptr};
    auto* thread = new FakeRipThread(&sink, job.release.get());
    job.thread = thread;
    EXPECT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
    job.ticket->SetThread(thread);
    job.ticket->SetQueueName("Default");
    thread->SetTicket(job.ticket);
    job.link = job.ticket->GetJobLink();
    core.GetTickets_RIP()->Append(job.ticket);
    if (!core.GetCurTicket_RIP()) core.RunNextTicket_RIP();
    jobs.push_back(std::move(job));
    return jobs.back();
  }

  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds limit = 30000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      wxAppConsole::GetInstance()->ProcessPendingEvents();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  bool Reported(CTicket* ticket, int code) const {
    for (const auto& r : sink.reports)
      if (r.ticket == ticket && r.code == code) return true;
    return false;
  }

  std::vector<int> CodesOf(CTicket* ticket) const {
    std::vector<int> codes;
    for (const auto& r : sink.reports)
      if (r.ticket == ticket) codes.push_back(r.code);
    return codes;
  }

  std::deque<Job> jobs;
};

// Waits, without handling events, until `done` holds.
template <typename Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds limit = 30000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST_F(SchedulingTest, OneRipJobRunsAtATimeInOrderOfSubmission) {
  Job& a = Submit();
  Job& b = Submit();
  Job& c = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  // Only the main thread starts threads, on its events: with every event
  // handled so far and the first job held, nothing else can start the second.
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  EXPECT_FALSE(b.link->HasStarted());
  EXPECT_FALSE(Reported(b.ticket, JOB_RIP_STARTED));
  EXPECT_EQ(core.GetCurTicket_RIP(), a.ticket);
  EXPECT_EQ(core.GetTickets_RIP()->GetCount(), 3u);

  *a.release = true;
  ASSERT_TRUE(PumpUntil([&] { return Reported(b.ticket, JOB_RIP_STARTED); }));
  EXPECT_EQ(core.GetCurTicket_RIP(), b.ticket);
  EXPECT_EQ(core.GetTickets_RIP()->GetCount(), 2u) << "the finished ticket is freed";
  EXPECT_TRUE(a.link->HasEnded()) << "its thread joined and freed with it";
  *b.release = true;
  *c.release = true;
  ASSERT_TRUE(PumpUntil([&] { return Reported(c.ticket, JOB_RIP_THREAD_ENDED); }));
  EXPECT_EQ(core.GetCurTicket_RIP(), nullptr);
  EXPECT_TRUE(core.GetTickets_RIP()->IsEmpty());

  // Each job's events, and no job begins before the previous one's end.
  std::vector<int> expected = {JOB_RIP_STARTED, JOB_RIP_DONE, JOB_RIP_THREAD_ENDED};
  std::vector<int> all;
  for (const auto& r : sink.reports) all.push_back(r.code);
  EXPECT_EQ(all, std::vector<int>({-13, -12, -15, -13, -12, -15, -13, -12, -15}));
  ASSERT_EQ(sink.reports.size(), 9u);
  EXPECT_EQ(sink.reports[0].ticket, a.ticket);
  EXPECT_EQ(sink.reports[3].ticket, b.ticket);
  EXPECT_EQ(sink.reports[6].ticket, c.ticket);
}

TEST_F(SchedulingTest, AbortedWaitingTicketEndsAtOnceWhenItsTurnComes) {
  Job& a = Submit();
  Job& b = Submit();
  Job& c = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  EXPECT_TRUE(core.AbortTicket_RIP(b.ticket));
  EXPECT_TRUE(b.link->IsCancelled());
  EXPECT_EQ(core.GetTickets_RIP()->GetCount(), 3u) << "an aborted waiting ticket stays queued";
  EXPECT_FALSE(a.link->IsCancelled());

  *a.release = true;
  ASSERT_TRUE(PumpUntil([&] { return Reported(c.ticket, JOB_RIP_STARTED); }));
  EXPECT_EQ(CodesOf(b.ticket), std::vector<int>({JOB_RIP_THREAD_ENDED}));
  *c.release = true;
  ASSERT_TRUE(PumpUntil([&] { return Reported(c.ticket, JOB_RIP_THREAD_ENDED); }));
  EXPECT_EQ(CodesOf(c.ticket), std::vector<int>({-13, -12, -15}));
}

TEST_F(SchedulingTest, AbortingTheRunningTicketCancelsIt) {
  Job& a = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  EXPECT_TRUE(core.AbortTicket_RIP(a.ticket));
  ASSERT_TRUE(PumpUntil([&] { return core.GetCurTicket_RIP() == nullptr; }));
  EXPECT_EQ(CodesOf(a.ticket), std::vector<int>({-13, -11, -15}));
}

TEST_F(SchedulingTest, AbortingAFinishedTicketChangesNothingElse) {
  Job& a = Submit();
  Job& b = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  *a.release = true;
  // The thread has finished its run; its "thread ended" event waits
  // unhandled, so the ticket is still queued and running, and the thread
  // object waits there to be joined.
  ASSERT_TRUE(WaitUntil([&] { return !a.thread->IsAlive(); }));
  EXPECT_EQ(core.GetCurTicket_RIP(), a.ticket);
  EXPECT_FALSE(a.link->HasEnded());
  EXPECT_TRUE(core.AbortTicket_RIP(a.ticket));
  EXPECT_TRUE(a.link->IsCancelled());
  ASSERT_TRUE(PumpUntil([&] { return Reported(b.ticket, JOB_RIP_STARTED); }));
  EXPECT_TRUE(a.link->HasEnded());
  EXPECT_FALSE(b.link->IsCancelled());
  // A ticket that is no longer queued (or never was) is left alone.
  CTicket_RIP stray;
  EXPECT_TRUE(core.AbortTicket_RIP(&stray));
  *b.release = true;
  ASSERT_TRUE(PumpUntil([&] { return core.GetCurTicket_RIP() == nullptr; }));
}

TEST_F(SchedulingTest, AbortOfTheWrongKindOrWithoutThreadDoesNothing) {
  Job& a = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  EXPECT_TRUE(core.AbortTicket_PRINT(a.ticket));
  a.ticket->SetType(TICKET_PRINT);
  EXPECT_TRUE(core.AbortTicket_RIP(a.ticket));
  a.ticket->SetType(TICKET_RIP);
  EXPECT_FALSE(a.link->IsCancelled());
  EXPECT_TRUE(core.AbortTicket_RIP(nullptr));
  *a.release = true;
  ASSERT_TRUE(PumpUntil([&] { return core.GetCurTicket_RIP() == nullptr; }));
}

TEST_F(SchedulingTest, ShutDownStopsRunningAndWaitingJobs) {
  Job& a = Submit();
  Job& b = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  EXPECT_TRUE(core.StopAllTickets(5000));
  EXPECT_TRUE(a.link->HasEnded()) << "joined and freed";
  EXPECT_TRUE(b.link->HasEnded()) << "a thread that never ran is freed too";
  EXPECT_EQ(core.GetTickets_RIP()->GetCount(), 2u) << "the tickets stay until they are freed";
  EXPECT_EQ(a.ticket->GetThread(), nullptr);
  // The running job ended by its cancel; the waiting one never began.
  // Both threads are joined, so all their events are queued already.
  sink.runNext = false;
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  EXPECT_EQ(CodesOf(a.ticket), std::vector<int>({-13, -11, -15}));
  EXPECT_EQ(CodesOf(b.ticket), std::vector<int>({-15}));
  core.FreeAllTickets();
  EXPECT_TRUE(core.GetTickets_RIP()->IsEmpty());
  EXPECT_EQ(core.GetCurTicket_RIP(), nullptr);
}

// A job that does not react to its cancel, only to the toolkit's stop
// request (as a print job that the device keeps busy).
class StubbornThread : public CJobThread {
protected:
  ExitCode Entry() override {
    while (!TestDestroy()) wxMilliSleep(2);
    return nullptr;
  }
};

TEST_F(SchedulingTest, ShutDownStopsAJobThatOutlastsItsTimeThroughTheToolkit) {
  auto* ticket = new CTicket_RIP;
  auto* thread = new StubbornThread;
  ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
  ticket->SetThread(thread);
  auto link = ticket->GetJobLink();
  core.GetTickets_RIP()->Append(ticket);
  core.RunNextTicket_RIP();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(core.StopAllTickets(100)) << "it did not end by its cancel";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_TRUE(link->HasEnded());
  EXPECT_EQ(ticket->GetThread(), nullptr);
  core.FreeAllTickets();
}

TEST_F(SchedulingTest, FreeingTheTicketsStopsAndJoinsWhatStillRuns) {
  Job& a = Submit();
  Job& b = Submit();
  ASSERT_TRUE(PumpUntil([&] { return Reported(a.ticket, JOB_RIP_STARTED); }));
  auto links = std::vector<std::shared_ptr<CJobLink>>{a.link, b.link};
  core.FreeAllTickets();
  for (const auto& link : links) EXPECT_TRUE(link->HasEnded());
  sink.runNext = false;
}

TEST_F(SchedulingTest, RunningNextTicketOnAnEmptyQueueDoesNothing) {
  EXPECT_EQ(core.RunNextTicket_RIP(), 0);
  EXPECT_EQ(core.RunNextTicket_PRINT(), 0);
  EXPECT_EQ(core.RunNextTicket_SCAN(), 1);
  EXPECT_EQ(core.DeleteTicket_SCAN(), 1);
  // A ticket without a thread is not started.
  auto* t = new CTicket_RIP;
  core.GetTickets_RIP()->Append(t);
  core.RunNextTicket_RIP();
  EXPECT_EQ(core.GetCurTicket_RIP(), nullptr);
}

// A status thread: polls until it is stopped, taking the device lock for
// each poll without ever blocking for good on it; counts its polls and the
// times it found the device held.
class FakeScanThread : public CJobThread {
public:
  explicit FakeScanThread(CRipAppCore& core) : m_core(core) {}
  std::atomic<int> polls{0};
  std::atomic<int> waits{0};

protected:
  ExitCode Entry() override {
    while (!IsCancelled()) {
      std::unique_lock<std::timed_mutex> lock(m_core.GetDeviceLock(), std::defer_lock);
      if (lock.try_lock_for(20ms)) {
        m_core.SetPrinterModel_Safe(0x5103);
        ++polls;
        lock.unlock();
      } else {
        ++waits;
      }
      wxMilliSleep(5);
    }
    return nullptr;
  }

private:
  CRipAppCore& m_core;
};

// What the main frame does when it is created: a status thread and its
// ticket, not yet started.
FakeScanThread* MakeScanTicket(CRipAppCore& core) {
  auto* scan = new FakeScanThread(core);
  EXPECT_EQ(scan->Create(), wxTHREAD_NO_ERROR);
  auto* ticket = new CTicket_SCAN;
  ticket->SetThread(scan);
  core.SetCurTicket_SCAN(ticket);
  return scan;
}

TEST_F(SchedulingTest, StatusThreadStartsOnceAndIsDeletedWithItsTicket) {
  FakeScanThread* scan = MakeScanTicket(core);
  auto link = core.GetCurTicket_SCAN()->GetJobLink();
  // No print ticket runs: the print queue starts the status thread.
  core.RunNextTicket_PRINT();
  EXPECT_TRUE(link->HasStarted());
  ASSERT_TRUE(WaitUntil([&] { return scan->polls >= 3; }));
  core.RunNextTicket_SCAN();  // already running: nothing happens
  EXPECT_EQ(core.DeleteTicket_SCAN(), 1);
  EXPECT_TRUE(link->HasEnded());
  EXPECT_EQ(core.GetCurTicket_SCAN(), nullptr);
}

TEST_F(SchedulingTest, StatusThreadThatNeverRanIsFreedWithoutPolling) {
  MakeScanTicket(core);
  auto link = core.GetCurTicket_SCAN()->GetJobLink();
  core.DeleteTicket_SCAN();
  EXPECT_TRUE(link->HasEnded());
  EXPECT_EQ(core.GetPrinterModel_Safe(), 0) << "started already cancelled, it never polled";
}

// The lock order: a print job holds the device lock for its whole run and
// sets the identity meanwhile; the main thread reads the identity at any
// time without waiting for the device lock; the status thread polls only
// between print jobs.
TEST_F(SchedulingTest, LockOrderDeviceLockThenIdentityLock) {
  FakeScanThread* scan = MakeScanTicket(core);
  core.RunNextTicket_SCAN();
  ASSERT_TRUE(WaitUntil([&] { return scan->polls >= 1; }));

  std::atomic<bool> printing{false}, finish{false};
  std::thread print([&] {
    std::lock_guard<std::timed_mutex> device(core.GetDeviceLock());
    core.AddPrintThread();
    core.SetPrinterModel_Safe(0x6107);
    core.SetPrinterSerial_Safe("P-1");
    printing = true;
    while (!finish) std::this_thread::sleep_for(1ms);
    core.RemovePrintThread();
  });
  ASSERT_TRUE(WaitUntil([&] { return printing.load(); }));
  const int pollsBefore = scan->polls;
  const int waitsBefore = scan->waits;
  // The print job holds the device lock until the reads are done: a read
  // that waited for the device would never end.
  auto reads = std::async(std::launch::async, [&] {
    return std::vector<wxString>{wxString::Format("%x", core.GetPrinterModel_Safe()),
                                 core.GetPrinterSerial_Safe(), core.GetPrinterModelName_Safe(),
                                 core.GetPrinterFullName_Safe()};
  });
  const bool readWithoutTheDevice = reads.wait_for(30s) == std::future_status::ready;
  EXPECT_TRUE(readWithoutTheDevice) << "identity reads never wait for the device";
  EXPECT_TRUE(core.IsPrinting());
  // The status thread tries again and again meanwhile, and never polls.
  EXPECT_TRUE(WaitUntil([&] { return scan->waits >= waitsBefore + 3; }));
  EXPECT_EQ(scan->polls, pollsBefore) << "no poll while a print job holds the device";
  finish = true;
  print.join();
  EXPECT_EQ(reads.get(), std::vector<wxString>({"6107", "P-1", "Varnix 100", "Varnix 100 [S/N:P-1]"}));
  EXPECT_FALSE(core.IsPrinting());
  ASSERT_TRUE(WaitUntil([&] { return scan->polls > pollsBefore; }));
  EXPECT_EQ(core.GetPrinterModel_Safe(), 0x5103);
  core.DeleteTicket_SCAN();
}

// Like every real worker thread, it reads the application core as it
// starts: waiting until the test releases it or it is cancelled, and at
// its end.
class CoreReadingThread : public CJobThread {
public:
  explicit CoreReadingThread(std::atomic<int>* reads) : m_reads(reads) {}

protected:
  ExitCode Entry() override {
    GetAppCore().GetTestMode();
    ++*m_reads;
    while (!IsCancelled()) wxMilliSleep(2);
    GetAppCore().GetDevicesReader();
    ++*m_reads;
    return nullptr;
  }

private:
  std::atomic<int>* m_reads;
};

TEST(AppCoreTeardown, WorkersStillQueuedAreStoppedWhileTheWholeCoreExists) {
  ScratchHome folder;
  std::atomic<int> reads{0};
  {
    CRipAppCore core;
    for (int i = 0; i < 2; ++i) {
      auto* thread = new CoreReadingThread(&reads);
      ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
      auto* ticket = new CTicket_RIP;
      ticket->SetThread(thread);
      core.GetTickets_RIP()->Append(ticket);
    }
    core.RunNextTicket_RIP();  // the first runs, the second waits
    ASSERT_TRUE(WaitUntil([&] { return reads >= 1; }));
    ASSERT_EQ(reads, 1);
    // Destroyed without the shut-down steps that stop the jobs first.
  }
  EXPECT_EQ(reads, 4) << "both threads ran to their end with the core in place";
}

TEST(DeviceIdentity, ModelNames) {
  struct {
    int model;
    const char* name;
  } const cases[] = {
      {0x6104, "Varnix 100"}, {0x6107, "Varnix 100"}, {0x6108, "Varnix 100i"}, {0x6109, "Varnix 100i"},
      {0x5103, "Varnix 200"}, {0, ""},                {0x6105, ""},            {-1, ""},
  };
  ScratchHome folder;
  CRipAppCore core;
  for (const auto& c : cases) {
    core.SetPrinterModel_Safe(c.model);
    core.SetPrinterSerial_Safe("A1");
    EXPECT_EQ(core.GetPrinterModelName_Safe(), c.name) << c.model;
    const wxString full = *c.name ? wxString(c.name) + " [S/N:A1]" : wxString();
    EXPECT_EQ(core.GetPrinterFullName_Safe(), full) << c.model;
  }
}

TEST(DeviceIdentity, PrintThreadCountNeverGoesBelowZero) {
  ScratchHome folder;
  CRipAppCore core;
  core.RemovePrintThread();
  EXPECT_EQ(core.GetPrintThreadCount(), 0);
  EXPECT_FALSE(core.IsPrinting());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) core.AddPrintThread();
      for (int k = 0; k < 10000; ++k) core.RemovePrintThread();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(core.GetPrintThreadCount(), 0);
}

}  // namespace
