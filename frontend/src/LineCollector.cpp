/*
 * Gathers characters in one buffer across chunks and hands them on at a line end or when the
 * buffer is full.
 */
#include "LineCollector.h"

namespace orvogs {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

LineCollector::LineCollector() : buffer_(kMaxLineLength + 1, '\0') {}

void LineCollector::Clear() {
    length_ = 0;
    buffer_[0] = '\0';
}

void LineCollector::Feed(const char* data, int length, LineCallback callback) {
    int i = 0;
    while (i < length) {
        const char c = data[i];
        if (!IsLineEnd(c) && length_ < kMaxLineLength) {
            buffer_[length_++] = c;
            ++i;
            continue;
        }
        Flush(callback);
        if (IsLineEnd(c)) {
            // "a\n\nb" in one chunk gives "a" and no empty line; an LF that opens the next chunk
            // gives a line of length 0.
            while (i < length && IsLineEnd(data[i]))
                ++i;
        }
        // A full buffer leaves c unconsumed: it starts the next piece.
    }
}

void LineCollector::Flush(LineCallback callback) {
    buffer_[length_] = '\0';
    if (callback)
        callback(buffer_.data(), static_cast<int>(length_));
    Clear();
}

}  // namespace orvogs
