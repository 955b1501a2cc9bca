#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/dataset/dbf_field.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_lock_protocol.h"
#include "storage/mdx/mdx_index_set.h"

namespace storage {

enum class DbfDataSetState { Inactive, Browse, Edit, Insert };

// Long work reported through OnStatus. `phase` of an index build: 1 while the records
// are read, 2 while the keys are written; pack has one phase.
enum class DbfWork { IndexBuild, Pack };
struct DbfStatus {
    DbfWork work;
    DbfStatusKind kind;
    int phase = 1;
    std::uint32_t position = 0;
    std::uint32_t total = 0;
};
using DbfStatusEvent = std::function<void(const DbfStatus&)>;

// A dataset over one table: folder and file name, opened shared or exclusively, index
// files with one tag as the current order, navigation over the visible records of that
// order, fields read and written as text, edit / append / post / cancel / delete under
// record locks, and the maintenance the table helper layer needs (tags, Find, Pack, Zap).
//
// States: Inactive -> Open -> Browse; Browse <-> Edit (Edit, then Post or Cancel);
// Browse <-> Insert (Append, then Post or Cancel); Close from any state. Record locks
// exist only in Edit. Errors are DbfError with the engine's English messages and leave
// the dataset in the state it had before the failing step.
class DbfDataSet {
  public:
    DbfDataSet();
    ~DbfDataSet();
    DbfDataSet(const DbfDataSet&) = delete;
    DbfDataSet& operator=(const DbfDataSet&) = delete;

    // Properties. DatabaseName and TableName can only be set while closed.
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name);
    const std::vector<std::string>& IndexFiles() const { return indexFiles_; }
    void SetIndexFiles(std::vector<std::string> files);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool UseDeleted() const { return useDeleted_; }
    void SetUseDeleted(bool on);
    bool TranslateASCII() const { return translate_; }
    void SetTranslateASCII(bool on) { translate_ = on; }
    bool AutoFlush() const { return autoFlush_; }
    void SetAutoFlush(bool on);
    DbfLockProtocol LockProtocol() const { return lockProtocol_; }
    void SetLockProtocol(DbfLockProtocol protocol);
    bool ExactCount() const { return exactCount_; }
    void SetExactCount(bool on) { exactCount_ = on; }
    std::uint32_t UserID() const { return userId_; }
    void SetUserID(std::uint32_t id);
    DbfIntFieldMode LargeIntegerAs() const { return largeIntegerAs_; }
    void SetLargeIntegerAs(DbfIntFieldMode mode);
    const std::string& EncryptionKey() const { return encryptionKey_; }
    void SetEncryptionKey(const std::string& key);
    void SetOnStatus(DbfStatusEvent event) { onStatus_ = std::move(event); }

    // Folder + table file name ("x.DBF" for a name without extension).
    std::string TablePath() const;

    void Open();
    // Closes the index files and the table whatever fails on the way (a lock that cannot
    // be released, a header that cannot be written); the first such failure is kept in
    // CloseError() until the next Open or Close.
    void Close() noexcept;
    const std::optional<DbfError>& CloseError() const { return closeError_; }
    bool Active() const { return handler_ != nullptr; }
    DbfDataSetState State() const { return state_; }

    // Index files and the current order.
    void OpenIndex(const std::string& indexFiles, const std::string& tagName);
    bool Find(const std::string& key, bool isExact, bool isNear);
    void CreateTag(const std::string& indexFile, const std::string& tagName,
                   const std::string& keyExpression, const std::string& forExpression,
                   int uniqueness, int order);
    void DeleteTag(const std::string& indexFile, const std::string& tagName);
    std::size_t TagCount() const;
    // n from 1; empty / false out of range.
    std::string TagName(std::size_t n) const;
    std::string TagExpression(std::size_t n) const;
    bool TagUnique(std::size_t n) const;

    // Navigation over visible records in the current order.
    void First();
    void Last();
    void Next();
    void Prior();
    // Every visible record once in the current order, for a reader of the whole table:
    // `visit` gets each record's place in the order (from 0) and its image, the records
    // coming in the order the file holds them (DbfHandler::scanInOrder). Returns the
    // number of places. The dataset stands on its first record afterwards, as after First.
    std::uint32_t scanInOrder(const DbfOrderedVisitor& visit);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    std::uint32_t RecordCount();
    // The current record's number (0 when there is none); raises on a closed dataset, as
    // RecordCount does.
    std::uint32_t RecNo() const;

    // Fields.
    const std::vector<DbfFieldDefinition>& FieldDefs() const { return fieldDefs_; }
    // Position of a definition by name without regard to case, or -1.
    int FieldDefIndexOf(const std::string& name) const;
    std::size_t FieldCount() const { return fields_.size(); }
    DbfField& Fields(std::size_t i) { return fields_.at(i); }
    DbfField* FindField(const std::string& name);

    // Editing.
    void Edit();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // Maintenance (exclusive tables).
    void Pack();
    void Zap();

    // For DbfField.
    std::string fieldText(std::size_t index) const;
    void setFieldText(std::size_t index, std::string_view text);
    // The table handler of an open dataset (tests and the table creator).
    DbfHandler& handler();

  private:
    // Runs one step of Close; its failure becomes CloseError() unless one came before.
    template <class Step>
    void closeStep(Step step) noexcept;
    void requireClosed() const;
    void requireOpen() const;
    void checkBusy() const;
    void makeFields();
    void openIndexFiles(const std::vector<std::string>& names, bool failWhenOpen);
    // Sets the table's production index mark when `indexPath` is its production index.
    void markWhenProductionIndex(const std::string& indexPath);
    void selectIndexName(const std::string& name);
    void closeIndexFiles();
    std::string tableFolder() const;
    void postPending();
    // Goes to record `n` and places the current tag on it.
    void settleOn(std::uint32_t n);
    // Back on `from` after a step that went past the end (Next) or the beginning (Prior);
    // when the table was replaced during the step, on the `end` (kDbfGoBottom, kDbfGoTop)
    // of the new files instead.
    void settleAfterStep(std::uint32_t from, std::uint64_t replacementsBefore, std::int32_t end);
    void report(DbfWork work, DbfStatusKind kind, int phase, std::uint32_t position,
                std::uint32_t total) const;
    void scanVisible(const DbfRecordVisitor& visit);

    std::string databaseName_;
    std::string tableName_;
    std::vector<std::string> indexFiles_;
    std::string indexName_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    bool useDeleted_ = false;
    bool translate_ = true;
    bool autoFlush_ = false;
    DbfLockProtocol lockProtocol_ = DbfLockProtocol::Default;
    bool exactCount_ = false;
    std::uint32_t userId_ = 0;
    DbfIntFieldMode largeIntegerAs_ = DbfIntFieldMode::asInteger;
    std::string encryptionKey_;
    DbfStatusEvent onStatus_;

    std::unique_ptr<DbfHandler> handler_;
    mdx::MdxIndexSet* indexSet_ = nullptr;  // owned by the handler
    std::vector<DbfFieldDefinition> fieldDefs_;
    std::vector<DbfField> fields_;
    DbfDataSetState state_ = DbfDataSetState::Inactive;
    bool eof_ = true;
    bool bof_ = true;
    bool busy_ = false;
    std::uint32_t beforeInsert_ = 0;
    std::optional<DbfError> closeError_;
};

}  // namespace storage
