/*
 * Takes the stamps of a table and its index, and decides from two such sets of stamps whether a
 * list read from the table must be read again.
 */
#include "toolkit/core/table_files_stamp.h"

namespace toolkit {
namespace {

bool isRecent(const std::optional<storage::platform::FileStamp>& stamp) {
    return stamp && stamp->mayMissNextWrite();
}

bool followsWrites(const std::optional<storage::platform::FileStamp>& stamp) {
    // A missing file counts as following writes, so only a share stamp that exists makes the set
    // untrusted.
    return !stamp || stamp->followsWrites;
}

bool trusted(const TableFilesStamp& stamp) {
    return followsWrites(stamp.table) && followsWrites(stamp.index);
}

}  // namespace

TableFilesStamp stampOfTable(const std::string& tablePath) {
    TableFilesStamp stamp;
    stamp.tablePath = tablePath;
    stamp.takenAt = std::chrono::steady_clock::now();
    stamp.table = storage::platform::stampOfPath(tablePath);
    // A path of four characters or fewer gets no index stamp.
    if (tablePath.size() > 4) {
        stamp.index =
            storage::platform::stampOfPath(tablePath.substr(0, tablePath.size() - 4) + ".mdx");
    }
    stamp.recent = isRecent(stamp.table) || isRecent(stamp.index);
    return stamp;
}

bool filesChanged(const TableFilesStamp& before, const TableFilesStamp& now) {
    if (before.tablePath.empty() || !now.table) {
        return false;
    }
    if (now.table != before.table || now.index != before.index) {
        return true;
    }
    // When either set of stamps is from a share, age decides instead. Stamps taken 3 s apart say
    // no change, and 5 s apart say changed.
    if (!trusted(before) || !trusted(now)) {
        return now.takenAt - before.takenAt >= kShareRereadAfter;
    }
    // When both sets are trusted and equal, a change is reported only once `before` was recent and
    // `now` is not. The list is then read once more after the clock step has passed.
    return before.recent && !now.recent;
}

bool tableChangedSince(const TableFilesStamp& before) {
    if (before.tablePath.empty()) {
        return false;
    }
    return filesChanged(before, stampOfTable(before.tablePath));
}

}  // namespace toolkit
