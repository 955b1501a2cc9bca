#pragma once

#include <cstdint>

#include "storage/dbf/dbf_handler.h"

namespace storage {

// The table handler as the dataset uses it: records can also be read into a buffer of
// the dataset's own without moving the table's current record (index builds).
class DataSetHandler final : public DbfHandler {
  public:
    using DbfHandler::DbfHandler;

    void readRecordInto(std::uint32_t n, char* into) { readRecordAt(n, into); }
};

}  // namespace storage
