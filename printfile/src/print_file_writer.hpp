// Writes the device print file: header, fixed-size row records, trailer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <future>
#include <vector>

namespace printfile {

struct HeaderFields {
    std::uint16_t printable_width = 0;  // PW, dots
    std::uint16_t page_length = 0;      // LEN, rows
    std::uint16_t top = 0;              // TOP, rows
    std::uint8_t media_type = 0;        // MT
    std::int8_t line_feed = 0;          // LF
};

// The escape-sequence header of the model's variant.
std::vector<std::uint8_t> headerBytes(int model, const HeaderFields& fields);

// Collects the file in chunks and writes each full chunk on a thread of its
// own while the next one fills: the kernel's cost of writing then overlaps
// with decoding the TIFF instead of adding to it. Two chunks at most are
// held, whatever the page size.
class PrintFileWriter {
public:
    PrintFileWriter() = default;
    PrintFileWriter(const PrintFileWriter&) = delete;
    PrintFileWriter& operator=(const PrintFileWriter&) = delete;
    ~PrintFileWriter();

    bool create(const char* path);
    bool writeHeader(int model, const HeaderFields& fields);
    // Prepares the record of `data_bytes` data bytes, all zero.
    bool allocateRecord(std::int64_t data_bytes);

    std::int64_t bytesWritten() const { return bytes_written_; }
    std::int64_t recordSize() const { return static_cast<std::int64_t>(record_.size()); }
    // The record's data bytes; what the caller leaves there goes out with the
    // next writeRecord().
    std::uint8_t* recordData() { return record_.data() + kRecordPrefixBytes; }

    bool writeRecord();
    bool writeTrailer();
    // Writes out what is collected and closes; false when anything failed to
    // reach the file. Failed conversions close too, so that what they wrote
    // stays on disk.
    bool close();

private:
    static constexpr std::size_t kRecordPrefixBytes = 8;

    bool write(const void* bytes, std::size_t count);
    void handOffChunk();
    void finishPendingChunk();

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> filling_;
    std::vector<std::uint8_t> writing_;
    std::future<bool> pending_;
    bool failed_ = false;
    std::vector<std::uint8_t> record_;
    std::int64_t bytes_written_ = 0;
};

}  // namespace printfile
