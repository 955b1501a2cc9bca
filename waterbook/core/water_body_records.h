#pragma once

#include <string>
#include <string_view>

// The directory table as the list, the details and the hand-off walk it: the table of
// slot 1 in the order of tag IND. The program's implementation goes through the table
// helper layer (slot_records.h); the interface keeps the list routines free of slots.
namespace waterbook {

class WaterBodyRecords {
  public:
    virtual ~WaterBodyRecords() = default;

    // SeekKey(key, false, true): true when the current record's code now begins with key.
    virtual bool seek(const std::string& key) = 0;
    // FieldText of the current record (a character field without trailing blanks).
    virtual std::string field(std::string_view name) = 0;
    // SkipRows(1): false when there was no next record (the end flag is then set).
    virtual bool next() = 0;
    virtual bool atEnd() = 0;
};

}  // namespace waterbook
