/*
 * Parses whole numbers given as text and builds the message that reports a text that is not one.
 */
#include "partybook/core/integer_text.h"

#include <charconv>

#include "toolkit/core/cp1251.h"

namespace partybook {

std::optional<int> integerFromText(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view digits = text.substr(start);
    // std::from_chars takes a minus sign but not a plus, so a plus is stripped here. "+" alone and
    // "+-5" are refused.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The whole rest must be consumed: "12 " and "1a" give nothing, and a value outside int gives
    // an error.
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string notIntegerMessage(std::string_view text) {
    return toolkit::cp1251("Неверное целое число: \"") + std::string(text) + "\"";
}

}  // namespace partybook
