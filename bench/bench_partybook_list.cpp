// Loading and re-ordering the main list of partybook over 100,000 water users held in
// memory: the list's own cost, without the table file under it.
#include <benchmark/benchmark.h>

#include "partybook/core/list_loader.h"
#include "partybook/core/row_list.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/memory_row_source.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_search.h"

namespace partybook {
namespace {

// Size of the synthetic user set; every benchmark in this file reads the same 100,000 rows.
constexpr std::size_t kUsers = 100000;

// The function-local static builds the users on the first call and keeps them for the program's
// life, so later calls only return the same source.
testing::MemoryRowSource& directory() {
    static testing::MemoryRowSource source(demo::syntheticUsers(kUsers));
    return source;
}

void BM_LoadWholeTable(benchmark::State& state) {
    // The call result is discarded, so generating the users is paid here rather than inside the
    // timed loop.
    directory();  // made before the timing
    for (auto _ : state) {
        auto rows = loadRows(directory(), {});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_LoadWholeTable)->Unit(benchmark::kMillisecond);

void BM_LoadOneAdministration(benchmark::State& state) {
    for (auto _ : state) {
        // Only the first filter field ("12") is set and the flag stays false, so this times
        // loading one administration's rows with no name matching.
        auto rows = loadRows(directory(), {"12", "", false, ""});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_LoadOneAdministration)->Unit(benchmark::kMillisecond);

void BM_LoadWithNameFilter(benchmark::State& state) {
    // The search text is converted to Windows-1251 once, outside the loop, so the conversion is
    // not timed.
    const std::string text = toolkit::cp1251("водоканал");
    for (auto _ : state) {
        // The flag set to true with the text in the fourth field turns on the name filter.
        auto rows = loadRows(directory(), {"", "", true, text});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_LoadWithNameFilter)->Unit(benchmark::kMillisecond);

// The first re-ordering of a loaded list makes its collation keys.
void BM_FirstSortByName(benchmark::State& state) {
    // The list is loaded once; each iteration copies it while timing is paused, so every timed
    // sort starts from a list that has not been sorted yet.
    const RowList rows = loadRows(directory(), {});
    for (auto _ : state) {
        state.PauseTiming();
        RowList list = rows;
        state.ResumeTiming();
        list.sort(RowOrder::ByName);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_FirstSortByName)->Unit(benchmark::kMillisecond);

void BM_SortAgainByInn(benchmark::State& state) {
    RowList list = loadRows(directory(), {});
    // The first sort by name happens before the loop, so each timed iteration measures two
    // re-orderings of a list that has already been sorted once.
    list.sort(RowOrder::ByName);
    for (auto _ : state) {
        list.sort(RowOrder::ByInn);
        list.sort(RowOrder::ByName);
    }
}
BENCHMARK(BM_SortAgainByInn)->Unit(benchmark::kMillisecond);

void BM_SearchToTheEnd(benchmark::State& state) {
    // The text is not present in any row, so every find scans all 100,000 rows to the end.
    const auto rows = loadRows(directory(), {});
    const std::string text = toolkit::cp1251("нет такого");
    for (auto _ : state) {
        // A new ListSearch is made in each iteration, so each find starts from a fresh object.
        toolkit::ListSearch search;
        benchmark::DoNotOptimize(search.find(
            rows.size(), [&](std::size_t i) { return rows.searchedText(i); }, text));
    }
}
BENCHMARK(BM_SearchToTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace partybook

BENCHMARK_MAIN();
