// The import of waterbook's directory from the central database: 100,000 water objects
// (with waterway and location rows, in random code order) read from a throwaway PostgreSQL
// server through the PostgreSQL ODBC driver and appended to a new SVOGVR.DBF with its
// unique tag IND maintained row by row, the table built in a work folder and moved into
// place. Reports rows per second (items_per_second).
//
//   cmake --preset bench && cmake --build --preset bench --target bench_waterbook_import
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "toolkit/core/decimal_separator.h"
#include "toolkit/tests/temp_folder.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/tests/postgres_server.h"

namespace {

constexpr int kObjects = 100'000;

void BM_ImportDirectory(benchmark::State& state) {
    waterbook::test_support::PostgresServer server;
    server.runSql("trp",
                  "INSERT INTO trp.zwo_location SELECT n, 'Местоположение ' || n "
                  "FROM generate_series(1, 1000) n;"
                  "INSERT INTO trp.zwo_water_object SELECT "
                  "lpad((1 + n % 20)::text, 2, '0') || lpad((n * 7919 % 1000003)::text, 21, "
                  "'0'), 'КАС/ВОЛГА/' || n, 'Река номер ' || n, 1 + n % 1000, 'ROSGIDROMET' "
                  "FROM generate_series(1, " +
                      std::to_string(kObjects) +
                      ") n;"
                      "INSERT INTO trp.zwo_waterway SELECT id, 12.34, 1234.56, locid, id, 0 "
                      "FROM trp.zwo_water_object;");
    toolkit::setDecimalSeparator('.');
    std::int64_t rows = 0;
    for (auto _ : state) {
        toolkit::test_support::TempFolder folder;
        std::vector<std::string> log;
        const waterbook::ImportOutcome outcome =
            waterbook::importDirectory(folder.path() + "/", server.connectionString(), {}, log);
        if (outcome.result != waterbook::ImportResult::Done || outcome.rows != kObjects) {
            state.SkipWithError("the import failed");
            break;
        }
        rows += outcome.rows;
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ImportDirectory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
