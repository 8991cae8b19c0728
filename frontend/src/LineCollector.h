// Splits the interpreter's output chunks into lines for a line callback.
#pragma once
#include <cstddef>
#include <vector>

namespace orvogs {

using LineCallback = int (*)(char* line, int length);

class LineCollector {
public:
    // The longest line handed on in one piece; longer lines are split.
    static constexpr size_t kMaxLineLength = 10000;

    LineCollector();

    // Drops an unfinished line.
    void Clear();

    // Appends a chunk. Every line end (a run of CR and LF within the chunk)
    // hands the collected line on, NUL-terminated and without its line end;
    // a line that reaches kMaxLineLength is handed on before it grows on.
    void Feed(const char* data, int length, LineCallback callback);

private:
    void Flush(LineCallback callback);

    std::vector<char> buffer_;  // kMaxLineLength characters and the NUL
    size_t length_ = 0;
};

}  // namespace orvogs
