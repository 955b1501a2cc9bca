#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace storage {

class DbfRecordFile;

// The read-ahead window of natural-order reading. A record outside the window, or the
// window's last record, refills the window from the file starting at that record; so a
// scan reads the table in large blocks and still meets records other programs append at
// the end. The window starts at 32768 bytes (whole records, at least one) and doubles, up
// to 262144 bytes, each time a scan refills it from its last record; any other refill
// (a jump) starts small again. A scan of a large table thus makes one system call per
// quarter megabyte, while a reader that jumps about reads no more than before.
class DbfReadAhead {
  public:
    static constexpr std::size_t kBytes = 32768;
    static constexpr std::size_t kLargestBytes = 262144;

    void configure(std::uint64_t firstRecordOffset, std::uint32_t recordLength);
    // Copies record n (from 1) into `into`; false when the file holds no complete record n.
    bool read(const DbfRecordFile& file, std::uint32_t n, char* into);
    // Keeps the window in step with a record written to the file.
    void written(std::uint32_t n, const char* from);
    void clear() { count_ = 0; }

  private:
    std::uint64_t firstOffset_ = 0;
    std::uint32_t recordLength_ = 1;
    std::uint32_t smallest_ = 1;  // records, the first window
    std::uint32_t largest_ = 1;   // records, the room in bytes_
    std::uint32_t span_ = 1;      // records the next refill asks for
    std::uint32_t first_ = 0;     // first record in the window
    std::uint32_t count_ = 0;     // records in the window
    std::vector<char> bytes_;
};

}  // namespace storage
