/*
 * Gives typed access to the fields of one record image, held in the buffer that recordBuffer
 * returns, with fields numbered from 1. Readers return views into that buffer or values decoded
 * from it. Setters validate, overwrite only the field's bytes and then call markFieldChanged with
 * the 0-based index. Errors are thrown as DbfError carrying the file name and current record
 * number, plus the field's offset when the field number is valid. markDeleted and recall change
 * only byte 0 and then pass the current record number to replace.
 */
#include "storage/dbf/dbf_field_layer.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "storage/dbf/dbf_number.h"
#include "storage/platform/engine_error.h"

namespace storage {

namespace {

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

inline std::string_view trimRight(std::string_view text) {
    // Eight bytes at a time: character fields are mostly padding. In the first word that
    // is not all blanks, the highest non-blank byte is found from its leading zero bits
    // (little-endian: the last byte in memory is the most significant).
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    std::size_t size = text.size();
    while (size >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + size - 8, 8);
        const std::uint64_t differs = word ^ kBlanks;
        if (differs != 0) {
            // Worked case: a word holding "AB" and six blanks XORs to zero except byte 1 ('B' ^
            // 0x20 = 0x62). Its highest set bit is bit 14, so countl_zero gives 49, and (63 - 49)
            // / 8 + 1 = 2 sets size to 2.
            size = size - 8 + static_cast<std::size_t>((63 - std::countl_zero(differs)) / 8) + 1;
            break;
        }
        size -= 8;
    }
    // NULs do not match the blank pattern, so trailing NULs end the word loop early. This byte
    // loop strips them, along with the blanks of any tail shorter than 8 bytes.
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0')) {
        --size;
    }
    return text.substr(0, size);
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

bool isDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int digitsValue(std::string_view text) {
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isRealDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

}  // namespace

// 1-based with 0 for absent; the first of duplicate names wins, and requireField turns 0 into an
// error.
std::size_t DbfFieldLayer::fieldNumber(std::string_view name) const {
    const auto& list = fields();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (sameName(list[i].name, name)) {
            return i + 1;
        }
    }
    return 0;
}

std::string DbfFieldLayer::qualified(const DbfFieldDef& fieldDef) const {
    return fileName() + "->" + fieldDef.name;
}

// The offset is filled only for a number in 1..fieldCount(); callers pass 0 when the name or
// number matched no field.
void DbfFieldLayer::raiseField(DbfErrorKind kind, const char* pattern,
                               std::initializer_list<std::string_view> args,
                               std::size_t number) const {
    DbfErrorContext context;
    context.file = fileName();
    context.record = recordNumber();
    if (number >= 1 && number <= fieldCount()) {
        context.offset = fields()[number - 1].offset;
    }
    throw DbfError(kind, formatMessage(pattern, args), std::move(context));
}

// Returns only a number of at least 1; otherwise it throws NotFound naming FILE->name as the
// caller spelled it.
std::size_t DbfFieldLayer::requireField(std::string_view name) const {
    const std::size_t number = fieldNumber(name);
    if (number == 0) {
        const std::string argument = fileName() + "->" + std::string(name);
        raiseField(DbfErrorKind::NotFound, "There is no field name %s", {argument}, 0);
    }
    return number;
}

void DbfFieldLayer::raiseNoField(std::size_t number) const {
    const std::string argument = fileName() + "->" + std::to_string(number);
    raiseField(DbfErrorKind::NotFound, "There is no field name %s", {argument}, 0);
}

char* DbfFieldLayer::fieldBytes(std::size_t number) {
    return recordBuffer() + field(number).offset;
}

const char* DbfFieldLayer::fieldBytes(std::size_t number) const {
    return recordBuffer() + field(number).offset;
}

bool DbfFieldLayer::isRawNumeric(const DbfFieldDef& fieldDef) const {
    return version() == 0x30 &&
           (fieldDef.type == 'I' || fieldDef.type == 'B' || fieldDef.type == 'Y');
}

std::string_view DbfFieldLayer::rawText(std::size_t number) const {
    return {fieldBytes(number), field(number).width};
}

// N and F fields also lose leading blanks, so a right-aligned "   12.50" reads as "12.50". The
// view changes whenever the buffer does, while text() returns a copy.
std::string_view DbfFieldLayer::textView(std::size_t number) const {
    const DbfFieldDef& def = field(number);
    std::string_view value = trimRight({recordBuffer() + def.offset, def.width});
    if (def.type == 'N' || def.type == 'F') {
        value = trimLeft(value);
    }
    return value;
}

std::string DbfFieldLayer::text(std::size_t number) const {
    return std::string(textView(number));
}

double DbfFieldLayer::number(std::size_t number) const {
    const DbfFieldDef& def = field(number);
    const char* bytes = fieldBytes(number);
    // Binary I, B and Y values come straight from the bytes in machine order. A width that does
    // not fit the type falls through to the incorrect-type error.
    if (isRawNumeric(def)) {
        if (def.type == 'I' && def.width == 4) {
            // Four blanks read as 0, not as the integer those bytes form.
            if (std::memcmp(bytes, "    ", 4) == 0) {
                return 0;
            }
            std::int32_t value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
        if (def.type == 'B' && def.width == 8) {
            double value;
            std::memcpy(&value, bytes, 8);
            return value;
        }
        if (def.type == 'Y' && def.width == 8) {
            std::int64_t value;
            std::memcpy(&value, bytes, 8);
            return static_cast<double>(value) / 10000.0;
        }
    }
    if (def.type != 'N' && def.type != 'F') {
        raiseField(DbfErrorKind::Argument, "Field %s is the incorrect type", {qualified(def)},
                   number);
    }
    const std::string_view raw = rawText(number);
    const auto value = parseDbfNumber(raw);
    if (!value) {
        // Shows the bytes with trailing padding dropped, e.g. FILE->PRICE (abc).
        const std::string argument =
            fileName() + "->" + def.name + " (" + std::string(trimRight(raw)) + ")";
        raiseField(DbfErrorKind::Corrupt, "Invalid numeric value in field %s", {argument}, number);
    }
    return *value;
}

std::optional<DbfDate> DbfFieldLayer::date(std::size_t number) const {
    const DbfFieldDef& def = field(number);
    const std::string_view raw = rawText(number);
    if (trimRight(raw).empty() || raw == "00000000") {
        return std::nullopt;
    }
    // A width other than 8 or any non-digit is corrupt. The calendar check after it rejects digits
    // such as "20230229" (2023 is no leap year) or month 13.
    if (raw.size() != 8 || !isDigits(raw)) {
        raiseField(DbfErrorKind::Corrupt, "Invalid date in field %s", {qualified(def)}, number);
    }
    DbfDate result{digitsValue(raw.substr(0, 4)), digitsValue(raw.substr(4, 2)),
                   digitsValue(raw.substr(6, 2))};
    if (!isRealDate(result.year, result.month, result.day)) {
        raiseField(DbfErrorKind::Corrupt, "Invalid date in field %s", {qualified(def)}, number);
    }
    return result;
}

bool DbfFieldLayer::logical(std::size_t number) const {
    const std::string_view raw = rawText(number);
    // Only the first byte is read; a blank, 'F', 'N' or '?' all give false.
    return !raw.empty() && std::string_view("TtYyJj").find(raw[0]) != std::string_view::npos;
}

void DbfFieldLayer::setText(std::size_t number, std::string_view value) {
    const DbfFieldDef& def = field(number);
    char* bytes = fieldBytes(number);
    switch (def.type) {
        case 'N':
        case 'F': {
            const auto parsed = parseDbfNumber(value);
            if (!parsed) {
                raiseField(DbfErrorKind::Argument, "Invalid %s value for field %s",
                           {"Number", qualified(def)}, number);
            }
            // setNumber marks the field itself, so this case returns and skips the mark at the
            // end.
            setNumber(number, *parsed);
            return;
        }
        case 'L': {
            // "  no " trims to "no" and stores 'F'; empty text stores a blank. Only byte 0 of the
            // field changes.
            const std::string_view trimmed = trimLeft(trimRight(value));
            if (trimmed.empty()) {
                bytes[0] = ' ';
            } else if (std::string_view("TtYyJj").find(trimmed[0]) != std::string_view::npos) {
                bytes[0] = 'T';
            } else if (std::string_view("FfNn").find(trimmed[0]) != std::string_view::npos) {
                bytes[0] = 'F';
            } else {
                raiseField(DbfErrorKind::Argument, "Invalid %s value for field %s",
                           {"Logical", qualified(def)}, number);
            }
            break;
        }
        case 'D': {
            const std::string_view trimmed = trimRight(value);
            // Only the shape is checked, so "20231301" is stored here and raises later when date()
            // reads it.
            if (!trimmed.empty() && (trimmed.size() != 8 || !isDigits(trimmed))) {
                raiseField(DbfErrorKind::Argument, "Invalid date in field %s", {qualified(def)},
                           number);
            }
            std::memset(bytes, ' ', def.width);
            std::memcpy(bytes, trimmed.data(), std::min<std::size_t>(trimmed.size(), def.width));
            break;
        }
        default: {
            // Cut at the width and blank-padded: width 5 stores "ABCDEFG" as "ABCDE".
            const std::size_t length = std::min<std::size_t>(value.size(), def.width);
            std::memcpy(bytes, value.data(), length);
            std::memset(bytes + length, ' ', def.width - length);
        }
    }
    // The 0-based index, one less than the 1-based field number used by every other member here.
    markFieldChanged(number - 1);
}

void DbfFieldLayer::setNumber(std::size_t number, double value) {
    const DbfFieldDef& def = field(number);
    if (def.type != 'N' && def.type != 'F') {
        raiseField(DbfErrorKind::Argument, "Field %s is the incorrect type", {qualified(def)},
                   number);
    }
    std::string formatted;
    // If the value does not fit the width and decimals, `formatted` supplies the text for the
    // error and the field bytes stay untouched.
    const auto text = formatDbfNumber(value, def.width, def.decimals, &formatted);
    if (!text) {
        const std::string argument = def.name + " - " + formatted;
        raiseField(DbfErrorKind::Argument, "numeric value too big in field %s", {argument}, number);
    }
    std::memcpy(fieldBytes(number), text->data(), def.width);
    markFieldChanged(number - 1);
}

void DbfFieldLayer::setDate(std::size_t number, const std::optional<DbfDate>& value) {
    if (!value) {
        setText(number, "");
        return;
    }
    char text[16];
    // The moduli cap the digits, so year 12345 prints as 2345. Going through setText applies the D
    // shape check and the change mark.
    std::snprintf(text, sizeof text, "%04d%02d%02d", value->year % 10000, value->month % 100,
                  value->day % 100);
    setText(number, text);
}

void DbfFieldLayer::setLogical(std::size_t number, bool value) {
    const DbfFieldDef& def = field(number);
    // A non-L field raises the invalid-Logical-value message, not the incorrect-type one.
    if (def.type != 'L') {
        raiseField(DbfErrorKind::Argument, "Invalid %s value for field %s",
                   {"Logical", qualified(def)}, number);
    }
    fieldBytes(number)[0] = value ? 'T' : 'F';
    markFieldChanged(number - 1);
}

void DbfFieldLayer::blankRecord() {
    char* buffer = recordBuffer();
    // Byte 0 becomes a blank too, so the record starts undeleted. N and F fields get a formatted
    // zero when it fits, and binary fields of 0x30 tables, T included, get zero bytes.
    std::memset(buffer, ' ', recordLength());
    for (std::size_t i = 1; i <= fieldCount(); ++i) {
        const DbfFieldDef& def = fields()[i - 1];
        if (def.type == 'N' || def.type == 'F') {
            const auto zero = formatDbfNumber(0.0, def.width, def.decimals);
            if (zero) {
                std::memcpy(buffer + def.offset, zero->data(), def.width);
            }
        } else if (isRawNumeric(def) || (version() == 0x30 && def.type == 'T')) {
            std::memset(buffer + def.offset, 0, def.width);
        }
    }
    // Every field is marked, because the blanking above overwrote all of them.
    for (std::size_t i = 0; i < fieldCount(); ++i) {
        markFieldChanged(i);
    }
}

void DbfFieldLayer::markDeleted() {
    if (recordNumber() == 0) {
        raiseRecordNumber(0);
    }
    // An already deleted record returns without calling replace, so deleting twice does nothing.
    if (recordBuffer()[0] == '*') {
        return;
    }
    recordBuffer()[0] = '*';
    replace(static_cast<std::int32_t>(recordNumber()));
}

void DbfFieldLayer::recall() {
    if (recordNumber() == 0) {
        raiseRecordNumber(0);
    }
    // Any flag other than a blank is reset, whether it is '*' or an unexpected byte. An already
    // blank flag returns without calling replace.
    if (recordBuffer()[0] == ' ') {
        return;
    }
    recordBuffer()[0] = ' ';
    replace(static_cast<std::int32_t>(recordNumber()));
}

}  // namespace storage
