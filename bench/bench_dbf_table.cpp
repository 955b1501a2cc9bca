// Benchmarks of the table engine on the water-body layout (16 fields, 343-byte records,
// DOS Cyrillic texts, one record in fifty deleted):
// a natural-order scan of 1,000,000 records reading every field, the append rate of a
// shared table, random go by record number, and a walk of 100,000 records in the order of
// a production index tag (record reads without the read-ahead buffer).
//
//   bench_dbf_table --make-table=PATH [--records=N]   writes the benchmark table and exits
//   bench_dbf_table [benchmark flags]                  runs the benchmarks; the table is
//       the file named by WD_DBF_BENCH_TABLE, or one made in TMPDIR for this run
//
// bench/dbf-compare runs these beside the same work done by Free Pascal's TDbf and `cat`.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/platform/os_file.h"
#include "storage/text/code_page.h"

namespace {

constexpr const char* kWaterBodyFields =
    "ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;RUS,N,8,2;LEN,N,9,3;"
    "AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;";
constexpr std::uint32_t kRecords = 1000000;
constexpr std::uint8_t kDosCyrillic = 0x26;  // the code-page byte of DOS Cyrillic tables

std::string scratchFolder() {
    return std::filesystem::temp_directory_path().string();  // TMPDIR when set
}

// The files this run made, removed when the program ends (the list holds its own copies
// of the names: a static path may be gone by then).
class ScratchFiles {
  public:
    ~ScratchFiles() {
        for (const std::string& path : paths_) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    void add(std::string path) { paths_.push_back(std::move(path)); }

  private:
    std::vector<std::string> paths_;
};

ScratchFiles& scratchFiles() {
    static ScratchFiles files;
    return files;
}

// A text of the programs (UTF-8 here) as a DOS Cyrillic table stores it.
std::string dos(const std::string& utf8) {
    return storage::text::cp1251ToCp866(storage::text::utf8ToCp1251(utf8));
}

// Fills the current record of `table` with the values of water body i, in DOS Cyrillic as
// the directories hold them; one record in fifty is deleted.
void fillWaterBody(storage::DbfHandler& table, std::uint32_t i) {
    static const std::string kind = dos("река");
    static const std::string name = dos("Водный объект ");
    static const std::string site = dos("участок ");
    static const std::string mouth = dos("левый приток реки ");
    static const std::string employee = dos("Иванова М.П.");
    char id[32];
    std::snprintf(id, sizeof id, "%09u%014u", i % 1000, i);
    table.blankRecord();
    table.setText(1, id);
    table.setText(2, name + std::to_string(i));
    table.setText(3, kind);
    table.setText(4, site + std::to_string(i % 977));
    table.setText(5, mouth + std::to_string(i / 7));
    table.setText(6, id);
    table.setNumber(7, (i % 10000) / 100.0);
    table.setNumber(8, (i % 100000) / 8.0);
    table.setNumber(9, (i % 1000000) / 16.0);
    table.setText(10, "2");
    table.setText(11, i % 3 ? "" : "1");
    table.setText(12, "0101");
    table.setText(13, employee);
    table.setText(14, "20070131");
    if (i % 50 == 0) {
        table.recordBuffer()[0] = '*';
    }
}

// Writes a table of `count` water bodies: the records are built by the field layer and
// written in large blocks (an append per record would measure appends, not the scan).
void makeTable(const std::string& path, std::uint32_t count) {
    storage::DbfTableBuilder::create(path,
                                     storage::DbfTableBuilder::parseFieldList(kWaterBodyFields));
    storage::DbfHandler table(path, false, true);
    table.open();
    const std::uint32_t length = table.recordLength();
    const std::uint64_t header = table.headerLength();
    std::vector<char> block;
    block.reserve(std::size_t{length} * 4096);
    std::uint64_t at = header;
    {
        storage::platform::OsFile file = storage::platform::OsFile::openExisting(path, true);
        for (std::uint32_t i = 1; i <= count; ++i) {
            fillWaterBody(table, i);
            block.insert(block.end(), table.recordBuffer(), table.recordBuffer() + length);
            if (block.size() >= std::size_t{length} * 4096 || i == count) {
                file.writeAt(at, block.data(), block.size());
                at += block.size();
                block.clear();
            }
        }
        const char endMark = 0x1A;
        file.writeAt(at, &endMark, 1);
        auto head = table.headerBytes();
        storage::stampDbfHeader(head, storage::currentDbfStamp(), count, false, 0, 0);
        head[29] = kDosCyrillic;
        file.writeAt(0, head.data(), head.size());
    }
    table.close();
}

const std::string& benchTable() {
    static const std::string path = [] {
        if (const char* given = std::getenv("WD_DBF_BENCH_TABLE"); given && *given) {
            return std::string(given);
        }
        const std::string made =
            scratchFolder() + "/bench_dbf_" + std::to_string(::getpid()) + ".dbf";
        scratchFiles().add(made);
        makeTable(made, kRecords);
        return made;
    }();
    return path;
}

// Natural order, shared, every field of every record read. `typed`: N fields as numbers
// (the others as text); otherwise every field as its text, as dbftool dump reads them.
void naturalScan(benchmark::State& state, bool typed) {
    storage::DbfHandler table(benchTable(), true, false);
    table.open();
    table.selectNaturalOrder();
    std::vector<char> numeric;
    for (const auto& field : table.fields()) {
        numeric.push_back(typed && field.type == 'N' ? 1 : 0);
    }
    std::uint64_t records = 0;
    for (auto _ : state) {
        std::size_t textBytes = 0;
        double sum = 0;
        for (table.go(storage::kDbfGoTop); !table.eof(); table.go(storage::kDbfGoNext)) {
            for (std::size_t i = 1; i <= numeric.size(); ++i) {
                if (numeric[i - 1]) {
                    sum += table.number(i);
                } else {
                    textBytes += table.textView(i).size();
                }
            }
            ++records;
        }
        benchmark::DoNotOptimize(textBytes);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(records) * table.recordLength());
}

void BM_NaturalScan(benchmark::State& state) {
    naturalScan(state, false);
}
BENCHMARK(BM_NaturalScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NaturalScanTyped(benchmark::State& state) {
    naturalScan(state, true);
}
BENCHMARK(BM_NaturalScanTyped)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Appends to a shared table (header lock, count refresh, record and header write).
void BM_Append(benchmark::State& state) {
    const std::string path =
        scratchFolder() + "/bench_dbf_append_" + std::to_string(::getpid()) + ".dbf";
    storage::DbfTableBuilder::create(path,
                                     storage::DbfTableBuilder::parseFieldList(kWaterBodyFields));
    {
        storage::DbfHandler table(path, true, true);
        table.open();
        std::uint32_t i = 0;
        for (auto _ : state) {
            fillWaterBody(table, ++i);
            table.append();
        }
        state.counters["records/s"] =
            benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMicrosecond);

// Random go by record number over the whole table (read-ahead off, as with a tag).
void BM_RandomGo(benchmark::State& state) {
    storage::DbfHandler table(benchTable(), true, false);
    table.open();
    std::mt19937 random(42);
    std::uniform_int_distribution<std::int32_t> pick(
        1, static_cast<std::int32_t>(table.recordCount()));
    for (auto _ : state) {
        table.go(pick(random));
        benchmark::DoNotOptimize(table.recordBuffer()[1]);
    }
    state.counters["go/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RandomGo)->Unit(benchmark::kMicrosecond);

// A table of 100,000 water bodies with tag IND on ID in its production index, made once
// in TMPDIR. The IDs group the records by i % 1000, so that the tag visits them 1000
// records apart, as a name order visits a table filled in another order.
const std::string& taggedTable() {
    static const std::string path = [] {
        const std::string made =
            scratchFolder() + "/bench_dbf_tag_" + std::to_string(::getpid()) + ".dbf";
        scratchFiles().add(made);
        scratchFiles().add(storage::mdx::productionIndexPath(made));
        makeTable(made, 100000);
        storage::DbfHandler table(made, false, true);
        table.open();
        storage::mdx::MdxOpenOptions options = storage::mdx::indexOptionsFor(table);
        options.createIfMissing = true;
        auto index = storage::mdx::MdxIndex::open(storage::mdx::productionIndexPath(made), options);
        index->addTag({"IND", "ID", "", true, false}, table.recordScan(false), table.recordCount());
        index->close();
        storage::mdx::markProductionIndex(table);
        table.close();
        // Files written a moment ago are looked at again by every step until their time
        // stamps are old enough to tell a later write apart; the programs meet files that
        // old, so the benchmark does too.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
        for (const std::string& file : {made, storage::mdx::productionIndexPath(made)}) {
            std::filesystem::last_write_time(file, old);
        }
        return made;
    }();
    return path;
}

// The whole table in the order of tag IND, shared (as the programs open it), reading the
// ID and name of every record.
void BM_TagOrderWalk(benchmark::State& state) {
    storage::DbfHandler table(taggedTable(), true, false);
    table.open();
    storage::mdx::MdxIndexSet* tags =
        storage::mdx::attachProductionIndex(table, storage::mdx::ProductionIndexUse::Read);
    tags->selectTag("IND");
    std::uint64_t records = 0;
    for (auto _ : state) {
        std::size_t textBytes = 0;
        for (table.go(storage::kDbfGoTop); !table.eof(); table.go(storage::kDbfGoNext)) {
            textBytes += table.textView(1).size() + table.textView(3).size();
            ++records;
        }
        benchmark::DoNotOptimize(textBytes);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TagOrderWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    std::string makePath;
    std::uint32_t records = kRecords;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--make-table=", 13) == 0) {
            makePath = argv[i] + 13;
        } else if (std::strncmp(argv[i], "--records=", 10) == 0) {
            records = static_cast<std::uint32_t>(std::strtoul(argv[i] + 10, nullptr, 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!makePath.empty()) {
        makeTable(makePath, records);
        return 0;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
