// Pack and Zap through the dataset. Both need the table exclusively; the handler refuses
// a shared table with "%s requires full access to file %s" before touching anything.

#include "storage/dataset/dbf_data_set.h"

namespace storage {

void DbfDataSet::Pack() {
    requireOpen();
    checkBusy();
    postPending();
    const std::string tag = indexName_;
    selectIndexName("");
    handler_->setReadAheadAllowed(false);
    handler_->setStatusCallback(
        [this](DbfStatusKind kind, std::uint32_t position, std::uint32_t total) {
            report(DbfWork::Pack, kind, 1, position, total);
        });
    try {
        handler_->pack();
    } catch (...) {
        handler_->setStatusCallback(nullptr);
        selectIndexName(tag);
        throw;
    }
    handler_->setStatusCallback(nullptr);
    selectIndexName(tag);
    First();
}

void DbfDataSet::Zap() {
    requireOpen();
    checkBusy();
    postPending();
    handler_->zap();
    First();
}

}  // namespace storage
