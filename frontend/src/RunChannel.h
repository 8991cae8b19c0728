// The channel of one run between the front-end and its interpreter
// process: a socket that only these two write, carrying frames of a kind,
// a length and that many bytes. What a job prints travels inside frames of
// its own kinds, so no text of a job's can ever be taken for a marker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvogs {

// The descriptors the interpreter process starts with besides its
// standard streams.
constexpr int kChannelDescriptor = 3;
constexpr int kJobDescriptor = 4;

enum class FrameKind : uint32_t {
    // To the interpreter process, before its run.
    kArgument = 1,     // one entry of the interpreter's command line, in order
    kTempFolder = 2,   // the run's temporary folder
    kMemoryLimit = 3,  // one number: the bytes the run may take
    kStart = 4,        // the request is complete: run
    // To the interpreter process, while it runs.
    kStdinData = 5,    // the answer to kStdinRequest; empty at the end of the input
    kCarryOn = 6,      // the answer to kPageBegin: one number, 1 to stop the run
    // From the interpreter process.
    kStdout = 16,      // a piece of the job's standard output
    kStderr = 17,      // a piece of the job's error output
    kReadPosition = 18,  // the progress markers, with their numbers
    kPageBegin = 19,     // waits for kCarryOn: the caller decides on each page
    kLineWritten = 20,
    kPageEnd = 21,
    kPageRefused = 22,
    kMemoryLimitReached = 23,  // an allocation was refused for the memory limit
    kStdinRequest = 24,  // one number: the most bytes the job reads now
    kResult = 25,        // one number: the run's outcome (see ResultCode.h)
    kNoRoom = 26,        // one number: the error (ENOSPC, EDQUOT) of a band file
                         // that the run's temporary folder took no more of
};

// The largest payload of one frame; longer text is sent in pieces.
constexpr size_t kMaxFramePayload = 65536;

struct Frame {
    FrameKind kind = FrameKind::kResult;
    std::string payload;
};

// Writes one frame whole, waiting while the reader has not taken earlier
// ones (that wait is what holds a job back that prints faster than its
// caller takes the lines). False when the other side is gone or the
// payload is longer than kMaxFramePayload.
bool SendFrame(int fd, FrameKind kind, const void* data, size_t length);
// Text of any length, in frames of at most kMaxFramePayload bytes.
bool SendText(int fd, FrameKind kind, const char* data, size_t length);
bool SendNumbers(int fd, FrameKind kind, const std::vector<int64_t>& numbers);

// The numbers of a frame sent with SendNumbers (a shorter payload gives
// fewer).
std::vector<int64_t> FrameNumbers(const Frame& frame);

// Reads one whole frame, waiting for it. False at the end of the channel,
// on a read error and on a frame longer than kMaxFramePayload.
bool ReceiveFrame(int fd, Frame* frame);

// Collects frames from a descriptor that is read when it has data, without
// ever waiting for the rest of a frame. It holds at most one frame's worth
// of bytes.
class FrameReader {
public:
    enum Status { kRead, kNothingYet, kEnded, kFailed };

    FrameReader();

    // One read of what the descriptor has: kEnded at the end of the
    // channel, kFailed on an error (or a frame longer than the limit).
    Status Fill(int fd);
    // The next whole frame read; false when there is none yet.
    bool Next(Frame* frame);
    // Whether a frame has begun but not yet arrived whole.
    bool InTheMiddle() const { return end_ > start_; }

private:
    std::vector<char> buffer_;
    size_t start_ = 0;  // the first byte not yet taken
    size_t end_ = 0;    // past the last byte read
    bool broken_ = false;
};

}  // namespace orvogs
