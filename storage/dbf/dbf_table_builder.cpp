/*
 * Builds the bytes of a new, empty DBF table from field definitions, writes them to disk, and adds
 * an empty memo file when a memo-type field is present. `parseFieldList` turns a
 * "name,type,width,decimals;" string into the definitions that `image` and `create` take. `image`
 * normalises and checks each definition and lays out the header without touching the disk.
 * `create` gets the image before `createFile`, so a definition that cannot be stored throws before
 * the file is created. Every definition error is a DbfError of kind Argument.
 */
#include "storage/dbf/dbf_table_builder.h"

#include <cstring>

#include "storage/dbf/dbf_disk_file.h"
#include "storage/dbf/dbf_errors.h"
#include "storage/dbf/dbf_memo_file.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_path.h"
#include "storage/platform/le_bytes.h"

namespace storage {

namespace {

// Only ASCII a-z are shifted; every other byte, including non-ASCII ones, passes through
// unchanged.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The message carries only the file name; the specific reason travels in the context's detail.
[[noreturn]] void badDefinition(const std::string& fileName, const std::string& detail) {
    DbfErrorContext context;
    context.file = fileName;
    context.detail = detail;
    throw DbfError(DbfErrorKind::Argument, formatMessage(dbf::kCouldNotCreate, {fileName}),
                   std::move(context));
}

}  // namespace

DbfTableBuilder::Image DbfTableBuilder::image(const std::vector<DbfNewField>& fields,
                                              DbfDialect dialect, const DbfStamp& stamp,
                                              const std::string& fileName) {
    std::vector<DbfNewField> kept;
    Image result;
    // Starts at 1 for the deletion-flag byte that opens each DBF record.
    std::uint64_t recordLength = 1;
    for (const DbfNewField& given : fields) {
        if (given.name.empty()) {
            continue;
        }
        DbfNewField field = given;
        // The cut is done before upper-casing, for example "customer_name" becomes "CUSTOMER_N".
        field.name = field.name.substr(0, 10);
        for (char& c : field.name) {
            c = upperAscii(c);
        }
        field.type = upperAscii(field.type);
        // Checked after upper-casing so that 'c' is accepted, always against version 0x03 whatever
        // the dialect.
        if (!isKnownDbfFieldType(field.type, 0x03)) {
            // a table the engine could not open again
            badDefinition(fileName, "field " + field.name + ": type letter " +
                                        std::string(1, field.type) +
                                        " is not one of C N F D L M B G");
        }
        // Types with a fixed width override whatever width and decimals the caller gave.
        switch (field.type) {
            case 'D':
                field.width = 8;
                field.decimals = 0;
                break;
            case 'L':
                field.width = 1;
                field.decimals = 0;
                break;
            case 'M':
            case 'B':
            case 'G':
                field.width = 10;
                field.decimals = 0;
                // This flag later changes the version byte and makes `create` write a memo file.
                result.needsMemo = true;
                break;
            case 'C':
                field.decimals = 0;
                // C alone may exceed 255 because its width's high byte takes the decimals byte
                // (17).
                if (field.width < 1 || field.width > 65535) {
                    badDefinition(fileName, "field " + field.name + ": width " +
                                                std::to_string(field.width) + " outside 1-65535");
                }
                break;
            default:
                // Width and decimals each occupy one descriptor byte here.
                if (field.width < 1 || field.width > 255 || field.decimals > 255) {
                    badDefinition(fileName, "field " + field.name + ": width " +
                                                std::to_string(field.width) + " or decimals " +
                                                std::to_string(field.decimals) + " outside 0-255");
                }
        }
        // 64-bit sums cannot wrap before the 65535 check, even with many wide C fields.
        recordLength += field.width;
        kept.push_back(std::move(field));
    }
    if (kept.empty()) {
        badDefinition(fileName, "no field to create");
    }
    // A 32-byte file header, 32 bytes per descriptor, and one terminator byte. For 3 fields:
    // 32*3+33 = 129, with the terminator at index 128.
    const std::uint64_t headerLength = 32 * kept.size() + 33;
    // Both values go into 16-bit fields at offsets 8 and 10.
    if (headerLength > 0xFFFF || recordLength > 0xFFFF) {
        badDefinition(fileName, "header or record longer than 65535 bytes");
    }
    result.version = 0x03;
    if (result.needsMemo) {
        result.version = dialect == DbfDialect::DBaseIV  ? 0x8B
                         : dialect == DbfDialect::FoxPro ? 0xF5
                                                         : 0x83;
    }
    // One byte beyond the header holds the end-of-file mark; there are no records. Zero filling
    // leaves the record count (bytes 4-7) at 0 and pads names with NULs.
    result.bytes.assign(headerLength + 1, 0);
    std::uint8_t* h = result.bytes.data();
    h[0] = result.version;
    // Only the last two digits of the year fit in the byte.
    h[1] = static_cast<std::uint8_t>(stamp.year % 100);
    h[2] = static_cast<std::uint8_t>(stamp.month);
    h[3] = static_cast<std::uint8_t>(stamp.day);
    putU16(h + 8, static_cast<std::uint16_t>(headerLength));
    putU16(h + 10, static_cast<std::uint16_t>(recordLength));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Descriptor i follows the 32-byte file header, so the first one is at offset 32.
        std::uint8_t* d = h + 32 * (i + 1);
        // At most 10 name bytes are copied; the zeros after them end the name inside its 11-byte
        // slot.
        std::memcpy(d, kept[i].name.data(), kept[i].name.size());
        d[11] = static_cast<std::uint8_t>(kept[i].type);
        d[16] = static_cast<std::uint8_t>(kept[i].width & 0xFF);
        // For C width 300: byte 16 = 44, byte 17 = 1.
        d[17] =
            static_cast<std::uint8_t>(kept[i].type == 'C' ? kept[i].width >> 8 : kept[i].decimals);
    }
    h[headerLength - 1] = kDbfTerminator;
    h[headerLength] = kDbfEndOfFile;
    return result;
}

std::string DbfTableBuilder::create(const std::string& fileName,
                                    const std::vector<DbfNewField>& fields, DbfDialect dialect) {
    DbfDiskFile file(platform::withDefaultExtension(fileName, ".DBF"), false, true);
    // The image is built first, so a bad definition throws before `createFile` runs.
    const Image made = image(fields, dialect, currentDbfStamp(), file.fileName());
    file.createFile();
    file.writeBytes(0, made.bytes.data(), made.bytes.size());
    file.closeFile();
    if (made.needsMemo) {
        // The memo file name and its kind come from the version byte, which the dialect chose.
        writeEmptyMemoFile(memoFileName(file.fileName(), made.version), made.version);
    }
    return file.fileName();
}

std::vector<DbfNewField> DbfTableBuilder::parseFieldList(const std::string& list) {
    std::vector<DbfNewField> result;
    std::size_t start = 0;
    // Items are split on ';'. A trailing ';' leaves nothing after it, so no empty item is
    // produced.
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        // Empty items (as between ";;") and items of only spaces are skipped rather than rejected.
        if (item.find_first_not_of(" ") == std::string::npos) {
            continue;
        }
        std::vector<std::string> parts;
        std::size_t from = 0;
        // Splits on every comma and keeps empty parts, so "A,C,,0" gives four parts with an empty
        // third one; the digit check then rejects it.
        while (true) {
            const std::size_t comma = item.find(',', from);
            parts.push_back(
                item.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
        auto invalid = [&] {
            DbfErrorContext context;
            context.detail = item;
            throw DbfError(DbfErrorKind::Argument, formatMessage(dbf::kInvalidFieldList, {item}),
                           context);
        };
        // The name is not trimmed or checked further, and the type letter is checked only later,
        // in `image`.
        if (parts.size() != 4 || parts[0].empty() || parts[1].size() != 1) {
            invalid();
        }
        DbfNewField field;
        field.name = parts[0];
        field.type = parts[1][0];
        for (int i : {2, 3}) {
            // Only bare digits, at most 6 of them, so `stoul` cannot overflow or meet a sign or
            // space. Ranges are checked by `image`. For example "ID,C,23,0" yields width 23 and
            // decimals 0.
            if (parts[i].empty() || parts[i].size() > 6 ||
                parts[i].find_first_not_of("0123456789") != std::string::npos) {
                invalid();
            }
        }
        field.width = static_cast<unsigned>(std::stoul(parts[2]));
        field.decimals = static_cast<unsigned>(std::stoul(parts[3]));
        result.push_back(std::move(field));
    }
    return result;
}

}  // namespace storage
