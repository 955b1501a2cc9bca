/*
 * Stores rows compactly. Each appended record's fields are kept without padding, back to back in
 * large text blocks, and an Entry holds the start offset and one length per field. Full rows, the
 * searched text and visible lines are rebuilt on demand by laying those fields into blank strings
 * at their columns. Sorting uses cached INN and name keys: they are built lazily, dropped by any
 * append or putInOrder, and permuted together with the entries by sort.
 */
#include "partybook/core/row_list.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

#include "partybook/core/row_layout.h"
#include "toolkit/qt/russian_collation.h"

namespace partybook {
namespace {

// Lengths are kept as 8-bit values, so the name, the widest field at 200, must fit in 255.
static_assert(column::kName.width <= 255, "a field's length must fit its entry");

// The text of a field as its column holds it, without the blanks that pad it.
std::string_view unpadded(std::string_view text, RowColumn column) {
    // Cuts at the column width first, then drops trailing blanks; an all-blank field becomes
    // empty.
    text = text.substr(0, column.width);
    const auto end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

void RowList::append(const WaterUser& user) {
    RecordTexts texts;
    const auto& fields = waterUserFields();
    // Copies each field's text out of the record, then appends through the texts overload.
    for (std::size_t i = 0; i < kFields; ++i) {
        texts[i] = user.*fields[i].member;
    }
    append(texts);
}

void RowList::append(const RecordTexts& texts) {
    Entry entry{0, {}};
    std::array<std::string_view, kFields> kept;
    std::size_t length = 0;
    bool adjacent = true;  // each kept text follows the one before in memory
    for (std::size_t i = 0; i < kFields; ++i) {
        kept[i] = unpadded(texts[i], kFieldColumns[i]);
        // Fits 8 bits because unpadded never exceeds the column width.
        entry.lengths[i] = static_cast<std::uint8_t>(kept[i].size());
        adjacent =
            adjacent && (i == 0 || kept[i].data() == kept[i - 1].data() + kept[i - 1].size());
        length += kept[i].size();
    }
    // A new block opens when the entry would overflow the current one, so an entry never spans
    // blocks and texts() can view it within one block.
    if (blocks_.empty() || blocks_.back().size() + length > kBlockSize) {
        // kMaxBlocks caps the list; past it append throws length_error and nothing is added.
        if (blocks_.size() == kMaxBlocks) {
            throw std::length_error("the row list is full");
        }
        blocks_.emplace_back().reserve(kBlockSize);
    }
    Block& block = blocks_.back();
    // The offset is global: block index times kBlockSize plus the place in the block; with a block
    // size of 1000, character 30 of block 2 is 2030.
    entry.offset = static_cast<std::uint32_t>((blocks_.size() - 1) * kBlockSize + block.size());
    if (adjacent) {
        block.append(kept[0].data(), length);  // a source's buffer: one copy
    } else {
        for (const std::string_view text : kept) {
            block += text;
        }
    }
    entries_.push_back(entry);
    // Any append makes the sort keys stale; makeSortKeys rebuilds them.
    innKeys_.clear();
    nameKeys_.clear();
}

std::string_view RowList::texts(const Entry& entry) const {
    // Splits the global offset back into block and place; the view runs to the block's end, so
    // callers cut it by the lengths.
    return std::string_view(blocks_[entry.offset / kBlockSize]).substr(entry.offset % kBlockSize);
}

bool RowList::sameRows(const RowList& other) const {
    if (size() != other.size()) {
        return false;
    }
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        const Entry& mine = entries_[n];
        const Entry& theirs = other.entries_[n];
        // With equal lengths, comparing the joined texts of that total length compares every
        // field.
        if (mine.lengths != theirs.lengths) {
            return false;
        }
        std::size_t length = 0;
        for (const std::uint8_t field : mine.lengths) {
            length += field;
        }
        if (texts(mine).substr(0, length) != other.texts(theirs).substr(0, length)) {
            return false;
        }
    }
    return true;
}

std::string_view RowList::field(const Entry& entry, std::size_t index) const {
    std::size_t offset = 0;
    // A field starts after the sum of the lengths before it, so finding field i walks i lengths.
    for (std::size_t i = 0; i < index; ++i) {
        offset += entry.lengths[i];
    }
    return texts(entry).substr(offset, entry.lengths[index]);
}

// Lays out the first `width` characters of the entry's row into `row` (blanks beforehand).
void RowList::layOut(const Entry& entry, std::string& row, std::size_t width) const {
    // Each field is written at its column and cut where width ends: with width 100, the name at
    // offset 14 gets at most 86 characters and the fields from 214 on are skipped.
    const std::string_view text = texts(entry);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kFields && kFieldColumns[i].offset < width; ++i) {
        const std::size_t room =
            std::min<std::size_t>(entry.lengths[i], width - kFieldColumns[i].offset);
        row.replace(kFieldColumns[i].offset, room, text.substr(offset, room));
        offset += entry.lengths[i];
    }
}

std::string RowList::row(std::size_t index) const {
    std::string row(kRowWidth, ' ');
    layOut(entries_[index], row, kRowWidth);
    return row;
}

std::string RowList::searchedText(std::size_t index) const {
    // Width 214 covers only INN and name, the columns the search looks at.
    std::string text(column::kSearched.width, ' ');
    layOut(entries_[index], text, column::kSearched.width);
    return text;
}

std::string RowList::visibleLine(std::size_t index) const {
    const Entry& entry = entries_[index];
    std::string line(1 + kVisibleWidth, ' ');
    // unpadded drops only trailing blanks, so the field at kErrText has a nonzero length exactly
    // when it held a non-blank, the same '-' rule as the free visibleLine.
    if (entry.lengths[kErrText] > 0) {
        line[0] = '-';
    }
    std::string shown(kVisibleWidth, ' ');
    layOut(entry, shown, kVisibleWidth);
    line.replace(1, kVisibleWidth, shown);
    return line;
}

void RowList::makeSortKeys() {
    // Keys are current when their count matches the entries; append and putInOrder clear them, so
    // a mismatch means a rebuild.
    if (innKeys_.size() == entries_.size()) {
        return;
    }
    innKeys_.clear();
    nameKeys_.clear();
    innKeys_.reserve(entries_.size());
    nameKeys_.reserve(entries_.size());
    for (const auto& entry : entries_) {
        innKeys_.add(field(entry, kInnText));
        nameKeys_.add(field(entry, kNameText));
    }
}

bool RowList::before(std::size_t a, std::size_t b, RowOrder order) const {
    // ByName compares names, then INNs; otherwise INNs, then names.
    const auto& first = order == RowOrder::ByName ? nameKeys_ : innKeys_;
    const auto& second = order == RowOrder::ByName ? innKeys_ : nameKeys_;
    int result = first.compare(a, b);
    if (result == 0) {
        result = second.compare(a, b);
    }
    if (result == 0) {
        // Everything after INN and name decides only between rows equal in both.
        const auto rest = [&](std::size_t index) {
            // Builds the full row on each call, which costs only on ties in both keys.
            return row(index).substr(column::kSearched.width);
        };
        result = toolkit::compareRussian(rest(a), rest(b));
    }
    return result < 0;
}

void RowList::sort(RowOrder order) {
    makeSortKeys();
    std::vector<std::size_t> positions(entries_.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    // stable_sort keeps rows that compare equal in their loaded order; the entries and both key
    // lists are then permuted by the same positions.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return before(a, b, order); });
    Entries entries;
    entries.reserve(entries_.size());
    for (std::size_t position : positions) {
        entries.push_back(entries_[position]);
    }
    entries_ = std::move(entries);
    innKeys_.reorder(positions);
    nameKeys_.reorder(positions);
}

// places[row] is the row's position among placeCount places, some possibly unused: places {4, 1}
// with placeCount 6 give rowAt[1] = 1 and rowAt[4] = 0, so row 1 comes first, then row 0.
void RowList::putInOrder(std::span<const std::size_t> places, std::size_t placeCount) {
    if (places.size() != entries_.size()) {
        throw std::invalid_argument("one place per row");
    }
    if (std::is_sorted(places.begin(), places.end())) {
        return;  // appended in order already
    }
    // Rows at their places, then the unused places left out.
    constexpr std::size_t kUnused = SIZE_MAX;
    std::vector<std::size_t, Large<std::size_t>> rowAt(placeCount, kUnused);
    for (std::size_t row = 0; row < places.size(); ++row) {
        // A place beyond placeCount or used twice throws invalid_argument before entries_ changes.
        if (places[row] >= placeCount || rowAt[places[row]] != kUnused) {
            throw std::invalid_argument("a row's place is outside the order or taken");
        }
        rowAt[places[row]] = row;
    }
    Entries entries;
    entries.reserve(entries_.size());
    for (const std::size_t row : rowAt) {
        if (row != kUnused) {
            entries.push_back(entries_[row]);
        }
    }
    entries_ = std::move(entries);
    // The keys are dropped because their order no longer matches; the next sort rebuilds them.
    innKeys_.clear();
    nameKeys_.clear();
}

}  // namespace partybook
