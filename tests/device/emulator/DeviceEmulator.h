// An emulated Varnix printer on an emulated USB bus: the device side of the
// printer's command protocol, for tests and the benchmark. It answers
// remote commands, enquiries and data frames, keeps a print buffer, reports
// a settable 45-byte state, and can be told to misbehave: refuse, stay
// busy, answer too late or with nothing, fail a write, be unplugged and
// plugged in again, fail to be set up. It records every frame it receives,
// so a test can rebuild the print file that reached the device.
#pragma once

#include "UsbTransport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace varnix {
namespace emulator {

constexpr unsigned kOutEndpoint = 0x01;
constexpr unsigned kInEndpoint = 0x82;

// Device reply bytes.
constexpr unsigned char ACK = 0x06;
constexpr unsigned char NAK = 0x15;
constexpr unsigned char BUSY = 0x08;
constexpr unsigned char EOT = 0x04;

// The 45-byte state reply, field by field.
class StateReply {
 public:
  enum Alarm {
    Motor, CoverOpened, Thermistor, EepromLongevity,              // byte 38
    EndOfPaper, PaperJam, RibbonEnd, RibbonCassette, NoPaper, RibbonBreak  // byte 39
  };

  StateReply();  // a ready device: no alarm, idle, five Orvo-Plate ribbons
  StateReply& SetSelection(bool alarmOrError);
  StateReply& SetDiselectType(int type);
  StateReply& SetASFLevel(int level);
  StateReply& SetOperationPhase(int phase);
  StateReply& SetDataProcessingType(int type);
  StateReply& SetUnprocessedData(bool unprocessed);
  StateReply& SetSlot(int slot, bool ribbonEnd, int kind, int stepCount);
  StateReply& SetAlarm(Alarm alarm, bool on);
  StateReply& SetPaperDetail(unsigned char detail);
  StateReply& SetRibbonDetail(unsigned char detail);
  StateReply& SetRearHolderDetail(unsigned char detail);
  StateReply& SetMotorCoverDetail(unsigned char detail);
  // Selection on, diselect type 2 and the given alarm: what a device in
  // its reported alarm state sends.
  static StateReply WithAlarm(Alarm alarm);

  std::array<unsigned char, 45> bytes{};
};

// How the device reacts to one frame instead of its normal answer.
struct Reaction {
  enum Kind {
    Normal,      // what the device does by itself
    Reply,       // answer with `code` (data frames are taken only on ACK)
    Late,        // answer after the host's time-out; a data frame answered
                 // late is dropped by the device
    ZeroLength,  // answer with a zero-length packet
    WriteFails,  // the frame never reaches the device: the write fails
    ShortWrite,  // only part of the frame reaches the device
    Unplug,      // the device disappears while the frame is written
  };
  Kind kind = Normal;
  unsigned char code = 0;

  static Reaction Answer(unsigned char code) { return {Reply, code}; }
  static Reaction Of(Kind kind) { return {kind, 0}; }
};

enum class FrameKind { Remote, Enquiry, Data, Malformed };

struct RecordedFrame {
  int printer = 0;                   // index of the emulated printer
  FrameKind kind = FrameKind::Malformed;
  std::vector<unsigned char> bytes;  // the frame as it arrived
  unsigned char code = 0;            // remote sub-command or enquiry code
  std::vector<unsigned char> parameters;  // remote command parameters
  int reply = -1;                    // the byte answered, -1 when none arrived
  bool accepted = false;             // a data frame taken into the print buffer
  int dataOffset = 0;                // data frames: where the payload starts
  int dataLength = 0;
};

enum class SetupFailure { None, Open, Serial, Configuration, Claim, AltSetting };

// Which frames a scripted reaction applies to.
enum class Target { BufferEnquiry, StateEnquiry, InfoEnquiry, Data, Remote, AnyFrame };

class EmulatedPrinter;

class EmulatedBus : public UsbTransport {
 public:
  EmulatedBus();
  ~EmulatedBus() override;

  // Adds a printer; the bus lists devices in the order they were added.
  EmulatedPrinter& AddPrinter(uint16_t productId = 0x6104, const std::string& serial = "VX100-0001");
  // A device of another kind that the link must pass over.
  void AddForeignDevice(uint16_t vendorId, uint16_t productId);
  // The index-th device added (foreign devices count).
  EmulatedPrinter& Printer(int index = 0);

  std::vector<UsbDeviceInfo> FindDevices() override;
  std::unique_ptr<UsbDeviceHandle> Open(const UsbDeviceInfo& device, int* result) override;
  std::string LastErrorText() override;
  void SetDebug(int) override {}

  int ScanCount() const;

 private:
  friend class EmulatedPrinter;
  friend class EmulatedHandle;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<EmulatedPrinter>> printers_;  // foreign devices too
  int nextAddress_ = 2;
  int scans_ = 0;
  int lastResult_ = 0;
};

class EmulatedPrinter {
 public:
  // ---- set-up and identity
  void SetSerial(const std::string& serial);  // empty: no serial-number string
  void SetSetupFailure(SetupFailure failure);
  void Unplug();
  void Replug();
  bool IsPlugged() const;

  // ---- behaviour
  void SetState(const StateReply& state);
  StateReply State() const;
  // After each accepted data frame, this many state enquiries report
  // unprocessed data (the device is still printing).
  void SetUnprocessedPollsAfterData(int polls);
  // A print buffer of `capacity` bytes that prints `drainPerEnquiry` bytes
  // at each buffer enquiry; a buffer enquiry is answered BUSY while one more
  // full frame would not fit. 0 capacity: the buffer never fills.
  void SetBuffer(int capacity, int drainPerEnquiry);
  void SetInfoReply(const std::vector<unsigned char>& reply);
  // The next frames of the target get these reactions, one each, in order.
  void Script(Target target, const std::vector<Reaction>& reactions);
  // The reaction for every frame of the target from now on (until cleared).
  void SetStanding(Target target, const Reaction& reaction);
  void ClearStanding(Target target);
  // Called after every frame, on the thread that sent it, without the lock.
  void SetFrameHook(std::function<void(const RecordedFrame&)> hook);
  // Keep whole frames (default) or only count and checksum them (benchmark).
  void SetKeepFrames(bool keep);

  // ---- what arrived
  std::vector<RecordedFrame> Frames() const;
  std::vector<unsigned char> ReceivedData() const;  // accepted data, in order
  uint64_t ReceivedDataBytes() const;
  uint64_t ReceivedDataChecksum() const;  // FNV-1a 64 of the accepted data
  int CountFrames(FrameKind kind) const;
  int CountCommands(FrameKind kind, unsigned char code) const;
  int LargestReadRequest() const;  // the most bytes one read asked for
  int Index() const { return index_; }

 private:
  friend class EmulatedBus;
  friend class EmulatedHandle;
  EmulatedPrinter(EmulatedBus& bus, int index, uint16_t vendorId, uint16_t productId,
                  const std::string& serial, int address);

  struct Pending {
    std::vector<unsigned char> bytes;
    bool late = false;
  };
  // Everything below is guarded by the bus's mutex.
  Target TargetOf(const RecordedFrame& frame) const;
  Reaction NextReaction(Target target);
  void Parse(RecordedFrame& frame) const;
  std::vector<unsigned char> NormalAnswer(RecordedFrame& frame, bool takeData);
  void Accept(RecordedFrame& frame);
  void Record(const RecordedFrame& frame);

  EmulatedBus& bus_;
  int index_;
  uint16_t vendorId_;
  uint16_t productId_;
  std::string serial_;
  SetupFailure setupFailure_ = SetupFailure::None;
  bool plugged_ = true;
  int generation_ = 1;  // a replug makes every older handle dead
  int address_;
  StateReply state_;
  int unprocessedPollsAfterData_ = 0;
  int unprocessedPollsLeft_ = 0;
  int bufferCapacity_ = 0;
  int bufferDrain_ = 0;
  int bufferUsed_ = 0;
  std::vector<unsigned char> infoReply_;
  std::map<Target, std::deque<Reaction>> scripts_;
  std::map<Target, Reaction> standing_;
  std::function<void(const RecordedFrame&)> hook_;
  bool keepFrames_ = true;
  std::vector<RecordedFrame> frames_;
  std::vector<unsigned char> received_;
  uint64_t receivedBytes_ = 0;
  uint64_t checksum_ = 1469598103934665603ull;
  std::map<std::pair<int, int>, int> counts_;  // (kind, code) -> frames
  std::deque<Pending> replies_;
  int largestRead_ = 0;
};

// FNV-1a 64 over a byte range, continuing from `hash`.
uint64_t Fnv1a(const unsigned char* data, size_t size,
               uint64_t hash = 1469598103934665603ull);

}  // namespace emulator
}  // namespace varnix
