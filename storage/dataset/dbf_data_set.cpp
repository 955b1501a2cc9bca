/*
 * Configures, opens, closes and moves a dataset over one table through a DbfHandler. Setters that
 * shape the opened table require a closed dataset; the others store their value and also pass it
 * to an open handler. Open builds the handler, derives the fields, opens the index files, selects
 * the named tag and goes to the first record, and it closes again on any failure. Navigation first
 * posts a pending edit, then keeps eof_ and bof_ in step with the handler's position, with
 * settleOn realigning the current tag.
 */
#include "storage/dataset/dbf_data_set.h"

#include "storage/dataset/dbf_aliases.h"
#include "storage/dbf/dbf_errors.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/os_file.h"
#include "storage/text/letter_case.h"

namespace storage {

namespace {

[[noreturn]] void raiseState(const std::string& message, const std::string& file = {}) {
    DbfErrorContext context;
    context.file = file;
    throw DbfError(DbfErrorKind::State, message, context);
}

}  // namespace

DbfDataSet::DbfDataSet() = default;

// Close returns at once when inactive, so destroying a dataset that was never opened does nothing.
DbfDataSet::~DbfDataSet() {
    Close();
}

void DbfDataSet::requireClosed() const {
    if (Active()) {
        raiseState(dbf::kDatasetOpen, TablePath());
    }
}

void DbfDataSet::requireOpen() const {
    if (!Active()) {
        raiseState(dbf::kDatasetClosed, TablePath());
    }
}

void DbfDataSet::checkBusy() const {
    if (busy_) {
        raiseState(dbf::kBuildingIndex, TablePath());
    }
}

DbfHandler& DbfDataSet::handler() {
    requireOpen();
    return *handler_;
}

void DbfDataSet::SetDatabaseName(const std::string& name) {
    requireClosed();
    // Any other name is registered as an alias of itself, so resolving it later yields the same
    // folder.
    if (text::equalIgnoringCase(name, kDefaultDirectory)) {
        databaseName_ = name;
        return;
    }
    std::string folder = name;
    // The size check keeps a lone "/" intact, while "data/" becomes "data".
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    addDbfAlias(folder, folder);
    databaseName_ = folder;
}

void DbfDataSet::SetTableName(const std::string& name) {
    requireClosed();
    // Index files belong to the old table, so a new name drops them; setting the same name again
    // keeps them.
    if (name != tableName_) {
        indexFiles_.clear();
    }
    tableName_ = name;
}

void DbfDataSet::SetIndexFiles(std::vector<std::string> files) {
    requireClosed();
    indexFiles_ = std::move(files);
}

void DbfDataSet::SetIndexName(const std::string& name) {
    // While closed, the name is only stored for Open; while open, a pending edit is posted before
    // the order changes.
    if (!Active()) {
        indexName_ = name;
        return;
    }
    checkBusy();
    postPending();
    selectIndexName(name);
}

void DbfDataSet::SetExclusive(bool on) {
    requireClosed();
    exclusive_ = on;
}

void DbfDataSet::SetReadOnly(bool on) {
    requireClosed();
    readOnly_ = on;
}

// Unlike the setters above, this works while open: the value is kept for later opens and applied
// to the live handler.
void DbfDataSet::SetUseDeleted(bool on) {
    useDeleted_ = on;
    if (Active()) {
        handler_->setUseDeleted(on);
    }
}

void DbfDataSet::SetAutoFlush(bool on) {
    autoFlush_ = on;
    if (Active()) {
        handler_->setAutoFlush(on);
    }
}

void DbfDataSet::SetLockProtocol(DbfLockProtocol protocol) {
    requireClosed();
    lockProtocol_ = protocol;
}

void DbfDataSet::SetUserID(std::uint32_t id) {
    userId_ = id;
    if (Active()) {
        handler_->setUserNumber(id);
    }
}

void DbfDataSet::SetLargeIntegerAs(DbfIntFieldMode mode) {
    requireClosed();
    largeIntegerAs_ = mode;
}

void DbfDataSet::SetEncryptionKey(const std::string& key) {
    requireClosed();
    encryptionKey_ = key;
}

std::string DbfDataSet::tableFolder() const {
    return resolveDbfFolder(databaseName_);
}

std::string DbfDataSet::TablePath() const {
    // An empty table name gives just the folder; for example, "clients" becomes the folder plus
    // "clients.DBF".
    return tableFolder() +
           (tableName_.empty() ? tableName_ : platform::withDefaultExtension(tableName_, ".DBF"));
}

void DbfDataSet::Open() {
    if (Active()) {
        return;
    }
    closeError_.reset();
    if (tableName_.empty()) {
        raiseState(dbf::kTableNameMissing);
    }
    const std::string path = TablePath();
    // (a replace on a share cut short leaves the table moved aside: it gets its name back)
    if (!platform::exists(path) && !platform::putBackAside(path)) {
        DbfErrorContext context;
        context.file = path;
        throw DbfError(DbfErrorKind::NotFound, formatMessage(dbf::kCannotFindFile, {path}),
                       context);
    }
    auto handler = std::make_unique<DbfHandler>(path, !exclusive_, !readOnly_, lockProtocol_);
    handler->setAutoFlush(autoFlush_);
    handler->setUseDeleted(useDeleted_);
    handler->setUserNumber(userId_);
    handler->open(encryptionKey_);
    // handler_ is set before the steps below because they go through it, and Active() depends on
    // it.
    handler_ = std::move(handler);
    state_ = DbfDataSetState::Browse;
    try {
        makeFields();
        eof_ = bof_ = true;
        openIndexFiles(indexFiles_, false);
        if (!indexName_.empty()) {
            selectIndexName(indexName_);
        }
        First();
    } catch (...) {
        Close();
        throw;
    }
}

template <class Step>
void DbfDataSet::closeStep(Step step) noexcept {
    // The outer try also catches failures while building the error itself, which keeps the
    // noexcept promise.
    try {
        try {
            step();
        } catch (const DbfError& error) {
            if (!closeError_) {
                closeError_ = error;
            }
        } catch (const std::exception& error) {
            if (!closeError_) {
                DbfErrorContext context;
                context.file = TablePath();
                closeError_ = DbfError(DbfErrorKind::Io, error.what(), std::move(context));
            }
        }
    } catch (...) {
        // no memory left even for the message: the step failed all the same
    }
}

void DbfDataSet::Close() noexcept {
    if (!Active()) {
        return;
    }
    closeError_.reset();
    // Each step runs whatever the one before it met.
    if (state_ == DbfDataSetState::Edit) {
        // An edit in progress holds a record lock, which is released before the index files and
        // the table close.
        closeStep([this] { handler_->unlockTable(); });
    }
    if (indexSet_ != nullptr) {
        closeStep([this] { indexSet_->closeAll(); });
    }
    closeStep([this] { handler_->closeReporting(); });
    // This is only forgotten here, because the handler owns the index set.
    indexSet_ = nullptr;
    handler_.reset();
    fieldDefs_.clear();
    fields_.clear();
    state_ = DbfDataSetState::Inactive;
    eof_ = bof_ = true;
    busy_ = false;
}

void DbfDataSet::makeFields() {
    fieldDefs_.clear();
    fields_.clear();
    const auto& descriptors = handler_->fields();
    // A descriptor that dbfFieldKind rejects gets no definition, so an index into fieldDefs_ can
    // differ from the column; each definition keeps i + 1, its column counted from 1.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        if (const auto kind = dbfFieldKind(descriptors[i], largeIntegerAs_)) {
            fieldDefs_.push_back({descriptors[i], i + 1, *kind});
            fields_.emplace_back(*this, fields_.size());
        }
    }
}

int DbfDataSet::FieldDefIndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i) {
        if (text::equalIgnoringCase(fieldDefs_[i].name(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DbfField* DbfDataSet::FindField(const std::string& name) {
    const int i = FieldDefIndexOf(name);
    // The index works for fields_ because makeFields grows fields_ and fieldDefs_ together.
    return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

std::string DbfDataSet::fieldText(std::size_t index) const {
    requireOpen();
    return readFieldText(*handler_, fieldDefs_.at(index), translate_);
}

void DbfDataSet::setFieldText(std::size_t index, std::string_view text) {
    requireOpen();
    const DbfFieldDefinition& field = fieldDefs_.at(index);
    // Read-only is checked before the state, so it is reported even outside Edit or Insert.
    if (readOnly_) {
        raiseState(formatMessage(dbf::kFieldReadOnly, {field.name()}), TablePath());
    }
    if (state_ != DbfDataSetState::Edit && state_ != DbfDataSetState::Insert) {
        raiseState(dbf::kNotEditing, TablePath());
    }
    writeFieldText(*handler_, field, text, translate_);
}

std::uint32_t DbfDataSet::RecNo() const {
    requireOpen();
    const std::uint32_t n = handler_->recordNumber();
    // A handler position beyond the record count, such as count + 1, reads as 0, meaning no
    // current record.
    return n <= handler_->recordCount() ? n : 0;
}

void DbfDataSet::settleAfterStep(std::uint32_t from, std::uint64_t replacementsBefore,
                                 std::int32_t end) {
    if (handler_->tableReplacementCount() != replacementsBefore) {
        handler_->go(end);  // `from` was a record of the files replaced meanwhile
        return;
    }
    settleOn(from);
}

void DbfDataSet::settleOn(std::uint32_t n) {
    if (n == 0) {
        return;
    }
    handler_->go(static_cast<std::int32_t>(n));
    // With a current tag, the index cursor is placed on record n, so the next step in index order
    // continues from there.
    if (indexSet_ != nullptr && indexSet_->hasCurrentTag()) {
        indexSet_->placeOn(n, handler_->recordBuffer());
    }
}

void DbfDataSet::First() {
    requireOpen();
    checkBusy();
    postPending();
    handler_->go(kDbfGoTop);
    bof_ = true;
    eof_ = handler_->eof();
}

std::uint32_t DbfDataSet::scanInOrder(const DbfOrderedVisitor& visit) {
    First();  // brings the table and its index up to date with other programs' changes
    if (eof_) {
        return 0;
    }
    const std::uint32_t places = handler_->scanInOrder(visit);
    First();
    return places;
}

void DbfDataSet::Last() {
    requireOpen();
    checkBusy();
    postPending();
    handler_->go(kDbfGoBottom);
    eof_ = true;
    bof_ = handler_->bof();
}

void DbfDataSet::Next() {
    requireOpen();
    checkBusy();
    postPending();
    if (eof_) {
        return;
    }
    const std::uint32_t from = RecNo();
    const std::uint64_t replacements = handler_->tableReplacementCount();
    handler_->go(kDbfGoNext);
    if (handler_->eof()) {
        // Stepping past the end returns to the record it left, so the dataset stays on the last
        // record with eof_ set.
        settleAfterStep(from, replacements, kDbfGoBottom);
        eof_ = true;
        return;
    }
    bof_ = false;
}

void DbfDataSet::Prior() {
    requireOpen();
    checkBusy();
    postPending();
    if (bof_) {
        return;
    }
    const std::uint32_t from = RecNo();
    const std::uint64_t replacements = handler_->tableReplacementCount();
    handler_->go(kDbfGoPrevious);
    if (handler_->bof()) {
        settleAfterStep(from, replacements, kDbfGoTop);
        bof_ = true;
        return;
    }
    eof_ = false;
}

std::uint32_t DbfDataSet::RecordCount() {
    requireOpen();
    checkBusy();
    // Without ExactCount, the header is reread and its count is returned without walking the
    // records.
    if (!exactCount_) {
        handler_->refreshHeader();
        return handler_->recordCount();
    }
    postPending();
    const std::uint32_t current = RecNo();
    const bool eof = eof_;
    const bool bof = bof_;
    std::uint32_t count = 0;
    // Counts by walking every visible record in the current order, then restores the position and
    // flags. For example, 5 records with 2 deleted and UseDeleted off give 3.
    for (First(); !eof_; Next()) {
        ++count;
    }
    settleOn(current);
    eof_ = eof;
    bof_ = bof;
    return count;
}

void DbfDataSet::report(DbfWork work, DbfStatusKind kind, int phase, std::uint32_t position,
                        std::uint32_t total) const {
    // With no handler set, the report is dropped.
    if (onStatus_) {
        onStatus_(DbfStatus{work, kind, phase, position, total});
    }
}

}  // namespace storage
