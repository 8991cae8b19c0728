// The device link against the emulated printer: frames on the wire, the
// replies, finding and claiming the printer, and failures of every kind.
#include "CvUSB.h"
#include "DeviceEmulator.h"
#include "LibUsbTransport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace varnix::emulator;
using Bytes = std::vector<unsigned char>;

namespace {

// Reads the whole file from its start, whatever was written or read before. The flush pushes out
// buffered text first, and the file position ends up at the end of the file again.
std::string ReadAll(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// compare() looks at no more than prefix.size() characters, so a text shorter than the prefix
// simply compares unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Fixture with an emulated bus, a temporary trace file and a link that starts out null. Tests put
// their devices on the bus before Connect(), or make the link themselves when they want it
// unconnected or expect the search to fail.
class DeviceLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = std::make_shared<EmulatedBus>();
    log = std::tmpfile();
    ASSERT_NE(log, nullptr);
  }
  void TearDown() override {
    // The link holds the log's FILE pointer, so it is released and destroyed before the file is
    // closed. Tests that use only a link of their own leave usb null.
    if (usb) usb->DeinitPrinter(true);
    usb.reset();
    std::fclose(log);
  }
  // A link connected to the first printer of the bus.
  void Connect() {
    // On a second call the new link is built before the old one is destroyed, because the
    // assignment comes last.
    usb = std::make_unique<CvUSB>(log, bus);
    // A failed ASSERT leaves only this helper, not the test that called it, which would go on with
    // an unconnected link.
    ASSERT_GE(usb->InitPrinter(&model, serial), 0);
  }
  // Returns a copy of the newest frame. With no frames it is empty, so a comparison fails cleanly
  // instead of reading back() of an empty list.
  Bytes LastFrame(EmulatedPrinter& printer) {
    auto frames = printer.Frames();
    return frames.empty() ? Bytes{} : frames.back().bytes;
  }

  std::shared_ptr<EmulatedBus> bus;
  FILE* log = nullptr;
  std::unique_ptr<CvUSB> usb;
  int model = 0;
  char serial[CvUSB::kSerialBufferSize] = {};
};

// ---------------------------------------------------------------------------
// Frames on the wire

TEST_F(DeviceLinkTest, RemoteCommandsAreFramedWithTheirSubCommand) {
  // Remote frames carry a two-byte length, low byte first, that counts what lies between it and
  // the end byte 17h. PaperControl(2, 0xFF) sends 40 52 43 4C 32 02 FF, seven bytes, hence 07 00
  // and 12 bytes in all. An enquiry is just two bytes, with neither length nor end byte.
  auto& printer = bus->AddPrinter();
  Connect();
  struct Case {
    std::function<int()> send;
    Bytes frame;
  } cases[] = {
      {[&] { return usb->RemoteCommand_HWReset(7); },
       {0x02, 0x02, 0x06, 0x00, 0x40, 0x52, 0x43, 0x4C, 0x40, 0x07, 0x17}},
      {[&] { return usb->RemoteCommand_StateControl(1); },
       {0x02, 0x02, 0x06, 0x00, 0x40, 0x52, 0x43, 0x4C, 0x31, 0x01, 0x17}},
      {[&] { return usb->RemoteCommand_PaperControl(2, 0xFF); },
       {0x02, 0x02, 0x07, 0x00, 0x40, 0x52, 0x43, 0x4C, 0x32, 0x02, 0xFF, 0x17}},
      {[&] { return usb->RemoteCommand_JobControl(1); },
       {0x02, 0x02, 0x06, 0x00, 0x40, 0x52, 0x43, 0x4C, 0x33, 0x01, 0x17}},
      {[&] { return usb->RemoteCommand_CassetteHolderControl(3); },
       {0x02, 0x02, 0x06, 0x00, 0x40, 0x52, 0x43, 0x4C, 0x34, 0x03, 0x17}},
      {[&] { return usb->EnquiryCommand_TestPrinterBuffer(0xF4); }, {0x05, 0xF4}},
  };
  // Each frame is checked right after its command, since LastFrame() sees only the newest one.
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(), eReplyACK);
    EXPECT_EQ(LastFrame(printer), c.frame);
  }
  // The emulator sorts each frame by its own reading of the format, so this checks the framing
  // independently of the byte tables above.
  for (const RecordedFrame& frame : printer.Frames()) EXPECT_NE(frame.kind, FrameKind::Malformed);
}

TEST_F(DeviceLinkTest, DataFrameCarriesLengthDataAndEndByte) {
  auto& printer = bus->AddPrinter();
  Connect();
  // 4091 data bytes plus two leading bytes, two length bytes and the end byte make 4096. The
  // length 4091 is 0FFBh, sent as FB 0F. The i * 7 pattern changes from byte to byte, so shifted
  // or dropped data would show up in the comparison with ReceivedData().
  Bytes data(4091);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(usb->DataCommand_PrintData(data.data(), 4091), eReplyACK);
  Bytes frame = LastFrame(printer);
  ASSERT_EQ(frame.size(), 4096u);
  EXPECT_EQ(frame[0], 0x02);
  EXPECT_EQ(frame[1], 0x01);
  EXPECT_EQ(frame[2], 0xFB);
  EXPECT_EQ(frame[3], 0x0F);
  EXPECT_EQ(frame.back(), 0x17);
  EXPECT_EQ(printer.ReceivedData(), data);
}

TEST_F(DeviceLinkTest, DataFrameLimitIsEnforced) {
  auto& printer = bus->AddPrinter();
  Connect();
  // The largest payload is 8187 bytes: with 5 bytes of framing it fills 8192. The array is one
  // byte longer, so even the refused length of 8188 lies within the caller's memory.
  Bytes data(8188, 0x55);
  EXPECT_EQ(usb->DataCommand_PrintData(data.data(), 8187), eReplyACK);
  EXPECT_EQ(LastFrame(printer).size(), 8192u);
  // One byte more would not fit the frame: refused without a transfer.
  EXPECT_EQ(usb->DataCommand_PrintData(data.data(), 8188), eReplyNone);
  EXPECT_EQ(usb->DataCommand_PrintData(data.data(), -1), eReplyNone);
  // Only the 8187-byte call may have reached the printer; the two refused ones must leave no data
  // frame behind.
  EXPECT_EQ(printer.CountFrames(FrameKind::Data), 1);
}

TEST_F(DeviceLinkTest, EveryReplyByteIsPassedOn) {
  auto& printer = bus->AddPrinter();
  Connect();
  Bytes data(10, 1);
  // The last value is not one of the named replies. The link must hand it on unchanged rather than
  // map it to a failure, for enquiry, data and remote commands alike.
  for (unsigned char code : {ACK, NAK, BUSY, EOT, static_cast<unsigned char>(0x42)}) {
    printer.Script(Target::BufferEnquiry, {Reaction::Answer(code)});
    printer.Script(Target::Data, {Reaction::Answer(code)});
    printer.Script(Target::Remote, {Reaction::Answer(code)});
    EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF1), code);
    EXPECT_EQ(usb->DataCommand_PrintData(data.data(), 10), code);
    EXPECT_EQ(usb->RemoteCommand_JobControl(1), code);
  }
}

TEST_F(DeviceLinkTest, FailedTransfersGiveNoReply) {
  auto& printer = bus->AddPrinter();
  Connect();
  Bytes data(100, 9);
  // Three ways for a transfer to go wrong: the write fails, the write is cut short, or the answer
  // comes too late. The caller cannot tell them apart, as each gives eReplyNone.
  const Reaction failures[] = {Reaction::Of(Reaction::WriteFails), Reaction::Of(Reaction::ShortWrite),
                               Reaction::Of(Reaction::Late)};
  for (const Reaction& failure : failures) {
    // Three copies, one for each of the three commands below.
    printer.Script(Target::AnyFrame, {failure, failure, failure});
    EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF4), eReplyNone) << failure.kind;
    EXPECT_EQ(usb->DataCommand_PrintData(data.data(), 100), eReplyNone) << failure.kind;
    EXPECT_EQ(usb->RemoteCommand_PaperControl(2, 0xFF), eReplyNone) << failure.kind;
  }
  // A zero-length answer leaves the zero of the reply buffer.
  printer.Script(Target::AnyFrame, {Reaction::Of(Reaction::ZeroLength)});
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF4), eReplyNone);
  // The printer took over no print data from any of the failed attempts, the one with the late
  // answer included.
  EXPECT_TRUE(printer.ReceivedData().empty());
}

// The link is made but InitPrinter is never called. A printer is on the bus all the same, so the
// zero frames below come from the unopened link and not from an empty bus.
TEST_F(DeviceLinkTest, CommandsWithoutOpenDeviceSendNothing) {
  bus->AddPrinter();
  usb = std::make_unique<CvUSB>(log, bus);
  usb->SetDebugMode(1);
  unsigned char data[4] = {1, 2, 3, 4};
  TVPrinterState state{};
  unsigned char info[8];
  EXPECT_EQ(usb->RemoteCommand_JobControl(1), 0);
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF1), 0);
  EXPECT_EQ(usb->DataCommand_PrintData(data, 4), 0);
  EXPECT_EQ(usb->EnquiryCommand_GetPrinterState(&state), 0);
  EXPECT_EQ(usb->EnquiryCommand_GetInfo(0x10, info, sizeof info), 0);
  // The odd one out: resetting an endpoint without a device reports -1, while the commands above
  // return 0.
  EXPECT_EQ(usb->ResetEndPoint(0), -1);
  EXPECT_EQ(bus->Printer().Frames().size(), 0u);
  std::string trace = ReadAll(log);
  // The result line follows the command's name directly, with no command or write line between
  // them, so the link gave up before any transfer.
  EXPECT_TRUE(StartsWith(trace, "RemoteCommand_JobControl.\n=Return result=00h\nEnquiry"))
      << trace;
}

TEST_F(DeviceLinkTest, UnpluggedDeviceFailsEveryCommand) {
  auto& printer = bus->AddPrinter();
  Connect();
  printer.Unplug();
  TVPrinterState state{};
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF4), eReplyNone);
  // The state enquiry hands back the negative error of the failed write, whereas the buffer test
  // turns the same failure into eReplyNone.
  EXPECT_LT(usb->EnquiryCommand_GetPrinterState(&state), 0);
  // After a replug the old connection stays dead; a new one works.
  printer.Replug();
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF4), eReplyNone);
  // Connect() builds its new link while the old one still exists, so the old one has to let go of
  // the device first.
  usb->DeinitPrinter(true);
  Connect();
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF4), eReplyACK);
}

TEST_F(DeviceLinkTest, TraceShowsFramesAndTransfers) {
  bus->AddPrinter();
  Connect();
  usb->SetDebugMode(2);
  // The trace must show a write of 12 bytes, 7 of content and 5 of framing, then a read of one
  // byte, 06h, which is also the result.
  usb->RemoteCommand_PaperControl(2, 0xFF);
  bus->Printer().Script(Target::BufferEnquiry, {Reaction::Of(Reaction::WriteFails)});
  usb->EnquiryCommand_TestPrinterBuffer(0xF4);
  // Three data bytes make a frame of 8 bytes, as the write result shows. The trace prints 12, so
  // four zeros follow the end byte 17h.
  unsigned char data[3] = {0xAA, 0xBB, 0xCC};
  usb->DataCommand_PrintData(data, 3);
  std::string trace = ReadAll(log);
  EXPECT_NE(trace.find("RemoteCommand_PaperControl.\n"
                       "=COMMAND=[02h][02h][07h:00h][40h:52h:43h:4Ch:32h:02h:FFh][17h]\n"
                       "=WRITE result=12\n=READ result=1\n=BUFFER[0]=06h\n=Return result=06h\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("EnquiryCommand_TestPrinterBuffer.\n=Command=05h:F4h\n=WRITE result=-1\n"
                       "Error text=Input/Output Error\n"),
            std::string::npos)
      << trace;
  // The first 12 bytes of the frame; a short frame shows the zeros after it.
  EXPECT_NE(trace.find("DataCommand_PrintData.\n"
                       "=DATA COMMAND=[02h][01h][03h:00h][AAh:BBh:CCh:17h:00h:00h:00h:00h...\n"
                       "=WRITE result=8\n"),
            std::string::npos)
      << trace;
}

// ---------------------------------------------------------------------------
// Finding the printer

TEST_F(DeviceLinkTest, NoPrinterOnTheBus) {
  bus->AddForeignDevice(0x046D, 0xC077);
  bus->AddForeignDevice(0x3F21, 0x1234);  // our vendor, not a printer of the family
  usb = std::make_unique<CvUSB>(log, bus);
  EXPECT_EQ(usb->InitPrinter(&model, serial), -1);
  EXPECT_FALSE(usb->IsFound());
  EXPECT_FALSE(usb->IsOk());
  // Nothing was opened, so there is nothing to release and the result is -1; after a successful
  // connect it is 0.
  EXPECT_EQ(usb->DeinitPrinter(true), -1);
}

TEST_F(DeviceLinkTest, FirstUsablePrinterInBusOrderIsTaken) {
  // The foreign device takes index 0 on the bus, so the two printers are Printer(1) and Printer(2)
  // below.
  bus->AddForeignDevice(0x046D, 0xC077);
  bus->AddPrinter(0x5103, "VX200-7");
  bus->AddPrinter(0x6108, "VX100I-9");
  Connect();
  EXPECT_EQ(model, 0x5103);
  EXPECT_STREQ(serial, "VX200-7");
  EXPECT_TRUE(usb->IsOk());
  // One enquiry shows which printer the link really talks to. The count of exactly 1 also shows
  // that InitPrinter itself sent no frame.
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF1), eReplyACK);
  EXPECT_EQ(bus->Printer(1).Frames().size(), 1u);
  EXPECT_EQ(bus->Printer(2).Frames().size(), 0u);
}

// A printer with an empty serial number or one that cannot be opened does not end the search; the
// next is tried. Failures later in the set-up do end it, as SetUpFailureEndsTheSearch shows.
TEST_F(DeviceLinkTest, PrintersThatCannotBeUsedArePassedOver) {
  bus->AddPrinter(0x6104, "");  // no serial-number string
  bus->AddPrinter(0x6107, "LOCKED").SetSetupFailure(SetupFailure::Open);
  bus->AddPrinter(0x6109, "VX100I-3");
  Connect();
  EXPECT_EQ(model, 0x6109);
  EXPECT_STREQ(serial, "VX100I-3");
}

// Once a printer has been opened, a failure to read its serial number, set the configuration,
// claim the interface or choose the alternate setting makes InitPrinter fail, even though a
// working printer comes next on the bus. The expected texts stop at "Opn time" because the time
// after it varies.
TEST_F(DeviceLinkTest, SetUpFailureEndsTheSearch) {
  struct Case {
    SetupFailure failure;
    const char* trace;  // the end of the search in the trace
  } cases[] = {
      // The serial-number line comes before the failure shows.
      {SetupFailure::Serial, "Serial Number: \n[Error 4 Opn time\t"},
      {SetupFailure::Configuration,
       "Serial Number: BROKEN\nSet configutation result=-1\nError text=Input/Output Error\n"
       "[Error 0 Opn time\t"},
      {SetupFailure::Claim,
       "Set configutation result=0\nClaim interface result=-6\nError text=Resource busy\n"
       "[Error 1 Opn time\t"},
      {SetupFailure::AltSetting,
       "Claim interface result=0\nSet altinterface result=-1\nError text=Input/Output Error\n"
       "[Error 2 Opn time\t"},
  };
  for (const Case& c : cases) {
    // Each case gets its own bus, link and trace, so neither the scripted failure nor the text of
    // one case can leak into the next.
    auto localBus = std::make_shared<EmulatedBus>();
    localBus->AddPrinter(0x6104, "BROKEN").SetSetupFailure(c.failure);
    localBus->AddPrinter(0x6104, "GOOD");
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    {
      // The link traces its end too: it goes before the trace file closes.
      CvUSB link(trace, localBus);
      link.SetDebugMode(2);
      EXPECT_LT(link.InitPrinter(&model, serial), 0) << c.trace;
      EXPECT_FALSE(link.IsFound());
      EXPECT_EQ(link.EnquiryCommand_TestPrinterBuffer(0xF1), 0);
      // Printer(1) is the working one. It must stay untouched, both by the search and by the
      // enquiry sent after it.
      EXPECT_EQ(localBus->Printer(1).Frames().size(), 0u);
    }
    const std::string text = ReadAll(trace);
    std::fclose(trace);
    EXPECT_NE(text.find(c.trace), std::string::npos) << text;
    EXPECT_EQ(text.find("InitPrinter - succeed."), std::string::npos) << text;
  }
}

// One link searches twice, first on an empty bus and then with a printer, so a failed search must
// not keep a later one from succeeding. The measured times differ from run to run; the checks
// therefore pick out the fixed text around them.
TEST_F(DeviceLinkTest, InitPrinterTrace) {
  usb = std::make_unique<CvUSB>(log, bus);
  usb->SetDebugMode(1);
  EXPECT_EQ(usb->InitPrinter(&model, serial), -1);
  bus->AddPrinter(0x6104, "VX100-5");
  EXPECT_EQ(usb->InitPrinter(&model, serial), 0);
  const std::string trace = ReadAll(log);
  EXPECT_TRUE(StartsWith(trace, "InitPrinter: Find buses - done, [Bus time\t")) << trace;
  EXPECT_NE(trace.find(" sec]\nFind devices - done.\n[Dev time\t"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" sec, result = -1]\nInitPrinter: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("[Error 5 Opn time\t"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Serial Number: VX100-5\nInitPrinter - succeed.\n[Opn time\t"),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.substr(trace.size() - 7), " sec]\n\n") << trace;
}

TEST_F(DeviceLinkTest, DeinitReleasesTheDevice) {
  bus->AddPrinter();
  Connect();
  // TearDown() calls DeinitPrinter again on this link, so a repeated release has to be harmless.
  EXPECT_EQ(usb->DeinitPrinter(true), 0);
  EXPECT_FALSE(usb->IsFound());
  EXPECT_EQ(usb->EnquiryCommand_TestPrinterBuffer(0xF1), 0);
}

TEST_F(DeviceLinkTest, PrintTestListsTheBus) {
  bus->AddPrinter(0x6104, "VX100-1");
  usb = std::make_unique<CvUSB>(log, bus);
  // PrintTest writes to two places: the vendor and product ids go to standard output, the full
  // descriptors to the log. It needs no InitPrinter before it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(usb->PrintTest(1), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "3f21:6104\n");
  std::string trace = ReadAll(log);
  EXPECT_NE(trace.find("Dev #1: Tarnwell - Varnix\n  - Serial Number: VX100-1\n"), std::string::npos);
  EXPECT_NE(trace.find("      bEndpointAddress: 82h\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Enquiries with longer replies

TEST_F(DeviceLinkTest, StateEnquiryDecodesTheReply) {
  auto& printer = bus->AddPrinter();
  StateReply state;
  // Values chosen to be recognisable further on: ribbon kind 42 appears as 2Ah in the dump, the
  // step count 50h as 80 in the record, and ribbon detail 5 as the bits 0 0 0 0 0 1 0 1 in the
  // trace.
  state.SetSelection(true).SetSlot(0, false, 42, 0x50);
  state.SetAlarm(StateReply::RibbonEnd, true).SetRibbonDetail(5);
  printer.SetState(state);
  Connect();
  usb->SetDebugMode(2);
  TVPrinterState record{};
  // The enquiry prints its raw dump to standard output while the decoded fields go to the log, so
  // both have to be collected.
  testing::internal::CaptureStdout();
  EXPECT_EQ(usb->EnquiryCommand_GetPrinterState(&record), eReplyACK);
  std::string dump = testing::internal::GetCapturedStdout();
  const std::string trace = ReadAll(log);
  EXPECT_NE(trace.find("=Command=05h:01h\n=WRITE result=2\n=READ result=45\n"
                       "Selection State=1\nDiselect Type=0\nASF Level=0\nOperation Phase=0\n"
                       "Data Processing Type=0\nUnprocessing Data State=0\n"
                       "Cover opened=0 [0 0 0 0 0 0 0 0]\nMotor=0 [0 0 0 0 0 0 0 0]\n"
                       "End of Paper=0 [0 0 0 0 0 0 0 0]\nPaper JAM=0 [0 0 0 0 0 0 0 0]\n"
                       "Ribbon End=1 [0 0 0 0 0 1 0 1]\nRibbon Cassete=0 [0 0 0 0 0 0 0 0]\n"
                       "Ribbon Break=0 [0 0 0 0 0 0 0 0]\nNo Paper=0\nError thermistor=0\n"
                       "Error EEPROM Longevity=0\n=Return result=06h\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(LastFrame(printer), (Bytes{0x05, 0x01}));
  EXPECT_EQ(record.SelectionState, 1);
  EXPECT_EQ(record.RibbonEndAlarm, 1);
  EXPECT_EQ(record.RibbonEndDetail, 5);
  // The count 80 travels as the bytes 50 00, low byte first. The record holds the number, while
  // the dump below prints the same two bytes in the order they came, as 5000h.
  EXPECT_EQ(record.RibbonStepCount[0], 80);
  // The raw dump shows the step count high byte first.
  EXPECT_TRUE(StartsWith(
      dump, "1 ==========\nRibbon End=0\nRibbon Kind=2Ah\nRibbon RR Sensor detect step count=5000h\n"))
      << dump;
}

TEST_F(DeviceLinkTest, StateEnquiryWithoutUsableAnswer) {
  auto& printer = bus->AddPrinter();
  // The printer does report a paper jam. A record whose PaperJam stays 0 therefore shows that the
  // unusable reply was not decoded into it.
  printer.SetState(StateReply::WithAlarm(StateReply::PaperJam));
  Connect();
  // Only keeps the raw dumps out of the test output; the captured text is dropped at the end.
  testing::internal::CaptureStdout();
  struct Case {
    Reaction reaction;
    int result;
  } cases[] = {
      {Reaction::Of(Reaction::ZeroLength), eReplyBUSY},  // the 0xFF fill stays
      {Reaction::Answer(0x02), eReplyBUSY},              // a cut-off reply
      {Reaction::Of(Reaction::Late), eReplyNAK},         // the read failed
  };
  // The record is fresh for each case, so its zeros cannot be left over from an earlier one.
  for (const Case& c : cases) {
    printer.Script(Target::StateEnquiry, {c.reaction});
    TVPrinterState record{};
    EXPECT_EQ(usb->EnquiryCommand_GetPrinterState(&record), c.result);
    EXPECT_EQ(record.SelectionState, 0);
    EXPECT_EQ(record.PaperJam, 0);
  }
  // When the enquiry itself does not get out, the results differ again: a failed write gives a
  // negative value, a short write gives 0.
  printer.Script(Target::StateEnquiry, {Reaction::Of(Reaction::WriteFails)});
  TVPrinterState record{};
  EXPECT_LT(usb->EnquiryCommand_GetPrinterState(&record), 0);
  printer.Script(Target::StateEnquiry, {Reaction::Of(Reaction::ShortWrite)});
  EXPECT_EQ(usb->EnquiryCommand_GetPrinterState(&record), 0);
  testing::internal::GetCapturedStdout();
}

TEST_F(DeviceLinkTest, InfoEnquiryStaysInsideItsBuffer) {
  auto& printer = bus->AddPrinter();
  // Longer than the link's own reply buffer, so both limits can be tested: the caller's size and
  // kReplyBufferSize. Byte i is i + 30h, cut to eight bits, which makes the first byte 30h.
  Bytes reply(20000);
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<unsigned char>(i + 0x30);
  printer.SetInfoReply(reply);
  Connect();
  unsigned char small[10];
  // The result is the first byte of the reply, 30h. Only the ten bytes the caller has room for may
  // be copied.
  EXPECT_EQ(usb->EnquiryCommand_GetInfo(0x10, small, sizeof small), 0x30);
  EXPECT_EQ(Bytes(small, small + 10), Bytes(reply.begin(), reply.begin() + 10));
  EXPECT_EQ(LastFrame(printer), (Bytes{0x05, 0x10}));

  // The EEh fill marks bytes that were not written. The caller offers 20000 bytes, but no read may
  // ask for more than kReplyBufferSize, so the fill must survive from that index on.
  Bytes large(20000, 0xEE);
  usb->EnquiryCommand_GetInfo(0x10, large.data(), static_cast<int>(large.size()));
  EXPECT_LE(printer.LargestReadRequest(), CvUSB::kReplyBufferSize);
  EXPECT_EQ(large[0], 0x30);
  EXPECT_EQ(large[CvUSB::kReplyBufferSize - 8], reply[CvUSB::kReplyBufferSize - 8]);
  EXPECT_EQ(large[CvUSB::kReplyBufferSize], 0xEE);  // past the part that was asked for
}

// ---------------------------------------------------------------------------
// The real USB library

TEST(LibUsbTransportTest, BusWithoutUsbfsShowsNoDevice) {
  struct stat info;
  // With a USB bus present the device list depends on what is plugged in, so the expectations
  // below would not hold.
  if (stat("/dev/bus/usb", &info) == 0) GTEST_SKIP() << "this machine has a USB bus";
  auto transport = std::make_shared<varnix::LibUsbTransport>();
  EXPECT_TRUE(transport->FindDevices().empty());
  EXPECT_NE(transport->LastErrorText(), "");
  // The link gets no log at all here, so the search and the enquiry must also manage with a null
  // FILE pointer.
  CvUSB usb(nullptr, transport);
  int model = 0;
  char serial[CvUSB::kSerialBufferSize] = {};
  EXPECT_EQ(usb.InitPrinter(&model, serial), -1);
  EXPECT_EQ(usb.EnquiryCommand_TestPrinterBuffer(0xF1), 0);
}

}  // namespace
