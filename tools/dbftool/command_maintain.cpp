/*
 * Parses record numbers for delete and recall, which set or clear deletion marks one record at a
 * time under that record's lock, and runs pack and zap on the table. Every command opens the table
 * through openWithIndex and closes it through closeWithIndex. Records are handled in the order
 * given, so a failure on one number comes after the earlier numbers have already been processed.
 */
#include <cstdint>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/platform/engine_error.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/indexed_table.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

// Each word must be 1 to 10 decimal digits with a value from 1 to INT32_MAX: "0" and "2147483648"
// both fail. The length check keeps stoll from overflowing on a longer run of digits.
std::vector<std::int32_t> recordNumbers(const Args& words) {
    std::vector<std::int32_t> numbers;
    for (const std::string& word : words) {
        if (word.empty() || word.size() > 10 ||
            word.find_first_not_of("0123456789") != std::string::npos || std::stoll(word) < 1 ||
            std::stoll(word) > INT32_MAX) {
            throw UsageError{"not a record number: " + word};
        }
        numbers.push_back(static_cast<std::int32_t>(std::stoll(word)));
    }
    if (numbers.empty()) {
        throw UsageError{"expects TABLE RECNO..."};
    }
    return numbers;
}

namespace {

// Marks (or unmarks) records under their record locks; the table stays shared.
int setDeletionMark(const Args& args, bool deleted) {
    if (args.size() < 2) {
        throw UsageError{"expects TABLE RECNO..."};
    }
    // All the numbers are checked before the table is opened, so one bad word stops the command
    // before any record is touched.
    const auto numbers = recordNumbers(Args(args.begin() + 1, args.end()));
    storage::DbfHandler table(fromUtf8(args[0]), true, true);
    openWithIndex(table);
    for (const std::int32_t n : numbers) {
        table.go(n);
        if (table.recordNumber() != static_cast<std::uint32_t>(n)) {
            // one beyond the count only sets end-of-file; here it is an error too
            storage::DbfErrorContext context;
            context.file = table.fileName();
            throw storage::DbfError(storage::DbfErrorKind::Argument,
                                    storage::formatMessage("Record number %d is not in table %s",
                                                           {std::to_string(n), table.fileName()}),
                                    context);
        }
        // A record locked elsewhere stops the command with a LockConflict error, after the records
        // before it have been processed.
        if (!table.lockRecord(static_cast<std::uint32_t>(n))) {
            storage::DbfErrorContext context;
            context.file = table.fileName();
            context.record = static_cast<std::uint32_t>(n);
            throw storage::DbfError(storage::DbfErrorKind::LockConflict,
                                    "Record is locked by another user", context);
        }
        try {
            table.go(n);  // read again under the lock
            deleted ? table.markDeleted() : table.recall();
        } catch (...) {
            // The lock is released whether the change succeeds or throws.
            table.unlockTable();
            throw;
        }
        table.unlockTable();
    }
    closeWithIndex(table);
    return kOk;
}

}  // namespace

int runDelete(const Args& args) {
    return setDeletionMark(args, true);
}

int runRecall(const Args& args) {
    return setDeletionMark(args, false);
}

int runPack(const Args& args) {
    if (args.size() != 1) {
        throw UsageError{"expects TABLE"};
    }
    storage::DbfHandler table(fromUtf8(args[0]), false, true);
    openWithIndex(table);
    table.pack();
    closeWithIndex(table);
    return kOk;
}

int runZap(const Args& args) {
    if (args.size() != 1) {
        throw UsageError{"expects TABLE"};
    }
    storage::DbfHandler table(fromUtf8(args[0]), false, true);
    openWithIndex(table);
    table.zap();
    closeWithIndex(table);
    return kOk;
}

}  // namespace dbftool
