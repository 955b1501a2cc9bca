// Benchmarks of a shared dataset in the order of a production index tag, as the programs
// use it: Find of keys spread over the tag, and a walk of the whole tag with Next. Each
// operation first makes sure that no other program changed the index (tag set, trees) or
// replaced the files since the last one; these figures show what that costs.
//
//   bench_dataset_tag [benchmark flags]   the table (20,000 records, tag IND on ID) is made
//                                         in TMPDIR for this run and removed afterwards
//
// With WD_DATASET_BENCH_FOLDER set the table is made in that folder instead when it is not
// there yet, kept, and used again by later runs: made once on a local disk, it can then be
// timed through a share that serves the same folder (bench/share-figures).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table_builder.h"

namespace {

constexpr std::uint32_t kRecords = 20000;

std::string idOf(std::uint32_t i) {
    char id[32];
    std::snprintf(id, sizeof id, "%09u%014u", i % 1000, i);
    return id;
}

// The folder given by WD_DATASET_BENCH_FOLDER, or empty.
std::filesystem::path keptFolder() {
    const char* kept = std::getenv("WD_DATASET_BENCH_FOLDER");
    return kept != nullptr && *kept != '\0' ? std::filesystem::path(kept) : std::filesystem::path();
}

class BenchFolder {
  public:
    BenchFolder() : path_(keptFolder()), keep_(!path_.empty()) {
        if (!keep_) {
            path_ = std::filesystem::temp_directory_path() /
                    ("bench_dataset_tag_" + std::to_string(::getpid()));
        }
        std::filesystem::create_directories(path_);
        if (keep_ && std::filesystem::exists(path_ / "SVOGVR.DBF") &&
            std::filesystem::exists(path_ / "SVOGVR.mdx")) {
            return;
        }
        storage::DbfTableBuilder::create(
            (path_ / "SVOGVR.DBF").string(),
            storage::DbfTableBuilder::parseFieldList("ID,C,23,0;NVO,C,60,0;OP,C,60,0;"));
        storage::DbfDataSet table;
        table.SetDatabaseName(path_.string());
        table.SetTableName("SVOGVR.DBF");
        table.SetExclusive(true);
        table.Open();
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            table.Append();
            table.Fields(0).SetAsString(idOf(i));
            table.Fields(1).SetAsString("Water body name " + std::to_string(i));
            table.Post();
        }
        table.CreateTag("SVOGVR.mdx", "IND", "ID", "", 0, 0);
        table.Close();
        // Files written a moment ago are looked at again by every operation until their
        // time stamps are old enough to tell a later write apart; the programs meet files
        // that old, so the benchmark does too.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
        for (const char* name : {"SVOGVR.DBF", "SVOGVR.mdx"}) {
            std::filesystem::last_write_time(path_ / name, old);
        }
    }
    ~BenchFolder() {
        if (!keep_) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    std::string folder() const { return path_.string(); }

  private:
    std::filesystem::path path_;
    bool keep_;
};

const BenchFolder& benchFolder() {
    static const BenchFolder folder;
    return folder;
}

std::unique_ptr<storage::DbfDataSet> openShared() {
    auto table = std::make_unique<storage::DbfDataSet>();
    table->SetDatabaseName(benchFolder().folder());
    table->SetTableName("SVOGVR.DBF");
    table->SetTranslateASCII(false);
    table->Open();
    table->OpenIndex("SVOGVR.mdx", "IND");
    return table;
}

// Find of existing keys in random order, the first 12 characters of an ID (a prefix).
void BM_DataSetFind(benchmark::State& state) {
    auto table = openShared();
    std::mt19937 random(17);
    std::uniform_int_distribution<std::uint32_t> pick(1, kRecords);
    std::size_t found = 0;
    for (auto _ : state) {
        found += table->Find(idOf(pick(random)).substr(0, 12), false, true);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["finds/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["limit_us"] = 8;  // the time a Find may take
}
BENCHMARK(BM_DataSetFind)->Unit(benchmark::kMicrosecond);

// The whole tag, First then Next until Eof, reading the ID of every record.
void BM_DataSetWalk(benchmark::State& state) {
    auto table = openShared();
    std::uint64_t records = 0;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (table->First(); !table->Eof(); table->Next()) {
            bytes += table->Fields(0).AsString().size();
            ++records;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DataSetWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
