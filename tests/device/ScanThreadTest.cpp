// The status thread against the emulated printer: identity, status texts
// and the report, the failure budget, a missing printer, and its silence
// while a print job holds the device.
#include "CPrintThread.h"
#include "CScanThread.h"
#include "DeviceTestSupport.h"
#include "ThreadEvents.h"
#include "Ticket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace varnix::emulator;
using namespace device_test;
using namespace std::chrono_literals;

namespace {

class ScanThreadTest : public ::testing::Test, public DeviceThreadTest {
 protected:
  explicit ScanThreadTest(int testMode = 0) : DeviceThreadTest(testMode) {}
  ~ScanThreadTest() override { core->DeleteTicket_SCAN(); }

  // Starts the thread as the main frame does, through the scan ticket.
  CScanThread* StartScan(int interval = 100, int budget = CScanThread::kFailureBudget) {
    auto* thread = new CScanThread;
    thread->SetInterval(interval);
    thread->SetFailureBudget(budget);
    thread->SetEventTarget(&sink);
    EXPECT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
    auto* ticket = new CTicket_SCAN;
    ticket->SetThread(thread);
    thread->SetTicket(ticket);
    core->SetCurTicket_SCAN(ticket);
    core->RunNextTicket_SCAN();
    return thread;
  }
  // Counts the state enquiries that reach the printer until the thread
  // reports it gone. The thread finds it again right after and asks once
  // more, which a count taken once the report is seen may hold or not.
  std::shared_ptr<std::atomic<int>> CountEnquiriesUntilGone(EmulatedPrinter& printer) {
    auto enquiries = std::make_shared<std::atomic<int>>(0);
    printer.SetFrameHook([this, enquiries](const RecordedFrame& frame) {
      if (frame.kind == FrameKind::Enquiry && frame.code == 0x01 && !sink.HasText(ID_SCAN_PRINTER_ID, kGone))
        ++*enquiries;
    });
    return enquiries;
  }
  static constexpr const char* kGone = "Printer switched off or not connected.";
  // The first state report that holds `part`.
  wxString WaitForReport(const wxString& part) {
    wxString found;
    sink.WaitFor([&](const std::vector<ThreadEvent>& events) {
      for (const ThreadEvent& event : events)
        if (event.id == ID_SCAN_STATE_REPORT && event.text.Contains(part)) {
          found = event.text;
          return true;
        }
      return false;
    });
    return found;
  }
};

TEST_F(ScanThreadTest, ReportsIdentityStatusAndState) {
  StateReply state;
  state.SetSlot(0, false, 42, 80).SetSlot(1, false, 5, 120).SetSlot(2, true, 42, 0);
  state.SetSlot(3, false, 33, 70).SetSlot(4, true, 127, 0);
  bus->AddPrinter(0x5103, "VX200-42").SetState(state);
  StartScan();
  wxString report = WaitForReport("Varnix 200");
  EXPECT_EQ(report,
            "Varnix 200 [S/N:VX200-42]\n"
            "No errors!\n"
            "\n"
            "Operation phase: idle.\n"
            "There is no unprocessed data.\n"
            "\n"
            "Ribbon cassette(s) status:\n"
            "Holder #1 (Front side): Orvo-Plate (Step count: 80) (Remaining ribbon: 45%)\n"
            "Holder #2 (Front side): Gold Foil (Step count: 120) (Remaining ribbon: 100%)\n"
            "Holder #3 (Front side): End of ribbon (Step count: 0)\n"
            "Holder #4 (Front side): Undefined cassette type: 33 (Step count: 70) (Remaining ribbon: 16%)\n");
  EXPECT_TRUE(sink.HasText(ID_SCAN_PRINTER_ID, "Varnix 200 [S/N:VX200-42]"));
  EXPECT_TRUE(sink.HasText(ID_SCAN_STATUS_OUT, "Ready"));
  // The texts travel inside the events: one still queued when the
  // application quits is deleted with all it holds.
  for (const ThreadEvent& event : sink.Events())
    if (event.id == ID_SCAN_STATUS_OUT || event.id == ID_SCAN_STATE_REPORT || event.id == ID_SCAN_PRINTER_ID)
      EXPECT_EQ(nullptr, event.clientData) << event.id;
  EXPECT_EQ(core->GetPrinterModel_Safe(), 0x5103);
  EXPECT_EQ(core->GetPrinterSerial_Safe(), "VX200-42");
  // One connection serves every poll.
  ASSERT_TRUE(sink.WaitFor([](const std::vector<ThreadEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const ThreadEvent& e) { return e.id == ID_SCAN_STATE_REPORT; }) >= 3;
  }));
  EXPECT_EQ(bus->ScanCount(), 1);
}

TEST_F(ScanThreadTest, DeviceThatIsProcessingData) {
  StateReply state;
  state.SetOperationPhase(1).SetDataProcessingType(2).SetUnprocessedData(true);
  bus->AddPrinter().SetState(state);
  StartScan();
  wxString report = WaitForReport("Operation phase");
  EXPECT_NE(report.Find("Operation phase: processing data ...\nin text (print) mode.\n"
                        "There is unprocessed data.\n"),
            wxNOT_FOUND)
      << report;
  EXPECT_TRUE(sink.HasText(ID_SCAN_STATUS_OUT, "There is unprocessed data."));
}

TEST_F(ScanThreadTest, AlarmStates) {
  auto& printer = bus->AddPrinter();
  printer.SetState(StateReply::WithAlarm(StateReply::NoPaper));
  StartScan();
  wxString report = WaitForReport("alarm state");
  EXPECT_NE(report.Find("[S/N:VX100-0001]\nPrinter in the alarm state:\nno paper!\n\nOperation phase: idle.\n"),
            wxNOT_FOUND)
      << report;
  // An alarm that is not of the reported kind leaves the section empty.
  printer.SetState(StateReply().SetSelection(true).SetDiselectType(1).SetAlarm(StateReply::PaperJam, true));
  sink.Clear();
  report = WaitForReport("Operation phase");
  EXPECT_NE(report.Find("[S/N:VX100-0001]\n\nOperation phase: idle.\n"), wxNOT_FOUND) << report;
}

TEST_F(ScanThreadTest, MissingPrinter) {
  StartScan();
  ASSERT_TRUE(sink.WaitFor([](const std::vector<ThreadEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const ThreadEvent& e) { return e.id == ID_SCAN_STATE_REPORT; }) >= 2;
  }));
  EXPECT_EQ(sink.Texts(ID_SCAN_STATE_REPORT)[0], "Printer switched off or not connected.\n");
  EXPECT_EQ(sink.Texts(ID_SCAN_PRINTER_ID)[0], "Printer switched off or not connected.");
  EXPECT_EQ(sink.Texts(ID_SCAN_STATUS_OUT)[0], "Waiting for a printer...");
  EXPECT_GE(bus->ScanCount(), 2);  // tried again at the next cycle
  EXPECT_EQ(core->GetCvUSB(), nullptr);
  EXPECT_EQ(core->GetPrinterModel_Safe(), 0);
}

TEST_F(ScanThreadTest, PrinterPluggedInLaterIsFound) {
  auto& printer = bus->AddPrinter();
  printer.Unplug();
  StartScan();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_STATUS_OUT, "Waiting for a printer..."));
  printer.Replug();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]"));
}

TEST_F(ScanThreadTest, RefusedPollsUseUpTheBudget) {
  auto& printer = bus->AddPrinter();
  // Six failed reads (NAK, 100 each) pass the budget of 500.
  printer.Script(Target::StateEnquiry, std::vector<Reaction>(6, Reaction::Of(Reaction::Late)));
  const auto enquiries = CountEnquiriesUntilGone(printer);
  StartScan();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, kGone));
  EXPECT_EQ(*enquiries, 6);
  // The device was released and is found again.
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]"));
  EXPECT_EQ(bus->ScanCount(), 2);
}

TEST_F(ScanThreadTest, SilentPollsUseUpASmallBudget) {
  auto& printer = bus->AddPrinter();
  printer.Script(Target::StateEnquiry, std::vector<Reaction>(4, Reaction::Of(Reaction::ZeroLength)));
  const auto enquiries = CountEnquiriesUntilGone(printer);
  StartScan(100, 3);
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, kGone));
  EXPECT_EQ(*enquiries, 4);
}

TEST_F(ScanThreadTest, FailedWriteLosesTheDeviceAtOnce) {
  auto& printer = bus->AddPrinter();
  printer.Script(Target::StateEnquiry, {Reaction::Of(Reaction::WriteFails)});
  const auto enquiries = CountEnquiriesUntilGone(printer);
  StartScan();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, kGone));
  EXPECT_EQ(*enquiries, 0);
}

TEST_F(ScanThreadTest, ShortEnquiryKeepsTheConnectionWithoutReport) {
  auto& printer = bus->AddPrinter();
  printer.Script(Target::StateEnquiry, {Reaction::Of(Reaction::ShortWrite)});
  StartScan();
  ASSERT_TRUE(sink.WaitFor([](const std::vector<ThreadEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const ThreadEvent& e) { return e.id == ID_SCAN_STATE_REPORT; }) >= 2;
  }));
  auto reports = sink.Texts(ID_SCAN_STATE_REPORT);
  EXPECT_EQ(reports[0], "Varnix 100 [S/N:VX100-0001]\n");
  EXPECT_NE(reports[1].Find("No errors!"), wxNOT_FOUND);
  EXPECT_EQ(bus->ScanCount(), 1);
}

TEST_F(ScanThreadTest, SilentWhilePrintJobRuns) {
  auto& printer = bus->AddPrinter();
  printer.SetUnprocessedPollsAfterData(10);  // the device takes about three seconds
  CScanThread* scan = StartScan();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]"));

  // Queued and started as the main window does; its end frees it.
  auto* ticket = new CTicket_Print;
  ticket->printFile = wxString::FromUTF8(WriteDataFile(folder.File("job.prt"), 20000));
  PrintJobHandoff handoff;
  handoff.target = &sink;
  handoff.ticket = ticket;
  auto* print = new CPrintThread;
  print->SetHandoff(handoff);
  ASSERT_EQ(print->Create(), wxTHREAD_NO_ERROR);
  ticket->SetThread(print);
  core->GetTickets_PRINT()->Append(ticket);
  core->RunNextTicket_PRINT();
  ASSERT_TRUE(sink.WaitFor([](const std::vector<ThreadEvent>& events) {
    for (const ThreadEvent& e : events)
      if (e.id == ID_PRINT_JOB_CONTROL && e.code == JOB_PRINT_THREAD_ENDED) return true;
    return false;
  }));
  core->RunNextTicket_PRINT();
  const size_t reportsAfterJob = sink.Texts(ID_SCAN_STATE_REPORT).size();
  ASSERT_TRUE(sink.WaitFor([&](const std::vector<ThreadEvent>& events) {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const ThreadEvent& e) {
             return e.id == ID_SCAN_STATE_REPORT;
           })) > reportsAfterJob;
  }));

  // From its first progress report to its end the print job holds the
  // device: a status cycle that polled before may still post its report
  // then, but no other cycle may poll and report.
  const std::vector<ThreadEvent> events = sink.Events();
  size_t first = events.size(), done = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].id != ID_PRINT_JOB_CONTROL) continue;
    if (first == events.size() && events[i].code >= JOB_PRINT_PROGRESS) first = i;
    if (events[i].code == JOB_PRINT_DONE) done = i;
  }
  ASSERT_LT(first, done) << "progress while the job held the device";
  ASSERT_LT(done, events.size()) << "the job ended";
  int reportsDuringTheJob = 0;
  for (size_t i = first; i < done; ++i)
    if (events[i].id == ID_SCAN_PRINTER_ID) ++reportsDuringTheJob;
  EXPECT_LE(reportsDuringTheJob, 1) << "status cycles polled while the job held the device";
  EXPECT_GT(scan->DeviceWaits(), 0) << "the status thread waited for the device meanwhile";
  EXPECT_EQ(printer.ReceivedDataBytes(), 20000u);
}

TEST_F(ScanThreadTest, StopsWhileWaitingForTheDevice) {
  bus->AddPrinter();
  // A print job that holds the device until the test lets it go (or for
  // at most a minute).
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, release = false;
  std::thread printJob([&] {
    std::lock_guard<std::timed_mutex> device(core->GetDeviceLock());
    std::unique_lock<std::mutex> lock(mutex);
    holding = true;
    changed.notify_all();
    changed.wait_for(lock, 60s, [&] { return release; });
    holding = false;
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return holding; });
  }
  CScanThread* scan = StartScan();
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (scan->DeviceWaits() < 2 && std::chrono::steady_clock::now() < end) wxMilliSleep(5);
  EXPECT_GE(scan->DeviceWaits(), 2) << "the status thread never waited for the device";
  EXPECT_TRUE(sink.Events().empty());
  core->DeleteTicket_SCAN();  // waits for the thread's end
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(holding) << "the status thread ended only once the device was free";
    release = true;
    changed.notify_all();
  }
  printJob.join();
}

TEST(ScanCycleNumberTest, CountsOneToSixtyThousand) {
  EXPECT_EQ(CScanThread::NextCycleNumber(0), 1);
  EXPECT_EQ(CScanThread::NextCycleNumber(1), 2);
  EXPECT_EQ(CScanThread::NextCycleNumber(59999), 60000);
  EXPECT_EQ(CScanThread::NextCycleNumber(60000), 1);
}

class ScanThreadCatchTest : public ScanThreadTest {
 protected:
  ScanThreadCatchTest() : ScanThreadTest(0x200) {}
};

TEST_F(ScanThreadCatchTest, AFailingCycleLetsTheDeviceGoAndTheNextStartsAtOnce) {
  auto& printer = bus->AddPrinter();
  std::atomic<int> enquiries{0};
  printer.SetFrameHook([&](const RecordedFrame& frame) {
    if (frame.kind == FrameKind::Enquiry && frame.code == 0x01 && ++enquiries == 1)
      throw std::runtime_error("transfer broke down");
  });
  StartScan(600000);  // only a cycle that starts at once reports within the test
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]", 60s));
  // The device lock was let go: another thread can take it.
  ASSERT_TRUE(core->GetDeviceLock().try_lock_for(60s));
  core->GetDeviceLock().unlock();
  core->DeleteTicket_SCAN();
  // The line has no line end of its own: the next cycle's trace follows on it.
  EXPECT_NE(DebugLog().find("Catch in scan thread!Printer SCAN: #2\n"), std::string::npos) << DebugLog();
}

struct ScanTraceCase {
  const char* name;
  int testMode;
  bool pollTraced;  // the poll's own traces need bit 0x200 (or 0x01)
};

class ScanThreadTraceTest : public ScanThreadTest, public ::testing::WithParamInterface<ScanTraceCase> {
 protected:
  ScanThreadTraceTest() : ScanThreadTest(GetParam().testMode) {}
};

TEST_P(ScanThreadTraceTest, TestModeTracesTheCyclesAndPolls) {
  bus->AddPrinter();
  StartScan();
  ASSERT_TRUE(sink.WaitForText(ID_SCAN_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]"));
  core->DeleteTicket_SCAN();
  std::string log = DebugLog();
  EXPECT_NE(log.find("Printer SCAN: #1\nPrinter SCAN Constructor: #1\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ScanGetPrinterState = ACK; State=0; Alarm=0\n") != std::string::npos,
            GetParam().pollTraced)
      << log;
}

INSTANTIATE_TEST_SUITE_P(Bits, ScanThreadTraceTest,
                         ::testing::Values(ScanTraceCase{"CycleBit", 0x100, false},
                                           ScanTraceCase{"DetailBit", 0x200, true},
                                           ScanTraceCase{"AllBits", 0x01, true}),
                         [](const ::testing::TestParamInfo<ScanTraceCase>& info) { return info.param.name; });

}  // namespace
