// Field values as text, both ways:
//   Text      read: trailing blanks removed (all blanks: empty), DOS -> Windows Cyrillic
//             when translating. Write: cut to the width, Windows -> DOS Cyrillic, stored
//             left-aligned with blanks after it.
//   Float     read: the number (blank is 0) in the shortest general form with up to 15
//             significant digits and the dataset's decimal separator. Write: parsed with
//             that separator; empty stores 0; "'%s' is not a valid floating point value
//             for field '%s'" otherwise.
//   integers  read: the number rounded, in decimal. Write: an optional sign and digits;
//             empty stores 0; "'%s' is not a valid integer value for field '%s'".
//   Date      read: "dd.mm.yyyy", empty for 8 blanks, "00000000" or an impossible date.
//             Write: "dd.mm.yyyy" or "yyyymmdd"; empty stores 8 blanks.
//   Boolean   "T" / "F" as stored.
//   others    the stored bytes.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "storage/dataset/dbf_decimal_separator.h"
#include "storage/dataset/dbf_field.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"

namespace storage {

namespace {

// Strips only blanks; an all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The pattern takes the entered text and then the field name. The field name also goes into the
// context detail.
[[noreturn]] void raiseValue(const char* pattern, std::string_view text,
                             const DbfFieldDefinition& field) {
    DbfErrorContext context;
    context.detail = field.name();
    throw DbfError(DbfErrorKind::Argument, formatMessage(pattern, {text, field.name()}), context);
}

// Uses the general format with 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
// Every '.' is then replaced by the separator, so with ',' the value 2.5 gives "2,5".
std::string floatText(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string out(buffer, result.ptr);
    const char separator = dbfDecimalSeparator();
    for (char& c : out) {
        if (c == '.') {
            c = separator;
        }
    }
    return out;
}

// The separator is turned into '.', and a '.' is rejected when the separator is something else.
// With ',' the text "1,5" gives 1.5 and "1.5" gives nothing. A leading '+' is skipped because
// from_chars does not accept it. The whole text must be consumed and the result finite. An empty
// text fails, and callers store 0 for it.
std::optional<double> parseFloat(std::string_view text) {
    std::string cleaned = trimmed(text);
    const char separator = dbfDecimalSeparator();
    for (char& c : cleaned) {
        if (c == separator) {
            c = '.';
        } else if (c == '.' && separator != '.') {
            return std::nullopt;
        }
    }
    const char* begin = cleaned.data();
    if (!cleaned.empty() && cleaned[0] == '+') {
        ++begin;
    }
    double value = 0;
    const auto result = std::from_chars(begin, cleaned.data() + cleaned.size(), value);
    if (result.ec != std::errc() || result.ptr != cleaned.data() + cleaned.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Same rules for int64: a leading '+' is skipped and trailing characters fail. A value outside
// int64 fails through from_chars' out-of-range error.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    const std::string cleaned = trimmed(text);
    const char* begin = cleaned.data();
    if (!cleaned.empty() && cleaned[0] == '+') {
        ++begin;
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(begin, cleaned.data() + cleaned.size(), value);
    if (result.ec != std::errc() || result.ptr != cleaned.data() + cleaned.size()) {
        return std::nullopt;
    }
    return value;
}

// LargeInt and every other kind accept any int64.
bool fitsKind(std::int64_t value, DbfFieldKind kind) {
    switch (kind) {
        case DbfFieldKind::SmallInt:
            return value >= std::numeric_limits<std::int16_t>::min() &&
                   value <= std::numeric_limits<std::int16_t>::max();
        case DbfFieldKind::Integer:
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        default:
            return true;
    }
}

// A missing date gives an empty text, and a DbfError from the handler also gives an empty text.
std::string dateText(const DbfHandler& handler, std::size_t number) {
    try {
        const auto date = handler.date(number);
        if (!date) {
            return {};
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", date->day, date->month, date->year);
        return buffer;
    } catch (const DbfError&) {
        return {};  // an impossible date reads as empty
    }
}

// The dotted form is recognised only by its length and the dots at positions 2 and 5; its parts
// are then reordered to year, month, day. Eight digits are stored as they are, with no range
// check.
std::string storedDate(std::string_view text, const DbfFieldDefinition& field) {
    const std::string cleaned = trimmed(text);
    if (cleaned.empty()) {
        return std::string(8, ' ');
    }
    if (cleaned.size() == 10 && cleaned[2] == '.' && cleaned[5] == '.') {
        return cleaned.substr(6, 4) + cleaned.substr(3, 2) + cleaned.substr(0, 2);
    }
    if (cleaned.size() == 8 && cleaned.find_first_not_of("0123456789") == std::string::npos) {
        return cleaned;
    }
    raiseValue("'%s' is not a valid date for field '%s'", text, field);
}

}  // namespace

// For example, N width 4 with 0 decimals gives SmallInt, and N width 12 under asInteger gives
// Integer.
std::optional<DbfFieldKind> dbfFieldKind(const DbfFieldDef& descriptor,
                                         DbfIntFieldMode largeIntegerAs) {
    switch (descriptor.type) {
        case 'C':
            return DbfFieldKind::Text;
        case 'N':
        case 'F':
            if (descriptor.decimals > 0) {
                return DbfFieldKind::Float;
            }
            if (descriptor.width < 5) {
                return DbfFieldKind::SmallInt;
            }
            if (descriptor.width < 10) {
                return DbfFieldKind::Integer;
            }
            switch (largeIntegerAs) {
                case DbfIntFieldMode::asLargeInt:
                    return DbfFieldKind::LargeInt;
                case DbfIntFieldMode::asFloat:
                    return DbfFieldKind::Float;
                // asInteger leaves the inner switch and falls through to Integer below.
                case DbfIntFieldMode::asInteger:
                    break;
            }
            return DbfFieldKind::Integer;
        case 'D':
            return DbfFieldKind::Date;
        case 'L':
            return DbfFieldKind::Boolean;
        case 'M':
            return DbfFieldKind::Memo;
        case 'B':
        case 'G':
            return DbfFieldKind::Blob;
        case 'I':
            return DbfFieldKind::Integer;
        case 'T':
            return DbfFieldKind::DateTime;
        case 'Y':
            return DbfFieldKind::Currency;
        default:
            return std::nullopt;
    }
}

std::string readFieldText(const DbfHandler& handler, const DbfFieldDefinition& field,
                          bool translate) {
    const std::size_t n = field.number;
    switch (field.kind) {
        case DbfFieldKind::Text: {
            std::string value(handler.textView(n));
            if (translate) {
                text::cp866ToCp1251InPlace(value.data(), value.size());
            }
            return value;
        }
        case DbfFieldKind::Float:
            return floatText(handler.number(n));
        case DbfFieldKind::SmallInt:
        case DbfFieldKind::Integer:
        case DbfFieldKind::LargeInt:
            // llround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
            return std::to_string(static_cast<std::int64_t>(std::llround(handler.number(n))));
        case DbfFieldKind::Date:
            return dateText(handler, n);
        default:
            return handler.text(n);
    }
}

void writeFieldText(DbfHandler& handler, const DbfFieldDefinition& field, std::string_view text,
                    bool translate) {
    const std::size_t n = field.number;
    switch (field.kind) {
        case DbfFieldKind::Text: {
            // The cut counts bytes and happens before the conversion: width 5 and "ABCDEFG" store
            // "ABCDE".
            const std::string_view cut = text.substr(0, field.descriptor.width);
            handler.setText(n, translate ? text::cp1251ToCp866(cut) : std::string(cut));
            return;
        }
        case DbfFieldKind::Float: {
            const auto value = parseFloat(text);
            // An empty or blank text stores 0; any other text that does not parse raises.
            if (!value && !trimmed(text).empty()) {
                raiseValue("'%s' is not a valid floating point value for field '%s'", text, field);
            }
            handler.setNumber(n, value.value_or(0.0));
            return;
        }
        case DbfFieldKind::SmallInt:
        case DbfFieldKind::Integer:
        case DbfFieldKind::LargeInt: {
            const auto value = parseInteger(text);
            // A value outside the kind's range also raises: "70000" is refused for SmallInt but
            // stored for Integer.
            if ((!value && !trimmed(text).empty()) || (value && !fitsKind(*value, field.kind))) {
                raiseValue("'%s' is not a valid integer value for field '%s'", text, field);
            }
            handler.setNumber(n, static_cast<double>(value.value_or(0)));
            return;
        }
        case DbfFieldKind::Date:
            handler.setText(n, storedDate(text, field));
            return;
        default:
            // Every other kind stores the text unchanged.
            handler.setText(n, text);
    }
}

}  // namespace storage
