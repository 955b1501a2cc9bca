#pragma once

#include <QCollator>
#include <QString>
#include <string_view>

// The order in which the program sorts lists: Russian collation, without regard to letter
// case, as the lists of the offices' Russian workstations sort.
namespace partybook {

// The collator; one for the process (the program has one thread).
const QCollator& russianCollator();

// A Windows-1251 text as the collator takes it.
QString collationText(std::string_view cp1251);

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compareRussian(std::string_view a, std::string_view b);

}  // namespace partybook
