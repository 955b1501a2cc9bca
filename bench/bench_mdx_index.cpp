// Benchmarks of the MDX index on the water-body layout (16 fields, 343-byte records):
// building tag IND on ID over 1,000,000 records, 100,000 random partial-key seeks (each
// reading the record it lands on), and 10,000 appends to a shared table with the tag open
// (index lock, record write, key insertion, unlock for each).
//
//   bench_mdx_index --make-table=PATH [--records=N]     writes the benchmark table
//   bench_mdx_index --make-keys=PATH [--records=N] [--count=N]
//                                                       writes the partial keys to seek
//   bench_mdx_index [benchmark flags]                   runs the benchmarks over the folder
//       named by WD_MDX_BENCH_DIR: SVOGVR.DBF and keys.txt there; the index is built into
//       OURS.mdx; appends go to append/SVOGVR.DBF with append/OURS.mdx (copies that
//       bench/mdx-compare makes after the build).
//
// bench/mdx-compare runs these beside the same work done by Free Pascal's TDbf.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "storage/mdx/mdx_index.h"
#include "storage/platform/os_file.h"

namespace {

using namespace storage::mdx;
using storage::platform::OsFile;

// Sixteen fields as NAME,TYPE,WIDTH,DECIMALS items, each ended by ';'; their widths sum to 342, so
// with the leading deletion byte a record is 343 bytes.
constexpr const char* kWaterBodyFields =
    "ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;RUS,N,8,2;LEN,N,9,3;"
    "AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;";
constexpr std::uint32_t kDefaultRecords = 1000000;

// Parses the list into field definitions with running offsets that start at 1, since byte 0 of a
// record is the deletion flag that scanOf tests: ID gets offset 1, KVO 24 and NVO 74.
std::vector<storage::DbfFieldDef> waterBodyFields() {
    std::vector<storage::DbfFieldDef> fields;
    std::string list = kWaterBodyFields;
    std::uint32_t offset = 1;
    for (std::size_t at = 0; at < list.size();) {
        // Every item, the last included, ends in ';', so `end` is always found, and after the last
        // item `at` reaches the end of the list.
        const std::size_t end = list.find(';', at);
        const std::string item = list.substr(at, end - at);
        at = end + 1;
        // c1 ends the name, c2 follows the one-letter type and c3 separates width from decimals:
        // in "RUS,N,8,2" the width is "8" and the decimals "2".
        const std::size_t c1 = item.find(','), c2 = item.find(',', c1 + 1),
                          c3 = item.find(',', c2 + 1);
        storage::DbfFieldDef f;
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

const std::vector<storage::DbfFieldDef> kFields = waterBodyFields();
const std::uint32_t kRecordLength = kFields.back().offset + kFields.back().width;
// A 32-byte header, 32 bytes per field descriptor and one closing 0x0D byte: 32 × 16 + 33 = 545
// with 16 fields.
const std::uint32_t kHeaderLength = 32 * static_cast<std::uint32_t>(kFields.size()) + 33;

// Water body i's 23-character code: unique, spread over its leading digits (as site codes
// are), in an order unrelated to the record number.
std::string waterBodyId(std::uint32_t i) {
    // n depends only on i, so makeTable and makeKeys give a record the same ID. It is computed in
    // 64 bits because i × 7919 exceeds 32 bits once i passes about 542,000. The ID has 9 digits
    // derived from n, then n itself zero-padded to 14, 23 characters in all.
    const std::uint64_t n = (std::uint64_t{i} * 7919) % 1000003;
    char id[32];
    std::snprintf(id, sizeof id, "%09u%014u",
                  static_cast<unsigned>((n * 2654435761u) % 1000000000u), static_cast<unsigned>(n));
    return id;
}

std::string record(const std::string& id, std::uint32_t i) {
    // Starts all blank, so byte 0 is ' ' (the record is not deleted) and the fields that are not
    // set stay spaces.
    std::string r(kRecordLength, ' ');
    const auto put = [&](const char* name, const std::string& text) {
        for (const auto& f : kFields) {
            if (f.name == name) {
                // Copies at most `width` characters and replaces the same count, so a longer text
                // is cut to the field and the record keeps kRecordLength bytes.
                r.replace(f.offset, std::min<std::size_t>(text.size(), f.width), text, 0, f.width);
            }
        }
    };
    put("ID", id);
    put("NVO", "Water body " + std::to_string(i));
    put("BVU", "0101");
    return r;
}

// Bytes 4–7 take the count in host byte order; bytes 8–9 and 10–11 take the header and record
// lengths low byte first. From byte 32 come the 32-byte field descriptors, each with its name, its
// type at 11, its width at 16 and its decimals at 17.
void writeHeader(OsFile& file, std::uint32_t count) {
    std::vector<std::uint8_t> h(kHeaderLength, 0);
    h[0] = 0x03;
    h[1] = 26;
    h[2] = 12;
    h[3] = 13;
    std::memcpy(&h[4], &count, 4);
    h[8] = static_cast<std::uint8_t>(kHeaderLength);
    h[9] = static_cast<std::uint8_t>(kHeaderLength >> 8);
    h[10] = static_cast<std::uint8_t>(kRecordLength);
    h[11] = static_cast<std::uint8_t>(kRecordLength >> 8);
    h[28] = 1;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        std::uint8_t* d = &h[32 + 32 * i];
        std::memcpy(d, kFields[i].name.data(), kFields[i].name.size());
        d[11] = static_cast<std::uint8_t>(kFields[i].type);
        // The width is stored in one byte; every width in this layout is below 256.
        d[16] = static_cast<std::uint8_t>(kFields[i].width);
        d[17] = kFields[i].decimals;
    }
    h[kHeaderLength - 1] = 0x0D;
    file.writeAt(0, h.data(), h.size());
}

// Buffers records into chunks of about 1 MiB before each write: at 343 bytes the first write comes
// after 3,058 records (1,048,894 bytes). The last chunk also carries the 0x1A end mark.
void makeTable(const std::string& path, std::uint32_t records) {
    OsFile file = OsFile::create(path);
    writeHeader(file, records);
    std::string chunk;
    std::uint64_t at = kHeaderLength;
    for (std::uint32_t i = 1; i <= records; ++i) {
        chunk += record(waterBodyId(i), i);
        if (chunk.size() >= (1u << 20) || i == records) {
            if (i == records) {
                chunk += '\x1A';
            }
            file.writeAt(at, chunk.data(), chunk.size());
            at += chunk.size();
            chunk.clear();
        }
    }
}

// The fixed seed gives the same keys on each run for the same records and count. Each key is the
// first 4 to 20 characters of the ID of a record in 1..records, so a short key can match several
// IDs.
void makeKeys(const std::string& path, std::uint32_t records, std::uint32_t count) {
    std::mt19937 random(20261213);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string id = waterBodyId(1 + static_cast<std::uint32_t>(random() % records));
        out << id.substr(0, 4 + random() % 17) << "\n";
    }
}

std::string folder() {
    const char* dir = std::getenv("WD_MDX_BENCH_DIR");
    // Ends in '/' so callers can append file names. It is empty when the variable is unset or
    // empty, and each benchmark then skips.
    return dir && *dir ? std::string(dir) + "/" : std::string();
}

// Every record of the table, read 64 KiB at a time.
storage::DbfRecordScan scanOf(const OsFile& table) {
    // The lambda keeps a reference to `table`, so it must run while that file is open. The record
    // count comes from the file size, and the division drops the trailing 0x1A byte. Each read
    // covers 65536 / 343 = 191 records.
    return [&table](const storage::DbfRecordVisitor& visit) {
        const std::uint64_t count = (table.size() - kHeaderLength) / kRecordLength;
        const std::uint32_t perChunk = 65536 / kRecordLength;
        std::vector<char> buffer(std::size_t{perChunk} * kRecordLength);
        for (std::uint64_t first = 0; first < count; first += perChunk) {
            const auto n =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(perChunk, count - first));
            table.readAt(kHeaderLength + first * kRecordLength, buffer.data(),
                         std::size_t{n} * kRecordLength);
            for (std::uint32_t i = 0; i < n; ++i) {
                const char* image = buffer.data() + std::size_t{i} * kRecordLength;
                // Only records whose flag byte is ' ' reach the visitor, numbered from 1; a record
                // marked '*' is skipped.
                if (image[0] == ' ') {
                    visit(static_cast<std::uint32_t>(first + i + 1), image);
                }
            }
        }
    };
}

// ru_maxrss is the peak resident size, in kilobytes on Linux, so the growth reported later is the
// rise of that peak. It stays 0 if an earlier peak was higher.
long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

MdxOpenOptions options(bool create) {
    MdxOpenOptions o;
    o.shared = true;
    o.createIfMissing = create;
    o.fields = kFields;
    o.tableName = "SVOGVR";
    return o;
}

void BM_BuildTag(benchmark::State& state) {
    if (folder().empty()) {
        state.SkipWithError("WD_MDX_BENCH_DIR is not set; run bench/mdx-compare");
        return;
    }
    const OsFile table = OsFile::openExisting(folder() + "SVOGVR.DBF", false);
    const long before = maxRssKiB();
    for (auto _ : state) {
        // Removing the file first makes each iteration build the index from scratch, since
        // options(true) creates it when it is missing.
        std::remove((folder() + "OURS.mdx").c_str());
        auto index = MdxIndex::open(folder() + "OURS.mdx", options(true));
        index->addTag({"IND", "ID", "", true, true}, scanOf(table));
        index->close();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(maxRssKiB() - before) / 1024.0;
}
BENCHMARK(BM_BuildTag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartialKeySeek(benchmark::State& state) {
    if (folder().empty()) {
        state.SkipWithError("WD_MDX_BENCH_DIR is not set; run bench/mdx-compare");
        return;
    }
    std::vector<std::string> keys;
    std::ifstream in(folder() + "keys.txt");
    for (std::string line; std::getline(in, line);) {
        keys.push_back(line);
    }
    const OsFile table = OsFile::openExisting(folder() + "SVOGVR.DBF", false);
    auto o = options(false);
    o.readWrite = false;
    auto index = MdxIndex::open(folder() + "OURS.mdx", o);
    MdxTag& tag = *index->tagByName("IND");
    std::string image(kRecordLength, ' ');
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            // A seek that does not run past the end lands on a record. Its ID, which starts at
            // byte 1, is read from the table and counts as found when it begins with the key, so
            // `found` becomes hits per pass, out of `seeks`.
            if (tag.seek(KeyValue::character(key), RecordCondition::any(), PrefixResult::Equal) !=
                SeekResult::PastEnd) {
                const std::uint32_t r = tag.currentRecord();
                table.readAt(kHeaderLength + std::uint64_t{r - 1} * kRecordLength, image.data(),
                             image.size());
                found += image.compare(1, key.size(), key) == 0;
            }
        }
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["seeks"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_PartialKeySeek)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AppendWithTagOpen(benchmark::State& state) {
    if (folder().empty()) {
        state.SkipWithError("WD_MDX_BENCH_DIR is not set; run bench/mdx-compare");
        return;
    }
    constexpr std::uint32_t kAppends = 10000;
    OsFile table = OsFile::openExisting(folder() + "append/SVOGVR.DBF", true);
    auto index = MdxIndex::open(folder() + "append/OURS.mdx", options(false));
    for (auto _ : state) {
        for (std::uint32_t i = 1; i <= kAppends; ++i) {
            // The record number is derived, and the record and its key are written, while the
            // index is locked.
            index->lock();
            // With the 0x1A byte after the last record, a file of c records is 545 + 343c + 1
            // bytes; the division drops the extra byte and gives n = c + 1.
            const auto n =
                static_cast<std::uint32_t>((table.size() - kHeaderLength) / kRecordLength) + 1;
            char id[32];
            std::snprintf(id, sizeof id, "A%022u",
                          static_cast<unsigned>((std::uint64_t{i} * 7919) % 1000003));
            std::string image = record(id, n);
            // The end mark is written after the new record, so it moves forward on each append.
            image += '\x1A';
            table.writeAt(kHeaderLength + std::uint64_t{n - 1} * kRecordLength, image.data(),
                          image.size());
            // Stores n in header bytes 4–7, where writeHeader put the count.
            table.writeAt(4, &n, 4);
            // Only the record image, without the end mark, goes to the index.
            index->updateForRecord(
                n, {}, {reinterpret_cast<const std::uint8_t*>(image.data()), kRecordLength});
            index->unlock();
        }
        index->close();
    }
    state.counters["appends"] = kAppends;
}
BENCHMARK(BM_AppendWithTagOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Checks the arguments from argv[1] for one that starts with "name=" and returns the rest of the
// first match, so a later duplicate is ignored.
std::string option(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(name + "=", 0) == 0) {
            return a.substr(name.size() + 1);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    // std::stoul throws on a value that is not a number, which ends the program.
    const auto records = static_cast<std::uint32_t>(
        std::stoul(option(argc, argv, "--records", std::to_string(kDefaultRecords))));
    // --make-table is checked before --make-keys, so when both are given only the table is
    // written.
    if (const std::string path = option(argc, argv, "--make-table", ""); !path.empty()) {
        makeTable(path, records);
        return 0;
    }
    if (const std::string path = option(argc, argv, "--make-keys", ""); !path.empty()) {
        makeKeys(path, records,
                 static_cast<std::uint32_t>(std::stoul(option(argc, argv, "--count", "100000"))));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
