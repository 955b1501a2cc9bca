#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "storage/mdx/key_value.h"
#include "storage/mdx/sort_run_file.h"

// The sorter of a tag build. Each (key, record number) becomes a fixed-width sort record:
//
// OFFSET      SIZE        MEANING
// 0           key width   "C": the key without trailing spaces, NUL-padded to the key
//                         length; "N"/"D": the double's 8 bytes most significant first,
//                         all bits inverted when negative, only the sign bit set otherwise
// key width   1           "C" only: the key's length, so a shorter key sorts first
// ..          4           record number, most significant byte first
//
// Records compare as unsigned bytes, ascending or descending with the tag, so equal keys
// come out in ascending record-number order in an ascending tag. Memory is bounded: when
// 32 blocks of 40960 bytes of records are held, they are sorted and moved out as one run
// to a temporary file; at the end the runs are merged, each step taking the smallest
// (largest, for descending) head of all runs. A unique sort drops an entry whose key
// equals the one delivered before it.
namespace storage::mdx {

class KeySort {
  public:
    static constexpr std::size_t kBlockBytes = 40960;
    static constexpr std::size_t kBlocksPerRun = 32;
    static constexpr std::size_t kRunPageBytes = 16384;
    static constexpr std::size_t kMaxSortKey = 240;

    // "Sort key length must be 1-%d bytes, is %d" unless 1 <= key length + 1 <= 240.
    KeySort(char keyType, std::uint16_t keyLength, bool descending, bool unique);

    void add(const KeyValue& key, std::uint32_t record);
    // The next entry in order; false when all are delivered.
    bool next(KeyValue& key, std::uint32_t& record);
    std::size_t runCount() const { return runs_.runCount(); }

  private:
    void encode(const KeyValue& key, std::uint32_t record, std::uint8_t* out) const;
    void decode(const std::uint8_t* in, KeyValue& key, std::uint32_t& record) const;
    bool less(const std::uint8_t* a, const std::uint8_t* b) const;
    void sortBuffer();
    void spill();
    void startMerge();
    const std::uint8_t* take();

    char keyType_;
    std::uint16_t keyWidth_;
    std::size_t width_;
    bool descending_;
    bool unique_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint32_t> order_;
    SortRunFile runs_;
    bool merging_ = false;
    std::size_t delivered_ = 0;  // in-memory delivery position
    std::vector<std::unique_ptr<SortRunFile::Reader>> readers_;
    std::vector<std::size_t> heap_;
    std::vector<std::uint8_t> previous_;
    bool hasPrevious_ = false;
};

}  // namespace storage::mdx
