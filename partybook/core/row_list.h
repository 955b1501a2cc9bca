#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "partybook/core/row_layout.h"
#include "partybook/core/row_source.h"
#include "partybook/core/water_user.h"
#include "storage/platform/large_pages.h"
#include "toolkit/qt/russian_collation.h"

// The row list of the main window: one row (row_layout.h) per listed record, in the order
// the list box shows them, and the two orders of `CBsort`:
//   by INN   the rows compared as they stand: INN, then name, then the rest of the row;
//   by name  the name first, then the row as above.
// Comparison is in Russian collation order without regard to letter case; rows that compare
// equal keep their order.
//
// A directory may list 100,000 rows, mostly blanks: the list keeps each field once without
// its padding, the fields of a row one after the other in blocks of two megabytes (a growing
// list never copies what it holds), and lays out a row's 620 characters when asked.
// Re-ordering moves only the small per-row entries; the collation keys of INN and name are
// made once per loaded list, at its first re-ordering.
namespace partybook {

enum class RowOrder { ByInn, ByName };

class RowList {
  public:
    void append(const WaterUser& user);
    void append(const RecordTexts& texts);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The 620-character row.
    std::string row(std::size_t index) const;
    // INN and name as the search and the name filter see them (the row's first 214
    // characters).
    std::string searchedText(std::size_t index) const;
    // The line the list box shows.
    std::string visibleLine(std::size_t index) const;

    // Whether `other` holds the same rows in the same order.
    bool sameRows(const RowList& other) const;

    void sort(RowOrder order);
    // Puts the rows in the order of their places: `places[i]` is the place of row i (as
    // appended), each below `placeCount` and each used once.
    void putInOrder(std::span<const std::size_t> places, std::size_t placeCount);

  private:
    static constexpr std::size_t kFields = std::tuple_size_v<RecordTexts>;

    struct Entry {
        std::uint32_t offset;  // of the first field: block * kBlockSize + place in the block
        std::array<std::uint8_t, kFields> lengths;  // of each field without its padding
    };

    // A block fills one large page (its terminating NUL included).
    static constexpr std::size_t kBlockSize = (std::size_t{2} << 20) - 64;
    static constexpr std::size_t kMaxBlocks = (std::size_t{1} << 32) / kBlockSize;
    static_assert(kRowWidth <= kBlockSize, "a row's texts must fit one block");

    // The texts of the entry's fields, one after the other, and what follows them.
    std::string_view texts(const Entry& entry) const;
    std::string_view field(const Entry& entry, std::size_t field) const;
    void layOut(const Entry& entry, std::string& row, std::size_t width) const;
    void makeSortKeys();
    bool before(std::size_t a, std::size_t b, RowOrder order) const;

    template <class T>
    using Large = storage::platform::LargePageAllocator<T>;
    using Block = std::basic_string<char, std::char_traits<char>, Large<char>>;
    using Entries = std::vector<Entry, Large<Entry>>;

    std::vector<Block> blocks_;  // each with kBlockSize reserved
    Entries entries_;
    // Empty until the first sort, then one key per entry.
    toolkit::RussianSortKeys innKeys_;
    toolkit::RussianSortKeys nameKeys_;
};

}  // namespace partybook
