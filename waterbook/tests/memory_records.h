#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "waterbook/core/water_body_records.h"

namespace waterbook::test_support {

// A directory table held in memory in the order of its tag IND, for the list routines
// tested without table files. Seeks behave as the table layer's SeekKey(key, false, true):
// the first record whose code is not less than the key becomes current, a match is a
// code that begins with the key.
class MemoryRecords : public WaterBodyRecords {
  public:
    using Record = std::map<std::string, std::string, std::less<>>;

    explicit MemoryRecords(std::vector<Record> records) : records_(std::move(records)) {
        std::stable_sort(records_.begin(), records_.end(),
                         [](const Record& a, const Record& b) { return a.at("ID") < b.at("ID"); });
    }

    bool seek(const std::string& key) override {
        ++seeks;
        if (records_.empty()) {
            return false;
        }
        std::size_t i = 0;
        while (i < records_.size() && records_[i].at("ID") < key) {
            ++i;
        }
        if (i == records_.size()) {
            current_ = records_.size() - 1;
            end_ = true;
            return false;
        }
        current_ = i;
        end_ = false;
        return records_[i].at("ID").compare(0, key.size(), key) == 0;
    }
    std::string field(std::string_view name) override {
        if (records_.empty()) {
            return {};
        }
        const auto found = records_[current_].find(name);
        return found == records_[current_].end() ? std::string() : found->second;
    }
    bool next() override {
        if (current_ + 1 >= records_.size()) {
            end_ = true;
            return false;
        }
        ++current_;
        return true;
    }
    bool atEnd() override { return end_ || records_.empty(); }

    std::size_t current() const { return current_; }
    int seeks = 0;

  private:
    std::vector<Record> records_;
    std::size_t current_ = 0;
    bool end_ = false;
};

}  // namespace waterbook::test_support
