// Pack and zap: the records to keep (the live ones, or none) are copied into a new table
// in the table's folder, new index files are built beside the open ones, and the new files
// take the old ones' names by atomic renames.
//
// File states (T = the table, I = its production index, P = the new table
// "_pk<table>_<stamp>.dbf", Q = the new index "_pk<table>_<stamp>.mdx"; the work files are
// named in dbf_work_files.h):
//
//   S0  T and I as they were; T opened exclusively by us. Work files that dead packs left
//       are tidied first (dbf_work_files.h).
//   S1  P created and claimed exclusively by us: T's header and descriptors, then the kept
//       records of T as they are copied. T and I are unchanged (we only read T, under the
//       whole-file lock).
//   S2  P complete: records, end mark 0x1A, header with the new record count; flushed.
//   S3  Q written beside I, claimed by us while it is written: I's tag definitions (names,
//       key expressions, order, uniqueness) with trees over P's records; complete and
//       flushed, its header naming T. The same for every further open index file.
//   S3a rename(I -> ~I) ("~" before the production index's name, platform::asideName):
//       T is the old table with no production index under its name, so that no program
//       finds a table with an index that belongs to another set of records.
//   S4  rename(P -> T): T is the new table, still with no index under I's name. We keep P's
//       claim (now T's), so no other program of this engine can open T before S5. Where the
//       system replaces no file that is open, not even by the process replacing it
//       (Windows), T is closed just before the rename, each index file is closed before
//       its rename in S5, and S3a is left out (the open index file cannot be renamed):
//       there T is the new table and I the old index until S5.
//   S5  rename(Q -> I) for every index file: table and index agree again. ~I is removed
//       (S5a).
//   S6  P's claim given up, T and I reopened.
//
// At every moment the pair under the names T and I is the old one, or T alone (old or
// new), or the new pair: never an emptied or packed table with the old index, nor the old
// table with the new index.
//
// Where T is closed before the rename, the exclusive hold of T lapses for a moment: another
// program may open the old T then, and the rename fails; T is reopened and the pack
// reports the error with T unchanged. Elsewhere T stays open and held through the rename,
// so no program can open the old T and write to a file about to lose its name. The hold
// lapses everywhere between giving up P's claim and reopening T in S6 (the new T,
// complete, with its index in place).
//
// Killed in S0-S3a: T is the old table, I (or ~I after S3a) its index; P (and Q) stay
// behind unclaimed and the next open of the table removes them (Q before P, so that a Q
// without its P always means S4 was reached) and gives ~I its name back. Killed in S4-S5:
// T is the new table, Q is complete and unclaimed, P is gone: the next open of T renames Q
// over I, finishing S5, and removes ~I. Every tag definition lives in I, ~I or Q at every
// moment, and T never names a partial table.
// An error (rather than a crash) in S1-S3 removes Q and P; after S4 the pack has happened
// and the step left undone is finished by the next open. A refused rename in S4 reopens
// the old T before the error is raised.
//
// A memo file is left as it is by pack: records keep their block numbers, so every memo
// text stays reachable; blocks of the removed records are merely unused. Zap empties it
// once the empty table is in place.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "storage/dbf/dbf_errors.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_lock_wait.h"
#include "storage/dbf/dbf_memo_file.h"
#include "storage/dbf/dbf_work_files.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/platform_errors.h"

namespace storage {

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

std::uint64_t sizeOrZero(const std::string& path) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(platform::osPath(path), error);
    return error ? 0 : size;
}

// Rethrows the exception being handled; a write that found the disk full becomes an error
// that names the table (not a work file already removed) and the room the work needs: at
// most the table and its production index as they are.
[[noreturn]] void rethrowNamingTheTable(const char* operation, const std::string& table) {
    try {
        throw;
    } catch (const DbfError& error) {
        if (!platform::isDiskFull(error.context().systemError)) {
            throw;
        }
        const std::uint64_t needed =
            sizeOrZero(table) + sizeOrZero(table.substr(0, table.size() - 4) + ".mdx");
        std::error_code spaceError;
        const std::filesystem::space_info space = std::filesystem::space(
            platform::osPath(platform::folderOf(table).empty() ? std::string(".")
                                                               : platform::folderOf(table)),
            spaceError);
        DbfErrorContext context = error.context();
        context.file = table;
        context.detail = "writing " + error.context().file + " failed: " + error.what();
        throw DbfError(
            DbfErrorKind::Io,
            formatMessage(dbf::kNoRoomForCopy,
                          {operation, table, std::to_string(needed),
                           spaceError ? std::string("?") : std::to_string(space.available)}),
            std::move(context));
    }
}

}  // namespace

bool DbfHandler::lockWholeWithRetry() {
    return waitForDbfLock(fileName(), [this] { return lockWhole(); });
}

void DbfHandler::copyRecords(platform::OsFile& copy, bool keepLive) {
    std::vector<std::uint8_t> head(headerLength());
    if (file().readBytes(0, head.data(), head.size()) != head.size()) {
        DbfErrorContext context;
        context.file = fileName();
        throw DbfError(DbfErrorKind::Corrupt, formatMessage(dbf::kReadFailed, {fileName()}),
                       context);
    }
    std::vector<char> chunk;
    chunk.reserve(kCopyChunk + recordLength() + 1);
    std::uint64_t at = headerLength();
    std::uint32_t kept = 0;
    const std::uint32_t total = keepLive ? recordCount() : 0;
    std::vector<char> record(recordLength());
    report(DbfStatusKind::Start, 0, total);
    for (std::uint32_t n = 1; n <= total; ++n) {
        table_.readRecordAt(n, record.data());
        report(DbfStatusKind::Progress, n, total);
        if (record[0] == '*') {
            continue;
        }
        if (record[0] != ' ') {
            // Read as deleted, but not marked so by anyone: a damaged record, or a table
            // whose records do not lie where its header says. Pack removes nothing then.
            DbfErrorContext context;
            context.file = fileName();
            context.record = n;
            context.offset = headerLength() + static_cast<std::uint64_t>(n - 1) * recordLength();
            context.detail = "deletion flag " + dbfByteText(static_cast<std::uint8_t>(record[0])) +
                             " at offset " + std::to_string(context.offset) +
                             " is neither a space (live) nor \"*\" (deleted)";
            throw DbfError(
                DbfErrorKind::Corrupt,
                formatMessage(dbf::kUnknownDeletionFlag, {std::to_string(n), fileName()}),
                std::move(context));
        }
        chunk.insert(chunk.end(), record.begin(), record.end());
        ++kept;
        if (chunk.size() >= kCopyChunk) {
            copy.writeAt(at, chunk.data(), chunk.size());
            at += chunk.size();
            chunk.clear();
        }
    }
    chunk.push_back(static_cast<char>(kDbfEndOfFile));
    copy.writeAt(at, chunk.data(), chunk.size());
    std::array<std::uint8_t, kDbfHeaderSize> header{};
    std::memcpy(header.data(), head.data(), header.size());
    stampDbfHeader(header, currentDbfStamp(), kept, false, userNumber(), tableFlags());
    std::memcpy(head.data(), header.data(), header.size());
    copy.writeAt(0, head.data(), head.size());
    copy.flush();
    report(DbfStatusKind::End, total, total);
}

DbfRecordScan DbfHandler::keptRecordScan(bool keepLive) {
    // The records copyRecords keeps, numbered as they stand in the copy.
    return [this, keepLive](const DbfRecordVisitor& visit) {
        if (!keepLive) {
            return;
        }
        std::vector<char> record(recordLength());
        std::uint32_t kept = 0;
        for (std::uint32_t n = 1; n <= recordCount(); ++n) {
            table_.readRecordAt(n, record.data());
            if (record[0] == ' ') {
                visit(++kept, record.data());
            }
        }
    };
}

void DbfHandler::replaceByCopy(const char* operation, bool keepLive) {
    if (!file().standsInFolder()) {
        // the new files are written beside the table: a table in memory has no such place
        DbfErrorContext context;
        context.file = fileName();
        throw DbfError(DbfErrorKind::State,
                       formatMessage(dbf::kFullAccessRequired, {operation, fileName()}), context);
    }
    file().requireFullAccess(operation);
    recoverAbandonedPacks(fileName());
    const bool useDeletedBefore = useDeleted_;
    DbfRecordFilter filterBefore = std::move(filter_);
    filter_ = nullptr;
    useDeleted_ = false;
    const bool readAheadBefore = readAheadOn_;
    auto restore = [&] {
        useDeleted_ = useDeletedBefore;
        filter_ = std::move(filterBefore);
        setReadAhead(readAheadBefore);
    };

    PackWorkTable work = createPackWorkTable(fileName());  // S1
    bool tableClosed = false;
    const std::string production = fileName().substr(0, fileName().size() - 4) + ".mdx";
    bool indexAside = false;
    try {
        if (!lockWholeWithRetry()) {
            DbfErrorContext context;
            context.file = fileName();
            context.detail = dbfLockHeldDetail();
            throw DbfError(DbfErrorKind::LockConflict,
                           formatMessage(dbf::kFullAccessRequired, {"CopyFile", fileName()}),
                           context);
        }
        try {
            refreshHeader();
            setReadAhead(true);
            copyRecords(work.file, keepLive);  // S1 -> S2
            if (indexSet_) {
                indexSet_->prepareRebuild(keptRecordScan(keepLive), work.stem);  // S3
            }
        } catch (...) {
            unlockTable();
            throw;
        }
        unlockTable();
        platform::copyOwnerAndMode(fileName(), work.path);
        if (platform::renameReplacesOpenFiles(fileName())) {
            if (indexSet_ && platform::exists(production)) {
                platform::renameFile(production, platform::asideName(production));  // S3a
                indexAside = true;
            }
        } else {
            // Windows and SMB shares rename no file that is open, the new one included; and
            // an index file another program holds open would leave the packed table with
            // its old index: that is found out before the table is touched.
            if (indexSet_) {
                indexSet_->checkRebuildReplaceable();
            }
            file().closeFile();
            tableClosed = true;
            work.file.closeChecked();
        }
        platform::renameFile(work.path, fileName());  // S3 -> S4
    } catch (...) {
        if (indexSet_) {
            indexSet_->abandonRebuild();
        }
        work.file.close();  // (a file removed while open keeps its room until closed)
        try {
            platform::removeFile(work.path);
        } catch (const DbfError&) {
            // the copy stays behind, unclaimed: the next open removes it
        }
        if (indexAside) {
            platform::putBackAside(production);  // (failing, the next open puts it back)
        }
        if (tableClosed) {
            try {
                table_.reloadAfterReplace();  // the old table, as it was
            } catch (const DbfError&) {
                // another program took the table meanwhile: it stays closed here
            }
        }
        restore();
        rethrowNamingTheTable(operation, fileName());
    }
    if (!tableClosed) {
        file().closeFile();  // the old table, renamed over: P's claim holds the new one
    }
    try {
        if (indexSet_) {
            indexSet_->commitRebuild();  // S4 -> S5
        }
    } catch (...) {
        work.file.close();
        table_.reloadAfterReplace();
        restore();
        throw;
    }
    if (indexAside) {
        // the old index, unless no new one took its name (none of the open index files
        // was the production index): then it comes back (S5a)
        if (!platform::putBackAside(production)) {
            try {
                platform::removeFile(platform::asideName(production));
            } catch (const DbfError&) {
                // removed at the next open (dbf_work_files.h)
            }
        }
    }
    work.file.close();
    table_.reloadAfterReplace();  // S6
    if (!keepLive && hasMemo()) {
        // after the table: a zap killed before this point leaves unused memo blocks only
        writeEmptyMemoFile(memoFileName(fileName(), version()), version());
    }
    readAhead_.clear();
    restore();
    go(kDbfGoTop);
}

void DbfHandler::pack() {
    replaceByCopy("Pack", true);
}

void DbfHandler::zap() {
    replaceByCopy("Zap", false);
    blankRecord();
}

}  // namespace storage
