/*
 * Carries frames over a stream socket, which keeps no message boundaries, so each frame starts
 * with a header that tells its length. SendFrame and ReceiveFrame block until a whole frame has
 * passed. FrameReader is for a side that must not block: Fill adds the bytes that are there to a
 * buffer, and Next cuts complete frames from it. One Fill can bring several frames, so Next is to
 * be called until it returns false.
 */
#include "RunChannel.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace orvogs {
namespace {

// Sent as it lies in memory, in the machine's own byte order, so both ends must share this layout.
struct FrameHeader {
    uint32_t kind;
    uint32_t length;
};

bool SendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        // Never SIGPIPE: a caller whose other side has gone goes on.
        const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, char* data, size_t length) {
    while (length > 0) {
        const ssize_t got = recv(fd, data, length, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool SendFrame(int fd, FrameKind kind, const void* data, size_t length) {
    if (length > kMaxFramePayload)
        return false;
    // Header and payload in one piece, so that frames of several threads
    // never interleave within one send.
    std::string frame(sizeof(FrameHeader) + length, '\0');
    const FrameHeader header = {static_cast<uint32_t>(kind), static_cast<uint32_t>(length)};
    std::memcpy(frame.data(), &header, sizeof header);
    if (length > 0)
        std::memcpy(frame.data() + sizeof header, data, length);
    return SendAll(fd, frame.data(), frame.size());
}

bool SendText(int fd, FrameKind kind, const char* data, size_t length) {
    // The body runs at least once, so empty text still sends one empty frame, which as kStdinData
    // marks the end of the input. 150000 bytes go as 65536, 65536 and 18928.
    do {
        const size_t piece = length < kMaxFramePayload ? length : kMaxFramePayload;
        if (!SendFrame(fd, kind, data, piece))
            return false;
        data += piece;
        length -= piece;
    } while (length > 0);
    return true;
}

bool SendNumbers(int fd, FrameKind kind, const std::vector<int64_t>& numbers) {
    return SendFrame(fd, kind, numbers.data(), numbers.size() * sizeof(int64_t));
}

std::vector<int64_t> FrameNumbers(const Frame& frame) {
    // Bytes beyond the last whole number are dropped: a payload of 20 bytes gives two numbers.
    std::vector<int64_t> numbers(frame.payload.size() / sizeof(int64_t));
    std::memcpy(numbers.data(), frame.payload.data(), numbers.size() * sizeof(int64_t));
    return numbers;
}

bool ReceiveFrame(int fd, Frame* frame) {
    FrameHeader header;
    if (!ReceiveAll(fd, reinterpret_cast<char*>(&header), sizeof header) || header.length > kMaxFramePayload)
        return false;
    frame->kind = static_cast<FrameKind>(header.kind);
    // When the channel ends within the payload, the frame is already partly overwritten; its
    // content counts only when the call returns true.
    frame->payload.assign(header.length, '\0');
    return ReceiveAll(fd, frame->payload.data(), header.length);
}

FrameReader::FrameReader() : buffer_(sizeof(FrameHeader) + kMaxFramePayload) {}

FrameReader::Status FrameReader::Fill(int fd) {
    if (broken_)
        return kFailed;
    // Move the unfinished frame to the front to make room behind it.
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    // The buffer is as large as the largest frame, so a full one holds a frame for Next to take or
    // reject. Reading into no space would return 0 and look like the end of the channel.
    if (end_ == buffer_.size())
        return kRead;  // a whole frame waits to be taken
    const ssize_t got = recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kNothingYet : kFailed;
    if (got == 0)
        return kEnded;
    end_ += static_cast<size_t>(got);
    return kRead;
}

bool FrameReader::Next(Frame* frame) {
    FrameHeader header;
    if (broken_ || end_ - start_ < sizeof header)
        return false;
    std::memcpy(&header, buffer_.data() + start_, sizeof header);
    if (header.length > kMaxFramePayload) {
        // With a wrong length the start of the next frame is unknown, so the reader stays failed
        // for good.
        broken_ = true;
        return false;
    }
    if (end_ - start_ < sizeof header + header.length)
        return false;
    frame->kind = static_cast<FrameKind>(header.kind);
    frame->payload.assign(buffer_.data() + start_ + sizeof header, header.length);
    // Only the start moves on; the next Fill shifts the remaining bytes to the front.
    start_ += sizeof header + header.length;
    return true;
}

}  // namespace orvogs
