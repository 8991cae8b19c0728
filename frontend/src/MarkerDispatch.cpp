#include "MarkerDispatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace orvogs {
namespace {

// Marker numbers are short; more than this after a tag is never a number.
constexpr int kMaxNumbersLength = 80;

struct Marker {
    const char* tag;
    int number_count;
    // Calls the marker's callback when the table has one.
    void (*report)(const process_callbacks& callbacks, const long* numbers);
};

// Numbers beyond an int (a refused page may be any size) stay at its ends.
int AsInt(long value) {
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
}

const Marker kMarkers[] = {
    {kReadPositionTag, 1,
     [](const process_callbacks& cb, const long* n) {
         if (cb.interpreter_cb)
             cb.interpreter_cb(n[0]);
     }},
    {kBeginPageTag, 3,
     [](const process_callbacks& cb, const long* n) {
         if (cb.startpage_cb)
             cb.startpage_cb(AsInt(n[0]), AsInt(n[1]), AsInt(n[2]));
     }},
    {kOutlineTag, 1,
     [](const process_callbacks& cb, const long* n) {
         if (cb.outline_cb)
             cb.outline_cb(AsInt(n[0]));
     }},
    {kEndPageTag, 1,
     [](const process_callbacks& cb, const long* n) {
         if (cb.endpage_cb)
             cb.endpage_cb(AsInt(n[0]));
     }},
    {kPageRefusedTag, 2,
     [](const process_callbacks& cb, const long* n) {
         if (cb.page_refused_cb)
             cb.page_refused_cb(AsInt(n[0]), AsInt(n[1]));
     }},
};

bool StartsWith(const char* data, int length, const char* tag) {
    const int tag_length = static_cast<int>(std::strlen(tag));
    return length >= tag_length && std::memcmp(data, tag, tag_length) == 0;
}

// Reads up to count decimal numbers separated by blanks from a terminated
// copy of the text after the tag; numbers that are missing or unreadable
// stay 0.
void ParseNumbers(const char* data, int length, long* numbers, int count) {
    const std::string text(data, std::min(length, kMaxNumbersLength));
    const char* cursor = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor)
            return;
        numbers[i] = value;
        cursor = end;
    }
}

}  // namespace

bool DispatchMarker(const char* data, int length, const process_callbacks* callbacks) {
    for (const Marker& marker : kMarkers) {
        if (!StartsWith(data, length, marker.tag))
            continue;
        if (callbacks) {
            const int tag_length = static_cast<int>(std::strlen(marker.tag));
            long numbers[3] = {0, 0, 0};
            ParseNumbers(data + tag_length, length - tag_length, numbers, marker.number_count);
            marker.report(*callbacks, numbers);
        }
        return true;
    }
    return false;
}

}  // namespace orvogs
