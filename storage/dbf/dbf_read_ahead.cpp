/*
 * Keeps a window of consecutive records that read fills from the table in one call. written
 * patches the window for records written through it, so later reads do not return old bytes for
 * them.
 */
#include "storage/dbf/dbf_read_ahead.h"

#include <algorithm>
#include <cstring>

#include "storage/dbf/dbf_record_file.h"

namespace storage {

void DbfReadAhead::configure(std::uint64_t firstRecordOffset, std::uint32_t recordLength) {
    firstOffset_ = firstRecordOffset;
    recordLength_ = std::max<std::uint32_t>(recordLength, 1);
    // A record length of 100 gives a first window of 327 records and at most 2621.
    smallest_ = std::max<std::uint32_t>(static_cast<std::uint32_t>(kBytes / recordLength_), 1);
    largest_ =
        std::max<std::uint32_t>(static_cast<std::uint32_t>(kLargestBytes / recordLength_), 1);
    span_ = smallest_;
    bytes_.assign(static_cast<std::size_t>(largest_) * recordLength_, 0);
    count_ = 0;
}

bool DbfReadAhead::read(const DbfRecordFile& file, std::uint32_t n, char* into) {
    const bool inside = count_ > 0 && n >= first_ && n < first_ + count_;
    // Refilling at the window's last record, not after it, doubles the span for a steady scan.
    if (!inside || n == first_ + count_ - 1) {
        span_ = inside ? std::min(span_ * 2, largest_) : smallest_;  // onward, or a jump
        const std::uint64_t offset = firstOffset_ + std::uint64_t{n - 1} * recordLength_;
        const std::size_t got =
            file.readBytes(offset, bytes_.data(), std::size_t{span_} * recordLength_);
        first_ = n;
        // The division drops a partial record at the end of the file.
        count_ = static_cast<std::uint32_t>(got / recordLength_);
        if (count_ == 0) {
            return false;
        }
    }
    std::memcpy(into, bytes_.data() + std::size_t{n - first_} * recordLength_, recordLength_);
    return true;
}

void DbfReadAhead::written(std::uint32_t n, const char* from) {
    if (count_ > 0 && n >= first_ && n < first_ + count_) {
        std::memcpy(bytes_.data() + std::size_t{n - first_} * recordLength_, from, recordLength_);
    }
}

}  // namespace storage
