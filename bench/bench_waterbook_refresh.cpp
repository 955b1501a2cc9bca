// The refresh of waterbook's main list without the window: a site of 5,000 rows in a
// SVOGVR.DBF of 1,000,000 records, through the table helper layer (seek in tag IND, walk,
// Russian name sort, row layout). The table is built once in a temporary folder, which is
// removed at the end; with WATERBOOK_BENCH_FOLDER set it is built in that folder instead,
// kept, and used again by later runs (to time the program's start on the same table).
//
//   cmake --preset bench && cmake --build --preset bench --target bench_waterbook_refresh
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "waterbook/core/list_refresh.h"
#include "waterbook/core/slot_records.h"
#include "waterbook/core/water_body_table.h"

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kSiteRows = 5'000;
constexpr int kSites = 400;  // the other records spread over these sites

// 23-character code of row `n` of site `site` (type 21, a river).
std::string Code(int site, int n) {
    char code[32];
    std::snprintf(code, sizeof code, "%02d%02d%02d%03d121%02d0%07d0", 1 + site / 100,
                  1 + site % 100 / 10, site % 10, 1 + site % 7, n % 99, n);
    return code;
}

const char* const kNames[] = {"Река",      "Ручей", "Исток",   "Овраг", "Ёлка",
                              "Березовка", "Малая", "Большая", "Сухая", "Каменка"};

class Table {
  public:
    Table() {
        const std::string target = Code(kSites, 0).substr(0, 9);
        site_ = target.substr(0, 2) + "." + target.substr(2, 2) + "." + target.substr(4, 2) + "." +
                target.substr(6, 3);
        toolkit::setDecimalSeparator('.');
        toolkit::SelectSlot(1);
        if (const char* kept = std::getenv("WATERBOOK_BENCH_FOLDER")) {
            folder_ = kept;
            keep_ = true;
            std::filesystem::create_directories(folder_);
            if (std::filesystem::exists(folder_ + "/SVOGVR.DBF")) {
                toolkit::OpenTable(folder_ + "/SVOGVR.DBF", waterbook::kIndexTag);
                return;
            }
        } else {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "wb_bench_XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("cannot create a temporary folder");
            }
            folder_ = pattern;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string path = folder_ + "/SVOGVR.DBF";
        std::string fields = waterbook::kFieldList;
        toolkit::MaintainTable(1, path, fields, "", "", true, true);
        toolkit::OpenTable(path, "");
        for (int i = 0; i < kRecords; ++i) {
            const bool inSite = i % (kRecords / kSiteRows) == 0;
            const std::string code = inSite ? Code(kSites, i) : Code(i % kSites, i);
            const std::string name =
                toolkit::cp1251(kNames[(i * 7) % 10]) + " " + std::to_string(i * 7919LL % 100000);
            toolkit::AppendRow({code, "", name, "", "", "", "0", "0", "0"}, true);
        }
        toolkit::CloseTable();
        toolkit::BuildTag(path, waterbook::kIndexTag, waterbook::kIndexKey, 0);
        toolkit::OpenTable(path, waterbook::kIndexTag);
        std::fprintf(
            stderr, "table of %d records built in %.1f s\n", kRecords,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ~Table() {
        toolkit::CloseTable();
        if (!keep_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    const std::string& site() const { return site_; }

  private:
    std::string folder_;
    std::string site_;
    bool keep_ = false;
};

Table& TheTable() {
    static Table table;
    return table;
}

void BM_RefreshSiteOf5000Rows(benchmark::State& state) {
    Table& table = TheTable();
    waterbook::SlotRecords records;
    const waterbook::ListRequest request{table.site(), "2", "", false, state.range(0) != 0};
    std::size_t rows = 0;
    for (auto _ : state) {
        const waterbook::ListContent content = waterbook::loadList(records, request);
        rows = content.rows.size();
        benchmark::DoNotOptimize(content.visible.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RefreshSiteOf5000Rows)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("byCode")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
