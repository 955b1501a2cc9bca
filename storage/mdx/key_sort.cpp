/*
 * Packs each (key, record) pair into the fixed-width bytes described in the header, so that one
 * memcmp orders them. Pairs are collected in buffer_; when it is full, an index of them is sorted
 * and they are written out as a run. Every add must come before the first next, which starts the
 * merge. With no runs, the buffer is delivered through its sorted index. Otherwise the last buffer
 * is spilled too, and a heap of run readers hands out the earliest head each time.
 */
#include "storage/mdx/key_sort.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/engine_error.h"

namespace storage::mdx {

namespace {

// Makes the unsigned order of the bits match numeric order. Non-negative doubles get the sign bit
// set, so they rank above all negatives; negative doubles are inverted, so a larger magnitude
// ranks lower. For example, 1.0 (0x3FF0...) becomes 0xBFF0... and -1.0 (0xBFF0...) becomes
// 0x400F..., so -1.0 sorts first; -0.0 lands just below 0.0.
std::uint64_t orderBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Undoes orderBits: a set top bit marks a value that was non-negative.
double fromOrderBits(std::uint64_t bits) {
    bits = (bits >> 63) != 0 ? bits & ~(std::uint64_t{1} << 63) : ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

KeySort::KeySort(char keyType, std::uint16_t keyLength, bool descending, bool unique)
    : keyType_(keyType),
      keyWidth_(keyType == 'C' ? keyLength : 8),
      width_(keyType == 'C' ? keyLength + 1u + 4u : 8u + 4u),
      descending_(descending),
      unique_(unique),
      runs_(width_) {
    // The key length must be 1-239, so the key plus its length byte is at most 240.
    if (keyLength == 0 || keyLength + 1u > kMaxSortKey) {
        throw DbfError(DbfErrorKind::Argument,
                       formatMessage(kSortKeyLength, {std::to_string(kMaxSortKey),
                                                      std::to_string(keyLength + 1u)}));
    }
    // For example, a 10-byte "C" key gives 15-byte records, so 61440 bytes are reserved rather
    // than the full 1310720-byte run limit.
    buffer_.reserve(std::min<std::size_t>(kBlockBytes * kBlocksPerRun, width_ * 4096));
}

void KeySort::encode(const KeyValue& key, std::uint32_t record, std::uint8_t* out) const {
    // The zero fill gives the NUL padding after a short "C" key.
    std::fill_n(out, width_, std::uint8_t{0});
    if (keyType_ == 'C') {
        const std::size_t n = std::min<std::size_t>(key.bytes.size(), keyWidth_);
        std::memcpy(out, key.bytes.data(), n);
        // The length byte tells a key apart from the same key followed by NUL bytes; n is at most
        // 239, so it fits in a byte.
        out[keyWidth_] = static_cast<std::uint8_t>(n);
    } else {
        // An empty key sorts as 0.0.
        const std::uint64_t bits = orderBits(key.isEmpty() ? 0.0 : key.number);
        for (int i = 0; i < 8; ++i) {
            out[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        }
    }
    // The record number is written most significant byte first, so its bytes compare in numeric
    // order.
    std::uint8_t* r = out + width_ - 4;
    r[0] = static_cast<std::uint8_t>(record >> 24);
    r[1] = static_cast<std::uint8_t>(record >> 16);
    r[2] = static_cast<std::uint8_t>(record >> 8);
    r[3] = static_cast<std::uint8_t>(record);
}

void KeySort::decode(const std::uint8_t* in, KeyValue& key, std::uint32_t& record) const {
    if (keyType_ == 'C') {
        key =
            KeyValue::character(std::string_view(reinterpret_cast<const char*>(in), in[keyWidth_]));
    } else {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = (bits << 8) | in[i];
        }
        const double value = fromOrderBits(bits);
        key = keyType_ == 'D' ? KeyValue::date(value) : KeyValue::numeric(value);
    }
    const std::uint8_t* r = in + width_ - 4;
    record = (std::uint32_t{r[0]} << 24) | (std::uint32_t{r[1]} << 16) |
             (std::uint32_t{r[2]} << 8) | r[3];
}

bool KeySort::less(const std::uint8_t* a, const std::uint8_t* b) const {
    // keys in the tag's direction; records of one key always in ascending order, so that a
    // unique tag keeps the first record of each key whatever the direction
    const std::size_t keyPart = width_ - 4;
    // memcmp compares unsigned bytes, which matches the encoding.
    const int c = std::memcmp(a, b, keyPart);
    if (c != 0) {
        return descending_ ? c > 0 : c < 0;
    }
    return std::memcmp(a + keyPart, b + keyPart, 4) < 0;
}

void KeySort::add(const KeyValue& key, std::uint32_t record) {
    // For example, 15-byte records hold 87381 entries (1310715 bytes); the next add spills first.
    if (buffer_.size() + width_ > kBlockBytes * kBlocksPerRun) {
        spill();
    }
    const std::size_t at = buffer_.size();
    buffer_.resize(at + width_);
    encode(key, record, buffer_.data() + at);
}

void KeySort::sortBuffer() {
    // Sorting 32-bit indices avoids moving width_-byte records during the sort.
    order_.resize(buffer_.size() / width_);
    std::iota(order_.begin(), order_.end(), 0u);
    const std::uint8_t* base = buffer_.data();
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t x, std::uint32_t y) {
        return less(base + x * width_, base + y * width_);
    });
}

void KeySort::spill() {
    sortBuffer();
    std::vector<std::uint8_t> sorted(buffer_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        std::memcpy(sorted.data() + i * width_, buffer_.data() + order_[i] * width_, width_);
    }
    runs_.writeRun(sorted.data(), order_.size());
    buffer_.clear();
    order_.clear();
}

void KeySort::startMerge() {
    merging_ = true;
    if (runs_.runCount() == 0) {
        sortBuffer();
        return;
    }
    if (!buffer_.empty()) {
        spill();
    }
    // From here on, buffer_ holds only the one entry take returns.
    buffer_.shrink_to_fit();
    for (std::size_t i = 0; i < runs_.runCount(); ++i) {
        readers_.push_back(std::make_unique<SortRunFile::Reader>(runs_, i, kRunPageBytes));
        if (readers_.back()->head() != nullptr) {
            heap_.push_back(i);
        }
    }
    // The standard heap keeps its greatest element on top; reversing less puts the run whose head
    // sorts first on top.
    const auto later = [this](std::size_t x, std::size_t y) {
        return less(readers_[y]->head(), readers_[x]->head());
    };
    std::make_heap(heap_.begin(), heap_.end(), later);
}

const std::uint8_t* KeySort::take() {
    if (readers_.empty()) {
        if (delivered_ >= order_.size()) {
            return nullptr;
        }
        return buffer_.data() + order_[delivered_++] * width_;
    }
    if (heap_.empty()) {
        return nullptr;
    }
    const auto later = [this](std::size_t x, std::size_t y) {
        return less(readers_[y]->head(), readers_[x]->head());
    };
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const std::size_t run = heap_.back();
    // The entry is copied before advance, so the pointer returned does not depend on the reader's
    // page. It stays valid until the next take.
    buffer_.assign(readers_[run]->head(), readers_[run]->head() + width_);
    readers_[run]->advance();
    if (readers_[run]->head() != nullptr) {
        // The same run goes back into the heap with its new head; an exhausted run leaves the
        // heap.
        std::push_heap(heap_.begin(), heap_.end(), later);
    } else {
        heap_.pop_back();
    }
    return buffer_.data();
}

bool KeySort::next(KeyValue& key, std::uint32_t& record) {
    if (!merging_) {
        startMerge();
    }
    // Only the key bytes, plus the length byte for "C", are compared, so record numbers never keep
    // duplicates apart. Equal keys arrive in ascending record order, so the lowest record of each
    // key is the one kept.
    const std::size_t keyPart = keyType_ == 'C' ? keyWidth_ + 1u : 8u;
    while (const std::uint8_t* entry = take()) {
        if (unique_ && hasPrevious_ && std::memcmp(entry, previous_.data(), keyPart) == 0) {
            continue;
        }
        // Copied because a merge overwrites buffer_ on the next take.
        previous_.assign(entry, entry + width_);
        hasPrevious_ = true;
        decode(entry, key, record);
        return true;
    }
    return false;
}

}  // namespace storage::mdx
