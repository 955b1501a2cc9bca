#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Sorted runs of fixed-width sort records that a key sort has moved out of memory: one
// anonymous temporary file, written run after run and read back through one small buffer
// per run while the runs are merged.
namespace storage::mdx {

class SortRunFile {
  public:
    explicit SortRunFile(std::size_t recordWidth);
    ~SortRunFile();
    SortRunFile(const SortRunFile&) = delete;
    SortRunFile& operator=(const SortRunFile&) = delete;

    // Appends one run: `count` records of the record width, in order.
    void writeRun(const std::uint8_t* records, std::size_t count);
    std::size_t runCount() const { return runs_.size(); }

    // A reader over run `i`, holding at most `bufferBytes` of it in memory.
    class Reader {
      public:
        Reader(SortRunFile& file, std::size_t run, std::size_t bufferBytes);
        // The record under the reader; nullptr when the run is exhausted.
        const std::uint8_t* head() const { return at_ < filled_ ? buffer_.data() + at_ : nullptr; }
        void advance();

      private:
        void refill();
        SortRunFile& file_;
        std::uint64_t next_;  // file offset of the next record to load
        std::uint64_t end_;
        std::vector<std::uint8_t> buffer_;
        std::size_t at_ = 0;
        std::size_t filled_ = 0;
    };

  private:
    struct Run {
        std::uint64_t offset;
        std::uint64_t bytes;
    };
    std::FILE* file_ = nullptr;
    std::size_t width_;
    std::uint64_t size_ = 0;
    std::vector<Run> runs_;
};

}  // namespace storage::mdx
