/*
 * Builds a new empty table file for the dataset DBFTable from the CreateFields lines, then opens
 * the dataset on it. CreateTable first requires a set and closed dataset and settles any overwrite
 * question. It then parses each line with parseLine, rejects names that repeat after upper-casing,
 * and maps DBFType to a builder dialect through dialectOf. Any invalid line raises before
 * DbfTableBuilder::create is called.
 */
#include "storage/dataset/dbf_table_creator.h"

#include <charconv>
#include <set>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"

namespace storage {

namespace {

[[noreturn]] void raise(DbfErrorKind kind, const std::string& message, const std::string& file,
                        const std::string& detail = {}) {
    DbfErrorContext context;
    context.file = file;
    context.detail = detail;
    throw DbfError(kind, message, context);
}

// Trims blanks and then requires the whole rest to be a non-negative int: " 10 " gives 10, while
// "1a", "-1" and a blank text give nothing.
std::optional<int> integerOf(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// One line "NAME;T;width;decimals"; nothing when it breaks the rules.
std::optional<DbfNewField> parseLine(const std::string& line) {
    const auto nameEnd = line.find(';');
    if (nameEnd == std::string::npos || nameEnd == 0) {
        return std::nullopt;
    }
    // The type is exactly one character followed by ';'. For "NAME;C;10;0", nameEnd is 4, the type
    // is at 5 and ';' at 6. The width runs from 7 up to the ';' at 9, and the decimals come from
    // substr(10, 3), "0".
    if (line.size() < nameEnd + 3 || line[nameEnd + 2] != ';') {
        return std::nullopt;
    }
    const auto widthStart = nameEnd + 3;
    const auto widthEnd = line.find(';', widthStart);
    if (widthEnd == std::string::npos) {
        return std::nullopt;
    }
    const auto width = integerOf(std::string_view(line).substr(widthStart, widthEnd - widthStart));
    // Only the first three characters after the width's ';' are read, and they are trimmed first.
    // Text after them is ignored, while a non-digit inside them fails the line.
    const auto decimals = integerOf(std::string_view(line).substr(widthEnd + 1, 3));
    if (!width || !decimals) {
        return std::nullopt;
    }
    DbfNewField field;
    // The name is upper-cased for a to z only; its length is not checked here.
    for (std::size_t i = 0; i < nameEnd; ++i) {
        const char c = line[i];
        field.name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    field.type = line[nameEnd + 1];
    if (field.type >= 'a' && field.type <= 'z') {
        field.type = static_cast<char>(field.type - 'a' + 'A');
    }
    field.width = static_cast<unsigned>(*width);
    field.decimals = static_cast<unsigned>(*decimals);
    return field;
}

// Clipper and DBaseIII both build with the DBaseIII dialect.
DbfDialect dialectOf(DbfTableType type) {
    switch (type) {
        case DbfTableType::DBaseIV:
            return DbfDialect::DBaseIV;
        case DbfTableType::FoxPro2:
            return DbfDialect::FoxPro;
        case DbfTableType::Clipper:
        case DbfTableType::DBaseIII:
            break;
    }
    return DbfDialect::DBaseIII;
}

}  // namespace

bool DbfTableCreator::CreateTable() {
    if (DBFTable == nullptr) {
        raise(DbfErrorKind::State, "A table is not assigned to this object", {});
    }
    const std::string path = DBFTable->TablePath();
    if (DBFTable->Active()) {
        raise(DbfErrorKind::State, "Cannot perform this operation on an open table", path);
    }
    // With AutoOverwrite the question is never asked. Otherwise OnOverwrite must be set and return
    // true; if it does not, false is returned and the file is kept.
    if (platform::exists(path) && !AutoOverwrite &&
        !(OnOverwrite && OnOverwrite("Table exists.  Do you want to overwrite?"))) {
        return false;
    }
    if (CreateFields.empty()) {
        raise(DbfErrorKind::Argument, "Field list is invalid", path, "no field definitions");
    }
    std::vector<DbfNewField> fields;
    std::set<std::string> names;
    for (const std::string& line : CreateFields) {
        const auto field = parseLine(line);
        // Duplicates are found after upper-casing, so "id;N;5;0" and "ID;C;3;0" collide. The
        // offending line goes into the error detail.
        if (!field || !names.insert(field->name).second) {
            raise(DbfErrorKind::Argument, "Field list is invalid", path, line);
        }
        fields.push_back(*field);
    }
    DbfTableBuilder::create(path, fields, dialectOf(DBFType));
    DBFTable->Open();
    return true;
}

}  // namespace storage
