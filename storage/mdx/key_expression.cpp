/*
 * Maps a tag's key expression to one table field with a key type and length, then reads that field
 * out of a record image as a normalised key. compile must run first: evaluate relies on the
 * field's offset and width, and on compile having refused a zero width. Numeric text, yyyymmdd
 * dates and logical flags each get their own conversion before normaliseKey puts them in the form
 * a tag stores.
 */
#include "storage/mdx/key_expression.h"

#include <charconv>

#include "storage/mdx/mdx_errors.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

// Only spaces are trimmed; text of nothing but spaces gives an empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blank or unreadable text gives 0.0. from_chars reads the number at the start and ignores what
// follows, so "12abc" gives 12. The '+' is dropped because from_chars does not accept one.
double numberOfText(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} ? value : 0.0;
}

}  // namespace

double julianDayOfText(std::string_view text) {
    if (text.size() != 8) {
        return 0;
    }
    int parts[3] = {0, 0, 0};
    const std::size_t widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // Each part must fill its whole width with digits; a blank or short part stops from_chars
        // early and the date is refused.
        const auto r = std::from_chars(text.data() + at, text.data() + at + widths[i], parts[i]);
        if (r.ec != std::errc{} || r.ptr != text.data() + at + widths[i]) {
            return 0;
        }
        at += widths[i];
    }
    const int year = parts[0], month = parts[1], day = parts[2];
    // The day is checked only against 1-31, not against the length of its month.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) {
        return 0;
    }
    // January and February count as months 10 and 11 of the year before. For example, "19800101"
    // gives a = 1, y = 6779 and m = 10, and then 1 + 306 + 2474335 + 1694 - 67 + 16 - 32045 =
    // 2444240.
    const int a = (14 - month) / 12;
    const long y = year + 4800 - a;
    const long m = month + 12 * a - 3;
    return static_cast<double>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 -
                               32045);
}

KeyExpression KeyExpression::compile(std::string_view text,
                                     const std::vector<DbfFieldDef>& fields) {
    const std::string_view name = trim(text);
    // The first field whose name matches wins.
    for (const DbfFieldDef& field : fields) {
        if (!text::equalIgnoringCase(field.name, name)) {
            continue;
        }
        KeyExpression e;
        e.field_ = field;
        switch (field.type) {
            case 'C':
                e.keyType_ = 'C';
                e.keyLength_ = static_cast<std::uint16_t>(field.width);
                break;
            case 'L':
                e.keyType_ = 'C';
                e.keyLength_ = 1;
                break;
            case 'N':
            case 'F':
                e.keyType_ = 'N';
                e.keyLength_ = 12;
                break;
            case 'D':
                e.keyType_ = 'D';
                e.keyLength_ = 8;
                break;
            default:
                raiseArgument(kUnsupportedExpression, std::string(text));
        }
        // A zero width is refused, so evaluate may read byte 0 of a logical field.
        if (field.width == 0 || field.width > 0xFFFF) {
            raiseArgument(kUnsupportedExpression, std::string(text));
        }
        return e;
    }
    raiseArgument(kUnsupportedExpression, std::string(text));
}

KeyValue KeyExpression::evaluate(std::span<const std::uint8_t> record) const {
    if (std::size_t{field_.offset} + field_.width > record.size()) {
        raiseArgument(kUnsupportedExpression, field_.name);
    }
    const std::string_view value(reinterpret_cast<const char*>(record.data()) + field_.offset,
                                 field_.width);
    switch (field_.type) {
        case 'N':
        case 'F':
            return normaliseKey(KeyValue::numeric(numberOfText(value)), 'N');
        case 'D':
            return normaliseKey(KeyValue::date(julianDayOfText(value)), 'D');
        case 'L': {
            const bool truth = std::string_view("TtYyJj").find(value[0]) != std::string_view::npos;
            return KeyValue::character(truth ? "T" : "F");
        }
        default:
            return normaliseKey(KeyValue::character(value), 'C');
    }
}

}  // namespace storage::mdx
