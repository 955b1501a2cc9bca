#include "toolkit/core/date_text.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

// The text before the first "." and the rest after it; without a ".", an empty part
// and the whole text.
std::pair<std::string_view, std::string_view> splitAtDot(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return {std::string_view(), text};
    }
    return {text.substr(0, dot), text.substr(dot + 1)};
}

// A day, month or year text: 1 when blank, else a whole decimal integer after optional
// leading blanks; anything after the digits (a trailing blank too) is a format error.
std::optional<int> datePart(std::string_view text) {
    if (TrimText(text).empty()) {
        return 1;
    }
    const std::size_t start = text.find_first_not_of(' ');
    std::string_view digits = text.substr(start);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::string twoDigits(unsigned value) {
    return std::string{static_cast<char>('0' + value / 10 % 10),
                       static_cast<char>('0' + value % 10)};
}

// The last four characters of "0000" followed by the year number.
std::string fourDigitYear(int year) {
    const std::string text = "0000" + std::to_string(year);
    return text.substr(text.size() - 4);
}

}  // namespace

int YearOfDate(const Date& date) {
    return static_cast<int>(date.year());
}

Date DateFromText(std::string_view text) {
    const std::string_view kept = text.substr(0, 10);
    const auto [dayText, afterDay] = splitAtDot(kept);
    const auto [monthText, yearText] = splitAtDot(afterDay);
    const std::optional<int> day = datePart(dayText);
    const std::optional<int> month = datePart(monthText);
    const std::optional<int> year = datePart(yearText);
    if (day && month && year && *year >= 1 && *year <= 9999 && *month >= 1 && *month <= 12 &&
        *day >= 1 && *day <= 31) {
        const Date date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                        std::chrono::day(static_cast<unsigned>(*day))};
        if (date.ok()) {
            return date;
        }
    }
    ui().showError(cp1251("Неверный формат даты ") + std::string(text));
    return Date{today().year(), std::chrono::January, std::chrono::day(1)};
}

std::string DateToText(const Date& date) {
    return twoDigits(static_cast<unsigned>(date.day())) + "." +
           twoDigits(static_cast<unsigned>(date.month())) + "." + fourDigitYear(YearOfDate(date));
}

std::string DateToKey(const Date& date) {
    return fourDigitYear(YearOfDate(date)) + twoDigits(static_cast<unsigned>(date.month())) +
           twoDigits(static_cast<unsigned>(date.day()));
}

Date today() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);  // one user-interface thread
    return Date{std::chrono::year(local.tm_year + 1900),
                std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace toolkit
