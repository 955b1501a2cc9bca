#include "toolkit/core/table_files_stamp.h"

namespace toolkit {
namespace {

bool isRecent(const std::optional<storage::platform::FileStamp>& stamp) {
    return stamp && stamp->recent();
}

}  // namespace

TableFilesStamp stampOfTable(const std::string& tablePath) {
    TableFilesStamp stamp;
    stamp.tablePath = tablePath;
    stamp.table = storage::platform::stampOfPath(tablePath);
    if (tablePath.size() > 4) {
        stamp.index =
            storage::platform::stampOfPath(tablePath.substr(0, tablePath.size() - 4) + ".mdx");
    }
    stamp.recent = isRecent(stamp.table) || isRecent(stamp.index);
    return stamp;
}

bool tableChangedSince(const TableFilesStamp& before) {
    if (before.tablePath.empty()) {
        return false;
    }
    const TableFilesStamp now = stampOfTable(before.tablePath);
    if (!now.table) {
        return false;
    }
    if (now.table != before.table || now.index != before.index) {
        return true;
    }
    return before.recent && !now.recent;
}

}  // namespace toolkit
