// Pack: the live records of a table are copied into a new file in the table's folder,
// which then takes the table's name by an atomic rename.
//
// File states (T = the table's name, P = the packed copy, a new name ending in ".dbf"):
//
//   S0  T: the table, opened exclusively by us; P does not exist.
//   S1  P: T's header and descriptors, then the live records of T as they are copied.
//       T is unchanged (we only read it, under the whole-file lock).
//   S2  P: complete: records, end mark 0x1A, header with the new record count; flushed
//       to disk. T is unchanged.
//   S3  rename(P -> T): one system call replaces the directory entry; T names the packed
//       table from then on. Nothing else has the old table open (exclusive), and our own
//       descriptor of it is closed right after.
//   S4  T reopened, header and count read again; index files rebuilt from it.
//
// A crash or an error in S0-S2 leaves T exactly as it was (an error also removes P); from
// S3 on, T is the complete packed table. At no moment does T name a missing or partial
// table. (Deleting T first and renaming P afterwards would leave no table at all if the
// rename failed.)
//
// A memo file is left as it is: records keep their block numbers, so every memo text
// stays reachable; blocks of the removed records are merely unused.

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "storage/dbf/dbf_error.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"

namespace storage {

namespace {

constexpr int kWholeLockTries = 100;
constexpr auto kWholeLockPause = std::chrono::milliseconds(50);
constexpr std::size_t kCopyChunk = 1 << 20;

}  // namespace

bool DbfHandler::lockWholeWithRetry() {
    for (int attempt = 0; attempt < kWholeLockTries; ++attempt) {
        if (lockWhole()) {
            return true;
        }
        std::this_thread::sleep_for(kWholeLockPause);
    }
    return false;
}

std::string DbfHandler::packedCopyName() const {
    const std::string& table = fileName();
    const std::size_t slash = table.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : table.substr(0, slash + 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d%H%M%S", &local);
    for (unsigned counter = 0;; ++counter) {
        const std::string name = folder + "_pk" + stamp + std::to_string(counter) + ".dbf";
        if (!platform::exists(name)) {
            return name;
        }
    }
}

void DbfHandler::copyLiveRecords(const std::string& copyName) {
    platform::OsFile copy = platform::OsFile::create(copyName);
    std::vector<std::uint8_t> head(headerLength());
    if (readBytes(0, head.data(), head.size()) != head.size()) {
        DbfErrorContext context;
        context.file = fileName();
        throw DbfError(DbfErrorKind::Corrupt,
                       formatMessage("Error on Read of file %s", {fileName()}), context);
    }
    std::vector<char> chunk;
    chunk.reserve(kCopyChunk + recordLength() + 1);
    std::uint64_t at = headerLength();
    std::uint32_t kept = 0;
    const std::uint32_t total = recordCount();
    std::vector<char> record(recordLength());
    report(DbfStatusKind::Start, 0, total);
    for (std::uint32_t n = 1; n <= total; ++n) {
        readRecordAt(n, record.data());
        report(DbfStatusKind::Progress, n, total);
        if (record[0] != ' ') {
            continue;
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
    copy.closeChecked();
    report(DbfStatusKind::End, total, total);
}

void DbfHandler::pack() {
    requireFullAccess("Pack");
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

    const std::string copyName = packedCopyName();
    try {
        if (!lockWholeWithRetry()) {
            DbfErrorContext context;
            context.file = fileName();
            throw DbfError(
                DbfErrorKind::LockConflict,
                formatMessage("%s requires full access to file %s", {"CopyFile", fileName()}),
                context);
        }
        try {
            refreshHeader();
            setReadAhead(true);
            copyLiveRecords(copyName);  // S1 -> S2
        } catch (...) {
            unlockTable();
            throw;
        }
        unlockTable();
        platform::copyOwnerAndMode(fileName(), copyName);
        platform::renameFile(copyName, fileName());  // S2 -> S3
    } catch (...) {
        try {
            platform::removeFile(copyName);
        } catch (const DbfError&) {
            // the copy stays behind under its own name; the table is intact
        }
        restore();
        throw;
    }
    closeFile();
    reloadAfterReplace();  // S4
    rebuildIndexes();
    restore();
    go(kDbfGoTop);
}

}  // namespace storage
