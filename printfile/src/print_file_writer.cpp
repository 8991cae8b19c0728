/*
 * Builds the header, row records and trailer of a print file and writes them through two buffers.
 * One buffer fills on the calling thread while the other is written by a background task, and they
 * swap when the next piece would not fit. The calls go in the order create, header,
 * allocateRecord, records, trailer, close. A write error is noticed when the task is collected, so
 * it can surface some calls later and then sticks in failed_. That flag is touched on the calling
 * thread alone; the task just returns its result.
 */
#include "print_file_writer.hpp"

#include <new>
#include <system_error>

namespace printfile {
namespace {

// Big enough that a page goes out in few system calls and thread hand-offs,
// small enough to be negligible memory.
constexpr std::size_t kChunkBytes = 1 << 20;

constexpr std::uint8_t kEsc = 0x1B;

class HeaderBuilder {
public:
    HeaderBuilder& bytes(std::initializer_list<std::uint8_t> values) {
        out_.insert(out_.end(), values);
        return *this;
    }
    // Low byte first: 14024 is 0x36C8 and goes out as C8 36.
    HeaderBuilder& le16(std::uint16_t value) {
        return bytes({static_cast<std::uint8_t>(value & 0xFF),
                      static_cast<std::uint8_t>(value >> 8)});
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// The sequence has a fixed length of 112 bytes, whatever the field values. A negative line feed is
// sent as its two's complement byte, so -1 becomes 0xFF.
std::vector<std::uint8_t> otherModelHeader(const HeaderFields& f) {
    const auto lf = static_cast<std::uint8_t>(f.line_feed);
    HeaderBuilder h;
    h.bytes({kEsc, 0x65})
        .bytes({kEsc, 0x25, 0x80, 0x41})
        .bytes({kEsc, 0x1A, lf, 0x00, 0x4C})
        .bytes({kEsc, 0x1A, 0x00, 0x00, 0x56})
        .bytes({kEsc, 0x26, 0x6C, 0x01, 0x00, 0x48})
        .bytes({kEsc, 0x26, 0x6C, f.media_type, 0x00, 0x4D})
        .bytes({kEsc, 0x26, 0x6C, 0x00, 0x00, 0x41})
        .bytes({kEsc, 0x2A, 0x72, 0x00, 0x55})
        .bytes({kEsc, 0x2A, 0x74, 0x04, 0x52})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.printable_width).bytes({0x4F})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.page_length).bytes({0x50})
        .bytes({kEsc, 0x26, 0x61, 0x00, 0x00, 0x4C})
        .bytes({kEsc, 0x26, 0x61, 0x00, 0x00, 0x4D})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.top).bytes({0x45})
        .bytes({kEsc, 0x1A, 0x00, 0x00, 0x41})
        .bytes({kEsc, 0x26, 0x6C, 0x01, 0x00, 0x43, 0x15})
        .bytes({kEsc, 0x1A, 0x00, 0x00, 0x55})
        .bytes({kEsc, 0x1A, 0x05, 0x00, 0x49})
        .bytes({kEsc, 0x2A, 0x72, 0x01, 0x41})
        .bytes({kEsc, 0x2A, 0x62, 0x00, 0x00, 0x4D})
        .bytes({kEsc, 0x1A, 0x00, 0x80, 0x72});
    return h.take();
}

// Carries the same five fields as otherModelHeader() but in another order and with other
// constants, in 94 bytes.
std::vector<std::uint8_t> varnixHeader(const HeaderFields& f) {
    const auto lf = static_cast<std::uint8_t>(f.line_feed);
    HeaderBuilder h;
    h.bytes({kEsc, 0x65})
        .bytes({kEsc, 0x25, 0x80, 0x41})
        .bytes({kEsc, 0x1A, 0x00, 0x00, 0x41})
        .bytes({kEsc, 0x26, 0x6C, 0x00, 0x00, 0x41})
        .bytes({kEsc, 0x26, 0x6C, 0x01, 0x00, 0x48})
        .bytes({kEsc, 0x2A, 0x74, 0x04, 0x52})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.printable_width).bytes({0x4F})
        .bytes({kEsc, 0x26, 0x61, 0x00, 0x00, 0x4C})
        .bytes({kEsc, 0x26, 0x61, 0x00, 0x00, 0x4D})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.page_length).bytes({0x50})
        .bytes({kEsc, 0x26, 0x6C}).le16(f.top).bytes({0x45})
        .bytes({kEsc, 0x26, 0x6C, f.media_type, 0x00, 0x4D})
        .bytes({kEsc, 0x1A, lf, 0x00, 0x4C})
        .bytes({kEsc, 0x2A, 0x72, 0x08, 0x55})
        .bytes({kEsc, 0x1A, 0x0A, 0x00, 0x49})
        .bytes({kEsc, 0x1A, 0x02, 0x00, 0x55})
        .bytes({kEsc, 0x2A, 0x72, 0x01, 0x41})
        .bytes({kEsc, 0x1A, 0x00, 0x80, 0x72});
    return h.take();
}

}  // namespace

std::vector<std::uint8_t> headerBytes(int model, const HeaderFields& fields) {
    return model == 2 ? otherModelHeader(fields) : varnixHeader(fields);
}

// Covers the early returns of a failed conversion. After an explicit close() it does nothing, as
// file_ is null by then.
PrintFileWriter::~PrintFileWriter() { close(); }

bool PrintFileWriter::create(const char* path) {
    file_ = std::fopen(path, "wb");
    if (!file_) return false;
    // Chunks are already large: stdio would only copy them once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // Both buffers get their full capacity here; swapping and clearing keep it, so filling them
    // does not reallocate.
    filling_.reserve(kChunkBytes);
    writing_.reserve(kChunkBytes);
    return true;
}

bool PrintFileWriter::writeHeader(int model, const HeaderFields& fields) {
    const std::vector<std::uint8_t> header = headerBytes(model, fields);
    return write(header.data(), header.size());
}

bool PrintFileWriter::allocateRecord(std::int64_t data_bytes) {
    try {
        // The zeros serve as the blank record and as the white around the image.
        record_.assign(kRecordPrefixBytes + static_cast<std::size_t>(data_bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // ESC * b, n as 16-bit little-endian, T 0 0.
    record_[0] = kEsc;
    record_[1] = 0x2A;
    record_[2] = 0x62;
    // Two bytes are enough: a printable width of at most 65535 dots gives at most 8191 bytes. 1753
    // is 0x06D9 and is stored as D9 06.
    record_[3] = static_cast<std::uint8_t>(data_bytes & 0xFF);
    record_[4] = static_cast<std::uint8_t>((data_bytes >> 8) & 0xFF);
    record_[5] = 0x54;
    return true;
}

bool PrintFileWriter::writeRecord() { return write(record_.data(), record_.size()); }

bool PrintFileWriter::writeTrailer() {
    // Form feed, ESC * r C, ESC % 0 X.
    static const std::uint8_t trailer[] = {0x0C, kEsc, 0x2A, 0x72, 0x43, kEsc, 0x25, 0x00, 0x58};
    return write(trailer, sizeof trailer);
}

bool PrintFileWriter::close() {
    if (!file_) return false;
    // The last, partly filled chunk has to be handed off and waited for before fclose(), because
    // the task still uses file_.
    if (!filling_.empty()) handOffChunk();
    finishPendingChunk();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
}

bool PrintFileWriter::write(const void* bytes, std::size_t count) {
    // With 1048000 bytes waiting, 1000 more would pass 1048576, so the waiting bytes go out first
    // and a record is not split between chunks.
    if (filling_.size() + count > kChunkBytes && !filling_.empty()) handOffChunk();
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    filling_.insert(filling_.end(), first, first + count);
    // Counts bytes accepted, including those still in a buffer, so it gives the offset of the next
    // byte in the file.
    bytes_written_ += static_cast<std::int64_t>(count);
    return !failed_;
}

void PrintFileWriter::handOffChunk() {
    // The running task reads writing_, so it must be done before the swap. This also limits the
    // writer to one chunk in flight and keeps the chunks in order.
    finishPendingChunk();
    std::swap(filling_, writing_);
    filling_.clear();
    // After a failure the chunk is dropped, so nothing is written behind the gap and the buffer
    // does not grow.
    if (failed_) return;
    const auto writeChunk = [this] {
        return std::fwrite(writing_.data(), 1, writing_.size(), file_) == writing_.size();
    };
    try {
        // The async policy forces a thread; the default one could put the write off until get().
        pending_ = std::async(std::launch::async, writeChunk);
    } catch (const std::system_error&) {
        failed_ = !writeChunk();  // no thread to be had: write it here
    }
}

void PrintFileWriter::finishPendingChunk() {
    // get() waits for the task and leaves pending_ invalid, so a second call does nothing.
    if (pending_.valid() && !pending_.get()) failed_ = true;
}

}  // namespace printfile
