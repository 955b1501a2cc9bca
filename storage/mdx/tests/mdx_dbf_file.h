#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mdx_test_support.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/platform/os_file.h"

// Just enough of a dBase III table file for the index tests: write one, append to it and
// rewrite records in place, scan it. The table engine proper lives elsewhere; these
// tests only need real table files beside their index files (for other processes and for
// the peer program).
namespace mdxtest {

// Writes a table: version 0x03, byte 28 = 1 (production index), byte 29 = `language`.
inline void writeDbf(const std::string& path, const std::vector<storage::DbfFieldDef>& fields,
                     const std::vector<std::string>& records, std::uint8_t language = 0) {
    const std::uint32_t headerLength = 32 * static_cast<std::uint32_t>(fields.size()) + 33;
    const std::uint32_t length = recordLength(fields);
    std::vector<std::uint8_t> b(headerLength, 0);
    b[0] = 0x03;
    b[1] = 126;
    b[2] = 12;
    b[3] = 13;
    const auto count = static_cast<std::uint32_t>(records.size());
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    }
    b[8] = static_cast<std::uint8_t>(headerLength);
    b[9] = static_cast<std::uint8_t>(headerLength >> 8);
    b[10] = static_cast<std::uint8_t>(length);
    b[11] = static_cast<std::uint8_t>(length >> 8);
    b[28] = 1;
    b[29] = language;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t* d = &b[32 + 32 * i];
        std::copy(fields[i].name.begin(), fields[i].name.end(), d);
        d[11] = static_cast<std::uint8_t>(fields[i].type);
        d[16] = static_cast<std::uint8_t>(fields[i].width);
        d[17] = fields[i].type == 'C' ? static_cast<std::uint8_t>(fields[i].width >> 8)
                                      : fields[i].decimals;
    }
    b[headerLength - 1] = 0x0D;
    for (const std::string& r : records) {
        b.insert(b.end(), r.begin(), r.end());
    }
    b.push_back(0x1A);
    writeFile(path, b);
}

// A table file opened for appends and rewrites by one process among several; the caller
// serialises them (the tests hold the index lock around each).
class DbfFile {
  public:
    DbfFile(const std::string& path, const std::vector<storage::DbfFieldDef>& fields)
        : file_(storage::platform::OsFile::openExisting(path, true)),
          length_(recordLength(fields)) {
        std::uint8_t h[12];
        file_.readAt(0, h, sizeof h);
        headerLength_ = static_cast<std::uint32_t>(h[8] | (h[9] << 8));
    }
    std::uint32_t count() const {
        return static_cast<std::uint32_t>((file_.size() - headerLength_) / length_);
    }
    std::string read(std::uint32_t record) const {
        std::string r(length_, ' ');
        file_.readAt(offset(record), r.data(), r.size());
        return r;
    }
    std::uint32_t append(const std::string& record) {
        const std::uint32_t r = count() + 1;
        std::string bytes = record;
        bytes += '\x1A';
        file_.writeAt(offset(r), bytes.data(), bytes.size());
        std::uint8_t c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = static_cast<std::uint8_t>(r >> (8 * i));
        }
        file_.writeAt(4, c, 4);
        return r;
    }
    void rewrite(std::uint32_t record, const std::string& bytes) {
        file_.writeAt(offset(record), bytes.data(), bytes.size());
    }
    // Every record, deleted ones included.
    storage::DbfRecordScan all() const {
        return [this](const storage::DbfRecordVisitor& visit) {
            const std::uint32_t n = count();
            for (std::uint32_t r = 1; r <= n; ++r) {
                const std::string image = read(r);
                visit(r, image.data());
            }
        };
    }

  private:
    std::uint64_t offset(std::uint32_t record) const {
        return headerLength_ + std::uint64_t{record - 1} * length_;
    }
    storage::platform::OsFile file_;
    std::uint32_t length_;
    std::uint32_t headerLength_ = 0;
};

}  // namespace mdxtest
