#include "toolkit/core/decimal_separator.h"

#include <atomic>
#include <locale>
#include <stdexcept>

namespace toolkit {

namespace {

// The decimal point of the locale the user's environment names ("," for ru_RU); "." when
// that locale is not installed.
char userLocaleSeparator() {
    try {
        return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::runtime_error&) {
        return '.';
    }
}

std::atomic<char>& separator() {
    static std::atomic<char> value{userLocaleSeparator()};
    return value;
}

}  // namespace

char decimalSeparator() {
    return separator().load();
}

void setDecimalSeparator(char value) {
    separator().store(value);
}

}  // namespace toolkit
