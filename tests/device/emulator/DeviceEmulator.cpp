/*
 * Emulates USB printers in memory, so that host code can run its real transfer sequence without
 * hardware. The bus lists plugged devices and opens handles on them; a handle's bulk write parses
 * the frame, picks a scripted, standing or normal reaction and queues the answer, which the next
 * bulk read fetches. The bus's one mutex guards the bus, its printers and their handles, since
 * tests change a printer while device threads talk to it. That mutex is not recursive: the public
 * printer methods take it, while the parsing and answering helpers expect it to be held already.
 */
#include "DeviceEmulator.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace varnix {
namespace emulator {

namespace {

// The setters from SetSelection to SetUnprocessedData share this one byte: bit 7, bits 5-6, bit 4,
// bit 3, bits 1-2 and bit 0. Each must change its own bits only, so that calls can be chained in
// any order.
constexpr int kStatusByte = 4;
// The room a buffer enquiry asks for. With the 5 bytes of framing that Parse expects, such a data
// frame is 4096 bytes long.
constexpr int kLargestFrameData = 4091;
constexpr uint8_t kManufacturerIndex = 1;
constexpr uint8_t kProductIndex = 2;
constexpr uint8_t kSerialIndex = 3;

void SetBit(unsigned char& byte, int bit, bool on) {
  if (on)
    byte |= static_cast<unsigned char>(1 << bit);
  else
    byte &= static_cast<unsigned char>(~(1 << bit));
}

void SleepFor(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// The hash argument carries the result of the preceding piece, so data hashed in pieces gives the
// same value as data hashed whole. That lets a checksum over received frames be compared with one
// taken over larger file chunks, provided both begin with the same start value.
uint64_t Fnv1a(const unsigned char* data, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// ---------------------------------------------------------------------------
// StateReply

StateReply::StateReply() {
  bytes[0] = 0x02;
  // Slots 0 to 4 start with usable ribbon, slots 5 to 10 as ended with kind 127. Tests then
  // override only the slots they care about.
  for (int slot = 0; slot < 5; ++slot) SetSlot(slot, false, 42, 120);
  for (int slot = 5; slot < 11; ++slot) SetSlot(slot, true, 127, 0);
}

StateReply& StateReply::SetSelection(bool on) {
  SetBit(bytes[kStatusByte], 7, on);
  return *this;
}

StateReply& StateReply::SetDiselectType(int type) {
  // Clears bits 5 and 6 before setting them, so an earlier type does not mix with the new one.
  // Type 2 gives 0x40; only the low two bits of the argument count.
  bytes[kStatusByte] = static_cast<unsigned char>((bytes[kStatusByte] & ~0x60) | ((type & 3) << 5));
  return *this;
}

StateReply& StateReply::SetASFLevel(int level) {
  SetBit(bytes[kStatusByte], 4, level != 0);
  return *this;
}

StateReply& StateReply::SetOperationPhase(int phase) {
  // The phase is a single bit, so any value but 0 reads back as 1.
  SetBit(bytes[kStatusByte], 3, phase != 0);
  return *this;
}

StateReply& StateReply::SetDataProcessingType(int type) {
  bytes[kStatusByte] = static_cast<unsigned char>((bytes[kStatusByte] & ~0x06) | ((type & 3) << 1));
  return *this;
}

StateReply& StateReply::SetUnprocessedData(bool unprocessed) {
  SetBit(bytes[kStatusByte], 0, unprocessed);
  return *this;
}

// Each slot takes three bytes from byte 5 on: slot 2 starts at 11, and slot 10 ends at 37, just
// before the alarm bytes. The slot number is not checked, so callers must keep it within 0 to 10.
// The step count is stored low byte first: 300 becomes 0x2C, 0x01.
StateReply& StateReply::SetSlot(int slot, bool ribbonEnd, int kind, int stepCount) {
  unsigned char* slotBytes = bytes.data() + 5 + 3 * slot;
  slotBytes[0] = static_cast<unsigned char>((ribbonEnd ? 0x80 : 0) | (kind & 0x7F));
  slotBytes[1] = static_cast<unsigned char>(stepCount & 0xFF);
  slotBytes[2] = static_cast<unsigned char>((stepCount >> 8) & 0xFF);
  return *this;
}

// Changes one alarm bit and leaves the others, so several alarms can be on together. The selection
// and diselect bits are not touched; WithAlarm sets those as well.
StateReply& StateReply::SetAlarm(Alarm alarm, bool on) {
  switch (alarm) {
    case Motor: SetBit(bytes[38], 7, on); break;
    case CoverOpened: SetBit(bytes[38], 6, on); break;
    case Thermistor: SetBit(bytes[38], 1, on); break;
    case EepromLongevity: SetBit(bytes[38], 0, on); break;
    case EndOfPaper: SetBit(bytes[39], 7, on); break;
    case PaperJam: SetBit(bytes[39], 6, on); break;
    case RibbonEnd: SetBit(bytes[39], 5, on); break;
    case RibbonCassette: SetBit(bytes[39], 4, on); break;
    case NoPaper: SetBit(bytes[39], 3, on); break;
    case RibbonBreak: SetBit(bytes[39], 1, on); break;
  }
  return *this;
}

// This and the next three setters replace a whole byte, so a second call does not add to the bits
// of the first.
StateReply& StateReply::SetPaperDetail(unsigned char detail) {
  bytes[40] = detail;
  return *this;
}

StateReply& StateReply::SetRibbonDetail(unsigned char detail) {
  bytes[41] = detail;
  return *this;
}

StateReply& StateReply::SetRearHolderDetail(unsigned char detail) {
  bytes[42] = detail;
  return *this;
}

StateReply& StateReply::SetMotorCoverDetail(unsigned char detail) {
  bytes[43] = detail;
  return *this;
}

// Uses diselect type 2 because the host takes the type into account: the status thread's test
// expects no alarm text when a paper jam comes with type 1.
StateReply StateReply::WithAlarm(Alarm alarm) {
  StateReply state;
  state.SetSelection(true).SetDiselectType(2).SetAlarm(alarm, true);
  return state;
}

// ---------------------------------------------------------------------------
// An open handle on an emulated printer

class EmulatedHandle : public UsbDeviceHandle {
 public:
  // Remembers the printer's generation at the time of opening. Replug raises that number, so a
  // handle from before stays dead even though the printer is plugged again. The handle keeps plain
  // references, so bus and printer must outlive it.
  EmulatedHandle(EmulatedBus& bus, EmulatedPrinter& printer)
      : bus_(bus), printer_(printer), generation_(printer.generation_) {}

  int GetStringDescriptor(uint8_t index, std::string* text) override {
    std::lock_guard<std::mutex> lock(bus_.mutex_);
    if (!Alive()) return Fail(LIBUSB_ERROR_NO_DEVICE);
    if (index == kSerialIndex && printer_.setupFailure_ == SetupFailure::Serial)
      return Fail(LIBUSB_ERROR_PIPE);
    if (index == kManufacturerIndex)
      *text = "Tarnwell";
    else if (index == kProductIndex)
      *text = "Varnix";
    else if (index == kSerialIndex && !printer_.serial_.empty())
      *text = printer_.serial_;
    else
      return Fail(LIBUSB_ERROR_INVALID_PARAM);
    // As with libusb, success is the length of the text and failure a negative code.
    return Ok(static_cast<int>(text->size()));
  }
  int SetConfiguration(int value) override {
    // Accepts just the configuration, interface and alternate setting that FindDevices describes;
    // other numbers get LIBUSB_ERROR_NOT_FOUND.
    return Step(SetupFailure::Configuration, value == 1 ? 0 : LIBUSB_ERROR_NOT_FOUND);
  }
  int ClaimInterface(int number) override {
    return Step(SetupFailure::Claim, number == 0 ? 0 : LIBUSB_ERROR_NOT_FOUND);
  }
  int SetAltInterface(int number, int alternate) override {
    return Step(SetupFailure::AltSetting, number == 0 && alternate == 0 ? 0 : LIBUSB_ERROR_NOT_FOUND);
  }
  int ReleaseInterface(int) override { return Step(SetupFailure::None, 0); }
  int Reset() override { return Step(SetupFailure::None, 0); }
  int ClearHalt(unsigned) override { return Step(SetupFailure::None, 0); }
  int Close() override { return 0; }

  // Handles the frame under the lock and queues at most one answer for BulkRead. A write that
  // fails returns before Record, so the frame is neither counted nor shown to the hook, as if it
  // never reached the printer.
  int BulkWrite(unsigned endpoint, const unsigned char* data, int size, unsigned) override {
    RecordedFrame frame;
    std::function<void(const RecordedFrame&)> hook;
    int result = 0;
    {
      std::lock_guard<std::mutex> lock(bus_.mutex_);
      if (!Alive()) return Fail(LIBUSB_ERROR_NO_DEVICE);
      if (endpoint != kOutEndpoint) return Fail(LIBUSB_ERROR_INVALID_PARAM);
      frame.printer = printer_.index_;
      frame.bytes.assign(data, data + size);
      printer_.Parse(frame);
      // The device answers the newest frame only.
      printer_.replies_.clear();
      // Comes after Parse because scripts are chosen by the kind of frame. This uses up a scripted
      // reaction even if the write then fails.
      Reaction reaction = printer_.NextReaction(printer_.TargetOf(frame));
      result = size;
      switch (reaction.kind) {
        case Reaction::WriteFails:
          return Fail(LIBUSB_ERROR_IO);
        case Reaction::Unplug:
          printer_.plugged_ = false;
          printer_.replies_.clear();
          return Fail(LIBUSB_ERROR_NO_DEVICE);
        case Reaction::ShortWrite:
          // Half of the frame arrives and is recorded as malformed. No answer is queued, so a read
          // that follows times out.
          result = size / 2;
          frame.bytes.resize(result);
          frame.kind = FrameKind::Malformed;
          break;
        case Reaction::Reply:
          frame.reply = reaction.code;
          // A scripted ACK means the data was taken, so it has to count as received. It does not
          // fill the emulated buffer or start the unprocessed polls, as a normal answer would.
          if (frame.kind == FrameKind::Data && reaction.code == ACK) printer_.Accept(frame);
          printer_.replies_.push_back({{reaction.code}, false});
          break;
        case Reaction::Late: {
          // Data is not taken here: the host will see a timeout and may send the frame again,
          // which would otherwise count twice. The answer itself is never delivered, since
          // BulkRead drops late replies.
          std::vector<unsigned char> answer = printer_.NormalAnswer(frame, false);
          printer_.replies_.push_back({answer, true});
          break;
        }
        case Reaction::ZeroLength:
          // -1 records that no reply code was sent; the read succeeds with 0 bytes.
          frame.reply = -1;
          printer_.replies_.push_back({{}, false});
          break;
        case Reaction::Normal: {
          std::vector<unsigned char> answer = printer_.NormalAnswer(frame, true);
          frame.reply = answer.empty() ? -1 : answer[0];
          printer_.replies_.push_back({answer, false});
          break;
        }
      }
      printer_.Record(frame);
      // Copied under the lock but called after it is released, so a hook may call the printer's
      // own methods without deadlock. By then the answer is queued and the frame recorded, even if
      // the hook throws.
      hook = printer_.hook_;
      bus_.lastResult_ = 0;
    }
    if (hook) hook(frame);
    return result;
  }

  int BulkRead(unsigned endpoint, unsigned char* data, int size, unsigned timeoutMs) override {
    EmulatedPrinter::Pending reply;
    {
      std::lock_guard<std::mutex> lock(bus_.mutex_);
      if (!Alive()) return Fail(LIBUSB_ERROR_NO_DEVICE);
      if (endpoint != kInEndpoint) return Fail(LIBUSB_ERROR_INVALID_PARAM);
      printer_.largestRead_ = std::max(printer_.largestRead_, size);
      if (printer_.replies_.empty()) {
        // With nothing queued the read behaves like one whose answer comes too late: it waits out
        // its timeout.
        reply.late = true;
      } else {
        reply = printer_.replies_.front();
        printer_.replies_.pop_front();
      }
    }
    if (reply.late) {
      // Sleeps without the lock, so that other threads can use the bus or unplug the printer
      // meanwhile.
      SleepFor(timeoutMs);
      std::lock_guard<std::mutex> lock(bus_.mutex_);
      return Fail(LIBUSB_ERROR_TIMEOUT);
    }
    // One read consumes one whole answer: if the caller asks for less than was queued, the rest is
    // lost, not kept for the next read.
    int count = std::min<int>(size, static_cast<int>(reply.bytes.size()));
    if (count > 0) std::memcpy(data, reply.bytes.data(), count);
    std::lock_guard<std::mutex> lock(bus_.mutex_);
    return Ok(count);
  }

 private:
  // Call with the bus's mutex held, as for Fail, Ok and the printer's helpers.
  bool Alive() const { return printer_.plugged_ && generation_ == printer_.generation_; }
  int Fail(int code) {
    bus_.lastResult_ = code;
    return code;
  }
  int Ok(int result) {
    bus_.lastResult_ = 0;
    return result;
  }
  // Shared by the setup calls. A dead handle is reported first, then the failure set for this
  // step, and only then the result of checking the argument.
  int Step(SetupFailure failing, int result) {
    std::lock_guard<std::mutex> lock(bus_.mutex_);
    if (!Alive()) return Fail(LIBUSB_ERROR_NO_DEVICE);
    if (failing != SetupFailure::None && printer_.setupFailure_ == failing)
      return Fail(failing == SetupFailure::Claim ? LIBUSB_ERROR_BUSY : LIBUSB_ERROR_IO);
    return result < 0 ? Fail(result) : Ok(result);
  }

  EmulatedBus& bus_;
  EmulatedPrinter& printer_;
  int generation_;
};

// ---------------------------------------------------------------------------
// The bus

EmulatedBus::EmulatedBus() = default;
EmulatedBus::~EmulatedBus() = default;

// The returned reference stays valid as devices are added, because the list holds pointers.
// Foreign devices sit in the same list, so they count towards the index that Printer takes.
EmulatedPrinter& EmulatedBus::AddPrinter(uint16_t productId, const std::string& serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  int index = static_cast<int>(printers_.size());
  printers_.emplace_back(
      new EmulatedPrinter(*this, index, 0x3F21, productId, serial, nextAddress_++));
  return *printers_.back();
}

void EmulatedBus::AddForeignDevice(uint16_t vendorId, uint16_t productId) {
  std::lock_guard<std::mutex> lock(mutex_);
  int index = static_cast<int>(printers_.size());
  printers_.emplace_back(
      new EmulatedPrinter(*this, index, vendorId, productId, "OTHER", nextAddress_++));
}

EmulatedPrinter& EmulatedBus::Printer(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An index out of range throws std::out_of_range.
  return *printers_.at(index);
}

std::vector<UsbDeviceInfo> EmulatedBus::FindDevices() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts every scan, including those that find nothing, so tests can tell a kept connection from
  // a new search.
  ++scans_;
  std::vector<UsbDeviceInfo> devices;
  for (const auto& printer : printers_) {
    if (!printer->plugged_) continue;
    UsbDeviceInfo info;
    info.bus = 1;
    info.address = printer->address_;
    info.vendorId = printer->vendorId_;
    info.productId = printer->productId_;
    info.manufacturerIndex = kManufacturerIndex;
    info.productIndex = kProductIndex;
    // Index 0 means in USB that there is no such string, so the host can see a missing serial
    // number before asking for it.
    info.serialIndex = printer->serial_.empty() ? 0 : kSerialIndex;
    UsbAltSettingInfo setting;
    setting.interfaceClass = 7;  // printer
    setting.endpoints = {{kOutEndpoint, 2, 64, 0}, {kInEndpoint, 2, 64, 0}};
    UsbConfigInfo config;
    config.configurationValue = 1;
    config.totalLength = 32;
    config.interfaces.push_back(UsbInterfaceInfo{{setting}});
    info.configs.push_back(config);
    devices.push_back(info);
  }
  lastResult_ = 0;
  return devices;
}

std::unique_ptr<UsbDeviceHandle> EmulatedBus::Open(const UsbDeviceInfo& device, int* result) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& printer : printers_) {
    // Matches by address. Replug assigns a new one, so device information from an earlier scan no
    // longer opens the printer and a new scan is needed.
    if (!printer->plugged_ || printer->address_ != device.address) continue;
    if (printer->setupFailure_ == SetupFailure::Open) {
      *result = lastResult_ = LIBUSB_ERROR_ACCESS;
      return nullptr;
    }
    *result = lastResult_ = 0;
    return std::make_unique<EmulatedHandle>(*this, *printer);
  }
  *result = lastResult_ = LIBUSB_ERROR_NO_DEVICE;
  return nullptr;
}

std::string EmulatedBus::LastErrorText() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The last result belongs to the whole bus: a later success on any handle replaces an earlier
  // error.
  if (lastResult_ == 0) return "No error";
  return libusb_strerror(static_cast<libusb_error>(lastResult_));
}

int EmulatedBus::ScanCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scans_;
}

// ---------------------------------------------------------------------------
// The printer

EmulatedPrinter::EmulatedPrinter(EmulatedBus& bus, int index, uint16_t vendorId,
                                 uint16_t productId, const std::string& serial, int address)
    : bus_(bus),
      index_(index),
      vendorId_(vendorId),
      productId_(productId),
      serial_(serial),
      address_(address),
      infoReply_{ACK} {}

void EmulatedPrinter::SetSerial(const std::string& serial) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  serial_ = serial;
}

// The failure stays in force until another value is set; it is not used up by the first attempt.
void EmulatedPrinter::SetSetupFailure(SetupFailure failure) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  setupFailure_ = failure;
}

void EmulatedPrinter::Unplug() {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  plugged_ = false;
  replies_.clear();
}

// Does nothing if the printer is still plugged. Otherwise it comes back as a new device with an
// empty buffer, while its state, scripts and recorded frames are kept.
void EmulatedPrinter::Replug() {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  if (plugged_) return;
  plugged_ = true;
  ++generation_;
  address_ = bus_.nextAddress_++;
  bufferUsed_ = 0;
  unprocessedPollsLeft_ = 0;
}

bool EmulatedPrinter::IsPlugged() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return plugged_;
}

void EmulatedPrinter::SetState(const StateReply& state) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  state_ = state;
}

// Gives the state as set, without the busy bits that NormalAnswer adds while unprocessed polls are
// left.
StateReply EmulatedPrinter::State() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return state_;
}

// Each data frame taken by a normal answer restarts the count rather than adding to it. With 10,
// the next ten state enquiries report unprocessed data and the eleventh the state as set.
void EmulatedPrinter::SetUnprocessedPollsAfterData(int polls) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  unprocessedPollsAfterData_ = polls;
}

// A capacity of 0 or less turns the buffer off, and enquiries then get ACK. The buffer drains on
// buffer enquiries only, not with time.
void EmulatedPrinter::SetBuffer(int capacity, int drainPerEnquiry) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  bufferCapacity_ = capacity;
  bufferDrain_ = drainPerEnquiry;
  bufferUsed_ = 0;
}

void EmulatedPrinter::SetInfoReply(const std::vector<unsigned char>& reply) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  infoReply_ = reply;
}

// Appends to what is still queued for the target; each reaction serves one frame.
void EmulatedPrinter::Script(Target target, const std::vector<Reaction>& reactions) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  auto& queue = scripts_[target];
  queue.insert(queue.end(), reactions.begin(), reactions.end());
}

void EmulatedPrinter::SetStanding(Target target, const Reaction& reaction) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  standing_[target] = reaction;
}

void EmulatedPrinter::ClearStanding(Target target) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  standing_.erase(target);
}

// An empty function removes the hook. A write that has already copied the old hook may still call
// it after this returns.
void EmulatedPrinter::SetFrameHook(std::function<void(const RecordedFrame&)> hook) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  hook_ = std::move(hook);
}

// Turning this off keeps memory flat for large jobs; counts, byte total and checksum go on. What
// was stored before is not dropped.
void EmulatedPrinter::SetKeepFrames(bool keep) {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  keepFrames_ = keep;
}

std::vector<RecordedFrame> EmulatedPrinter::Frames() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return frames_;
}

std::vector<unsigned char> EmulatedPrinter::ReceivedData() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return received_;
}

uint64_t EmulatedPrinter::ReceivedDataBytes() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return receivedBytes_;
}

uint64_t EmulatedPrinter::ReceivedDataChecksum() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return checksum_;
}

// Adds up the counts of all codes of this kind. It works from the counters, so it does not depend
// on frames being kept.
int EmulatedPrinter::CountFrames(FrameKind kind) const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  int total = 0;
  for (const auto& entry : counts_)
    if (entry.first.first == static_cast<int>(kind)) total += entry.second;
  return total;
}

// The size asked for, not the size delivered.
int EmulatedPrinter::LargestReadRequest() const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  return largestRead_;
}

int EmulatedPrinter::CountCommands(FrameKind kind, unsigned char code) const {
  std::lock_guard<std::mutex> lock(bus_.mutex_);
  auto found = counts_.find({static_cast<int>(kind), code});
  return found == counts_.end() ? 0 : found->second;
}

// -- below: called with the bus's mutex held

void EmulatedPrinter::Parse(RecordedFrame& frame) const {
  const std::vector<unsigned char>& b = frame.bytes;
  const int size = static_cast<int>(b.size());
  // Set first, so that each early return below leaves the frame malformed.
  frame.kind = FrameKind::Malformed;
  if (size == 2 && b[0] == 0x05) {
    frame.kind = FrameKind::Enquiry;
    frame.code = b[1];
    return;
  }
  if (size < 5 || b[0] != 0x02 || b.back() != 0x17) return;
  // The length is stored low byte first. For 300 data bytes it is 0x2C, 0x01, and the frame must
  // have 305 bytes: 4 before the data and 1 after.
  const int length = b[2] | (b[3] << 8);
  if (b[1] == 0x01 && size == length + 5) {
    frame.kind = FrameKind::Data;
    frame.dataOffset = 4;
    frame.dataLength = length;
    return;
  }
  // The length covers the four letters, the code and the parameters. A length of 6 means one
  // parameter and a frame of 11 bytes. The size is checked before memcmp, which keeps the
  // comparison inside the frame.
  const int count = length - 5;
  if (b[1] == 0x02 && (count == 1 || count == 2) && size == 10 + count &&
      std::memcmp(b.data() + 4, "@RCL", 4) == 0) {
    frame.kind = FrameKind::Remote;
    frame.code = b[8];
    frame.parameters.assign(b.begin() + 9, b.begin() + 9 + count);
  }
}

Target EmulatedPrinter::TargetOf(const RecordedFrame& frame) const {
  switch (frame.kind) {
    case FrameKind::Enquiry:
      if (frame.code == 0x01) return Target::StateEnquiry;
      if (frame.code >= 0xF0) return Target::BufferEnquiry;
      return Target::InfoEnquiry;
    case FrameKind::Data:
      return Target::Data;
    case FrameKind::Remote:
      return Target::Remote;
    case FrameKind::Malformed:
      break;
  }
  return Target::AnyFrame;
}

Reaction EmulatedPrinter::NextReaction(Target target) {
  // Scripts come before standing reactions, and in both the specific target before AnyFrame. So a
  // script for any frame overrides a standing reaction for this very target.
  for (Target key : {target, Target::AnyFrame}) {
    auto script = scripts_.find(key);
    if (script != scripts_.end() && !script->second.empty()) {
      Reaction reaction = script->second.front();
      script->second.pop_front();
      return reaction;
    }
  }
  for (Target key : {target, Target::AnyFrame}) {
    auto standing = standing_.find(key);
    if (standing != standing_.end()) return standing->second;
  }
  return Reaction{};
}

std::vector<unsigned char> EmulatedPrinter::NormalAnswer(RecordedFrame& frame, bool takeData) {
  switch (TargetOf(frame)) {
    case Target::StateEnquiry: {
      StateReply reply = state_;
      // Works on a copy, so the state set by the test returns by itself when the polls run out.
      if (unprocessedPollsLeft_ > 0) {
        --unprocessedPollsLeft_;
        reply.SetUnprocessedData(true).SetOperationPhase(1);
      }
      return {reply.bytes.begin(), reply.bytes.end()};
    }
    case Target::BufferEnquiry:
      if (bufferCapacity_ <= 0) return {ACK};
      bufferUsed_ = std::max(0, bufferUsed_ - bufferDrain_);
      // Drains first, then asks whether a largest frame would fit. With capacity 10000, drain 1000
      // and 7000 used, 6000 + 4091 is too much and gives BUSY; the next enquiry finds 5000 + 4091
      // and gives ACK.
      return {bufferUsed_ + kLargestFrameData > bufferCapacity_ ? BUSY : ACK};
    case Target::InfoEnquiry:
      return infoReply_;
    case Target::Data:
      // A frame that does not fit is refused whole, so none of its data counts as received.
      if (bufferCapacity_ > 0 && bufferUsed_ + frame.dataLength > bufferCapacity_) return {BUSY};
      if (takeData) {
        Accept(frame);
        bufferUsed_ += frame.dataLength;
        unprocessedPollsLeft_ = unprocessedPollsAfterData_;
      }
      return {ACK};
    case Target::Remote:
      return {ACK};
    case Target::AnyFrame:
      break;
  }
  return {NAK};
}

// Needs a data frame whose bytes are still complete, and must run before Record, which stores a
// copy of the frame with its accepted mark.
void EmulatedPrinter::Accept(RecordedFrame& frame) {
  const unsigned char* data = frame.bytes.data() + frame.dataOffset;
  frame.accepted = true;
  receivedBytes_ += frame.dataLength;
  checksum_ = Fnv1a(data, frame.dataLength, checksum_);
  if (keepFrames_) received_.insert(received_.end(), data, data + frame.dataLength);
}

void EmulatedPrinter::Record(const RecordedFrame& frame) {
  ++counts_[{static_cast<int>(frame.kind), frame.code}];
  if (keepFrames_) frames_.push_back(frame);
}

}  // namespace emulator
}  // namespace varnix
