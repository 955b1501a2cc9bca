/*
 * Scans a table's file beyond its header for what the engine reads past: a header record count
 * unlike the count the table holds, leftover bytes at the end, and deletion flags other than space
 * or asterisk. The size check works from offsets and reads at most one byte. The flag scan reads
 * records in chunks of about a megabyte and looks only at each record's first byte. A short read
 * in the flag scan raises an Io DbfError that carries the offset.
 */
#include "tools/dbftool/table_condition.h"

#include <algorithm>
#include <cstdio>

#include "storage/dbf/dbf_errors.h"
#include "storage/dbf/dbf_header.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

namespace {

// About 1 MiB per read. perChunk divides it by the record length, never going below one record.
constexpr std::size_t kScanChunk = 1 << 20;
// Past this many unknown flags, only a count is added, which keeps check's output bounded.
constexpr std::size_t kListedRecords = 10;

}  // namespace

std::vector<std::string> fileSizeProblems(const storage::DbfTable& table) {
    std::vector<std::string> problems;
    const std::uint64_t size = table.file().fileSize();
    const std::uint32_t held = table.recordCount();
    // Bytes 4 to 7 of the header, little-endian, hold the count the header states; held is the
    // table's own count.
    const std::uint32_t stated = storage::getU32(table.headerBytes().data() + 4);
    if (stated != held) {
        problems.push_back("the header says " + std::to_string(stated) +
                           " records, the file holds " + std::to_string(held) +
                           " (records are read as the file holds them)");
    }
    // Widened to 64 bits so that count times record length cannot wrap. For example, a header of
    // 97 and 3 records of 50 bytes give an end of 247.
    const std::uint64_t end =
        table.headerLength() + static_cast<std::uint64_t>(held) * table.recordLength();
    if (size > end) {
        const std::uint64_t rest = size - end;
        std::uint8_t mark = 0;
        // A single trailing byte equal to the end-of-file mark is expected. Anything else, such as
        // 30 bytes left of a 50-byte record, is reported as a cut record.
        const bool endMark = rest == 1 && table.file().readBytes(end, &mark, 1) == 1 &&
                             mark == storage::kDbfEndOfFile;
        if (!endMark) {
            problems.push_back("the file ends with " + std::to_string(rest) + " of the " +
                               std::to_string(table.recordLength()) + " bytes of record " +
                               std::to_string(static_cast<std::uint64_t>(held) + 1) +
                               ", cut short (not read)");
        }
    }
    return problems;
}

std::vector<std::string> deletionFlagProblems(const storage::DbfTable& table) {
    std::vector<std::string> problems;
    const std::uint32_t recordLength = table.recordLength();
    const std::uint32_t perChunk =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kScanChunk / recordLength));
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(perChunk) * recordLength);
    std::uint64_t unknown = 0;
    for (std::uint32_t first = 1; first <= table.recordCount(); first += perChunk) {
        // The last chunk is shorter. With a record length of 1024, perChunk is 1024, and 2500
        // records give first = 2049 and count = 452.
        const std::uint32_t count = std::min(perChunk, table.recordCount() - first + 1);
        const std::uint64_t offset =
            table.headerLength() + static_cast<std::uint64_t>(first - 1) * recordLength;
        const std::size_t length = static_cast<std::size_t>(count) * recordLength;
        if (table.file().readBytes(offset, chunk.data(), length) != length) {
            storage::DbfErrorContext context;
            context.file = table.fileName();
            context.offset = offset;
            throw storage::DbfError(
                storage::DbfErrorKind::Io,
                storage::formatMessage(storage::dbf::kReadFailed, {table.fileName()}), context);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t flag = chunk[static_cast<std::size_t>(i) * recordLength];
            // Space marks a live record and asterisk a deleted one; every other byte is counted.
            if (flag == ' ' || flag == '*') {
                continue;
            }
            // Every unknown flag is counted, but only the first ten are listed by record number.
            if (++unknown <= kListedRecords) {
                problems.push_back("record " + std::to_string(first + i) +
                                   " is marked neither live nor deleted (deletion flag " +
                                   storage::dbfByteText(flag) +
                                   "): it reads as deleted, and pack refuses the table");
            }
        }
    }
    if (unknown > kListedRecords) {
        problems.push_back("and " + std::to_string(unknown - kListedRecords) +
                           " more records marked neither live nor deleted");
    }
    return problems;
}

void warnOfFileSizeProblems(const storage::DbfTable& table) {
    for (const std::string& problem : fileSizeProblems(table)) {
        const std::string line =
            "dbftool: warning: " + toUtf8(table.fileName()) + ": " + problem + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

}  // namespace dbftool
