#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The order in which both programs sort their lists: Russian collation without regard to
// letter case, as the lists of the offices' Russian workstations sort. Texts are
// Windows-1251 bytes. Sorting goes through sort keys computed once per text, so a list of
// 100,000 rows costs one key per row and cheap key comparisons. The collator behind it is
// Qt's; nothing of Qt shows here, so the programs' core routines use it without Qt.
namespace toolkit {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compareRussian(std::string_view a, std::string_view b);

// The sort keys of a list of texts, by position: keys compare as their texts do.
class RussianSortKeys {
  public:
    RussianSortKeys();
    RussianSortKeys(const RussianSortKeys& other);
    RussianSortKeys(RussianSortKeys&& other) noexcept;
    RussianSortKeys& operator=(const RussianSortKeys& other);
    RussianSortKeys& operator=(RussianSortKeys&& other) noexcept;
    ~RussianSortKeys();

    std::size_t size() const;
    void reserve(std::size_t count);
    void clear();
    // Appends the key of one more text.
    void add(std::string_view cp1251);

    // Negative, zero or positive as the text at `a` sorts before, with or after the one at `b`.
    int compare(std::size_t a, std::size_t b) const;

    // Puts the keys in a new order: position i takes the key that was at `order[i]`, a
    // permutation of the positions.
    void reorder(const std::vector<std::size_t>& order);

  private:
    struct Keys;
    std::unique_ptr<Keys> keys_;  // null while empty
};

// The positions of `texts` in ascending Russian order. Texts the collation finds equal keep
// their byte order, and texts equal byte for byte keep their list order, so the order is
// the same on every run.
std::vector<std::size_t> russianOrder(const std::vector<std::string>& texts);

// Sorts the texts in ascending Russian order (see russianOrder).
void sortRussian(std::vector<std::string>& texts);

}  // namespace toolkit
