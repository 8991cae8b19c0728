/*
 * Drives the printer over a USB transport: it finds and opens the device, frames commands and
 * print data, and turns replies into result codes. InitPrinter must succeed first, because it sets
 * the handle and the endpoints that the transfers use; DeinitPrinter releases the interface and
 * closes the handle. Remote commands, buffer tests and print data end in Exchange, which sends one
 * frame and reads one reply byte, while the info and state enquiries read their longer replies
 * themselves. Without an open handle these calls return eReplyNone. Trace lines go to the log,
 * filtered by one level.
 */
#include "CvUSB.h"

#include "DeviceModels.h"

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <exception>
#include <thread>

using varnix::UsbDeviceInfo;

namespace {

// The limit for one bulk transfer, so a command and its reply together can wait about 200 ms.
constexpr unsigned kCommandTimeoutMs = 100;
constexpr unsigned kStateTimeoutMs = 200;
constexpr int kCommandFrameSize = 256;
// Must stay at least kMaxPrintData + kDataFrameOverhead, because DataCommand_PrintData checks a
// block only against kMaxPrintData before copying it into a buffer of this size.
constexpr int kDataFrameSize = 8192;
// The start mark, the frame type, two length bytes and the end mark. A block of 4091 data bytes
// thus makes a frame of 4096.
constexpr int kDataFrameOverhead = 5;
// The info enquiry's reply carries 7 bytes more than the caller asks for.
constexpr int kInfoReplyOverhead = 7;

// ASCII control characters: STX opens a frame with a body and ETB closes it, while ENQ starts a
// two-byte enquiry that has neither a length nor an end mark.
constexpr unsigned char kSTX = 0x02;
constexpr unsigned char kENQ = 0x05;
constexpr unsigned char kETB = 0x17;
constexpr unsigned char kRemoteFrame = 0x02;
constexpr unsigned char kDataFrame = 0x01;
constexpr unsigned char kStateEnquiry = 0x01;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

}  // namespace

CvUSB::CvUSB(FILE* log) : CvUSB(log, varnix::CurrentUsbTransport()) {}

// The transport must not be null: SetDebugMode passes the mode on to it at once.
CvUSB::CvUSB(FILE* log, std::shared_ptr<varnix::UsbTransport> transport)
    : transport_(std::move(transport)), log_(log) {
  SetDebugMode(0);
}

CvUSB::~CvUSB() { Trace(1, "USB Destructor. *********************************\n"); }

// A line is written when its level does not exceed traceLevel_, so level 0 lines appear even in
// mode 0. Without a log nothing is written.
void CvUSB::Trace(int level, const char* format, ...) {
  if (!log_ || traceLevel_ < level) return;
  va_list arguments;
  va_start(arguments, format);
  vfprintf(log_, format, arguments);
  va_end(arguments);
}

// The format must take exactly one int. The level is tested again before the error text is
// fetched, so that the transport is not asked for a text nobody will see.
void CvUSB::TraceCall(const char* format, int result) {
  Trace(2, format, result);
  if (!log_ || traceLevel_ < 2) return;
  std::string text = transport_->LastErrorText();
  if (text != "No error") Trace(2, "Error text=%s\n", text.c_str());
}

// ---------------------------------------------------------------------------
// Finding and releasing the printer

int CvUSB::InitPrinter(int* model, char* serial) {
  // Takes the first matching device that opens and has a serial number. Candidates that fail one
  // of these tests are passed over, but from reading the serial on, an error ends the search and
  // its code is returned. The result is -1 if no candidate is left, otherwise that of the last
  // setup call.
  const auto started = Now();
  Trace(1, "InitPrinter: ");
  std::vector<UsbDeviceInfo> devices = transport_->FindDevices();
  Trace(1, "Find buses - done, ");
  Trace(1, "[Bus time\t%.2f sec]\n", SecondsSince(started));
  Trace(1, "Find devices - done.\n");
  Trace(1, "[Dev time\t%.2f sec]\n", SecondsSince(started));

  // The old connection is dropped before the search, so a failed call leaves no handle or endpoint
  // of an earlier device in use.
  ok_ = false;
  device_.reset();
  handle_.reset();
  commandEndpoint_ = dataEndpoint_ = replyEndpoint_ = 0;

  for (const UsbDeviceInfo& candidate : devices) {
    if (candidate.vendorId != kVarnixVendorId || !IsVarnixProductId(candidate.productId))
      continue;
    // Written before the device is opened, so the caller may find a model here even when the call
    // fails; only the result tells whether the printer is usable.
    if (model) *model = candidate.productId;
    device_ = std::make_unique<UsbDeviceInfo>(candidate);

    int result = 0;
    handle_ = transport_->Open(candidate, &result);
    if (!handle_) continue;
    // Without a serial number the device cannot be told apart: pass it over.
    if (candidate.serialIndex == 0) {
      handle_.reset();
      continue;
    }

    std::string serialText;
    result = handle_->GetStringDescriptor(candidate.serialIndex, &serialText);
    // The line shows what was read, also when the read failed.
    Trace(1, "Serial Number: %s\n", serialText.c_str());
    if (result < 0) return FailInit(result, 4, SecondsSince(started));
    if (serial) {
      // strncpy adds no terminator when the text fills the space, hence the explicit one. The
      // caller's buffer must hold kSerialBufferSize bytes.
      std::strncpy(serial, serialText.c_str(), kSerialBufferSize - 1);
      serial[kSerialBufferSize - 1] = '\0';
    }

    // The device's first configuration, its first interface's first
    // alternate setting, whose endpoints 0 and 1 carry frames and replies.
    const varnix::UsbAltSettingInfo* setting = nullptr;
    // Each level may be empty, so each is tested before its first element is used. A setting with
    // a single endpoint also fails, with -5, since replies need the second one.
    if (!candidate.configs.empty() && !candidate.configs[0].interfaces.empty() &&
        !candidate.configs[0].interfaces[0].altSettings.empty())
      setting = &candidate.configs[0].interfaces[0].altSettings[0];
    if (!setting || setting->endpoints.size() < 2) return FailInit(-5, 0, SecondsSince(started));

    // The order matters: the configuration makes the interfaces available, the interface must be
    // claimed before use, and only then can its alternate setting be chosen.
    result = handle_->SetConfiguration(candidate.configs[0].configurationValue);
    TraceCall("Set configutation result=%d\n", result);
    if (result < 0) return FailInit(result, 0, SecondsSince(started));

    // Kept in a member because DeinitPrinter must release the same interface later.
    interfaceNumber_ = setting->interfaceNumber;
    result = handle_->ClaimInterface(interfaceNumber_);
    TraceCall("Claim interface result=%d\n", result);
    if (result < 0) return FailInit(result, 1, SecondsSince(started));

    result = handle_->SetAltInterface(interfaceNumber_, 0);
    TraceCall("Set altinterface result=%d\n", result);
    if (result < 0) return FailInit(result, 2, SecondsSince(started));

    // Commands and print data share the first endpoint; the replies come in on the second.
    commandEndpoint_ = dataEndpoint_ = setting->endpoints[0].address;
    replyEndpoint_ = setting->endpoints[1].address;
    Trace(1, "InitPrinter - succeed.\n");
    // Set only after all setup steps have passed, so IsOk gives true only for a device whose
    // endpoints are known.
    ok_ = true;
    Trace(1, "[Opn time\t%.2f sec]\n\n", SecondsSince(started));
    return result;
  }

  // A candidate that was passed over is still stored in device_; without this reset IsFound would
  // report it.
  device_.reset();
  handle_.reset();
  Trace(1, "[Error 5 Opn time\t%.2f sec, result = %d]\n", SecondsSince(started), -1);
  return -1;
}

// Gives the result back unchanged so that InitPrinter can clean up and return in one statement.
// The step appears only in the trace: 4 is the serial number, 1 the claim, 2 the alternate
// setting, and 0 a missing setting or a refused configuration.
int CvUSB::FailInit(int result, int step, double seconds) {
  if (handle_) handle_->Close();
  handle_.reset();
  device_.reset();
  Trace(1, "[Error %d Opn time\t%.2f sec]\n", step, seconds);
  return result;
}

// Releases the interface, resets the device on request and closes the handle, in that order,
// because the first two need the handle open. An error returns at once and keeps handle_ and
// device_, so IsFound still gives true. With no device the result is -1.
int CvUSB::DeinitPrinter(bool reset) {
  Trace(1, "DeinitPrinter.\n");
  if (!device_) return -1;
  int result = -1;
  if (handle_) {
    result = handle_->ReleaseInterface(interfaceNumber_);
    TraceCall("Release interface result=%d\n", result);
    if (result < 0) return result;
    if (reset) {
      result = handle_->Reset();
      TraceCall("Reset result=%d\n", result);
      if (result < 0) return result;
    }
    result = handle_->Close();
    TraceCall("Close result=%d\n", result);
    if (result < 0) return result;
  }
  handle_.reset();
  device_.reset();
  return result;
}

// ---------------------------------------------------------------------------
// Command frames

int CvUSB::Exchange(const unsigned char* frame, int length, unsigned endpoint) {
  // The callers have checked handle_ before they come here. A short write, such as 10 bytes of an
  // 11-byte frame, gives eReplyNone without waiting for a reply.
  int written = handle_->BulkWrite(endpoint, frame, length, kCommandTimeoutMs);
  TraceCall("=WRITE result=%d\n", written);
  // A frame that did not go out whole is as good as lost.
  if (written < length) return eReplyNone;

  // Starts at 0, so a read that succeeds with no bytes returns 0 and not a stray value.
  unsigned char reply[1] = {0};
  int read = handle_->BulkRead(replyEndpoint_, reply, 1, kCommandTimeoutMs);
  TraceCall("=READ result=%d\n", read);
  Trace(2, "=BUFFER[%d]=%02Xh\n", 0, reply[0]);
  if (read < 0) return eReplyNone;
  int result = reply[0];
  Trace(1, "=Return result=%02Xh\n", result);
  return result;
}

// Builds the frame around a sub-command and its parameters. With one parameter p,
// RemoteCommand_HWReset sends 02 02 06 00 40 52 43 4C 40 p 17, which is 11 bytes: the length field
// holds 6, for the four letters, the sub-command and p. The frame buffer allows a count of at most
// 246; the callers pass 1 or 2.
int CvUSB::RemoteCommand(const char* name, unsigned char command,
                         const unsigned char* parameters, int count) {
  Trace(1, "%s.\n", name);
  if (!handle_) {
    Trace(1, "=Return result=%02Xh\n", 0);
    return eReplyNone;
  }
  unsigned char frame[kCommandFrameSize] = {};
  const int dataLength = 5 + count;  // the letters, the sub-command, the parameters
  frame[0] = kSTX;
  // The low byte goes first, as in the data frames.
  frame[1] = kRemoteFrame;
  frame[2] = static_cast<unsigned char>(dataLength & 0xFF);
  frame[3] = static_cast<unsigned char>(dataLength >> 8);
  std::memcpy(frame + 4, "@RCL", 4);
  frame[8] = command;
  std::memcpy(frame + 9, parameters, count);
  frame[9 + count] = kETB;
  const int length = 10 + count;

  // The two formats differ by one byte, so that the end mark is shown as the last one: index 10
  // with one parameter, index 11 with two. A command with more parameters would need a format of
  // its own to show its end.
  if (count == 1)
    Trace(1, "=COMMAND=[%02Xh][%02Xh][%02Xh:%02Xh][%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:%02Xh][%02Xh]\n",
          frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7],
          frame[8], frame[9], frame[10]);
  else
    Trace(1,
          "=COMMAND=[%02Xh][%02Xh][%02Xh:%02Xh][%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:%02Xh][%02Xh]"
          "\n",
          frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7],
          frame[8], frame[9], frame[10], frame[11]);
  return Exchange(frame, length, commandEndpoint_);
}

int CvUSB::RemoteCommand_HWReset(unsigned char parameter) {
  return RemoteCommand("RemoteCommand_HWReset", '@', &parameter, 1);
}

int CvUSB::RemoteCommand_StateControl(unsigned char parameter) {
  return RemoteCommand("RemoteCommand_StateControl", '1', &parameter, 1);
}

// The only command with two parameters; its length field holds 7 and the whole frame is 12 bytes.
int CvUSB::RemoteCommand_PaperControl(unsigned char parameter1, unsigned char parameter2) {
  const unsigned char parameters[2] = {parameter1, parameter2};
  return RemoteCommand("RemoteCommand_PaperControl", '2', parameters, 2);
}

int CvUSB::RemoteCommand_JobControl(unsigned char parameter) {
  return RemoteCommand("RemoteCommand_JobControl", '3', &parameter, 1);
}

int CvUSB::RemoteCommand_CassetteHolderControl(unsigned char parameter) {
  return RemoteCommand("RemoteCommand_CassetteHolderControl", '4', &parameter, 1);
}

int CvUSB::EnquiryCommand_TestPrinterBuffer(unsigned char code) {
  Trace(1, "EnquiryCommand_TestPrinterBuffer.\n");
  if (!handle_) {
    Trace(1, "=Return result=%02Xh\n", 0);
    return eReplyNone;
  }
  // An exception from the transport becomes eReplyNone, so the caller handles it like a missing
  // answer.
  try {
    const unsigned char frame[2] = {kENQ, code};
    Trace(1, "=Command=%02Xh:%02Xh\n", frame[0], frame[1]);
    return Exchange(frame, 2, commandEndpoint_);
  } catch (const std::exception&) {
    Trace(1, "Catch in data print function\n");
    return eReplyNone;
  }
}

int CvUSB::DataCommand_PrintData(unsigned char* data, int length) {
  Trace(1, "DataCommand_PrintData.\n");
  // A longer block would not fit the frame; the device would get a frame
  // whose length field does not match what follows.
  if (!handle_ || length < 0 || length > kMaxPrintData || (length > 0 && !data)) {
    Trace(1, "=Return result=%02Xh\n", 0);
    return eReplyNone;
  }
  try {
    unsigned char frame[kDataFrameSize];
    // A short block does not fill these 12 bytes, and the trace would otherwise read uninitialized
    // memory. An empty block, for example, is the five bytes 02 01 00 00 17.
    std::memset(frame, 0, 12);  // the trace shows the first 12 bytes
    frame[0] = kSTX;
    frame[1] = kDataFrame;
    // 4091 is 0FFBh, so it is stored as FB 0F, and the end mark then lands at index 4095.
    frame[2] = static_cast<unsigned char>(length & 0xFF);
    frame[3] = static_cast<unsigned char>(length >> 8);
    if (length > 0) std::memcpy(frame + 4, data, length);
    frame[4 + length] = kETB;
    Trace(1,
          "=DATA COMMAND=[%02Xh][%02Xh][%02Xh:%02Xh][%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:%02Xh:"
          "%02Xh...\n",
          frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7],
          frame[8], frame[9], frame[10], frame[11]);
    return Exchange(frame, length + kDataFrameOverhead,
                    dataEndpoint_);
  } catch (const std::exception&) {
    Trace(1, "Catch in data print function\n");
    return eReplyNone;
  }
}

// Returns the first byte of the reply, which is also the first byte copied to the destination. The
// caller's buffer must hold the requested length. Exchange does not fit here because it reads only
// one byte.
int CvUSB::EnquiryCommand_GetInfo(unsigned char code, unsigned char* destination, int length) {
  Trace(1, "EnquiryCommand_GetInfo.\n");
  // The reply is 7 bytes longer than the part the caller asked for, and it
  // must fit the reply buffer.
  if (length > kReplyBufferSize - kInfoReplyOverhead)
    length = kReplyBufferSize - kInfoReplyOverhead;
  if (length < 0 || !destination) return eReplyNone;
  // Cleared before anything can fail on the device, so after a lost write or read the caller finds
  // zeros, not old data.
  std::memset(destination, 0, length);
  if (!handle_) return eReplyNone;

  const unsigned char frame[2] = {kENQ, code};
  Trace(1, "=Command=%02Xh:%02Xh\n", frame[0], frame[1]);
  int written = handle_->BulkWrite(commandEndpoint_, frame, 2, kCommandTimeoutMs);
  TraceCall("=WRITE result=%d\n", written);
  if (written < 2) return eReplyNone;

  // Filled with zeros, so the part that a short reply does not reach is copied as zeros.
  std::vector<unsigned char> reply(kReplyBufferSize, 0);
  int read = handle_->BulkRead(replyEndpoint_, reply.data(), length + kInfoReplyOverhead,
                               kCommandTimeoutMs);
  TraceCall("=READ result=%d\n", read);
  if (read < 0) return eReplyNone;
  std::memcpy(destination, reply.data(), length);
  return reply[0];
}

// ---------------------------------------------------------------------------
// The state enquiry

int CvUSB::EnquiryCommand_GetPrinterState(TVPrinterState* record) {
  // The record is filled only with eReplyACK and must not be null. A failed read gives eReplyNAK,
  // a silent or incomplete one eReplyBUSY, and no handle or a one-byte write eReplyNone. The scan
  // thread weighs its retries by these codes, so a change here changes when it gives the device
  // up.
  unsigned char reply[kPrinterStateReplySize];
  std::memset(reply, 0xFF, sizeof reply);
  int result = eReplyNone;
  if (handle_) {
    const unsigned char frame[2] = {kENQ, kStateEnquiry};
    Trace(1, "=Command=%02Xh:%02Xh\n", frame[0], frame[1]);
    int written = handle_->BulkWrite(commandEndpoint_, frame, 2, kStateTimeoutMs);
    TraceCall("=WRITE result=%d\n", written);
    // The raw negative code is passed on because ScanCycle::Poll takes a negative result as a lost
    // device and stops at once, without using up its retry budget.
    if (written < 0) return written;
    if (written >= 2) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      int read = handle_->BulkRead(replyEndpoint_, reply, sizeof reply, kStateTimeoutMs);
      TraceCall("=READ result=%d\n", read);
      // Runs before the read is checked, so after a failed read that delivered nothing the dump
      // shows the fill: end 1, kind 7Fh and count FFFFh for each slot.
      DumpSlots(reply);
      if (read < 0) return eReplyNAK;
      // A silent device leaves the 0xFF fill; a cut-off reply would have the
      // fill decoded as alarms, so it counts as no answer as well.
      if (reply[0] == 0xFF || read < kPrinterStateReplySize) return eReplyBUSY;
      DecodePrinterStateReply(reply, record);
      TraceDecodedState(*record);
      result = eReplyACK;
    }
  }
  Trace(1, "=Return result=%02Xh\n", result);
  return result;
}

// Prints to standard output whatever the trace level. Each slot takes three bytes from offset 5
// on, so slot 10 begins at offset 35. The bytes 95 01 2C read as ribbon end 1, kind 15h and a step
// count of 1 * 256 + 44 = 300, shown as 012Ch.
void CvUSB::DumpSlots(const unsigned char* reply) {
  for (int slot = 0; slot < kRibbonSlots; ++slot) {
    const unsigned char* bytes = reply + 5 + 3 * slot;
    std::printf("%d ==========\n", slot + 1);
    std::printf("Ribbon End=%d\n", bytes[0] >> 7);
    std::printf("Ribbon Kind=%02Xh\n", bytes[0] & 0x7F);
    std::printf("Ribbon RR Sensor detect step count=%04Xh\n", bytes[1] * 256 + bytes[2]);
  }
  std::printf("**********************\n");
  std::fflush(stdout);
}

void CvUSB::TraceDecodedState(const TVPrinterState& r) {
  if (!log_ || traceLevel_ < 2) return;
  Trace(2, "Selection State=%d\n", r.SelectionState);
  Trace(2, "Diselect Type=%d\n", r.DiselectType);
  Trace(2, "ASF Level=%d\n", r.ASFLevel);
  Trace(2, "Operation Phase=%d\n", r.OperationPhase);
  Trace(2, "Data Processing Type=%d\n", r.DataProcessingType);
  Trace(2, "Unprocessing Data State=%d\n", r.UnprocessedData);
  // Writes a flag and then its detail byte from bit 7 down to bit 0, so a detail of 05h shows as
  // [0 0 0 0 0 1 0 1]. A format passed here needs nine integer fields.
  auto alarm = [this](const char* format, int flag, int d) {
    Trace(2, format, flag, (d >> 7) & 1, (d >> 6) & 1, (d >> 5) & 1, (d >> 4) & 1, (d >> 3) & 1,
          (d >> 2) & 1, (d >> 1) & 1, d & 1);
  };
  alarm("Cover opened=%d [%d %d %d %d %d %d %d %d]\n", r.CoverOpened, r.CoverDetail);
  alarm("Motor=%d [%d %d %d %d %d %d %d %d]\n", r.Motor, r.MotorDetail);
  alarm("End of Paper=%d [%d %d %d %d %d %d %d %d]\n", r.EndOfPaper, r.EndOfPaperDetail);
  alarm("Paper JAM=%d [%d %d %d %d %d %d %d %d]\n", r.PaperJam, r.PaperJamDetail);
  alarm("Ribbon End=%d [%d %d %d %d %d %d %d %d]\n", r.RibbonEndAlarm, r.RibbonEndDetail);
  alarm("Ribbon Cassete=%d [%d %d %d %d %d %d %d %d]\n", r.RibbonCassetteError,
        r.RibbonCassetteDetail);
  alarm("Ribbon Break=%d [%d %d %d %d %d %d %d %d]\n", r.RibbonBreak, r.RibbonBreakDetail);
  Trace(2, "No Paper=%d\n", r.NoPaper);
  Trace(2, "Error thermistor=%d\n", r.ThermistorError);
  Trace(2, "Error EEPROM Longevity=%d\n", r.EepromLongevityError);
}

// ---------------------------------------------------------------------------
// Small operations

int CvUSB::ResetEndPoint(int) {
  if (!handle_) return -1;
  int result = handle_->ClearHalt(replyEndpoint_);
  if (result > 0) Trace(1, "Reset output end point result=%d\n", result);
  return 0;
}

// One value sets both the threshold of Trace and the debug level of the transport.
// ScanCycle::Connect asks for 0, 1 or 2, and from 2 on the single transfers and decoded states are
// traced too.
void CvUSB::SetDebugMode(int mode) {
  debugMode_ = mode;
  traceLevel_ = mode;
  transport_->SetDebug(mode);
}

// The text is kept in a member so that the returned pointer outlives the call; the next call
// replaces it, so a caller who needs it longer must copy it.
const char* CvUSB::GetLastError() {
  lastError_ = transport_->LastErrorText();
  return lastError_.c_str();
}

// True as soon as a device is stored, whereas IsOk also needs the whole setup to have passed.
int CvUSB::IsFound() { return device_ != nullptr; }

int CvUSB::IsOk() { return ok_; }

int CvUSB::ListPrinters(TVPrinterList*) { return -1; }

int CvUSB::FindPrinter(char*) { return 0; }

int CvUSB::GetState() { return 0; }

// ---------------------------------------------------------------------------
// Bus listing

int CvUSB::PrintTest(int level) {
  // The level stays in force after the listing, so later calls trace by it too, while the
  // transport keeps its own debug level. The listing takes in all devices the transport finds, not
  // only printers of this vendor.
  traceLevel_ = level;
  int number = 0;
  for (const UsbDeviceInfo& device : transport_->FindDevices())
    PrintDevice(device, ++number, level);
  return 0;
}

// Opens the device only to read its texts. If it cannot be opened, the line shows the two ids and
// the serial number stays empty; the rest comes from the descriptors already in the device record.
void CvUSB::PrintDevice(const UsbDeviceInfo& device, int number, int level) {
  int result = 0;
  std::unique_ptr<varnix::UsbDeviceHandle> handle = transport_->Open(device, &result);
  char description[600];
  std::string serial;
  if (handle) {
    std::printf("%04x:%04x\n", device.vendorId, device.productId);
    std::string manufacturer, product;
    // In USB descriptors index 0 means that there is no such string. In that case, or if the read
    // fails, the id stands in as four hex digits.
    if (device.manufacturerIndex == 0 ||
        handle->GetStringDescriptor(device.manufacturerIndex, &manufacturer) < 0) {
      char id[8];
      std::snprintf(id, sizeof id, "%04X", device.vendorId);
      manufacturer = id;
    }
    if (device.productIndex == 0 ||
        handle->GetStringDescriptor(device.productIndex, &product) < 0) {
      char id[8];
      std::snprintf(id, sizeof id, "%04X", device.productId);
      product = id;
    }
    if (device.serialIndex) handle->GetStringDescriptor(device.serialIndex, &serial);
    std::snprintf(description, sizeof description, "%s - %s", manufacturer.c_str(),
                  product.c_str());
    handle->Close();
  } else {
    std::snprintf(description, sizeof description, "%04X - %04X", device.vendorId,
                  device.productId);
  }
  // With a precision of 0, "%.*s" prints nothing, so the line starts without an indent.
  Trace(0, "%.*sDev #%d: %s\n", 0, "", number, description);
  // Level 0 gives one line for a device; from 1 on the serial number and the descriptors follow.
  if (level < 1) return;
  Trace(0, "%.*s  - Serial Number: %s\n", 0, "", serial.c_str());
  if (device.configs.empty()) {
    Trace(0, "  Couldn't retrieve descriptors\n");
    return;
  }
  for (const varnix::UsbConfigInfo& config : device.configs) {
    Trace(0, "  wTotalLength:         %d\n", config.totalLength);
    Trace(0, "  bNumInterfaces:       %d\n", static_cast<int>(config.interfaces.size()));
    Trace(0, "  bConfigurationValue:  %d\n", config.configurationValue);
    Trace(0, "  bmAttributes:         %02xh\n", config.attributes);
    Trace(0, "  MaxPower:             %d\n", config.maxPower);
    for (const varnix::UsbInterfaceInfo& interface : config.interfaces)
      for (const varnix::UsbAltSettingInfo& alt : interface.altSettings) {
        Trace(0, "    bInterfaceNumber:   %d\n", alt.interfaceNumber);
        Trace(0, "    bAlternateSetting:  %d\n", alt.alternateSetting);
        Trace(0, "    bNumEndpoints:      %d\n", static_cast<int>(alt.endpoints.size()));
        Trace(0, "    bInterfaceClass:    %d\n", alt.interfaceClass);
        Trace(0, "    bInterfaceSubClass: %d\n", alt.interfaceSubClass);
        Trace(0, "    bInterfaceProtocol: %d\n", alt.interfaceProtocol);
        for (const varnix::UsbEndpointInfo& endpoint : alt.endpoints) {
          Trace(0, "      bEndpointAddress: %02xh\n", endpoint.address);
          Trace(0, "      bmAttributes:     %02xh\n", endpoint.attributes);
          Trace(0, "      wMaxPacketSize:   %d\n", endpoint.maxPacketSize);
          Trace(0, "      bInterval:        %d\n", endpoint.interval);
        }
      }
  }
}
