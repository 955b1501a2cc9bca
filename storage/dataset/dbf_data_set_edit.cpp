// Editing through the dataset: Edit locks the current record until Post or Cancel;
// Append prepares a blank record that Post adds at the end of the table; Delete marks the
// current record at once and moves to the next visible one (the previous one at the end).

#include "storage/dataset/data_set_handler.h"
#include "storage/dataset/dbf_data_set.h"
#include "storage/platform/engine_error.h"

namespace storage {

namespace {

[[noreturn]] void raise(DbfErrorKind kind, const std::string& message, const std::string& file,
                        std::uint32_t record, const std::string& detail = {}) {
    DbfErrorContext context;
    context.file = file;
    context.record = record;
    context.detail = detail;
    throw DbfError(kind, message, context);
}

}  // namespace

const std::string& DbfField::FieldName() const {
    return dataSet_->FieldDefs().at(index_).name();
}

DbfFieldKind DbfField::Kind() const {
    return dataSet_->FieldDefs().at(index_).kind;
}

std::uint32_t DbfField::Size() const {
    return dataSet_->FieldDefs().at(index_).size();
}

std::string DbfField::AsString() const {
    return dataSet_->fieldText(index_);
}

void DbfField::SetAsString(std::string_view text) {
    dataSet_->setFieldText(index_, text);
}

void DbfDataSet::postPending() {
    if (state_ == DbfDataSetState::Edit || state_ == DbfDataSetState::Insert) {
        Post();
    }
}

void DbfDataSet::Edit() {
    requireOpen();
    checkBusy();
    if (state_ == DbfDataSetState::Edit || state_ == DbfDataSetState::Insert) {
        return;
    }
    const std::uint32_t n = RecNo();
    if (n == 0) {
        Append();
        return;
    }
    if (!handler_->lockRecord(n)) {
        raise(DbfErrorKind::LockConflict, "Record is locked by another user", TablePath(), n);
    }
    // Read under the lock from the file itself: another workstation's last change is the
    // one edited, and nobody can change the record until Post or Cancel.
    try {
        handler_->reread(n);
    } catch (const DbfError&) {
        handler_->unlockTable();
        throw;
    }
    state_ = DbfDataSetState::Edit;
}

void DbfDataSet::Append() {
    requireOpen();
    checkBusy();
    postPending();
    beforeInsert_ = RecNo();
    handler_->blankRecord();
    state_ = DbfDataSetState::Insert;
}

void DbfDataSet::Post() {
    requireOpen();
    checkBusy();
    if (state_ == DbfDataSetState::Edit) {
        handler_->replace(static_cast<std::int32_t>(handler_->recordNumber()));
        handler_->unlockTable();
        state_ = DbfDataSetState::Browse;
    } else if (state_ == DbfDataSetState::Insert) {
        handler_->append();
        state_ = DbfDataSetState::Browse;
        eof_ = bof_ = false;
    }
}

void DbfDataSet::Cancel() {
    requireOpen();
    if (state_ == DbfDataSetState::Edit) {
        handler_->unlockTable();
        state_ = DbfDataSetState::Browse;
        settleOn(handler_->recordNumber());
    } else if (state_ == DbfDataSetState::Insert) {
        state_ = DbfDataSetState::Browse;
        if (beforeInsert_ > 0) {
            settleOn(beforeInsert_);
        } else {
            handler_->blankRecord();
        }
    }
}

void DbfDataSet::Delete() {
    requireOpen();
    checkBusy();
    if (state_ == DbfDataSetState::Insert) {
        Cancel();
        return;
    }
    const std::uint32_t n = RecNo();
    if (n == 0 || (eof_ && bof_)) {
        raise(DbfErrorKind::State, "Cannot delete the record", TablePath(), n, "no current record");
    }
    if (state_ != DbfDataSetState::Edit && !handler_->lockRecord(n)) {
        raise(DbfErrorKind::LockConflict, "Cannot delete the record", TablePath(), n,
              "the record is locked by another user");
    }
    try {
        if (state_ != DbfDataSetState::Edit) {
            handler_->reread(n);  // the deletion mark goes onto the record as it now is
        }
        handler_->markDeleted();
    } catch (const DbfError& error) {
        handler_->unlockTable();
        state_ = DbfDataSetState::Browse;
        raise(error.kind(), "Cannot delete the record", TablePath(), n, error.what());
    }
    handler_->unlockTable();
    state_ = DbfDataSetState::Browse;
    if (handler_->useDeleted()) {
        return;  // the record stays visible and current
    }
    handler_->go(kDbfGoNext);
    if (!handler_->eof()) {
        eof_ = false;
        return;
    }
    settleOn(n);
    handler_->go(kDbfGoPrevious);
    eof_ = true;
    bof_ = handler_->bof();
    if (bof_) {
        handler_->blankRecord();
    }
}

}  // namespace storage
