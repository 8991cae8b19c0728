// Progress marker lines that the interpreter's devices and stream code
// write on standard error, turned into progress callbacks.
#pragma once
#include "orvogs.h"

namespace orvogs {

constexpr char kReadPositionTag[] = "%%OTWGSFPS: ";
constexpr char kBeginPageTag[] = "%%TWORVOBEGINPAGE: ";
constexpr char kOutlineTag[] = "%%TWORVOOUTLINE: ";
constexpr char kEndPageTag[] = "%%TWORVOENDPAGE: ";
constexpr char kPageRefusedTag[] = "%%TWORVOPAGEREFUSED: ";

// When the chunk starts with a marker tag, calls the matching callback (if
// there is one) with the numbers after the tag and returns true: the chunk
// is then consumed, callback or not. Returns false for any other chunk.
// Missing or unreadable numbers count as 0. The chunk is only read.
bool DispatchMarker(const char* data, int length, const process_callbacks* callbacks);

}  // namespace orvogs
