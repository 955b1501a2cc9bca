/*
 * Holds the process-wide decimal separator in an atomic char; it starts as '.'.
 */
#include "storage/dataset/dbf_decimal_separator.h"

#include <atomic>

namespace storage {

namespace {
std::atomic<char> separator{'.'};
}  // namespace

char dbfDecimalSeparator() {
    return separator.load();
}

void setDbfDecimalSeparator(char value) {
    separator.store(value);
}

}  // namespace storage
