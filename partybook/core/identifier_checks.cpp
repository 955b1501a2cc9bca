/*
 * Checks the check digits of INN, OKPO and OGRN. INN uses a shared weighted-sum-mod-11 helper;
 * OKPO weights each digit by its position; OGRN takes the remainder of the leading digits read as
 * one number. Every digit is read through digitAt, so a non-digit anywhere it looks makes the
 * check fail.
 */
#include "partybook/core/identifier_checks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

// The index must be within the text. innValid only reaches here with 10 or 12 characters, and it
// reads at most index 11.
std::optional<int> digitAt(std::string_view text, std::size_t index) {
    const char c = text[index];
    if (c < '0' || c > '9') {
        return std::nullopt;
    }
    return c - '0';
}

// The weighted sum of the first weights.size() digits mod 11, with 10 counted as 0;
// nothing when one of those characters is not a digit.
std::optional<int> checkDigit(std::string_view text, std::span<const int> weights) {
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const auto digit = digitAt(text, i);
        if (!digit) {
            return std::nullopt;
        }
        sum += weights[i] * *digit;
    }
    const int check = sum % 11;
    // For a 10-digit INN the sum covers digits 1 to 9; a remainder of 10 is written as 0.
    return check == 10 ? 0 : check;
}

bool checkDigitMatches(std::string_view text, std::span<const int> weights) {
    const auto expected = checkDigit(text, weights);
    // A non-digit in the check position gives nothing, which never equals the expected value.
    return expected && digitAt(text, weights.size()) == expected;
}

bool allDigits(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!digitAt(text, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool innValid(std::string_view number, std::string_view kind) {
    static const std::string legalEntity = toolkit::cp1251("ЮЛ");
    // A 12-digit number with kind "ЮЛ" fails here, and an empty kind skips this length check.
    if (!kind.empty() && number.size() != (kind == legalEntity ? 10u : 12u)) {
        return false;
    }
    static constexpr std::array<int, 9> kTen = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 10> kTwelveFirst = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 11> kTwelveSecond = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (number.size() == 10) {
        return checkDigitMatches(number, kTen);
    }
    if (number.size() == 12) {
        // The first check covers digits 1 to 10 against digit 11; the second covers digits 1 to 11
        // against digit 12.
        return checkDigitMatches(number, kTwelveFirst) && checkDigitMatches(number, kTwelveSecond);
    }
    return false;
}

bool okpoValid(std::string_view code) {
    const std::string text = toolkit::TrimText(code);
    if (text.empty()) {
        return true;
    }
    if (!allDigits(text)) {
        return false;
    }
    std::uint64_t sum = 0;
    // "12345": 1·1 + 2·2 + 3·3 + 4·4 = 30, 30 mod 11 = 8, and the last digit is 5, so the code is
    // invalid. A single digit sums to 0, so only "0" passes.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        sum += (i + 1) * static_cast<std::uint64_t>(text[i] - '0');
    }
    const auto check = static_cast<int>(sum % 11 == 10 ? 0 : sum % 11);
    return check == text.back() - '0';
}

bool ogrnValid(std::string_view number) {
    const std::string text = toolkit::TrimText(number);
    if (text.empty()) {
        return true;
    }
    if ((text.size() != 13 && text.size() != 15) || !allDigits(text)) {
        return false;
    }
    std::uint64_t m = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // At most 14 digits are read, which fits in 64 bits.
        m = m * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    const std::uint64_t divisor = text.size() == 13 ? 11 : 13;
    // The final mod 10 turns a remainder of 10, 11 or 12 into its last digit.
    return static_cast<int>(m % divisor % 10) == text.back() - '0';
}

}  // namespace partybook
