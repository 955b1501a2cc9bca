#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The order in which both programs sort their lists: Russian collation without regard to
// letter case, as the lists of the offices' Russian workstations sort. Texts are
// Windows-1251 bytes. Sorting goes through sort keys computed once per text, so a list of
// 100,000 rows costs one key per row and cheap key comparisons.
namespace toolkit {

// The collator of the process (the programs have one thread).
const QCollator& RussianCollator();

// A Windows-1251 text as the collator takes it.
QString CollationText(std::string_view cp1251);

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareRussian(std::string_view a, std::string_view b);

// The sort key of a text; keys compare as their texts do.
QCollatorSortKey RussianSortKey(std::string_view cp1251);

// The positions of `texts` in ascending Russian order. Texts the collation finds equal keep
// their byte order, and texts equal byte for byte keep their list order, so the order is
// the same on every run.
std::vector<std::size_t> RussianOrder(const std::vector<std::string>& texts);

// Sorts the texts in ascending Russian order (see RussianOrder).
void SortRussian(std::vector<std::string>& texts);

}  // namespace toolkit
