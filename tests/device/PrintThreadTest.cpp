// The print thread against the emulated printer: a real print file reaches
// the device byte for byte, and every kind of trouble on the way (busy,
// refusals, undefined replies, unplugging, alarms, cancel) ends as it should.
#include "CPrintThread.h"
#include "DeviceTestSupport.h"
#include "SharedRoutines.h"
#include "ThreadEvents.h"
#include "Ticket.h"
#include "plateprint.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

using namespace varnix::emulator;
using namespace device_test;
using varnix::ScriptedAlertService;
using Bytes = std::vector<unsigned char>;

namespace {

// Byte strings compared with a short report instead of a dump.
::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  // Comparing whole vectors first means the scan below runs only for unequal inputs.
  if (actual == expected) return ::testing::AssertionSuccess();
  // The index stops at the first unequal byte, or at the shorter length when one string is a
  // prefix of the other: 4091 received bytes of a 5000 byte file report "first difference at
  // 4091", which points to a missing tail rather than to damaged data.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at;
}

// A page TIFF turned into a real print file by libPlateprint, the file of
// the ticket.
PrintJobHandoff MakePrintFile(const std::string& folder, int widthPx, int heightPx,
                              CTicket_Print& ticket) {
  const std::string tiffPath = folder + "page.tif";
  TIFF* tiff = TIFFOpen(tiffPath.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, widthPx);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, heightPx);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // TIFFSetField takes variable arguments, so the float literal arrives as the double that libtiff
  // reads for a resolution. An integer literal here would be misread.
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1200.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1200.0f);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, heightPx);
  // One bit per pixel, rounded up to whole bytes: 2400 pixels need 300 bytes, and 2401 would need
  // 301.
  std::vector<unsigned char> row((widthPx + 7) / 8);
  for (int y = 0; y < heightPx; ++y) {
    // The value changes along the row and from row to row, so a lost, repeated or shifted part of
    // the image shows up in a comparison, and the fax compression cannot shrink the page to almost
    // nothing.
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  // Closing writes the remaining strip and the directory. It has to come before plateprint opens
  // the same path.
  TIFFClose(tiff);

  PrintJobHandoff handoff;
  ticket.printFile = wxString::FromUTF8(folder + "page.prt");
  // The size is passed in inches at the 1200 dpi set above: 2400 pixels are 2.0. The last two
  // arguments are filled by the call with the raster geometry that the handoff carries to the
  // thread.
  int result = plateprint(tiffPath.c_str(), (folder + "page.prt").c_str(), 0, 0,
                          widthPx / 1200.0f, heightPx / 1200.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          PLATEPRINT_MODEL_VARNIX_100, &handoff.rasterStart, &handoff.rowSize);
  // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
  // function that returns the handoff.
  EXPECT_EQ(result, PLATEPRINT_OK);
  return handoff;
}

// Each test runs a real CPrintThread whose events land in the sink and whose bus traffic lands in
// the emulated printer. The usual order is DataFile, then scripting the printer, then Start, then
// Finished, and the checks last, because events and frames are complete only when the end code has
// arrived.
class PrintThreadTest : public ::testing::Test, public DeviceThreadTest {
 protected:
  // The default argument keeps the fixture default-constructible, which TEST_F needs. Derived
  // fixtures pass their test mode bits here because the base takes them at construction.
  explicit PrintThreadTest(int testMode = 0) : DeviceThreadTest(testMode) {}
  // As the job's owner does: the thread is joined and freed before what it
  // posts to goes.
  ~PrintThreadTest() override {
    // The body of a derived destructor runs before members and bases are destroyed, so the ticket
    // and the sink, both handed to the thread as plain pointers, still exist while it winds down.
    // The pointer is null when a test failed before Start got its thread.
    if (thread) CJobThread::FreeStarted(thread, true);
  }
  // The printer belongs to the bus and is only borrowed here. The number 0x6104 is what the core
  // later reports as the printer model.
  void SetUp() override { printer = &bus->AddPrinter(0x6104, "VX100-0001"); }

  // A print file of that size as the ticket's file.
  PrintJobHandoff DataFile(size_t size, int rasterStart = 100, int rowSize = 60) {
    // Only the raster geometry is filled in; the target and the ticket are added by Start. The
    // geometry matters when a job is cancelled while printing, where it decides the place of the
    // cut.
    PrintJobHandoff handoff;
    ticket.printFile = wxString::FromUTF8(WriteDataFile(folder.File("job.prt"), size));
    handoff.rasterStart = rasterStart;
    handoff.rowSize = rowSize;
    return handoff;
  }

  // Starts a print thread for the handoff; the sink stands in for the frame.
  void Start(PrintJobHandoff handoff, bool cancelled = false) {
    if (thread) CJobThread::FreeStarted(thread, true);  // the previous job of the test
    // Cleared at once so that a failure further down does not leave the destructor with a thread
    // that is already freed.
    thread = nullptr;
    handoff.target = &sink;
    handoff.ticket = &ticket;
    auto* created = new CPrintThread;
    created->SetHandoff(handoff);
    // The link is fetched before the thread runs, so a test can cancel through it at any time
    // after Start.
    link = created->GetJobLink();
    // Aborting before Create and Run makes sure that the thread finds the request at its first
    // step instead of racing with it.
    if (cancelled) created->AbortJob();
    if (created->Create() != wxTHREAD_NO_ERROR) {
      // This thread was never started, so it is deleted directly instead of going through
      // FreeStarted.
      delete created;
      FAIL() << "no thread";
    }
    // Set before Run because frame hooks call thread->AbortJob() and can fire as soon as the
    // thread is running.
    thread = created;
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
  }
  // The thread posts its end code as the last thing it does.
  bool Finished(std::chrono::seconds timeout = std::chrono::seconds(60)) {
    // The predicate looks at the events collected so far, so an end code that came before this
    // call counts too. For a second job in the same test the sink has to be cleared first, or the
    // end of the previous job would satisfy it.
    return sink.WaitFor(
        [](const std::vector<ThreadEvent>& events) {
          for (const ThreadEvent& event : events)
            if (event.id == ID_PRINT_JOB_CONTROL && event.code == JOB_PRINT_THREAD_ENDED) return true;
          return false;
        },
        timeout);
  }
  std::vector<int> JobCodes() const { return sink.Codes(ID_PRINT_JOB_CONTROL); }
  int CountCode(int code) const {
    auto codes = JobCodes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  // Done, its progress reset and the thread's end, in this order, at the end.
  void ExpectDone() {
    auto codes = JobCodes();
    // Four is the start code plus the closing three. The assertion also guards front() and the
    // iterator arithmetic below; it leaves this helper only, not the calling test.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), JOB_PRINT_STARTED);
    EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()),
              (std::vector<int>{JOB_PRINT_DONE, JOB_PRINT_PROGRESS, JOB_PRINT_THREAD_ENDED}));
    EXPECT_EQ(CountCode(JOB_PRINT_DONE), 1);
    EXPECT_EQ(CountCode(JOB_PRINT_FAILED), 0);
  }
  void ExpectFailedThenEnded() {
    auto codes = JobCodes();
    // Three codes are enough here, because a job cancelled before it starts posts no start code.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()),
              (std::vector<int>{JOB_PRINT_FAILED, JOB_PRINT_PROGRESS, JOB_PRINT_THREAD_ENDED}));
    EXPECT_EQ(CountCode(JOB_PRINT_DONE), 0);
  }
  // The data frames' payloads as the device took them.
  Bytes Received() const { return printer->ReceivedData(); }

  EmulatedPrinter* printer = nullptr;
  CTicket_Print ticket;
  CPrintThread* thread = nullptr;
  std::shared_ptr<CJobLink> link;
};

// ---------------------------------------------------------------------------

TEST_F(PrintThreadTest, HappyPathDeliversThePrintFile) {
  // After the last data the device reports unprocessed data for two state polls, so the thread has
  // to keep asking before it may report the job as done.
  printer->SetUnprocessedPollsAfterData(2);
  PrintJobHandoff handoff = MakePrintFile(folder.Path() + "/", 2400, 400, ticket);
  const Bytes file = ReadFile(std::string(ticket.printFile.utf8_str()));
  // The file must span many blocks, otherwise the block loop and the progress codes would hardly
  // be exercised.
  ASSERT_GT(file.size(), 40000u);
  Start(handoff);
  ASSERT_TRUE(Finished());

  EXPECT_TRUE(SameBytes(Received(), file));
  ExpectDone();
  auto codes = JobCodes();
  int last = 1000;
  // Skips the start code and the closing three. What lies between are progress codes above 1000
  // that rise strictly, so the same value may not be posted twice, and the last one has to be
  // exactly 1100.
  for (size_t i = 1; i + 3 < codes.size(); ++i) {
    EXPECT_GT(codes[i], last) << "progress goes up";
    EXPECT_LE(codes[i], 1100);
    last = codes[i];
  }
  EXPECT_EQ(last, 1100);
  // The texts travel inside the events: one still queued when the
  // application quits is deleted with all it holds.
  for (const ThreadEvent& event : sink.Events()) {
    // Job codes carry the ticket so that the receiver can tell which job they belong to.
    if (event.id == ID_PRINT_JOB_CONTROL) EXPECT_EQ(event.clientData, &ticket);
    if (event.id == ID_PRINT_STATUS_OUT || event.id == ID_PRINT_LOG_OUT) EXPECT_EQ(event.clientData, nullptr);
  }

  EXPECT_TRUE(sink.HasText(ID_PRINT_PRINTER_ID, "Varnix 100 [S/N:VX100-0001]"));
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Printing file: <" + ticket.printFile + ">."));
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Printing done: <" + ticket.printFile + ">."));
  EXPECT_TRUE(sink.HasText(ID_PRINT_STATUS_OUT, "Printing file <" + GetShortJobName(ticket.printFile) + ">...."));
  EXPECT_EQ(sink.Texts(ID_PRINT_STATUS_OUT).back(), "Ready");
  EXPECT_EQ(core->GetPrinterModel_Safe(), 0x6104);
  EXPECT_EQ(core->GetPrinterSerial_Safe(), "VX100-0001");
  // Read right after the end code without joining the thread, so the flag has to be cleared before
  // that code is posted.
  EXPECT_FALSE(core->IsPrinting());

  // The conversation: buffer enquiry F1, state, then F4 before every block.
  auto frames = printer->Frames();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0].bytes, (Bytes{0x05, 0xF1}));
  EXPECT_EQ(frames[1].bytes, (Bytes{0x05, 0x01}));
  // Starting at 2 leaves out the opening enquiries checked above and keeps i - 1 valid. Frames
  // other than data are skipped since state polls may come at the end.
  for (size_t i = 2; i < frames.size(); ++i) {
    if (frames[i].kind != FrameKind::Data) continue;
    EXPECT_EQ(frames[i - 1].bytes, (Bytes{0x05, 0xF4}));
    EXPECT_LE(frames[i].bytes.size(), 4096u);
  }
  // One enquiry precedes the data. Three follow it: two answered with unprocessed data and a third
  // that finds the device finished.
  EXPECT_EQ(printer->CountCommands(FrameKind::Enquiry, 0x01), 1 + 3);  // two polls while printing
}

// A file that cannot be opened yields neither a start nor a failure code, and the printer is not
// spoken to at all. The end code still comes, so whoever waits for the thread is released.
TEST_F(PrintThreadTest, UnopenableFileEndsWithThreadEndOnly) {
  PrintJobHandoff handoff;
  ticket.printFile = wxString::FromUTF8(folder.File("missing.prt"));
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(JobCodes(), std::vector<int>{JOB_PRINT_THREAD_ENDED});
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Cannot open the file <" + ticket.printFile + ">!"));
  EXPECT_TRUE(printer->Frames().empty());
  EXPECT_FALSE(core->IsPrinting());
}

TEST_F(PrintThreadTest, JobCancelledBeforeItStartsLeavesTheFile) {
  PrintJobHandoff handoff = DataFile(5000);
  Start(handoff, /*cancelled=*/true);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(JobCodes(), (std::vector<int>{JOB_PRINT_FAILED, JOB_PRINT_PROGRESS, JOB_PRINT_THREAD_ENDED}));
  EXPECT_TRUE(sink.HasText(ID_PRINT_STATUS_OUT, "Ready"));
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Printing aborted: <" + ticket.printFile + ">.")) << "named, as every aborted job";
  // The file stays at its full length, unlike after an Abort answer to an alarm, where it is
  // deleted.
  EXPECT_EQ(ReadFile(folder.File("job.prt")).size(), 5000u);
  EXPECT_TRUE(printer->Frames().empty());
}

// ---------------------------------------------------------------------------
// Busy and refusing devices

TEST_F(PrintThreadTest, BusyBufferIsWaitedFor) {
  PrintJobHandoff handoff = DataFile(20000);
  // One script serves both kinds of buffer enquiry. Two BUSY and an ACK go to the opening F1, and
  // the three further BUSY meet the F4 before the first block. Once the script is used up the
  // device answers normally.
  printer->Script(Target::BufferEnquiry,
                  {Reaction::Answer(BUSY), Reaction::Answer(BUSY), Reaction::Answer(ACK),
                   Reaction::Answer(BUSY), Reaction::Answer(BUSY), Reaction::Answer(BUSY)});
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, FullBufferDrainsWhileTheThreadWaits) {
  PrintJobHandoff handoff = DataFile(60000);
  // Two blocks of 4091 bytes fit, a third would make 12273 and exceed 12000. The 60000 bytes need
  // fifteen blocks, so the thread has to wait for room again and again.
  printer->SetBuffer(12000, 1500);  // takes two frames, prints slowly
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
  int busy = 0;
  for (const RecordedFrame& frame : printer->Frames())
    if (frame.kind == FrameKind::Enquiry && frame.code == 0xF4 && frame.reply == BUSY) ++busy;
  // Shows that the buffer really was full several times; without this the test could pass with a
  // device that takes everything.
  EXPECT_GT(busy, 5);
}

TEST_F(PrintThreadTest, TryoutLimitReconnectsAndResumes) {
  PrintJobHandoff handoff = DataFile(20000);
  handoff.maxTryOuts = 6;
  // The device stays busy after the second block until it was reconnected.
  std::atomic<int> blocks{0};
  // The standing reaction holds until it is cleared, unlike a script that runs out. It starts with
  // the second data frame, so the job has to give up in the middle of the file after its limit of
  // six attempts.
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    if (frame.kind == FrameKind::Data && ++blocks == 2) printer->SetStanding(Target::BufferEnquiry, Reaction::Answer(BUSY));
  });
  Start(handoff);
  ASSERT_TRUE(sink.WaitForText(ID_PRINT_STATUS_OUT, "Waiting for a printer..."));
  // Cleared only after the thread has announced that it is waiting, so the limit was surely
  // reached before the device becomes ready again.
  printer->ClearStanding(Target::BufferEnquiry);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  EXPECT_TRUE(sink.HasText(ID_PRINT_PRINTER_ID, "Printer switched off or not connected."));
  EXPECT_GE(bus->ScanCount(), 2);
  ExpectDone();
}

TEST_F(PrintThreadTest, RefusedBufferEnquiriesAreRetriedThenStateIsAsked) {
  PrintJobHandoff handoff = DataFile(3000);
  std::vector<Reaction> refusals(11, Reaction::Answer(NAK));
  printer->Script(Target::BufferEnquiry, refusals);
  const auto started = std::chrono::steady_clock::now();
  Start(handoff);
  ASSERT_TRUE(Finished());
  // Eleven refusals must take at least a second in total, which shows that the thread pauses
  // between attempts rather than flooding the device.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  auto frames = printer->Frames();
  // Guards the fixed indexes up to 11 used below.
  ASSERT_GT(frames.size(), 12u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(frames[i].bytes, (Bytes{0x05, 0xF1})) << i;
  EXPECT_EQ(frames[11].bytes, (Bytes{0x05, 0x01}));  // the eleventh refusal moves on to the state
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, RefusedDataFrameIsSentAgain) {
  PrintJobHandoff handoff = DataFile(10000);
  // The second block is refused twice and goes out three times. The device must keep it once,
  // which the comparison with the file confirms.
  printer->Script(Target::Data, {Reaction::Answer(ACK), Reaction::Answer(NAK), Reaction::Answer(NAK)});
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
  // A refused block is followed by a state enquiry and goes out again.
  auto frames = printer->Frames();
  auto refused = std::find_if(frames.begin(), frames.end(),
                              [](const RecordedFrame& f) { return f.kind == FrameKind::Data && f.reply == NAK; });
  ASSERT_NE(refused, frames.end());
  EXPECT_EQ((refused + 1)->bytes, (Bytes{0x05, 0x01}));
  EXPECT_EQ((refused + 2)->bytes, (Bytes{0x05, 0xF4}));
  // The whole frame is compared, so the repeat has to carry the same bytes and not the next part
  // of the file.
  EXPECT_EQ((refused + 3)->bytes, refused->bytes);
}

TEST_F(PrintThreadTest, RefusedStateEnquiriesReconnect) {
  PrintJobHandoff handoff = DataFile(3000);
  // A reply that comes too late counts as a refusal. Eleven of them to the state enquiry make the
  // thread drop the connection and scan the bus a second time, whereas eleven refused buffer
  // enquiries keep it.
  std::vector<Reaction> refusals(11, Reaction::Of(Reaction::Late));  // the read fails: NAK
  printer->Script(Target::StateEnquiry, refusals);
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(sink.HasText(ID_PRINT_PRINTER_ID, "Printer switched off or not connected."));
  EXPECT_EQ(bus->ScanCount(), 2);
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, EndOfTransmissionFailsTheJob) {
  for (unsigned char reply : {EOT, BUSY}) {
    // Both passes share one sink. Without clearing it, Finished would return at once on the end
    // code of the first job, and the failure check would see codes of both.
    sink.Clear();
    PrintJobHandoff handoff = DataFile(10000);
    // The first block is accepted, so the failing reply hits a job in progress. BUSY is a normal
    // answer to a buffer enquiry but ends the job when it answers data.
    printer->Script(Target::Data, {Reaction::Answer(ACK), Reaction::Answer(reply)});
    Start(handoff);
    ASSERT_TRUE(Finished());
    ExpectFailedThenEnded();
  }
  // The sink was cleared before the second pass, so this text comes from the BUSY run.
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, ">Error - wrong code!"));
}

TEST_F(PrintThreadTest, ResetAfterRefusalsDoesNotReportDoneTwice) {
  PrintJobHandoff handoff = DataFile(20000);
  std::vector<Reaction> refusals(11, Reaction::Answer(NAK));
  std::atomic<int> blocks{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The refusals begin after the second of five blocks. They lead through a state enquiry while
    // data is still left to send, and a ready device must not be mistaken there for a finished
    // job.
    if (frame.kind == FrameKind::Data && ++blocks == 2) printer->Script(Target::BufferEnquiry, refusals);
  });
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
  // One scan means the connection was kept.
  EXPECT_EQ(bus->ScanCount(), 1);
}

// ---------------------------------------------------------------------------
// Lost replies and lost devices

TEST_F(PrintThreadTest, UndefinedReplyToDataResendsTheBlock) {
  PrintJobHandoff handoff = DataFile(20000);
  // The second block meets four different transfer failures in a row and gets through on the fifth
  // attempt. Comparing with the file catches a block that was lost as well as one that was taken
  // twice.
  printer->Script(Target::Data, {Reaction::Answer(ACK), Reaction::Of(Reaction::Late),
                                 Reaction::Of(Reaction::ZeroLength), Reaction::Of(Reaction::WriteFails),
                                 Reaction::Of(Reaction::ShortWrite)});
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, UndefinedRepliesReconnect) {
  PrintJobHandoff handoff = DataFile(10000);
  // Empty replies are no refusals: enough of them in a row lead to a new scan of the bus, and the
  // job then starts its conversation over.
  printer->Script(Target::BufferEnquiry, std::vector<Reaction>(12, Reaction::Of(Reaction::ZeroLength)));
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(bus->ScanCount(), 2);
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, UnplugMidJobWaitsAndResumesAfterReplug) {
  PrintJobHandoff handoff = DataFile(40000);
  std::atomic<int> blocks{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The printer goes away while the fifth block is being written.
    if (frame.kind == FrameKind::Data && frame.accepted && ++blocks == 4)
      printer->Script(Target::Data, {Reaction::Of(Reaction::Unplug)});
  });
  Start(handoff);
  ASSERT_TRUE(sink.WaitForText(ID_PRINT_PRINTER_ID, "Printer switched off or not connected."));
  // It keeps waiting every two seconds while the printer is away.
  ASSERT_TRUE(sink.WaitFor([](const std::vector<ThreadEvent>& events) {
    // Two such texts are needed to show that the thread keeps looking for a printer instead of
    // trying once.
    return std::count_if(events.begin(), events.end(), [](const ThreadEvent& e) {
             return e.id == ID_PRINT_STATUS_OUT && e.text == "Waiting for a printer...";
           }) >= 2;
  }));
  // Waiting for a printer still counts as printing, while the model falls back to 0 because no
  // device is connected.
  EXPECT_TRUE(core->IsPrinting());
  EXPECT_EQ(core->GetPrinterModel_Safe(), 0);
  printer->Replug();
  ASSERT_TRUE(Finished());
  // Four blocks, 16364 bytes, were taken before the unplugging. Resuming must neither send them
  // again nor skip the fifth, which was under way.
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
  EXPECT_EQ(sink.Texts(ID_PRINT_PRINTER_ID).back(), "Varnix 100 [S/N:VX100-0001]");
}

TEST_F(PrintThreadTest, JobWaitsForAPrinterThatIsNotThereYet) {
  // Unplugged before the start, so the job has to wait in its very first connection attempt.
  printer->Unplug();
  PrintJobHandoff handoff = DataFile(5000);
  Start(handoff);
  ASSERT_TRUE(sink.WaitForText(ID_PRINT_STATUS_OUT, "Waiting for a printer..."));
  printer->Replug();
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

// ---------------------------------------------------------------------------
// Alarms and the Retry/Abort question

TEST_F(PrintThreadTest, PaperJamAnsweredRetry) {
  printer->SetState(StateReply::WithAlarm(StateReply::PaperJam));
  // The answerer clears the alarm before it returns. Were the state left as it is, the retry would
  // meet the same jam and ask again, and the count of one below would fail.
  alerts->SetAnswerer([&](const varnix::AlertRequest& request) {
    EXPECT_EQ(request.header, "Printer Error");
    EXPECT_EQ(request.message, "Printer in the alarm state:\npaper JAM!\n");
    EXPECT_EQ(request.defaultTitle, "Retry");
    EXPECT_EQ(request.alternateTitle, "Abort");
    printer->SetState(StateReply());  // the user cleared the jam
    return ScriptedAlertService::Respond(varnix::eAlertDefault);
  });
  PrintJobHandoff handoff = DataFile(5000);
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(alerts->AskedCount(), 1u);
  EXPECT_EQ(printer->CountCommands(FrameKind::Remote, '2'), 1);
  auto frames = printer->Frames();
  auto paper = std::find_if(frames.begin(), frames.end(),
                            [](const RecordedFrame& f) { return f.kind == FrameKind::Remote; });
  ASSERT_NE(paper, frames.end());
  EXPECT_EQ(paper->parameters, (Bytes{0x02, 0xFF}));
  EXPECT_EQ((paper + 1)->bytes, (Bytes{0x05, 0xF1}));  // starts again at the first buffer enquiry
  EXPECT_TRUE(sink.HasText(ID_PRINT_STATUS_OUT, "Printer error..."));
  // The alarm is seen in the state enquiry before the first block, so starting again repeats no
  // data.
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, CoverOpenAnsweredAbort) {
  printer->SetState(StateReply::WithAlarm(StateReply::CoverOpened));
  alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  PrintJobHandoff handoff = DataFile(5000);
  Start(handoff);
  ASSERT_TRUE(Finished());
  ExpectFailedThenEnded();
  EXPECT_EQ(alerts->Asked()[0].message, "Printer in the alarm state:\ncover opened!\n");
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Printing aborted: <" + ticket.printFile + ">."));
  EXPECT_EQ(sink.Texts(ID_PRINT_STATUS_OUT).back(), "Ready");
  // An Abort answer removes the print file, in contrast to a cancel before the start.
  EXPECT_FALSE(wxFileExists(ticket.printFile));
  EXPECT_EQ(printer->CountCommands(FrameKind::Remote, '3'), 1);
  // The remote command counted above is the last thing sent to the device.
  EXPECT_EQ(printer->Frames().back().parameters, Bytes{0x01});
  EXPECT_TRUE(Received().empty());
}

TEST_F(PrintThreadTest, RibbonEndWhileTheDeviceFinishes) {
  PrintJobHandoff handoff = DataFile(9000);
  std::atomic<int> blocks{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The 9000 bytes make three blocks, so the alarm appears after the last one, when the thread
    // is only polling for completion.
    if (frame.kind == FrameKind::Data && ++blocks == 3)
      printer->SetState(StateReply::WithAlarm(StateReply::RibbonEnd).SetRibbonDetail(0x01));
  });
  // The first Retry leaves the alarm standing, so the question has to come again. The answerer
  // handles that second one and clears the state, hence at least two questions.
  alerts->Script({ScriptedAlertService::Respond(varnix::eAlertDefault)});
  alerts->SetAnswerer([&](const varnix::AlertRequest&) {
    printer->SetState(StateReply());
    return ScriptedAlertService::Respond(varnix::eAlertDefault);
  });
  Start(handoff);
  ASSERT_TRUE(Finished());
  ASSERT_GE(alerts->AskedCount(), 2u);
  EXPECT_EQ(alerts->Asked()[0].message,
            "Printer in the alarm state:\nribbon end!\nCassette holder No.1 (Front side)!\n");
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  ExpectDone();
}

TEST_F(PrintThreadTest, AlarmAfterRefusedBlockAnsweredAbort) {
  PrintJobHandoff handoff = DataFile(9000);
  printer->Script(Target::Data, {Reaction::Answer(ACK), Reaction::Answer(NAK)});
  std::atomic<int> blocks{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The hook sees refused frames too, so the second frame is the one answered with NAK. The
    // state enquiry that follows a refusal then finds the alarm.
    if (frame.kind == FrameKind::Data && ++blocks == 2)
      printer->SetState(StateReply::WithAlarm(StateReply::RibbonBreak).SetRearHolderDetail(0x04));
  });
  alerts->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(alerts->Asked()[0].message,
            "Printer in the alarm state:\nribbon break!\nCassette holder No.3 (Rear side)!\n");
  ExpectFailedThenEnded();
  // Exactly the first block: the refused one does not count as received, and after the abort
  // nothing more is sent.
  EXPECT_EQ(Received().size(), 4091u);
}

TEST_F(PrintThreadTest, StoppingTheThreadEndsAnUnansweredQuestion) {
  printer->SetState(StateReply::WithAlarm(StateReply::PaperJam));
  // No answer ever comes, so the thread can leave the question only through the cancel below.
  alerts->Script({ScriptedAlertService::Never()});
  PrintJobHandoff handoff = DataFile(5000);
  Start(handoff);
  // Cancelling earlier could end the job before the alarm was handled and would test a different
  // path.
  ASSERT_TRUE(sink.WaitForText(ID_PRINT_STATUS_OUT, "Printer error..."));
  // Shut-down cancels the running ticket and waits for its thread.
  link->Cancel();
  ASSERT_TRUE(Finished(std::chrono::seconds(10)));
  ExpectFailedThenEnded();
  // The device gets the same command as after an Abort answer.
  EXPECT_EQ(printer->CountCommands(FrameKind::Remote, '3'), 1);
}

// ---------------------------------------------------------------------------
// Cancel while printing: the cut at a raster-row boundary

struct CutCase {
  // Becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
  // underscores and needs each name to be unique.
  const char* name;
  int rasterStart;
  int rowSize;
  size_t cutAt;  // where the end mark goes, after the first block was sent
};

// GoogleTest finds this overload by argument type and shows the name instead of dumping the bytes
// of the struct.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class PrintCutTest : public PrintThreadTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(PrintCutTest, CancelCutsAtTheNextRowBoundary) {
  const CutCase& c = GetParam();
  PrintJobHandoff handoff = DataFile(30000, c.rasterStart, c.rowSize);
  const Bytes original = ReadFile(folder.File("job.prt"));
  std::atomic<int> blocks{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The cancel arrives with the first block, so 4091 bytes are already on their way and the cut
    // cannot lie before them.
    if (frame.kind == FrameKind::Data && ++blocks == 1) thread->AbortJob();
  });
  Start(handoff);
  ASSERT_TRUE(Finished());

  // The file keeps its bytes up to the cut and gains a two byte end mark. In the first case that
  // is 4120 + 2 = 4122 bytes, of which 31 remain to be sent after the first block.
  Bytes expected(original.begin(), original.begin() + c.cutAt);
  expected.push_back(0x1B);
  expected.push_back(0x65);
  EXPECT_TRUE(SameBytes(ReadFile(folder.File("job.prt")), expected));
  // The device gets the same bytes as the shortened file, so it ends on a complete row followed by
  // the end mark.
  EXPECT_TRUE(SameBytes(Received(), expected));
  // A job cut short still finishes as done, not as failed; just the log line tells that it was
  // aborted.
  ExpectDone();
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "Printing aborted: <" + ticket.printFile + ">."));
}

// The cut is the sent position 4091 moved up to the next row start. With rows of 100 from 91 it
// already lies on one: 91 + 40 * 100. A raster start behind the position is itself the cut. Row
// sizes of zero or less allow no rounding, so the position is used as it is.
INSTANTIATE_TEST_SUITE_P(
    Cuts, PrintCutTest,
    ::testing::Values(CutCase{"RowBoundaryAfterPosition", 100, 60, 4120},  // 100 + ceil(3991/60)*60
                      CutCase{"PositionOnABoundary", 91, 100, 4091},
                      CutCase{"BeforeTheRasterStart", 10000, 60, 10000},
                      CutCase{"NoRowSize", 100, 0, 4091},
                      CutCase{"NegativeRowSize", 100, -5, 4091}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST_F(PrintThreadTest, CancelAfterEverythingWasSentChangesNothing) {
  PrintJobHandoff handoff = DataFile(6000);
  const Bytes original = ReadFile(folder.File("job.prt"));
  printer->SetUnprocessedPollsAfterData(2);
  std::atomic<int> states{0};
  printer->SetFrameHook([&](const RecordedFrame& frame) {
    // The first state enquiry comes before the data, the second after both blocks are out. Two
    // polls with unprocessed data keep the thread busy at that moment, so the cancel reaches a
    // running job with nothing left to cut.
    if (frame.kind == FrameKind::Enquiry && frame.code == 0x01 && ++states == 2) thread->AbortJob();
  });
  Start(handoff);
  ASSERT_TRUE(Finished());
  EXPECT_TRUE(SameBytes(ReadFile(folder.File("job.prt")), original));
  EXPECT_TRUE(SameBytes(Received(), original));
  ExpectDone();
}

// ---------------------------------------------------------------------------
// Traces of the test mode

class PrintThreadTraceTest : public PrintThreadTest {
 protected:
  PrintThreadTraceTest() : PrintThreadTest(0x04 | 0x400) {}
};

TEST_F(PrintThreadTraceTest, TestModeTracesCommandsAndReplies) {
  PrintJobHandoff handoff = DataFile(3000);
  // A busy reply and then a refusal to the first enquiry bring both trace lines into one short
  // job.
  printer->Script(Target::BufferEnquiry, {Reaction::Answer(BUSY), Reaction::Answer(NAK)});
  Start(handoff);
  ASSERT_TRUE(Finished());
  ExpectDone();
  std::string log = DebugLog();
  EXPECT_NE(log.find("USB Print Constructor: #1 **********************\n"), std::string::npos);
  EXPECT_NE(log.find("Print command #1; Action: #1 = eTestPrinterBuffer1\n!"), std::string::npos);
  EXPECT_NE(log.find("Action result = BUSY\n!"), std::string::npos);
  // These two lines carry no line end: the next trace follows on the same line.
  EXPECT_NE(log.find(">#0 Buffer capacity is less than requested.Print command #2;"), std::string::npos)
      << log;
  // The code is printed in decimal: 21 is 0x15, the NAK scripted as the second reply.
  EXPECT_NE(log.find("TestPrinterBuffer Phase 1 return Code: 21; Counter: 1NAK Tryouts Counter: 1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("eTestPrinterState3 = READY!!!\n"), std::string::npos);
  EXPECT_NE(log.find("= EXIT\n!"), std::string::npos);
  // The length is traced low byte first: 3000 bytes are 0x0BB8, shown as B8h and then 0Bh.
  EXPECT_NE(log.find("=DATA COMMAND=[02h][01h][B8h:0Bh]"), std::string::npos);  // USB trace level 1
  EXPECT_TRUE(sink.HasText(ID_PRINT_LOG_OUT, "End of file!"));
}

TEST_F(PrintThreadTraceTest, AFailingPaperCommandIsCaughtAndTheJobGoesOn) {
  printer->SetState(StateReply::WithAlarm(StateReply::PaperJam));
  printer->SetFrameHook([](const RecordedFrame& frame) {
    // The exception leaves the transfer in the middle of the paper command sent after the Retry
    // answer. It has to be caught inside the thread, and the job must go on as if the command had
    // worked.
    if (frame.kind == FrameKind::Remote && frame.code == '2') throw std::runtime_error("transfer broke down");
  });
  alerts->SetAnswerer([&](const varnix::AlertRequest&) {
    printer->SetState(StateReply());
    return ScriptedAlertService::Respond(varnix::eAlertDefault);
  });
  PrintJobHandoff handoff = DataFile(3000);
  Start(handoff);
  ASSERT_TRUE(Finished());
  ExpectDone();
  EXPECT_TRUE(SameBytes(Received(), ReadFile(folder.File("job.prt"))));
  EXPECT_NE(DebugLog().find("Catch in paper out (jam)\n!Paper out (jam error)\n!"), std::string::npos)
      << DebugLog();
}

}  // namespace
