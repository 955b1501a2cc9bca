#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"

// Helpers of the index tests: the shared temporary folder and whole-file reads, the two
// table layouts of the programs, and record images in memory.
namespace mdxtest {

using TempDir = storagetest::TempFolder;
using storagetest::readFile;
using storagetest::readText;
using storagetest::writeFile;

// The index peer program (Free Pascal's TDbf, mdx_peer.pas beside the index tests),
// compiled once per run of the test program; empty when it cannot be compiled.
inline const std::string& peer() {
    static TempDir folder;
    static const std::string program = [] {
        const std::string out = folder.file("mdx_peer");
        const std::string command = "fpc -O1 -v0 -FE'" + folder.file("") + "' -o'" + out + "' '" +
                                    WD_SOURCE_DIR "/storage/mdx/tests/mdx_peer.pas' >'" +
                                    folder.file("fpc.log") + "' 2>&1";
        return std::system(command.c_str()) == 0 ? out : std::string();
    }();
    return program;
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

// The twelve-digit ID of record `n` in the tests' ID,C,12 tables: "000000000042".
inline std::string idOf(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "%012d", n);
    return id;
}

}  // namespace mdxtest
