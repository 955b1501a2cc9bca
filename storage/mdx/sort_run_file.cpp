/*
 * Keeps sorted runs in one temporary file, created on the first writeRun; each run is appended at
 * the file's end and remembered by offset and length. Every Reader shares that one FILE, so each
 * write and each refill seeks to its own offset before touching the file.
 */
#include "storage/mdx/sort_run_file.h"

#include <cerrno>

#include "storage/platform/engine_error.h"

namespace storage::mdx {

namespace {

constexpr const char* kRunFileName = "temporary sort file";

[[noreturn]] void raiseRunFileError(const char* pattern) {
    DbfErrorContext context;
    context.file = kRunFileName;
    context.systemError = errno;
    throw DbfError(DbfErrorKind::Io, formatMessage(pattern, {kRunFileName}), context);
}

}  // namespace

SortRunFile::SortRunFile(std::size_t recordWidth) : width_(recordWidth) {}

SortRunFile::~SortRunFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void SortRunFile::writeRun(const std::uint8_t* records, std::size_t count) {
    if (file_ == nullptr) {
        file_ = std::tmpfile();
        if (file_ == nullptr) {
            raiseRunFileError("Could not create file %s");
        }
    }
    const std::size_t bytes = count * width_;
    if (std::fseek(file_, static_cast<long>(size_), SEEK_SET) != 0 ||
        std::fwrite(records, 1, bytes, file_) != bytes) {
        raiseRunFileError("Error writing to %s");
    }
    runs_.push_back({size_, bytes});
    size_ += bytes;
}

// The buffer is a whole number of records and at least one: 100 bytes with 28-byte records gives
// 84.
SortRunFile::Reader::Reader(SortRunFile& file, std::size_t run, std::size_t bufferBytes)
    : file_(file),
      next_(file.runs_.at(run).offset),
      end_(file.runs_.at(run).offset + file.runs_.at(run).bytes),
      buffer_(std::max(bufferBytes / file.width_, std::size_t{1}) * file.width_) {
    refill();
}

void SortRunFile::Reader::advance() {
    at_ += file_.width_;
    // Once the buffer is used up, refill loads the next chunk; at the end of the run it leaves
    // filled_ at 0, so head() returns nullptr.
    if (at_ >= filled_) {
        refill();
    }
}

void SortRunFile::Reader::refill() {
    at_ = 0;
    // A run's length is count times the record width, so the last chunk, though it may be shorter
    // than the buffer, still ends on a record boundary.
    filled_ = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), end_ - next_));
    if (filled_ == 0) {
        return;
    }
    if (std::fseek(file_.file_, static_cast<long>(next_), SEEK_SET) != 0 ||
        std::fread(buffer_.data(), 1, filled_, file_.file_) != filled_) {
        raiseRunFileError("Error on Read of file %s");
    }
    next_ += filled_;
}

}  // namespace storage::mdx
