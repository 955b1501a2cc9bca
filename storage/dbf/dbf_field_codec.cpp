/*
 * Converts single fields of a record image between their stored bytes and typed values (numbers,
 * dates, logicals and text). Readers decode the span given by a DbfFieldDef's offset and width.
 * Writers validate their input and then overwrite only that span. Every error goes through
 * raiseField, which names the field as FILE->FIELD and puts the site's file, record number and the
 * field's offset into the thrown DbfError. The site's version byte decides whether I, B and Y
 * fields are read as binary numbers.
 */
#include "storage/dbf/dbf_field_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/dbf/dbf_errors.h"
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

// February is listed as 29 so that the table check passes and the leap rule decides: 1900-02-29
// fails because 1900 divides by 100 but not by 400, while 2000-02-29 and 2024-02-29 pass.
bool isRealDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// Only version 0x30 keeps these types as binary; in any other version they take the text path and,
// not being N or F, raise the incorrect-type error.
bool isRawNumeric(const DbfFieldDef& field, std::uint8_t version) {
    return version == 0x30 && (field.type == 'I' || field.type == 'B' || field.type == 'Y');
}

std::string qualified(const DbfFieldSite& site, std::string_view field) {
    std::string name(site.fileName);
    name += "->";
    name += field;
    return name;
}

// Fills each %s of the pattern with args in order through formatMessage, attaches file, record and
// byte offset, and throws, so it never returns.
[[noreturn]] void raiseField(DbfErrorKind kind, const char* pattern,
                             std::initializer_list<std::string_view> args, const DbfFieldSite& site,
                             std::uint64_t offset) {
    DbfErrorContext context;
    context.file = std::string(site.fileName);
    context.record = site.record;
    context.offset = offset;
    throw DbfError(kind, formatMessage(pattern, args), std::move(context));
}

[[noreturn]] void raiseField(DbfErrorKind kind, const char* pattern, const DbfFieldDef& field,
                             const DbfFieldSite& site) {
    raiseField(kind, pattern, {qualified(site, field.name)}, site, field.offset);
}

[[noreturn]] void raiseInvalidValue(const char* kindName, const DbfFieldDef& field,
                                    const DbfFieldSite& site) {
    raiseField(DbfErrorKind::Argument, dbf::kInvalidValue, {kindName, qualified(site, field.name)},
               site, field.offset);
}

// The full width including padding, viewed in place inside the caller's record buffer.
std::string_view rawBytes(const char* record, const DbfFieldDef& field) {
    return {record + field.offset, field.width};
}

}  // namespace

// Linear scan where the first of any duplicate names wins; the result is 1-based so that 0 can
// mean absent.
std::size_t findDbfField(const std::vector<DbfFieldDef>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(fields[i].name, name)) {
            return i + 1;
        }
    }
    return 0;
}

// Offset 0 because no field matched; `what` arrives as text, so a field number is reported as
// FILE->12.
void raiseNoDbfField(std::string_view fileName, std::string_view what, std::uint32_t record) {
    const DbfFieldSite site{fileName, record, 0};
    raiseField(DbfErrorKind::NotFound, dbf::kNoFieldName, {qualified(site, what)}, site, 0);
}

double decodeDbfNumberField(const char* record, const DbfFieldDef& field,
                            const DbfFieldSite& site) {
    const char* bytes = record + field.offset;
    if (isRawNumeric(field, site.version)) {
        if (field.type == 'I' && field.width == 4) {
            // Four blanks read as 0 rather than as the integer those blank bytes would form.
            if (std::memcmp(bytes, "    ", 4) == 0) {
                return 0;
            }
            std::int32_t value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
        if (field.type == 'B' && field.width == 8) {
            double value;
            std::memcpy(&value, bytes, 8);
            return value;
        }
        if (field.type == 'Y' && field.width == 8) {
            std::int64_t value;
            std::memcpy(&value, bytes, 8);
            // Ten-thousandths: a stored 123450 reads as 12.345.
            return static_cast<double>(value) / 10000.0;
        }
    }
    if (field.type != 'N' && field.type != 'F') {
        raiseField(DbfErrorKind::Argument, dbf::kIncorrectType, field, site);
    }
    const std::string_view raw = rawBytes(record, field);
    const auto value = parseDbfNumber(raw);
    // The argument shows the trimmed bytes in parentheses, so bytes "abc  " in field PRICE give
    // FILE->PRICE (abc).
    if (!value) {
        const std::string argument =
            qualified(site, field.name) + " (" + std::string(trimDbfPadding(raw)) + ")";
        raiseField(DbfErrorKind::Corrupt, dbf::kInvalidNumeric, {argument}, site, field.offset);
    }
    return *value;
}

std::optional<DbfDate> decodeDbfDate(const char* record, const DbfFieldDef& field,
                                     const DbfFieldSite& site) {
    const std::string_view raw = rawBytes(record, field);
    // All blanks or "00000000" mean no date and return empty instead of raising.
    if (trimDbfPadding(raw).empty() || raw == "00000000") {
        return std::nullopt;
    }
    // A width other than 8, or any non-digit including an inner blank, is treated as corrupt data.
    if (raw.size() != 8 || !isDigits(raw)) {
        raiseField(DbfErrorKind::Corrupt, dbf::kInvalidDate, field, site);
    }
    DbfDate result{digitsValue(raw.substr(0, 4)), digitsValue(raw.substr(4, 2)),
                   digitsValue(raw.substr(6, 2))};
    // Eight digits can still name no date, such as "20230229" or "20241301".
    if (!isRealDate(result.year, result.month, result.day)) {
        raiseField(DbfErrorKind::Corrupt, dbf::kInvalidDate, field, site);
    }
    return result;
}

bool decodeDbfLogical(const char* record, const DbfFieldDef& field) {
    const std::string_view raw = rawBytes(record, field);
    // Only the first byte counts; a blank, 'F' or '?' reads false.
    return !raw.empty() && std::string_view("TtYyJj").find(raw[0]) != std::string_view::npos;
}

void encodeDbfText(char* record, const DbfFieldDef& field, std::string_view text,
                   const DbfFieldSite& site) {
    char* bytes = record + field.offset;
    switch (field.type) {
        case 'N':
        case 'F': {
            const auto parsed = parseDbfNumber(text);
            if (!parsed) {
                raiseInvalidValue("Number", field, site);
            }
            // Parsed first and then reformatted to the field's width and decimals, so the stored
            // text follows the field's layout and not the caller's spelling.
            encodeDbfNumber(record, field, *parsed, site);
            return;
        }
        case 'L': {
            // "  yes " trims to "yes" and stores 'T'; empty or all-blank text stores a blank. Only
            // the first byte of the field is written.
            const std::string_view trimmed = trimLeft(trimDbfPadding(text));
            if (trimmed.empty()) {
                bytes[0] = ' ';
            } else if (std::string_view("TtYyJj").find(trimmed[0]) != std::string_view::npos) {
                bytes[0] = 'T';
            } else if (std::string_view("FfNn").find(trimmed[0]) != std::string_view::npos) {
                bytes[0] = 'F';
            } else {
                raiseInvalidValue("Logical", field, site);
            }
            return;
        }
        case 'D': {
            const std::string_view trimmed = trimDbfPadding(text);
            // Only the shape is checked (eight digits or blank); the calendar check happens when
            // decodeDbfDate reads the field.
            if (!trimmed.empty() && (trimmed.size() != 8 || !isDigits(trimmed))) {
                raiseField(DbfErrorKind::Argument, dbf::kInvalidDate, field, site);
            }
            std::memset(bytes, ' ', field.width);
            std::memcpy(bytes, trimmed.data(), std::min<std::size_t>(trimmed.size(), field.width));
            return;
        }
        default: {
            // Longer text is cut at the width and shorter text is blank-padded: width 5 stores
            // "ABCDEFG" as "ABCDE".
            const std::size_t length = std::min<std::size_t>(text.size(), field.width);
            std::memcpy(bytes, text.data(), length);
            std::memset(bytes + length, ' ', field.width - length);
        }
    }
}

void encodeDbfNumber(char* record, const DbfFieldDef& field, double value,
                     const DbfFieldSite& site) {
    if (field.type != 'N' && field.type != 'F') {
        raiseField(DbfErrorKind::Argument, dbf::kIncorrectType, field, site);
    }
    std::string formatted;
    const auto text = formatDbfNumber(value, field.width, field.decimals, &formatted);
    if (!text) {
        const std::string argument = field.name + " - " + formatted;
        raiseField(DbfErrorKind::Argument, dbf::kNumberTooBig, {argument}, site, field.offset);
    }
    std::memcpy(record + field.offset, text->data(), field.width);
}

void encodeDbfDate(char* record, const DbfFieldDef& field, const std::optional<DbfDate>& date,
                   const DbfFieldSite& site) {
    if (!date) {
        encodeDbfText(record, field, "", site);
        return;
    }
    char text[16];
    // The moduli cap each part's digits, so year 12345 prints as 2345. The text then passes
    // through encodeDbfText, where the D shape check and padding apply.
    std::snprintf(text, sizeof text, "%04d%02d%02d", date->year % 10000, date->month % 100,
                  date->day % 100);
    encodeDbfText(record, field, text, site);
}

void encodeDbfLogical(char* record, const DbfFieldDef& field, bool value,
                      const DbfFieldSite& site) {
    if (field.type != 'L') {
        raiseInvalidValue("Logical", field, site);
    }
    record[field.offset] = value ? 'T' : 'F';
}

void blankDbfRecord(char* record, const DbfTableLayout& layout) {
    std::memset(record, ' ', layout.recordLength);
    for (const DbfFieldDef& field : layout.fields) {
        if (field.type == 'N' || field.type == 'F') {
            // When zero cannot be formatted for the width and decimals, the field stays blank
            // instead of raising.
            const auto zero = formatDbfNumber(0.0, field.width, field.decimals);
            if (zero) {
                std::memcpy(record + field.offset, zero->data(), field.width);
            }
        } else if (isRawNumeric(field, layout.version) ||
                   (layout.version == 0x30 && field.type == 'T')) {
            std::memset(record + field.offset, 0, field.width);
        }
    }
}

}  // namespace storage
