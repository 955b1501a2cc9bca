#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "partybook/core/row_source.h"
#include "partybook/core/water_user.h"

namespace partybook::testing {

// INN.DBF in memory: the records in the order of tag IND (the INN padded to 12 characters,
// records of one INN in the order they were added), with a current record.
class MemoryRowSource : public RowSource {
  public:
    explicit MemoryRowSource(std::vector<WaterUser> records) : records_(std::move(records)) {
        std::stable_sort(records_.begin(), records_.end(),
                         [](const WaterUser& a, const WaterUser& b) { return key(a) < key(b); });
        for (auto& record : records_) {
            for (const auto& field : waterUserFields()) {
                std::string& text = record.*field.member;
                text.erase(text.find_last_not_of(' ') + 1);
            }
        }
        position_ = records_.size();
    }

    void first() override { position_ = 0; }
    void next() override {
        if (position_ < records_.size()) {
            ++position_;
        }
    }
    bool atEnd() const override { return position_ >= records_.size(); }

    std::string fieldText(std::string_view field) const override {
        if (atEnd()) {
            throw std::logic_error("no current record");
        }
        for (const auto& f : waterUserFields()) {
            if (f.name == field) {
                return records_[position_].*f.member;
            }
        }
        throw std::logic_error("no field " + std::string(field));
    }

    WaterUser record() const override { return current(); }

    bool seekKey(std::string_view wanted) override {
        position_ = 0;
        while (position_ < records_.size() && key(records_[position_]) < wanted) {
            ++position_;
        }
        return !atEnd() && key(records_[position_]).starts_with(wanted);
    }

    // The record the source stands on (tests look at which one a routine left it on).
    const WaterUser& current() const { return records_.at(position_); }

  private:
    static std::string key(const WaterUser& user) {
        std::string padded = user.INN.substr(0, 12);
        padded.resize(12, ' ');
        return padded;
    }

    std::vector<WaterUser> records_;
    std::size_t position_;
};

}  // namespace partybook::testing
