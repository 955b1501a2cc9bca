#pragma once

#include "waterbook/core/water_body_records.h"

// The directory table in table slot 1 (SVOGVR.DBF with tag IND), through the table helper
// layer. Engine errors (storage::DbfError) reach the caller.
namespace waterbook {

class SlotRecords : public WaterBodyRecords {
  public:
    bool seek(const std::string& key) override;
    std::string field(std::string_view name) override;
    bool next() override;
    bool atEnd() override;
};

}  // namespace waterbook
