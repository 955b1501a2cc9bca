// DbfHandler::scanInOrder: the whole table in the current order without a step per record.
#include <algorithm>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/platform/large_pages.h"

namespace storage {

namespace {

// Each block holds 262144 bytes' worth of records, at least one record: a record length of 100
// gives 2621 records.
constexpr std::size_t kScanBlockBytes = std::size_t{1} << 18;
constexpr int kOrderAttempts = 3;

template <class T>
using Large = platform::LargePageAllocator<T>;

}  // namespace

// Maps each record number to its 1-based place in tag order, with 0 for records the tag does not
// reach; placeCount receives the number of places. An empty result means the index or the table
// was replaced during the walk, and the caller should try again.
DbfHandler::Places DbfHandler::tagPlaces(std::uint32_t& placeCount) {
    const std::uint64_t indexReplaced = indexSet_->replacementCount();
    const std::uint64_t tableReplaced = tableReplacements_;
    Places places(std::size_t{recordCount()} + 1, 0);
    placeCount = 0;
    for (std::uint32_t n = indexSet_->first(); n != 0; n = indexSet_->next()) {
        if (n >= places.size()) {
            if (!checkIndexedRecord(n)) {
                return {};  // the table was replaced: its numbers are another file's
            }
            places.resize(std::size_t{recordCount()} + 1, 0);
        }
        // A record listed twice keeps its first place.
        if (places[n] == 0) {
            places[n] = ++placeCount;
        }
    }
    followIndexChanges();
    if (indexSet_->replacementCount() != indexReplaced || tableReplacements_ != tableReplaced) {
        return {};
    }
    return places;
}

std::uint32_t DbfHandler::scanInOrder(const DbfOrderedVisitor& visit) {
    Places places;
    std::uint32_t placeCount = 0;
    const bool inTagOrder = ordered();
    // The loop is not entered in natural order; in tag order it is retried while tagPlaces comes
    // back empty.
    for (int attempt = 1; inTagOrder && places.empty(); ++attempt) {
        if (attempt > kOrderAttempts) {
            return 0;  // replaced again and again: nothing stands still to read
        }
        places = tagPlaces(placeCount);
    }
    if (!inTagOrder && shared()) {
        refreshHeader();
    }

    const std::uint32_t length = recordLength();
    const std::uint32_t count = recordCount();
    const std::uint32_t perBlock =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kScanBlockBytes / length));
    std::vector<char, Large<char>> block(std::size_t{perBlock} * length);
    std::uint32_t naturalPlaces = 0;
    for (std::uint32_t first = 1; first <= count; first += perBlock) {
        const std::uint32_t records = std::min(perBlock, count - first + 1);
        const std::size_t wanted = std::size_t{records} * length;
        const std::uint64_t offset =
            std::uint64_t{headerLength()} + std::uint64_t{first - 1} * length;
        const std::size_t got = file().readBytes(offset, block.data(), wanted);
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::uint32_t n = first + i;
            char* record = block.data() + std::size_t{i} * length;
            // A block read that came up short leaves record n unread, so readRecordAt reads it
            // alone.
            if (std::size_t{i + 1} * length > got) {
                table_.readRecordAt(n, record);  // the file decides: the read error, or the rest
            }
            // Records whose flag is not a blank are skipped unless useDeleted_ is set, as are
            // records the filter rejects. In tag order they leave gaps in the places passed to
            // visit.
            if ((record[0] != ' ' && !useDeleted_) || (filter_ && !filter_(n, record))) {
                continue;
            }
            if (!inTagOrder) {
                visit(naturalPlaces++, n, record);
            } else if (n < places.size() && places[n] != 0) {
                visit(places[n] - 1, n, record);
            }
        }
    }
    // In tag order the count includes skipped places, so it bounds the places visited; in natural
    // order it counts the records visited.
    return inTagOrder ? placeCount : naturalPlaces;
}

}  // namespace storage
