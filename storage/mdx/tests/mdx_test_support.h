#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/platform/this_process.h"

// Helpers of the index tests: a temporary folder removed even when a test fails, the two
// table layouts of the programs, record images in memory, and whole-file reads.
namespace mdxtest {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        const std::filesystem::path root =
            base && *base ? base : std::filesystem::temp_directory_path();
        std::random_device random;
        path_ = root / ("mdx-test-" + std::to_string(storage::platform::processId()) + "-" +
                        std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

inline std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Field descriptors from a field list "NAME,T,width,dec;..." with offsets filled in.
inline std::vector<storage::DbfFieldDef> layoutOf(const std::string& list) {
    std::vector<storage::DbfFieldDef> fields;
    std::uint32_t offset = 1;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find(';', at);
        const std::string item = list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        if (item.empty()) {
            continue;
        }
        storage::DbfFieldDef f;
        const std::size_t c1 = item.find(','), c2 = item.find(',', c1 + 1),
                          c3 = item.find(',', c2 + 1);
        f.name = item.substr(0, c1);
        f.type = item[c1 + 1];
        f.width = static_cast<std::uint32_t>(std::stoul(item.substr(c2 + 1, c3 - c2 - 1)));
        f.decimals = static_cast<std::uint8_t>(std::stoul(item.substr(c3 + 1)));
        f.offset = offset;
        offset += f.width;
        fields.push_back(f);
    }
    return fields;
}

inline const char* kSvogvrFields =
    "ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;RUS,N,8,2;LEN,N,9,3;"
    "AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;";
inline const char* kInnFields =
    "INN,C,12,0;NAME,C,200,0;OKPO,C,10,0;OKPF,C,02,0;OKFS,C,02,0;OKVED,C,08,0;OKONX,C,05,0;"
    "OGRN,C,15,0;UADR,C,160,0;FADR,C,160,0;TIP,C,2,0;BVU,C,4,0;ERR,C,3,0;GUIV,C,6,0;"
    "NEW,C,1,0;SOTR,C,20,0;DAT,C,8,0;";

inline std::uint32_t recordLength(const std::vector<storage::DbfFieldDef>& fields) {
    return fields.back().offset + fields.back().width;
}

// Records of a table in memory; a record image starts with its deletion flag.
struct MemoryTable {
    std::vector<storage::DbfFieldDef> fields;
    std::vector<std::string> records;

    std::string blank() const { return std::string(recordLength(fields), ' '); }
    // A record with the given field texts (left-aligned; numbers are right-aligned).
    std::string make(const std::vector<std::pair<std::string, std::string>>& values) const {
        std::string r = blank();
        for (const auto& [name, text] : values) {
            for (const auto& f : fields) {
                if (f.name == name) {
                    std::string v = text.substr(0, f.width);
                    if (f.type == 'N') {
                        v = std::string(f.width - v.size(), ' ') + v;
                    }
                    r.replace(f.offset, v.size(), v);
                }
            }
        }
        return r;
    }
    std::uint32_t append(const std::string& record) {
        records.push_back(record);
        return static_cast<std::uint32_t>(records.size());
    }
    // The records the table shows (deleted ones left out), in physical order.
    storage::DbfRecordScan visible() const {
        return [this](const storage::DbfRecordVisitor& visit) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (records[i][0] == ' ') {
                    visit(static_cast<std::uint32_t>(i + 1), records[i].data());
                }
            }
        };
    }
};

}  // namespace mdxtest
